/*
 * Feeds damaged or malformed input to the program and checks that it keeps working. Each
 * configuration file is rewritten with six kinds of damage before an Engine starts up in a fresh
 * ProgramHome. WIN.INI is read for grid font settings, dates are typed as in the run form, and
 * batch command lines run in-process with stderr captured. The helpers damaged and scramble build
 * file contents, and expectLineMessages checks the wording of messages about unusable lines that a
 * RecordingOperator collects. Each case collects its messages afresh, through a new operator,
 * op.clear() or a new CapturedStderr, so one case's output never counts for another.
 */
#include "ReliabilitySupport.h"
#include "run/Dates.h"
#include "run/MonthEnd.h"

#include "grid/ToolGrid.h"
#include "ui/RunForm.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace reliability;

namespace {

/// The scrambled form of a credential as ZEL.INI stores it (twenty characters of padding first).
QByteArray scramble(const QString& text) {
    // Each byte of the padded text is XORed with key[i % 3], so the key repeats every three bytes.
    static const char key[] = "qok";
    // The 20 'x' bytes are padding, so "ANA" gives 23 bytes and 46 hex characters.
    const QByteArray plain = QByteArray(20, 'x') + text.toLatin1();
    QByteArray out;
    // Every byte becomes exactly two uppercase hex digits; rightJustified pads values below 0x10
    // to a leading zero.
    for (int i = 0; i < plain.size(); ++i)
        out += QByteArray::number(static_cast<uchar>(plain[i]) ^ static_cast<uchar>(key[i % 3]), 16)
                   .rightJustified(2, '0')
                   .toUpper();
    // The result is plain hex text, so it can sit after the key word on one line of the file.
    return out;
}

/// Kinds of damage, each applied to the usable content of a file (given with "\n" line ends).
enum class Damage { Empty, BinaryGarbage, InvalidUtf8, TenMegabyteLine, CrOnly, NoFinalLineEnd };

// Pairs each damage with the name shown by SCOPED_TRACE; both tests loop over all six entries.
const struct {
    Damage damage;
    const char* name;
} kDamages[] = {{Damage::Empty, "empty"},
                {Damage::BinaryGarbage, "binary garbage"},
                {Damage::InvalidUtf8, "invalid UTF-8"},
                {Damage::TenMegabyteLine, "one line of 10 MB"},
                {Damage::CrOnly, "CR-only line ends"},
                {Damage::NoFinalLineEnd, "no final line end"}};

// Returns the file content for one damage. The usable content is kept, changed or dropped,
// depending on whether the damage should leave lines the program can still use.
QByteArray damaged(const QByteArray& usable, Damage damage) {
    switch (damage) {
    case Damage::Empty:
        return {};
    // The state starts from a fixed seed, so the same 4096 bytes are produced on every run and a
    // failure can be repeated.
    case Damage::BinaryGarbage: {
        QByteArray bytes;
        quint32 x = 12345;
        for (int i = 0; i < 4096; ++i) {
            x = x * 1103515245u + 12345u;
            // Only the top byte of each new state is kept.
            bytes += char(x >> 24);
        }
        return bytes;
    }
    case Damage::InvalidUtf8:
        // The usable lines stay intact between a leading line and a trailing line of bytes that
        // are not valid UTF-8.
        return QByteArray("\xC3\x28\xFF\xFE\xED\xA0\x80\n") + usable + QByteArray("\xF0\x9F\x98\n");
    case Damage::TenMegabyteLine:
        // A single 10 MiB line without a break comes first, and the usable lines follow it.
        return QByteArray(10 * 1024 * 1024, 'A') + '\n' + usable;
    case Damage::CrOnly: {
        QByteArray bytes = usable;
        // Every '\n' becomes '\r', so a reader that only splits on '\n' would see one line.
        return bytes.replace('\n', '\r');
    }
    case Damage::NoFinalLineEnd:
        // chopped(1) drops only the last '\n'. Content without one is returned as it is.
        return usable.endsWith('\n') ? usable.chopped(1) : usable;
    }
    // Reached only for a value outside the listed enumerators.
    return usable;
}

/// Messages about unusable lines must name the file and the line.
void expectLineMessages(const QStringList& messages, const QString& file) {
    // A message must start with a line number of 1 or more, followed by the file name up to the
    // first colon. The name is captured for comparison.
    static const QRegularExpression form(QStringLiteral("^Neveljavna vrstica [1-9][0-9]* v datoteki ([^:]+): "));
    for (const QString& m : messages) {
        const auto match = form.match(m);
        // Only the first 200 characters are printed on failure, so the 10 MB line does not flood
        // the log.
        EXPECT_TRUE(match.hasMatch()) << m.left(200).toStdString();
        EXPECT_EQ(match.captured(1), file);
        EXPECT_LT(m.size(), 300); // a line of 10 MB is not repeated in full
    }
}

/// Every text file the program reads, damaged in every way: start-up never crashes, what is
/// optional stays optional, usable lines still count, and unusable lines are named.
TEST(BadInput, EveryConfigurationFileDamagedInEveryWay) {
    // Each entry gives a file name, its usable content, and a check that this content took effect
    // after start-up.
    const struct {
        const char* file;
        QByteArray usable;
        std::function<void(const Engine&, const StartUpResult&)> usableSeen;
    } files[] = {
        {"TEVRA.INI", "/srv/porocila/maj.xlsx\nsecond line\n",
         [](const Engine&, const StartUpResult& r) { EXPECT_EQ(r.outputPath.value_or("-"), "/srv/porocila/maj.xlsx"); }},
        {"idpogi.INI", "12\n-7\n",
         [](const Engine& e, const StartUpResult&) { EXPECT_EQ(e.state().reference.contractExclusions, "12,-7"); }},
        {"PREKNJIZBE.CONF", "'PR'\n5\n",
         [](const Engine& e, const StartUpResult&) { EXPECT_EQ(e.state().reference.documentTypeExclusions, "'PR',5"); }},
        {"ZEL.INI", "DATABASENAME " + scramble("LB") + "\nUSERNAME " + scramble("ANA") + "\n",
         [](const Engine& e, const StartUpResult&) { EXPECT_EQ(e.state().dbUser, "ANA"); }},
        {"ALIASES.INI", "[LB]\nDRIVER=SQLITE\nDATABASE=db/bo.db\n",
         [](const Engine& e, const StartUpResult&) {
             // The ALIASES.INI entry points LB at an SQLite file. The test only expects an
             // institution name containing "Demo" for every damage.
             EXPECT_TRUE(e.state().reference.institutionName.contains(QLatin1String("Demo")))
                 << e.state().reference.institutionName.toStdString();
         }},
    };
    int tried = 0;
    for (const auto& f : files) {
        for (const auto& d : kDamages) {
            SCOPED_TRACE(std::string(f.file) + ": " + d.name);
            ProgramHome home;
            // Without a usable alias file, the alias LB falls back to the demo back office.
            ASSERT_TRUE(QDir().mkpath(home.folder() + "demo"));
            // The test database is copied to demo/backoffice.db, where the fallback for LB looks.
            ASSERT_TRUE(QFile::copy(home.database(), home.folder() + "demo/backoffice.db"));
            home.write(QLatin1String(f.file), damaged(f.usable, d.damage));
            RecordingOperator op;
            // A fresh engine and operator for every file and damage, so no state carries over
            // between cases.
            Engine engine(op, home.folder());
            // ZEL.INI without a usable alias line empties the alias: the command line names it.
            const QStringList arguments = QLatin1String(f.file) == QLatin1String("ZEL.INI") &&
                                                  (d.damage == Damage::Empty || d.damage == Damage::BinaryGarbage)
                                              ? QStringList{"LB"}
                                              : QStringList{};
            // Start-up must connect and complete in all 30 cases.
            const StartUpResult r = engine.startUp(arguments, demoToday());
            ++tried;
            EXPECT_TRUE(r.connected && r.completed) << op.all().left(400).toStdString();
            // Only damages that keep the usable lines are checked for their effect; empty files
            // and binary garbage are not.
            if (d.damage == Damage::CrOnly || d.damage == Damage::NoFinalLineEnd || d.damage == Damage::InvalidUtf8 ||
                d.damage == Damage::TenMegabyteLine) {
                // For TEVRA.INI, the invalid-UTF-8 and 10 MB damages put another line before the
                // path. Its check expects the path from the first line, so it is skipped there.
                if (!(d.damage == Damage::InvalidUtf8 || d.damage == Damage::TenMegabyteLine) ||
                    QLatin1String(f.file) != QLatin1String("TEVRA.INI"))
                    f.usableSeen(engine, r);
            }
            expectLineMessages(op.messages, QLatin1String(f.file));
            // These three files are read line by line as lists, so damage shows up as named lines
            // rather than as a missing value.
            const bool listFile = QLatin1String(f.file) == QLatin1String("idpogi.INI") ||
                                  QLatin1String(f.file) == QLatin1String("PREKNJIZBE.CONF") ||
                                  QLatin1String(f.file) == QLatin1String("ALIASES.INI");
            const bool unusableLines = d.damage == Damage::BinaryGarbage || d.damage == Damage::InvalidUtf8 ||
                                       d.damage == Damage::TenMegabyteLine;
            // A list file with unusable lines must produce at least one message.
            if (listFile && unusableLines) {
                EXPECT_FALSE(op.messages.isEmpty());
            }
            // Every other combination must produce none.
            if (!listFile || !unusableLines) {
                EXPECT_EQ(op.messages, QStringList());
            }
            // A damaged list file stops the run with the first unusable line; the others let it run.
            if (listFile && unusableLines && QLatin1String(f.file) != QLatin1String("ALIASES.INI")) {
                op.clear();
                // Running the May report must be rejected as input, with messages in the same
                // form, even though start-up succeeded.
                EXPECT_EQ(engine.runReport(mayInput(home.output()), false).status, RunStatus::InputRejected);
                expectLineMessages(op.messages, QLatin1String(f.file));
            }
        }
    }
    // 5 files times 6 damages gives 30 start-ups; a smaller count means the loops were cut short.
    EXPECT_EQ(tried, 30);
}

// The file holds FontSize=30 under [Fonts] and 12 under [ZEL]. Only the [ZEL] values must be
// taken.
TEST(BadInput, WinIniDamagedInEveryWay) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WIN.INI"));
    for (const auto& d : kDamages) {
        SCOPED_TRACE(d.name);
        // The same path is truncated and rewritten for each damage.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged("[Fonts]\nFontSize=30\n[ZEL]\nFontSize=12\nLineHeight=22\n", d.damage));
        f.close();
        const GridFontSettings s = GridFontSettings::read(path);
        const bool usable = d.damage == Damage::CrOnly || d.damage == Damage::NoFinalLineEnd ||
                            d.damage == Damage::InvalidUtf8 || d.damage == Damage::TenMegabyteLine;
        // When the [ZEL] lines are usable the values are 12 and 22. Empty or garbage content must
        // give 8 and 18.
        EXPECT_EQ(s.fontSize, usable ? 12 : 8);
        EXPECT_EQ(s.lineHeight, usable ? 22 : 18);
        // The font name must stay "Arial CE" for every damage.
        EXPECT_EQ(s.fontName, QStringLiteral("Arial CE"));
    }
}

/// Dates as typed in DATUM OD and DATUM DO: invalid ones are named, edge years run to "no data".
TEST(BadInput, DatesTypedInTheWindow) {
    ProgramHome home;
    RecordingOperator op;
    Engine engine(op, home.folder());
    // One engine and home serve all the date cases; op.clear() keeps each case's messages
    // separate.
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed);
    const struct {
        const char* from;
        const char* to;
        RunStatus status;
        const char* message; ///< the operator's one message; null for none checked
    } cases[] = {
        {"", "31.05.2024", RunStatus::InputRejected, "Neveljavni datum!"},
        {"01.05.2024", "", RunStatus::InputRejected, "Neveljavni datum!"},
        {"31.02.2024", "31.05.2024", RunStatus::InputRejected, "'31.02.2024' ni veljaven datum"},
        {"29.02.2023", "31.03.2023", RunStatus::InputRejected, "'29.02.2023' ni veljaven datum"},
        {"01.05.2024", "00.06.2024", RunStatus::InputRejected, "'00.06.2024' ni veljaven datum"},
        {"1.5.24", "31.05.2024", RunStatus::InputRejected, "'1.5.24' ni veljaven datum"},
        {"01-05-2024", "31.05.2024", RunStatus::InputRejected, "'01-05-2024' ni veljaven datum"},
        {"01.05.2024'; DROP TABLE OSB; --", "31.05.2024", RunStatus::InputRejected,
         "'01.05.2024'; DROP TABLE OSB; --' ni veljaven datum"},
        {"31.05.2024", "01.05.2024", RunStatus::InputRejected, "Datum OD mora biti manjši od datuma DO!"},
        {"01.01.1900", "31.01.1900", RunStatus::NoData, nullptr},
        {"01.12.9999", "31.12.9999", RunStatus::NoData, nullptr},
        {"01.01.1900", "31.12.9999", RunStatus::Written, nullptr},
        {"29.02.2024", "31.05.2024", RunStatus::Written, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        op.clear();
        // The window's question about an unusual period is answered Yes: the engine's answer is tested here.
        const auto from = parseShortDate(QString::fromUtf8(c.from)),
                   to = parseShortDate(QString::fromUtf8(c.to));
        // Exactly one Yes is queued when both dates parse, are in order, and periodNotices reports
        // something for the period.
        op.answers = {from && to && *from <= *to && !periodNotices(*from, *to, demoToday()).isEmpty()};
        // Otherwise no answer is queued at all, rather than a No.
        if (!op.answers.first()) op.answers.clear();
        // The form's text is passed as typed, so the engine's own parsing produces the rejection
        // messages.
        const RunResult r = runReportFromForm(
            engine, op, {QString::fromUtf8(c.from), QString::fromUtf8(c.to), home.output(), {true, true}},
            false, demoToday(), {home.output()});
        EXPECT_EQ(r.status, c.status) << op.all().toStdString() << r.message.toStdString();
        if (c.message) {
            EXPECT_EQ(op.messages, QStringList{QString::fromUtf8(c.message)});
        }
    }
    // After all the cases, including the date carrying a DROP TABLE statement, a count on OSB must
    // still come back with an empty answer from exec.
    EXPECT_TRUE(home.exec({"SELECT COUNT(*) FROM OSB"}).isEmpty());
}

// Status 2 marks a usage error, 3 a period without data (years 1900 and 9999), and 0 a written
// report.
TEST(BadInput, BatchOptionsMissingOrMalformed) {
    ProgramHome home;
    const QString out = home.output();
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"--from", "2024-05-01", "--to", "2024-05-31", "--out"}, 2},
        {{"--from", "2024-05-01", "--to"}, 2},
        {{"--from", "", "--to", "2024-05-31", "--out", out}, 2},
        {{"--from", "2024-5-1", "--to", "2024-05-31", "--out", out}, 2},
        {{"--from", "01.05.2024", "--to", "2024-05-31", "--out", out}, 2},
        {{"--from", "2023-02-29", "--to", "2023-03-31", "--out", out}, 2},
        {{"--from", "2024-05-01", "--to", "2024-05-31", "--out", out, "--unsectored"}, 2},
        {{"--from", "2024-05-01", "--to", "2024-05-31", "--out", out, "--activities", "L'--"}, 2},
        {{"--from", "2024-05-01", "--to", "2024-05-31", "--out", out, "LB", "U", "P", "X"}, 2},
        {{"--from", "1900-01-01", "--to", "1900-01-31", "--out", out}, 3},
        {{"--from", "9999-12-01", "--to", "9999-12-31", "--out", out}, 3},
        {{"--from", "2024-05-01", "--to", "2024-05-31", "--out", out, "--activities", ""}, 0},
    };
    for (const auto& c : cases) {
        CapturedStderr err;
        const int status = runBatchIn(home.folder(), c.args);
        const QString said = err.finish();
        EXPECT_EQ(status, c.status) << c.args.join(u' ').toStdString() << "\n" << said.toStdString();
        // Every usage error must also say something on stderr.
        if (c.status == 2) {
            EXPECT_FALSE(said.isEmpty()) << c.args.join(u' ').toStdString();
        }
    }
}

/// Every usage error is told in Slovenian, names the option and what is wrong with it, and points
/// to the help; nothing is started.
TEST(BadInput, UsageErrorsSaySlovenianWhatIsWrong) {
    // Every case must end with status 2, contain its expected text, and end with the help line.
    ProgramHome home;
    const QString out = home.output();
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"--approve"}, "--approve: manjka številka poročila"},
        {{"--approve", "x"}, "--approve: to ni številka poročila: x"},
        {{"--approve", "3", "--sent", "3"}, "--approve in --sent ne gresta skupaj"},
        {{"--void", "3", "--void", "4", "--reason", "dvakrat"}, "--void je podan dvakrat"},
        {{"--sent", "3", "--reason", "zakaj"}, "--reason velja le za --void"},
        {{"--runs", "--out", out}, "--out velja le za --batch in --check"},
        {{"--check", "1", "--out", out, "--from", "2024-05-01"}, "--from velja le za --batch"},
        {{"--confirm", "3", "--finding", "W04-1"}, "--confirm potrebuje --comment BESEDILO"},
        {{"--void", "3", "--reason", " "}, "--void potrebuje --reason BESEDILO"},
        {{"--to", "2024-05-31"}, "--batch potrebuje --from DATUM in --out DATOTEKA"},
        {{"--runs", "--last", "0"}, "--last: število mora biti pozitivno"},
        {{"--frm", "2024-05-01"}, "neznana možnost --frm"},
        {{"--void", "3", "--reason", QString(2001, u'r')},
         "--reason: besedilo je predolgo: 2001 znak, dovoljenih je največ 2000"},
        {{"--confirm", "3", "--finding", "W04-1", "--comment", QString(100000, u'k')},
         "--comment: besedilo je predolgo: 100000 znakov, dovoljenih je največ 2000"},
    };
    for (const auto& c : cases) {
        CapturedStderr err;
        const int status = runBatchIn(home.folder(), c.args);
        const QString said = err.finish();
        // The arguments are shortened to 200 characters, because two cases carry texts of 2001 and
        // 100000 characters.
        const std::string shown = c.args.join(u' ').left(200).toStdString();
        EXPECT_EQ(status, 2) << shown << "\n" << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << shown << "\n" << said.toStdString();
        // The help pointer is required as the very last line, not anywhere in the output.
        EXPECT_TRUE(said.endsWith(QStringLiteral("Pomoč: tevra --help\n"))) << shown;
    }
}

} // namespace
