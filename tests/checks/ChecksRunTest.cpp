/*
 * Tests the report checks from end to end. They run over rows written straight into TEMP_TEVRA,
 * through the batch mode of a demo back office, and through an engine that confirms warnings and
 * carries the confirmations into a revision. Every test that writes a findings workbook reads it
 * back through a Python child process using openpyxl, so the asserted strings are what that
 * library prints for cell values, number formats, frozen panes and filter ranges. The demo tests
 * create a QCoreApplication first through ensureCoreApplication, and set TEVRA_HOME for as long as
 * their DemoHome lives.
 */
#include "../aggregate/ReportHarness.h"
#include "checks/ChecksWorkbook.h"
#include "checks/ReportChecks.h"
#include "checks/ReportHistory.h"
#include "DemoHome.h"
#include "engine/BatchMode.h"
#include "engine/Engine.h"
#include "run/ConfigFiles.h"
#include "store/Confirmations.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A fixed interpreter path; openpyxl must be importable by it, and a non-zero exit of the child
// fails the expectation in inspectWorkbook.
const QString kPython = QStringLiteral("/usr/bin/python3");

/// Runs a Python snippet over a workbook with openpyxl; its standard output.
QString inspectWorkbook(const QString& path, const QString& script) {
    QProcess p;
    // With -c, the argument after the script becomes sys.argv[1], which the prefixed lines load as
    // `book`; the caller's script is appended at top level, so it can use `book` directly.
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n") + script, path});
    // Waits at most 60 seconds for the child to finish.
    p.waitForFinished(60000);
    // The child's standard error goes into the failure message, so a Python traceback shows up in
    // the test output.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Each print of the script ends in a newline, so callers that split on '\n' get an empty last
    // element, and a single value compares as "1000\n".
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A report row of TEMP_TEVRA with the fields the checks read.
void addReportRow(ReportHarness& h, int idPor, const char* period, const char* isin, double opening, double closing,
                  double quantity = 10) {
    // The .arg calls fill the lowest placeholder first: idPor, then period and ISIN as K11 and
    // K25, opening as K31, K36 = closing - opening, closing as K37, and quantity as both K311 and
    // ZACLOT. K36 makes each row balance; for example, opening 1000 and closing 1100 give K36 =
    // 100. Every row shares DATUM, the reporter ' 5860571' with its leading space, the client and
    // the sectors, so rows differ only by run, period, ISIN and amounts.
    h.exec(QStringLiteral("INSERT INTO TEMP_TEVRA (DATUM, IDPOR, K11, K12, K13, K14, K15, K16, K17, K18, K21, K24, K25, "
                          "K31, K32, K33, K34, K35, K36, K37, K38, K39, K310, K311, K313, ZACLOT) VALUES "
                          "('2024-03-31 10:00:00', %1, '%2', ' 5860571', '2', 'TRR', 'SVN', 'Zupan d.o.o.', '5043611', "
                          "'S.11', 'SVN', 'S.11', '%3', %4, 0, 0, 0, 0, %5, %6, 0, 0, 0, %7, 'A', %7)")
               .arg(idPor)
               .arg(QLatin1String(period), QLatin1String(isin))
               .arg(opening)
               .arg(closing - opening)
               .arg(closing)
               .arg(quantity));
}

TEST(ChecksRun, PreviousReportFromTheWorkTablesAndTheWorkbook) {
    ReportHarness h;
    h.run.reference.institutionName = QStringLiteral("Demo banka d.d.");
    // Runs 1 and 2 both report February, run 3 is March with one good and one bad ISIN, and run 4
    // is January.
    addReportRow(h, 1, "202402", "SI0031102120", 0, 1000);
    addReportRow(h, 1, "202402", "US0378331005", 0, 700);
    addReportRow(h, 2, "202402", "SI0031102120", 0, 1000); // a later run of the same month
    addReportRow(h, 2, "202402", "US0378331005", 0, 500);
    addReportRow(h, 3, "202403", "SI0031102120", 1000, 1100);
    addReportRow(h, 3, "202403", "SI0031102121", 0, 1);      // wrong check digit, closing lifted to 1
    addReportRow(h, 4, "202401", "SI0031102120", 0, 900);

    // A run with no rows in TEMP_TEVRA, such as 9, has no period.
    EXPECT_EQ(reportPeriod(h.ctx, 3), QStringLiteral("202403"));
    EXPECT_EQ(reportPeriod(h.ctx, 9), std::nullopt);
    // Of runs 1 and 2 in February, the later run 2 is taken. January's run 4 precedes February's
    // run 1, and nothing precedes January.
    EXPECT_EQ(previousReport(h.ctx, 3, QStringLiteral("202403"))->number, 2)
        << "the latest of the month before";
    EXPECT_EQ(previousReport(h.ctx, 1, QStringLiteral("202402"))->number, 4);
    EXPECT_FALSE(previousReport(h.ctx, 4, QStringLiteral("202401")));

    // With no report to compare given, the previous report found above, run 2, is used.
    const ReportCheckResult r = runReportChecks(h.ctx, h.run.reference, 3, std::nullopt, CheckThresholds{});
    EXPECT_EQ(r.identity.periodCode, QStringLiteral("202403"));
    EXPECT_EQ(r.identity.reporterRegNo, QStringLiteral("5860571"));
    EXPECT_EQ(r.previous, 2);
    ASSERT_TRUE(r.comparison);
    EXPECT_EQ(r.comparison->other, 2);
    // Three keys across runs 3 and 2: SI0031102120 in both, SI0031102121 only in 3, and
    // US0378331005 only in 2.
    EXPECT_EQ(r.rowsCompared(), 3);
    QStringList ids;
    for (const Finding& f : r.findings) ids.append(f.ruleId);
    // E01 is the bad check digit and W02 the closing of 1 with quantity 10. SI0031102120 opens at
    // 1000 in run 3, where run 2 closed it, so it raises no continuity warning.
    EXPECT_EQ(ids, (QStringList{"E01", "W02", "W04"})) << "US0378331005 held 500 and has no row";
    EXPECT_EQ(r.errors(), 1);
    EXPECT_EQ(r.warnings(), 2);

    // A report named explicitly replaces the default, and a report with no rows makes the checks
    // throw.
    const ReportCheckResult againstFirst = runReportChecks(h.ctx, h.run.reference, 3, 1, CheckThresholds{});
    EXPECT_EQ(againstFirst.comparison->other, 1);
    EXPECT_THROW(runReportChecks(h.ctx, h.run.reference, 3, 9, CheckThresholds{}), std::runtime_error);

    const QString path = h.fixture.dir() + QStringLiteral("/TEVRA_checks.xlsx");
    // An empty string means the workbook was written; otherwise the string carries the error text.
    ASSERT_EQ(writeChecksWorkbook(path, r), QString());
    const QString shown = inspectWorkbook(path, QStringLiteral(
        "for s in book.worksheets:\n"
        "    print(s.title, s.freeze_panes, s.auto_filter.ref)\n"
        "    print(s['A2'].value)\n"
        "f = book['Ugotovitve']\n"
        "for row in f.iter_rows(min_row=8):\n"
        "    print(row[0].value, row[7].value, row[10].value, row[10].number_format)\n"
        "c = book['Primerjava']\n"
        "print(c['A9'].value, c['H8'].value, c['H9'].value, c['H9'].number_format)\n"
        "print(c['A10'].value, c['F10'].value, c['J10'].value, c['K10'].value, c['K10'].number_format)\n"));
    const QStringList lines = shown.split(u'\n');
    ASSERT_GE(lines.size(), 9) << shown.toStdString();
    SCOPED_TRACE(shown.toStdString());
    // Ugotovitve has its header on row 7, freezes below it and filters A7:Q10, which covers the
    // header and the three findings. Primerjava has its header on row 8, totals on row 9 and the
    // three compared keys on rows 10 to 12.
    EXPECT_EQ(lines[0], QStringLiteral("Ugotovitve A8 A7:Q10"));
    EXPECT_EQ(lines[1], QStringLiteral("Poročilo št. 3, obdobje 202403"));
    EXPECT_EQ(lines[2], QStringLiteral("Primerjava A9 A8:AY12"));
    // Column H holds the ISIN of each finding's key and column K its value: text keeps the General
    // format, numbers get #,##0, and W04's value is 0 because the key has no row in run 3.
    EXPECT_EQ(lines[4], QStringLiteral("E01 SI0031102121 SI0031102121 General"));
    EXPECT_EQ(lines[5], QStringLiteral("W02 SI0031102121 1 #,##0"));
    EXPECT_EQ(lines[6], QStringLiteral("W04 US0378331005 0 #,##0"));
    // A9 labels the totals row and H8 heads the 3.1. column; H9 sums 3.1. over run 3's rows, 1000
    // + 0.
    EXPECT_EQ(lines[7], QStringLiteral("Skupaj 3.1. (3) 1000 #,##0"));
    EXPECT_EQ(lines[8], QStringLiteral("V obeh SI0031102120 1000 None General")) << "the largest change first; no change against 0";

    // Written on a worker thread during a run: in place once committed, gone when the run fails first.
    const QString beside = h.fixture.dir() + QStringLiteral("/beside_checks.xlsx");
    const QString dropped = h.fixture.dir() + QStringLiteral("/dropped_checks.xlsx");
    {
        // commit puts the workbook at its path and returns an empty string; a second commit
        // succeeds as well without writing it again.
        PendingChecksWorkbook pending(beside, r);
        EXPECT_EQ(pending.commit(), QString());
        EXPECT_EQ(pending.commit(), QString()) << "put in place once";
        // Never committed, so nothing may exist at this path once the object is destroyed at the
        // end of the block.
        PendingChecksWorkbook failed(dropped, r);
        // Its folder does not exist, so commit returns an error text instead of creating the
        // folder.
        PendingChecksWorkbook nowhere(h.fixture.dir() + QStringLiteral("/ni_mape/x_checks.xlsx"), r);
        EXPECT_NE(nowhere.commit(), QString());
    }
    EXPECT_EQ(inspectWorkbook(beside, QStringLiteral("print(book['Primerjava']['H9'].value)")), QStringLiteral("1000\n"));
    EXPECT_FALSE(QFile::exists(dropped));
    // No dot-prefixed file may remain in the folder, so neither the committed nor the dropped
    // workbooks leave hidden files behind.
    EXPECT_EQ(QDir(h.fixture.dir()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression(QStringLiteral("^\\."))), QStringList());
}

// QCoreApplication keeps references to argc and argv, so both are static and outlive it. The
// static application is made once, only when no instance exists yet, and lives until the binary
// exits.
void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "checks-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

/// The demo back office: two months in the batch mode, then the checks of the second alone.
TEST(ChecksRun, DemoReportsShowFindingsInTheBatchMode) {
    ensureCoreApplication();
    DemoHome home;
    auto run = [&](const QStringList& arguments) { return home.run(arguments); };
    // report() adds --strict only when asked, so only then do error findings decide the exit code.
    auto report = [&](const char* from, const char* to, const QString& out, bool strict) {
        return home.report(from, to, out, strict ? QStringList{QStringLiteral("--strict")} : QStringList{});
    };
    const QString april = home.path(QStringLiteral("TEVRA_202404.xlsx"));
    const QString may = home.path(QStringLiteral("TEVRA_202405.xlsx"));
    // Each report writes its findings workbook beside it, named with _checks before the extension.
    EXPECT_EQ(report("2024-04-01", "2024-04-30", april, false), 0);
    EXPECT_TRUE(QFile::exists(home.path(QStringLiteral("TEVRA_202404_checks.xlsx"))));
    // Under --strict, the error findings of the May demo give exit code 5.
    EXPECT_EQ(report("2024-05-01", "2024-05-31", may, true), 5) << "the demo trips error rules";
    EXPECT_TRUE(QFile::exists(may)) << "the report is written all the same";
    const QString mayChecks = home.path(QStringLiteral("TEVRA_202405_checks.xlsx"));
    const QString rules = inspectWorkbook(mayChecks, QStringLiteral(
        "f = book['Ugotovitve']\n"
        "print(' '.join(sorted(set(r[0].value for r in f.iter_rows(min_row=8)))))\n"
        "print(book['Primerjava']['A5'].value)\n"));
    // All four rule ids must occur among the findings, and Primerjava's A5 must name April's
    // report 1 as the one compared with.
    for (const char* id : {"E01", "W01", "W02", "W04"})
        EXPECT_TRUE(rules.contains(QLatin1String(id))) << id << " in " << rules.toStdString();
    EXPECT_TRUE(rules.contains(QStringLiteral("poročilom št. 1, obdobje 202404"))) << rules.toStdString();

    // --check reruns the checks of an existing report, here run 2, into its own workbook;
    // --compare-with picks run 1 explicitly.
    const QString alone = home.path(QStringLiteral("checks_2_1.xlsx"));
    EXPECT_EQ(run({QStringLiteral("--check"), QStringLiteral("2"), QStringLiteral("--compare-with"), QStringLiteral("1"),
                   QStringLiteral("--out"), alone}),
              0);
    EXPECT_TRUE(QFile::exists(alone));
    // The same check under --strict returns 5, as the batch report did.
    EXPECT_EQ(run({QStringLiteral("--check"), QStringLiteral("2"), QStringLiteral("--out"), alone, QStringLiteral("--strict")}), 5);
    // Thresholds from KONTROLE.INI: no revaluation is large against 1000 %.
    QFile settings(home.path(QStringLiteral("KONTROLE.INI")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("RevaluationPercent=1000\n");
    settings.close();
    const QString lenient = home.path(QStringLiteral("checks_lenient.xlsx"));
    EXPECT_EQ(run({QStringLiteral("--check"), QStringLiteral("2"), QStringLiteral("--out"), lenient}), 0);
    const QString lenientRules = inspectWorkbook(lenient, QStringLiteral(
        "print(' '.join(sorted(set(r[0].value for r in book['Ugotovitve'].iter_rows(min_row=8)))))\n"));
    // W02 does not depend on the revaluation threshold, so it remains after the settings change.
    EXPECT_FALSE(lenientRules.contains(QLatin1String("W01"))) << lenientRules.toStdString();
    EXPECT_TRUE(lenientRules.contains(QLatin1String("W02"))) << lenientRules.toStdString();
    EXPECT_EQ(run({QStringLiteral("--check"), QStringLiteral("7"), QStringLiteral("--out"), alone}), 1) << "no such report";
    // A non-numeric report number is rejected with 2, which differs from the 1 given for a report
    // with no rows.
    EXPECT_EQ(run({QStringLiteral("--check"), QStringLiteral("x"), QStringLiteral("--out"), alone}), 2);
    // The failed and lenient runs leave no hidden files in the home folder either.
    EXPECT_TRUE(QDir(home.folder()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty());
}

/// The operator of an engine beside the batch runs: answers No, keeps what it is told.
class QuietOperator : public Operator {
public:
    // Messages are kept so that a failed startUp can print them in its assertion.
    void showMessage(const QString& text) override { messages.append(text); }
    // Every question is answered No.
    bool askYesNo(const QString&) override { return false; }
    void setProgressText(const QString&) override {}
    void processEvents() override {}
    void requestTermination() override {}
    QStringList messages;
};

/// Runs SQL on the demo back office through a connection of its own.
void onDemo(const DemoHome& home, const QString& statement) {
    {
        // A named connection of its own, opened fresh for each statement against the demo's
        // database file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-poke"));
        db.setDatabaseName(home.database());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
    }
    // The database and query objects have gone out of scope by now, since removeDatabase must not
    // run while a QSqlDatabase for the connection still exists.
    QSqlDatabase::removeDatabase(QStringLiteral("demo-poke"));
}

/// A run of a period whose report was sent is its revision; the confirmations of the sent report's
/// warnings go with it where the row key and the values are unchanged, and its findings workbook shows them.
TEST(ChecksRun, ConfirmationsGoToARevisionOnlyWhereUnchanged) {
    ensureCoreApplication();
    DemoHome home;
    const QString may = home.path(QStringLiteral("TEVRA_202405.xlsx"));
    // The May report becomes run 1, which the lookups by number below rely on.
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", may), 0);
    int confirmed = 0, renamed = 0;
    {
        QuietOperator op;
        Engine engine(op, programFolder(home.path(QStringLiteral("tevra"))));
        // On failure, the operator's kept messages are joined into the assertion text.
        ASSERT_TRUE(engine.startUp({}, QDate(2024, 6, 15)).completed) << op.messages.join(u'|').toStdString();
        // reportFindings gives the check result of run 1 together with the path of its findings
        // workbook.
        const ReportFindings findings = engine.reportFindings(1);
        ASSERT_TRUE(findings.result);
        EXPECT_EQ(findings.workbook, home.path(QStringLiteral("TEVRA_202405_checks.xlsx")));
        for (const Finding& f : findings.result->findings) {
            if (f.severity != Severity::Warning) continue;
            // Each warning is confirmed by its findingId with the comment 'preverjeno'. Warnings
            // of client 'Preverba d.o.o.' are counted apart, since that client is renamed below.
            const ReportChange r = engine.confirmFinding(1, findingId(f), QStringLiteral("preverjeno"));
            ASSERT_TRUE(r.done) << r.message.toStdString();
            ++confirmed;
            if (f.key.client == QLatin1String("Preverba d.o.o.")) ++renamed;
        }
        EXPECT_EQ(engine.reportFindings(1).unconfirmedWarnings(), 0);
    }
    // Both kinds must exist, confirmations of the renamed client and of others, or the carry-over
    // rule goes untested.
    ASSERT_GT(renamed, 0);
    ASSERT_GT(confirmed, renamed);
    // The confirmations are in the findings workbook of the report at once.
    const QString shown =
        inspectWorkbook(home.path(QStringLiteral("TEVRA_202405_checks.xlsx")),
                        QStringLiteral("f = book['Ugotovitve']\n"
                                       "print(sum(1 for r in f.iter_rows(min_row=8) if r[1].value == "
                                       "'Opozorilo' and r[16].value == 'preverjeno'))\n"));
    // Column B holds the severity and column Q the confirmation comment; the confirmed warnings
    // counted there must equal the confirmations just made.
    EXPECT_EQ(shown.trimmed(), QString::number(confirmed));

    // Marking run 1 as sent makes a new run of May a revision, and renaming the client changes the
    // row key of that client's rows.
    onDemo(home, QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='sent', SENT_BY='ana', SENT_AT='2024-06-10 "
                                "10:00:00' WHERE IDPOR=1"));
    onDemo(home, QStringLiteral("UPDATE OSB SET NZV='Preverba d.o.o. (nova)' WHERE NZV='Preverba d.o.o.'"));
    const QString revision = home.path(QStringLiteral("TEVRA_202405_popravek.xlsx"));
    // Both refusals return 2: a revision without --revision, and a revision aimed at the sent
    // report's own workbook. Neither writes the revision file.
    EXPECT_EQ(home.report("2024-05-01", "2024-05-31", revision), 2) << "a revision needs --revision";
    EXPECT_EQ(home.report("2024-05-01", "2024-05-31", may, {QStringLiteral("--revision")}), 2)
        << "the sent report's workbook is never replaced";
    EXPECT_FALSE(QFile::exists(revision));
    // The accepted revision becomes run 2, which revises run 1.
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", revision, {QStringLiteral("--revision")}), 0);

    QuietOperator op;
    // A new engine reads the state that the batch runs left in the database.
    Engine engine(op, programFolder(home.path(QStringLiteral("tevra"))));
    ASSERT_TRUE(engine.startUp({}, QDate(2024, 6, 15)).completed);
    const auto run = store::RunRegister(engine.database()).find(2);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->revises, 1);
    const QList<store::Confirmation> carried = store::Confirmations(engine.database()).of(2);
    // Only confirmations whose row key and values are unchanged carry over. The renamed client's
    // are dropped, leaving confirmed - renamed, each from run 1 with its comment.
    EXPECT_EQ(carried.size(), confirmed - renamed);
    for (const store::Confirmation& c : carried) {
        EXPECT_EQ(c.carriedFrom, 1);
        EXPECT_EQ(c.comment, QStringLiteral("preverjeno"));
        EXPECT_FALSE(c.rowKey.contains(QLatin1String("Preverba"))) << c.rowKey.toStdString();
    }
    const QString revised = inspectWorkbook(
        home.path(QStringLiteral("TEVRA_202405_popravek_checks.xlsx")),
        QStringLiteral("f = book['Ugotovitve']\n"
                       "for r in f.iter_rows(min_row=8):\n"
                       "    if r[1].value == 'Opozorilo': print(r[5].value, '|', r[15].value)\n"));
    // Column F shows the client and column P the carried note. Rows of the renamed client start
    // with 'Preverba' and have no note; every other warning names report 1.
    for (const QString& line : revised.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("Preverba")))
            EXPECT_TRUE(line.endsWith(QLatin1String("| None"))) << line.toStdString();
        else
            EXPECT_TRUE(line.contains(QStringLiteral("(poročilo 1)"))) << line.toStdString();
    }
}

} // namespace
