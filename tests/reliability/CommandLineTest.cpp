// The program's command line as a scheduler or a shell over SSH uses it: every command form of the
// README started as a process without any display ends with its documented status, and the
// README's list of options is the program's own table.

#include "ReliabilitySupport.h"

#include "engine/ProgramOptions.h"
#include "FixtureDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

using namespace reliability;

namespace {

struct Ended {
    int status = -1; ///< -1: crashed (a window without a display aborts); -2: did not end in time
    QString out, err;
};

/// The program started as a scheduler starts it: no display of any kind, TEVRA_HOME set to `home`.
/// A window that opens cannot hang the test: the process is killed after `timeoutMs`.
Ended runWithoutDisplay(const QString& home, const QStringList& arguments, int timeoutMs = 120000) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
    env.insert(QStringLiteral("TEVRA_HOME"), home);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TEVRA_PROGRAM), arguments);
    process.closeWriteChannel();
    Ended ended;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(10000);
        ended.status = -2;
    } else if (process.exitStatus() == QProcess::NormalExit) {
        ended.status = process.exitCode();
    }
    ended.out = QString::fromUtf8(process.readAllStandardOutput());
    ended.err = QString::fromUtf8(process.readAllStandardError());
    return ended;
}

/// One command line, its documented exit status and a piece of what the program says (on either stream).
struct CommandCase {
    QString what;
    QStringList arguments;
    int status;
    QString says;
};

void expectEnds(const QString& home, const QList<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        const Ended ended = runWithoutDisplay(home, c.arguments);
        const QString said = ended.out + ended.err;
        EXPECT_EQ(ended.status, c.status) << c.what.toStdString() << "\n" << said.left(3000).toStdString();
        EXPECT_TRUE(said.contains(c.says)) << c.what.toStdString() << ": expected \"" << c.says.toStdString()
                                           << "\" in\n"
                                           << said.left(3000).toStdString();
    }
}

} // namespace

/// Only a login opens the window; any option, known or not, is a job without one.
TEST(CommandLine, OnlyALoginOpensTheWindow) {
    const struct {
        QStringList arguments;
        bool headless;
    } cases[] = {
        {{}, false},
        {{"LB"}, false},
        {{"LB", "ana", "geslo"}, false},
        {{"--batch", "--from", "2024-05-01", "--to", "2024-05-31", "--out", "a.xlsx"}, true},
        {{"--from", "2024-05-01", "--to", "2024-05-31", "--out", "a.xlsx"}, true},
        {{"--approve", "1"}, true},
        {{"LB", "ana", "geslo", "--sent", "1"}, true},
        {{"--void", "2", "--reason", "napačen tečaj"}, true},
        {{"--confirm", "2", "--finding", "W04-1", "--comment", "ok"}, true},
        {{"--check", "1", "--out", "c.xlsx"}, true},
        {{"--runs"}, true},
        {{"-h"}, true},
        {{"--approve"}, true},
        {{"--aprove", "1"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsHeadless(c.arguments), c.headless) << c.arguments.join(u' ').toStdString();
}

/// Every command form of the README, started without a display, ends with its documented status:
/// a report run, the register, the checks of a report, and the month-end from confirmation to void,
/// with texts longer than the database keeps refused before anything is recorded.
TEST(CommandLine, EveryCommandFormEndsWithoutADisplay) {
    ProgramHome home;
    const QString workbook = home.output();
    const QString second = home.folder() + QStringLiteral("out/drugo.xlsx");
    const QString findings = home.folder() + QStringLiteral("out/ugotovitve.xlsx");
    expectEnds(home.folder(),
               {
                   {"--help", {"--help"}, 0, "--reason BESEDILO"},
                   {"-h", {"-h"}, 0, "Uporaba:"},
                   {"a report run", QStringList{"--batch"} + mayOptions(workbook), 0, "Report number: 1"},
                   {"a report run without --batch", mayOptions(second) << "--no-checks", 0, "Report number: 2"},
                   {"the register", {"--runs", "--last", "5"}, 0, "finished"},
                   {"--last 0", {"--runs", "--last", "0"}, 2, "Pomoč: tevra --help"},
                   {"the checks of report 1", {"--check", "1", "--out", findings}, 0, "Kontrole poročila 1"},
                   {"approval with unconfirmed warnings", {"--approve", "2"}, 1, "ni mogoče odobriti"},
                   {"a change of a report not in the register", {"--sent", "9"}, 1, "ni v registru"},
               });

    // Report 2 (the one whose workbook and TEVRA.TXT are in place) without its errors and with every warning but one confirmed, so that approval waits
    // for one confirmation by the command line.
    QString warning;
    {
        RecordingOperator op;
        Engine engine(op, home.folder());
        ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
        ReportFindings found = engine.reportFindings(2);
        ASSERT_TRUE(found.result) << found.failure.toStdString();
        QStringList removals;
        for (const Finding& f : found.result->findings)
            if (f.severity == Severity::Error)
                removals.append(
                    QStringLiteral("DELETE FROM TEMP_TEVRA WHERE IDPOR=2 AND K25='%1'").arg(f.key.isin));
        ASSERT_EQ(home.exec(removals), QString());
        found = engine.reportFindings(2);
        ASSERT_TRUE(found.result) << found.failure.toStdString();
        ASSERT_EQ(found.result->errors(), 0);
        for (const Finding& f : found.result->findings) {
            if (f.severity != Severity::Warning) continue;
            if (warning.isEmpty())
                warning = findingId(f);
            else
                ASSERT_TRUE(engine.confirmFinding(2, findingId(f), QStringLiteral("ok")).done);
        }
        ASSERT_FALSE(warning.isEmpty()) << "the demo's report has warnings";
    }
    const QString longComment(100000, u'k');
    const QString tooLongReason = QString(2001, u'r');
    const QString longestReason = QString(1999, u'č') + u'!';
    expectEnds(home.folder(),
               {
                   {"a comment of 100 kB",
                    {"--confirm", "2", "--finding", warning, "--comment", longComment},
                    2,
                    "--comment: besedilo je predolgo: 100000 znakov, dovoljenih je največ 2000"},
                   {"the confirmation", {"--confirm", "2", "--finding", warning, "--comment", "preverjeno"}, 0,
                    "je potrjena"},
                   {"the approval", {"--approve", "2"}, 0, "je odobreno"},
                   {"the sent mark", {"--sent", "2"}, 0, "označeno kot poslano"},
                   {"a reason one character too long",
                    {"--void", "2", "--reason", tooLongReason},
                    2,
                    "--reason: besedilo je predolgo: 2001 znak, dovoljenih je največ 2000"},
               });
    EXPECT_EQ(runState(home, 2), QStringLiteral("sent")) << "nothing recorded for the long reason";
    EXPECT_EQ(home.select(QStringLiteral("SELECT COMMENT_TEXT FROM TEVRA_CONFIRMATIONS WHERE IDPOR=2 AND "
                                         "FINDING_ID='%1'")
                              .arg(warning)),
              QStringList{QStringLiteral("preverjeno")});
    expectEnds(home.folder(), {{"the void with the longest reason", {"--void", "2", "--reason", longestReason}, 0,
                                "je razveljavljeno"}});
    EXPECT_EQ(home.select(QStringLiteral("SELECT VOID_REASON FROM TEVRA_RUNS WHERE IDPOR=2")),
              QStringList{longestReason})
        << "kept whole";
}

/// The README's options under "Running" and in the month-end are the table's, both ways.
TEST(CommandLine, ReadmeNamesTheOptionsOfTheTable) {
    QFile file(FixtureDb::sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString readme = QString::fromUtf8(file.readAll());
    QSet<QString> named;
    for (const char* heading : {"## Running\n", "## The month-end: from run to sent\n"}) {
        const qsizetype start = readme.indexOf(QLatin1String(heading));
        ASSERT_GE(start, 0) << heading;
        const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
        const QStringList pieces = readme.mid(start, end < 0 ? -1 : end - start).split(u'`');
        // Code spans are the odd pieces; only those of the program count (not cmake's or a test's).
        for (qsizetype i = 1; i < pieces.size(); i += 2) {
            const QStringList words = pieces[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            const auto command = std::find_if(words.begin(), words.end(), [](const QString& w) { return !w.contains(u'='); });
            if (command == words.end() || !(command->startsWith(QLatin1String("--")) || command->endsWith(QLatin1String("tevra"))))
                continue;
            static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
            for (auto m = option.globalMatch(pieces[i]); m.hasNext();) named.insert(m.next().captured());
        }
    }
    QSet<QString> table;
    for (const ProgramOption& o : programOptions()) table.insert(o.name);
    QStringList onlyReadme = (named - table).values(), onlyTable = (table - named).values();
    onlyReadme.sort();
    onlyTable.sort();
    EXPECT_EQ(onlyReadme, QStringList()) << "named by the README, unknown to the program";
    EXPECT_EQ(onlyTable, QStringList()) << "options of the program the README does not name";
}
