/*
 * Turns the main window's typed fields into run input, proposes and recognises output workbook
 * names, and asks the operator's questions before a run. runReportFromForm chains these steps:
 * runInputFrom, then askBeforeRun (only while the engine is idle), then Engine::runReport. Any
 * rejection or No ends the run before the engine starts.
 */
#include "ui/RunForm.h"

#include "run/Dates.h"
#include "run/MonthEnd.h"
#include "run/OutputFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

std::variant<RunInput, QString> runInputFrom(const RunForm& form) {
    // Emptiness is checked before any parsing, so a blank date always gets this generic message
    // rather than the quoted one below.
    if (form.dateFrom.trimmed().isEmpty() || form.dateTo.trimmed().isEmpty()) return QStringLiteral("Neveljavni datum!");
    if (form.outputPath.trimmed().isEmpty()) return QStringLiteral("Izberi izhodno datoteko!");
    RunInput input;
    // The from date is checked before the to date, and the first text that does not parse rejects
    // the form. Its message quotes the trimmed text.
    for (const auto& [text, date] : {std::pair{&form.dateFrom, &input.from}, std::pair{&form.dateTo, &input.to}}) {
        const std::optional<QDate> parsed = parseShortDate(*text);
        if (!parsed) return QStringLiteral("'") + text->trimmed() + QStringLiteral("' ni veljaven datum");
        *date = *parsed;
    }
    // The path is stored as typed, untrimmed; later checks trim it where they need to.
    input.outputPath = form.outputPath;
    input.ticked = form.ticked;
    return input;
}

QString proposedOutputPath(const QString& lastPath, const QDate& from) {
    if (lastPath.trimmed().isEmpty() || !from.isValid()) return {};
    // absolutePath of the last file is its folder. The proposed name replaces only the file name,
    // so the operator's chosen folder is kept.
    return QDir(QFileInfo(lastPath.trimmed()).absolutePath()).filePath(proposedWorkbookName(from));
}

bool isProposedOutputName(const QString& path) {
    // Only the file name is matched, case-sensitively: TEVRA_ followed by exactly six digits and
    // .xlsx. For example, TEVRA_202403.xlsx matches and tevra_202403.xlsx does not.
    static const QRegularExpression name(QStringLiteral("^TEVRA_\\d{6}\\.xlsx$"));
    return name.match(QFileInfo(path.trimmed()).fileName()).hasMatch();
}

QString replaceQuestion(const QString& path) {
    return QStringLiteral("Datoteka ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
           QStringLiteral(" že obstaja.\nJo prepišem?");
}

bool askBeforeRun(Operator& op, const RunInput& input, const QDate& today, const QStringList& agreedOutputs) {
    // Reversed dates skip every question, so the engine rejects them with its own message.
    if (input.to < input.from) return true; // refused by the run with its own message
    const QStringList notices = periodNotices(input.from, input.to, today);
    // Notices are joined with carriage returns into one question; a No stops the run.
    if (!notices.isEmpty() &&
        !op.askYesNo(notices.join(QChar(13)) + QChar(13) + QStringLiteral("Nadaljujem z izdelavo poročila?")))
        return false;
    const QString periodCode = periodCodeOf(input.from);
    if (const QString other = otherMonthInName(input.outputPath, periodCode);
        !other.isEmpty() &&
        !op.askYesNo(QStringLiteral("Ime datoteke %1 vsebuje mesec %2, poročilo pa je za mesec %3.")
                         .arg(QDir::toNativeSeparators(input.outputPath.trimmed()), other, periodCode) +
                     QChar(13) + QStringLiteral("Nadaljujem?")))
        return false;
    const QString path = input.outputPath;
    const bool agreed = std::any_of(agreedOutputs.begin(), agreedOutputs.end(),
                                    [&](const QString& a) { return sameFile(a, path); });
    // Only an existing regular file asks before being replaced, and a path the operator already
    // agreed to skips the question.
    if (QFileInfo(path).isFile() && !agreed && !op.askYesNo(replaceQuestion(path))) return false;
    return true;
}

RunResult runReportFromForm(Engine& engine, Operator& op, const RunForm& form, bool showWorkbook,
                            const QDate& today, const QStringList& agreedOutputs) {
    const std::variant<RunInput, QString> input = runInputFrom(form);
    if (const QString* rejected = std::get_if<QString>(&input)) {
        op.showMessage(*rejected);
        return {RunStatus::InputRejected, *rejected};
    }
    // Nothing to ask while a run is in progress: the engine refuses the second start itself.
    if (!engine.busy() && !askBeforeRun(op, std::get<RunInput>(input), today, agreedOutputs))
        return {RunStatus::InputRejected, QString()};
    return engine.runReport(std::get<RunInput>(input), showWorkbook);
}
