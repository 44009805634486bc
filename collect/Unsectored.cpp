/*
 * Looks up the name of each client without a sector, writes them all to a list file in the program
 * folder and shows the first ones in a question. The operator's answers become 0, 1 or 2. ListFile
 * keeps a failed open in `open_` and throws on the first `writeLine`, so the header write stops
 * the step before any look-up or question. Each name look-up is its own statement run through
 * `showingStatementOnFailure`.
 */
#include "collect/Unsectored.h"

#include "run/StepErrors.h"
#include "run/TextFile.h"
#include "store/Query.h"
#include "store/SqlError.h"
#include "store/SqlPieces.h"

#include <QFile>
#include <stdexcept>

namespace {

const QString kFileName = QStringLiteral("OsbBrezSektorja.txt");

/// The list file, written line by line with CR LF in Windows-1250.
class ListFile {
public:
    // Truncate replaces a list left by an earlier run.
    explicit ListFile(const QString& path) : file_(path) { open_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    void writeLine(const QString& line) {
        // Each line is converted with `toWindows1250` after CR LF is appended. A failed open or a
        // negative write count throws `runtime_error` with the file name and Qt's error text.
        if (!open_ || file_.write(toWindows1250(line + QStringLiteral("\r\n"))) < 0)
            throw std::runtime_error(QStringLiteral("Ne morem pisati datoteke %1: %2")
                                         .arg(file_.fileName(), file_.errorString())
                                         .toStdString());
    }
    // Closing twice is allowed: the second call only resets `open_`.
    void close() {
        if (open_) file_.close();
        open_ = false;
    }

private:
    QFile file_;
    bool open_ = false;
};

} // namespace

QString unsectoredNameStatement(qint32 personId) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "select sfosb, NZV||' '||IME ime from osb " << " where sfosb=" << QString::number(personId);
    return s.text();
}

QString unsectoredLine(qint32 personId, const QString& name) {
    // The id is right-aligned in 8 characters; id 42 gives six blanks, "42", three blanks and the
    // name. Ids longer than 8 digits widen the column.
    return QString::asprintf("%8d   ", personId) + name;
}

// Old name: OsebeBrezSektorizacije1.
int askAboutUnsectoredClients(const ReportRun& run, const Context& ctx, const QList<qint32>& persons) {
    ctx.op.setBusy(true);
    ctx.op.processEvents();

    ListFile file(run.programFolder + kFileName);
    // "%8.8s" right-aligns "SFOSB" in 8 characters and would cut longer text.
    const QString header = QString::asprintf("%8.8s ", "SFOSB");
    file.writeLine(header);
    file.writeLine(QStringLiteral("----------------"));
    const QChar cr(13);
    // The question uses a bare CR as its line break, while the file gets CR LF.
    QString message = header + cr + QStringLiteral("---------------") + cr;

    store::Query query(ctx.db);
    for (int i = 0; i < persons.size(); ++i) {
        const qint32 id = persons[i];
        QString name;
        showingStatementOnFailure(ctx.op, [&] {
            query.setSql(unsectoredNameStatement(id));
            query.open();
            name = query.text(QStringLiteral("IME"));
            query.close();
        });
        const QString line = unsectoredLine(id, name);
        // Only the first 10 clients go into the question, while every client goes into the file.
        // With 12 clients the question lists 10 and then " ...".
        if (i < kUnsectoredListedInQuestion) message += line + cr;
        file.writeLine(line);
    }
    if (persons.size() > kUnsectoredListedInQuestion) message += QStringLiteral(" ...") + cr;
    message += QStringLiteral(" ") + cr + QStringLiteral(" Ali vseeno nadaljujem?") + cr + QStringLiteral(" ") + cr;

    int result = 0;
    const QString caption = QStringLiteral("OSEBE BREZ SEKTORIZACIJE");
    // A "no" leads to a second question. "Yes" there closes the file, requests termination and
    // returns 2 without clearing the busy state. "No" there returns 1 after the normal cleanup.
    if (!ctx.op.askQuestion(caption, message, false)) {
        const QString leave = QStringLiteral("Celotni seznam oseb brez sektorizacije je v datoteki ") + cr +
                              run.programFolder + kFileName + cr + cr + QStringLiteral("Izhod iz programa?");
        if (ctx.op.askQuestion(caption, leave, true)) {
            file.close();
            ctx.op.processEvents();
            ctx.op.requestTermination();
            ctx.op.processEvents();
            return 2; // the banner stays while the program ends
        }
        result = 1;
    }
    // The file is closed before the busy state is cleared, on both the 0 and the 1 path.
    file.close();
    ctx.op.setBusy(false);
    ctx.op.processEvents();
    return result;
}
