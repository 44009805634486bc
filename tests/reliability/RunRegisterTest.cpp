/*
 * Tests the run register TEVRA_RUNS, where each report run records its number, state and owner,
 * through the batch mode as child processes and through the in-process Engine. The cases cover
 * overlapping runs, runs killed at each step and cleaned up by the next, runs shown in progress on
 * another computer or in a live local process, the operator's take-over question, use through
 * ODBC, the --runs listing, putting both outputs in place together, a table of batch faults with
 * their exit status and message, and configuration files that are not regular files. Each test
 * builds its own ProgramHome, so no run sees another test's database.
 */
#include "ReliabilitySupport.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace reliability;

namespace {


/// Two runs of one database started a little apart, as an overlapping scheduler or two operators
/// would: they never share a number, no finished report loses rows, each ends with a clear status.
TEST(RunRegister, OverlappingRunsNeverShareANumberOrLoseAReport) {
    ProgramHome home;
    // Delays from 0 to 1000 ms vary how far the first run has got when the second starts; all
    // pairs share one database but write separate workbooks.
    for (int delayMs : {0, 100, 500, 1000}) {
        SCOPED_TRACE(delayMs);
        // The constructor starts the child at once, so b is started delayMs after a.
        BatchProcess a(home.folder(), mayOptions(home.folder() + "out/a.xlsx"));
        QThread::msleep(delayMs);
        BatchProcess b(home.folder(), mayOptions(home.folder() + "out/b.xlsx"));
        BatchProcess* runs[] = {&a, &b};
        QList<qint64> numbers;
        for (BatchProcess* run : runs) {
            // Finished in order a then b; status 0 means written, otherwise the run must end with
            // 1 and give either the register's refusal text or a SQLite lock message.
            const int status = run->finish();
            if (status == 0) {
                numbers.append(run->reportNumber());
            } else {
                EXPECT_EQ(status, 1) << run->err().toStdString();
                EXPECT_TRUE(run->err().contains(QStringLiteral("že izdeluje")) ||
                            run->err().contains(QLatin1String("locked")))
                    << run->err().toStdString();
            }
            // Every message of either run must appear once on standard error.
            EXPECT_EQ(repeatedLines(run->err()), QStringList());
        }
        // At least one run of each pair must write a report; when both do, their numbers must
        // differ.
        ASSERT_FALSE(numbers.isEmpty()) << a.err().toStdString() << b.err().toStdString();
        if (numbers.size() == 2) {
            EXPECT_NE(numbers[0], numbers[1]);
        }
        for (qint64 n : numbers) {
            // Each written run's entry ends finished, with rows in TEMP_TEVRA.
            EXPECT_EQ(runState(home, n), QStringLiteral("finished"));
            EXPECT_GT(reportRows(home, n), 0);
            // The register's REPORT_ROWS must equal the rows actually left in TEMP_TEVRA for that
            // number.
            EXPECT_EQ(home.number(QStringLiteral("SELECT REPORT_ROWS FROM TEVRA_RUNS WHERE IDPOR=%1").arg(n)),
                      reportRows(home, n));
        }
        // Once both processes have ended, no entry may still say running.
        EXPECT_EQ(home.select("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='running'"), QStringList());
    }
    // Every finished run of the four pairs still has its report.
    for (const QString& n : home.select("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='finished'"))
        EXPECT_GT(reportRows(home, n.toLongLong()), 0) << n.toStdString();
}

/// A run killed in each step: the next run marks it abandoned, removes its rows and its temporary files.
TEST(RunRegister, KilledRunIsAbandonedByTheNextWithItsRowsAndTemporaryFiles) {
    ProgramHome home;
    // A first finished run gives a workbook and trace that the killed runs must leave alone.
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    // ProgramHome::number gives -1 when there is no running entry or the database is locked, and
    // killRunAtStep treats both as not started.
    const QString running = QStringLiteral("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='running'");
    // Each step is recognised from outside by what it has committed: any registered number for
    // collection, then detail rows, then report rows, then a hidden temporary file in out/.
    const struct {
        const char* step;
        std::function<bool(qint64 number)> reached;
    } steps[] = {
        {"collection", [&](qint64) { return true; }},
        {"grouping (detail rows committed)", [&](qint64 n) { return detailRows(home, n) > 0; }},
        {"completion (report rows committed)", [&](qint64 n) { return reportRows(home, n) > 0; }},
        {"output (temporary workbook written)",
         [&](qint64) { return !leftovers(home.folder() + "out").isEmpty(); }},
    };
    int caught = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // Captured per step because each successful clean-up run below writes both outputs again.
        const QByteArray workbook = fileBytes(home.output());
        const QByteArray trace = fileBytes(home.traceFile());
        const auto killed = killRunAtStep(home.folder(), mayOptions(home.output()),
                                          [&] { return home.number(running); }, step.reached);
        // Four attempts have all ended before the step: a failure is recorded and the next step is
        // tried.
        if (!killed) {
            ADD_FAILURE() << "the run ended before it reached the step four times";
            continue;
        }
        const qint64 number = *killed;
        ++caught;
        // A killed process cannot update the register, so its entry still says running.
        EXPECT_EQ(runState(home, number), QStringLiteral("running"));
        // The killed run changed neither output.
        EXPECT_EQ(fileBytes(home.output()), workbook);
        EXPECT_EQ(fileBytes(home.traceFile()), trace);

        // Standard error of the in-process run is captured so that a failed expectation prints
        // what it wrote.
        CapturedStderr err;
        // The next run, in this process, must clean up after the killed one: its entry becomes
        // abandoned, its rows in both work tables are deleted and no hidden file stays in out/ or
        // the folder.
        EXPECT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0) << err.finish().toStdString();
        EXPECT_EQ(runState(home, number), QStringLiteral("abandoned"));
        EXPECT_EQ(detailRows(home, number), 0);
        EXPECT_EQ(reportRows(home, number), 0);
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
        EXPECT_EQ(leftovers(home.folder()), QStringList());
    }
    // All four steps must have been caught; a step missed four times has already added a failure
    // above.
    EXPECT_EQ(caught, 4);
}

/// A run the register shows in progress elsewhere: refused by name, unless taken over; a live
/// process of this computer is never taken for dead, nor taken over.
TEST(RunRegister, RunInProgressIsRefusedByNameUnlessTakenOver) {
    ProgramHome home;
    // One finished run puts the register and a workbook in place before the hand-made entries.
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    const qint64 first = home.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS");
    // A hand-made register entry claiming a run in progress, with the host and process id filled
    // per case.
    const QString insert = QStringLiteral(
        "INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, STARTED) "
        "VALUES (%1, 'running', 'mojca', '%2', %3, '2024-06-03 08:15:00')");
    // A process on another computer cannot be checked from here, so it may be taken over; this
    // test's own pid on this host is alive, so its entry must never be treated as dead or taken
    // over.
    const struct {
        const char* name;
        QString host;
        qint64 process;
        bool takenOver;
    } cases[] = {{"another computer", QStringLiteral("drugi-racunalnik"), 99999, true},
                 {"a live process of this computer", QSysInfo::machineHostName(), qint64(::getpid()), false}};
    qint64 number = first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes the next free number, so the second case's entry sits above the first's.
        number = home.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS") + 1;
        // A detail row under the hand-made number shows whether a take-over removes that run's
        // rows.
        ASSERT_EQ(home.exec({insert.arg(number).arg(c.host).arg(c.process),
                             QStringLiteral("INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL) VALUES (%1, 1)").arg(number)}),
                  QString());
        const QByteArray workbook = fileBytes(home.output());
        // Without --take-over the run must end with 1.
        BatchProcess refused(home.folder(), mayOptions(home.output()));
        EXPECT_EQ(refused.finish(), 1);
        // The refusal names the number, the user and the host, and shows the STARTED value as
        // day.month.year and time.
        EXPECT_TRUE(refused.err().contains(QStringLiteral("Poročilo št. %1 že izdeluje mojca na računalniku %2")
                                               .arg(number)
                                               .arg(c.host)))
            << refused.err().toStdString();
        EXPECT_TRUE(refused.err().contains(QLatin1String("03.06.2024 08:15:00")));
        EXPECT_EQ(repeatedLines(refused.err()), QStringList());
        EXPECT_EQ(fileBytes(home.output()), workbook);
        // A refused run takes no number: the hand-made entry stays the highest.
        EXPECT_EQ(home.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS"), number) << "a refused run uses no number";
        EXPECT_EQ(detailRows(home, number), 1);

        // operator<< on a QStringList appends, so these are the May options plus --take-over.
        BatchProcess takeOver(home.folder(), mayOptions(home.output()) << "--take-over");
        // For the other computer the take-over writes (0), marks the old entry abandoned and
        // deletes its detail row; for the live local process it still fails with 1 and leaves the
        // entry, the row and the workbook as they were.
        EXPECT_EQ(takeOver.finish(), c.takenOver ? 0 : 1) << takeOver.err().toStdString();
        EXPECT_EQ(runState(home, number), c.takenOver ? QStringLiteral("abandoned") : QStringLiteral("running"));
        EXPECT_EQ(detailRows(home, number), c.takenOver ? 0 : 1);
        if (c.takenOver) {
            // The run that took over registers its own number and ends it finished.
            EXPECT_EQ(runState(home, takeOver.reportNumber()), QStringLiteral("finished"));
        } else {
            EXPECT_EQ(fileBytes(home.output()), workbook);
        }
    }
}

/// The window asks the operator (through the operator's yes/no question) before it takes over a
/// run of another computer; No leaves that run alone and writes nothing.
TEST(RunRegister, OperatorIsAskedBeforeATakeOver) {
    ProgramHome home;
    RecordingOperator op;
    Engine engine(op, home.folder());
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
    // A running entry numbered 7 on another computer, inserted after start-up so the engine meets
    // it at its first run.
    ASSERT_EQ(home.exec({"INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, STARTED) "
                         "VALUES (7, 'running', 'mojca', 'drugi-racunalnik', 4321, '2024-06-03 08:15:00')"}),
              QString());
    // No is answered first, so the entry still says running when Yes is tried.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        op.clear();
        // askYesNo takes answers from this list in order and answers no once it is empty.
        op.answers = {answer};
        const RunResult result = engine.runReport(mayInput(home.output()), false);
        // The question is the first message; it names run 7 and asks whether to take it over.
        ASSERT_FALSE(op.messages.isEmpty());
        EXPECT_TRUE(op.messages.first().contains(QStringLiteral("Poročilo št. 7 že izdeluje mojca")))
            << op.all().toStdString();
        EXPECT_TRUE(op.messages.first().contains(QStringLiteral("Ali jo prevzamem?")));
        EXPECT_EQ(result.status, answer ? RunStatus::Written : RunStatus::Failed) << result.message.toStdString();
        EXPECT_EQ(runState(home, 7), answer ? QStringLiteral("abandoned") : QStringLiteral("running"));
        // This home has run no report before, so the workbook exists only after the Yes.
        EXPECT_EQ(QFile::exists(home.output()), answer);
    }
}

/// Through ODBC the register is created and used as on the embedded engine, and start-up sends no
/// statement whose failure is expected (drivers print warnings for those).
TEST(RunRegister, ThroughOdbcTheRegisterWorksAndStartUpIsQuiet) {
    ProgramHome home;
    // The alias now reaches the same SQLite file through the SQLite3 ODBC driver, given as a
    // connection string.
    home.write("ALIASES.INI", "[LB]\nDRIVER=ODBC\nDATABASE=DRIVER=SQLite3;Database=" + home.database().toUtf8() + "\n");
    // The first run meets an empty register and gets number 1, the second gets 2.
    for (qint64 expected : {1, 2}) {
        BatchProcess run(home.folder(), mayOptions(home.output()));
        EXPECT_EQ(run.finish(), 0) << run.err().toStdString();
        EXPECT_EQ(run.reportNumber(), expected);
        // Standard error holds the checks' summary and nothing else: no driver warning.
        const QStringList lines = run.err().split(u'\n', Qt::SkipEmptyParts);
        // Exactly one non-empty line on standard error, the checks' summary for that number; a
        // driver warning would add a line.
        ASSERT_EQ(lines.size(), 1) << run.err().toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Kontrole poročila %1:").arg(expected))) << run.err().toStdString();
        EXPECT_EQ(runState(home, expected), QStringLiteral("finished"));
    }
}

/// The register as `--runs` shows it.
TEST(RunRegister, RunsOptionListsTheLastRuns) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    // A malformed --to ends with 2 and, as the listing's three lines show, adds no entry, so the
    // two written runs are numbered 1 and 2.
    ASSERT_EQ(runBatchIn(home.folder(), {"--from", "2024-05-01", "--to", "2024-05-01x", "--out", home.output()}), 2);
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    BatchProcess list(home.folder(), {"--runs"});
    EXPECT_EQ(list.finish(), 0) << list.err().toStdString();
    // A header, then one line per run, newest first, while no extra fields are recorded.
    const QStringList lines = list.out().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << list.out().toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("Number")));
    EXPECT_TRUE(lines[0].contains(QLatin1String("Duration")));
    // Detail and report row counts are shown as detail/report: 120 detail and 8 report rows read
    // "120/8".
    const QString rows = QStringLiteral("%1/%2").arg(detailRows(home, 2)).arg(reportRows(home, 2));
    // The number is right-aligned in eight characters, followed by the state.
    for (const QString& expected : {QStringLiteral("       2  finished"), QStringLiteral("2024-05-01 - 2024-05-31"), rows})
        EXPECT_TRUE(lines[1].contains(expected)) << lines[1].toStdString() << " / " << expected.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("       1  finished"))) << lines[2].toStdString();

    // A run delivering its outputs shows the hashes it recorded for them.
    ASSERT_EQ(home.exec({"UPDATE TEVRA_RUNS SET RUN_STATE='delivering', OUTPUT_HASHES='ab12 cd34 -' WHERE IDPOR=1"}),
              QString());
    // With hashes recorded, run 1 gets a second line holding them, so the listing grows from 3 to
    // 4 lines.
    BatchProcess delivering(home.folder(), {"--runs"});
    EXPECT_EQ(delivering.finish(), 0) << delivering.err().toStdString();
    const QStringList shown = delivering.out().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 4) << delivering.out().toStdString();
    EXPECT_TRUE(shown[2].startsWith(QLatin1String("       1  delivering"))) << shown[2].toStdString();
    EXPECT_TRUE(shown[3].contains(QLatin1String("ab12 cd34 -"))) << shown[3].toStdString();

    // A sent report shows who sent it and the hashes recorded then, and who approved it under which
    // policy; a void one who voided it and why.
    ASSERT_EQ(
        home.exec(
            {"UPDATE TEVRA_RUNS SET RUN_STATE='sent', SENT_BY='ana', SENT_AT='2024-06-10 10:00:00', "
             "SENT_HASHES='ef56 ab78', APPROVED_BY='bor', APPROVED_AT='2024-06-09 15:00:00', "
             "APPROVAL_POLICY='FourEyes=yes' WHERE IDPOR=2",
             "UPDATE TEVRA_RUNS SET RUN_STATE='void', VOIDED_BY='bor', VOIDED_AT='2024-06-11 09:00:00', "
             "VOID_REASON='napačen tečaj' WHERE IDPOR=1"}),
        QString());
    // Run 2, sent, ends its line with sender and time, followed by an approval line and a hash
    // line; run 1, void, ends its line with who voided it and when, followed by a reason line.
    // With the header that makes 6 lines, and the header's last column becomes Moved by.
    BatchProcess moved(home.folder(), {"--runs"});
    EXPECT_EQ(moved.finish(), 0) << moved.err().toStdString();
    const QStringList after = moved.out().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(after.size(), 6) << moved.out().toStdString();
    EXPECT_TRUE(after[0].endsWith(QLatin1String("Moved by"))) << after[0].toStdString();
    EXPECT_TRUE(after[1].startsWith(QLatin1String("       2  sent"))) << after[1].toStdString();
    EXPECT_TRUE(after[1].endsWith(QLatin1String("ana 2024-06-10 10:00:00"))) << after[1].toStdString();
    EXPECT_TRUE(after[2].contains(QLatin1String("approved by bor 2024-06-09 15:00:00 under FourEyes=yes")))
        << after[2].toStdString();
    EXPECT_TRUE(after[3].contains(QLatin1String("ef56 ab78"))) << after[3].toStdString();
    EXPECT_TRUE(after[4].endsWith(QLatin1String("bor 2024-06-11 09:00:00"))) << after[4].toStdString();
    EXPECT_TRUE(after[5].contains(QStringLiteral("void: napačen tečaj"))) << after[5].toStdString();
}

/// The folder of TEVRA.TXT turns read-only after the workbook was put in place: the workbook gets
/// its previous content back, so both outputs still describe the same (previous) report.
TEST(RunRegister, OutputsArePutInPlaceTogetherOrNotAtAll) {
    ProgramHome home;
    RecordingOperator op;
    Engine engine(op, home.folder());
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
    // A first written run leaves a real workbook and trace in place.
    ASSERT_EQ(engine.runReport(mayInput(home.output()), false).status, RunStatus::Written);
    // Marked previous outputs (a new run writes the same bytes for the same data).
    home.write("out/porocilo.xlsx", "previous workbook");
    home.write("TEVRA.TXT", "previous trace");
    const QByteArray workbook = fileBytes(home.output());
    const QByteArray trace = fileBytes(home.traceFile());

    std::unique_ptr<Immutable> readOnly;
    // The program folder itself, not the file, is made immutable, once, on the exact progress
    // text, so no entry in it can be created, deleted or renamed from then on.
    op.onProgress = [&](const QString& text) {
        if (text == QLatin1String("Shranjevanje TEVRA.TXT") && !readOnly)
            readOnly = std::make_unique<Immutable>(home.folder());
    };
    const RunResult failed = engine.runReport(mayInput(home.output()), false);
    op.onProgress = nullptr;
    // The attribute can only be tried at that moment of the run, so a missing tool, missing
    // privileges or a progress text never seen skip the test only after the run.
    if (!readOnly || !readOnly->ok()) GTEST_SKIP() << "chattr +i is not available here";
    EXPECT_EQ(failed.status, RunStatus::Failed);
    // The failure message names the path of the trace file.
    EXPECT_TRUE(failed.message.contains(home.traceFile())) << failed.message.toStdString();
    EXPECT_EQ(fileBytes(home.output()), workbook);
    EXPECT_EQ(fileBytes(home.traceFile()), trace);
    EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
    // The failed run's register entry says failed, not running or abandoned.
    EXPECT_EQ(runState(home, engine.reportNumber()), QStringLiteral("failed"));
    // Cleared before the next run; the Immutable destructor would clear it only at the end of the
    // test.
    readOnly->release();

    // The next run puts both in place and clears what the failed one could not remove.
    ASSERT_EQ(engine.runReport(mayInput(home.output()), false).status, RunStatus::Written) << op.all().toStdString();
    // An xlsx workbook is a ZIP archive, whose bytes begin with PK.
    EXPECT_TRUE(fileBytes(home.output()).startsWith("PK"));
    EXPECT_NE(fileBytes(home.traceFile()), trace);
    EXPECT_EQ(leftovers(home.folder()), QStringList());
    EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
}

/// One batch run over a fixture change: its exit status, a piece of what it says, and whether
/// the previous outputs and the report numbers in use stay as they were.
struct FaultCase {
    const char* name;
    QStringList setupSql;
    std::function<QStringList(ProgramHome&)> arguments; ///< empty: the May run into the usual output
    // Expected exit status: 0 written, 1 failed; every case below that expects 2 also expects the
    // outputs kept and no number used.
    int status;
    QString said;       ///< on standard error (or standard output for a written report)
    bool keepsOutputs;  ///< previous workbook and TEVRA.TXT untouched
    bool usesNoNumber;  ///< the register's highest number unchanged
};

/// A trigger that sets a column of every new report row.
QString amountTrigger(const char* column, const char* value) {
    // After each insert into TEMP_TEVRA the new row's column is overwritten, e.g.
    // amountTrigger("K31", "1e18") sets K31=1e18 whatever the run computed.
    return QStringLiteral("CREATE TRIGGER VELIKO AFTER INSERT ON TEMP_TEVRA BEGIN UPDATE TEMP_TEVRA SET %1=%2 WHERE "
                          "rowid=NEW.rowid; END")
        .arg(QLatin1String(column), QLatin1String(value));
}

TEST(RunRegister, FaultsOfTheIssueTableEndClearly) {
    // 250 letters plus ".xlsx" make a 255-character name; the findings workbook adds "_checks" to
    // it (as porocilo_checks.xlsx below shows), taking its name over 255.
    const QString fileName255 = QString(250, u'p') + QStringLiteral(".xlsx");
    // Fires only for the report row whose K25 equals the largest K25 among the detail rows, so the
    // run fails partway through inserting report rows.
    const QString triggerOnOneRow =
        "CREATE TRIGGER NAPAKA BEFORE INSERT ON TEMP_TEVRA WHEN NEW.K25=(SELECT MAX(K25) FROM TEMP_TEVRA1) "
        "BEGIN SELECT RAISE(ABORT, 'poskusna omejitev'); END";
    // With --no-checks the 255-character name succeeds, while the same name with checks is refused
    // before any number is used. A work row at 2147483647 makes the next number 2147483648, so
    // numbers must go past 32 bits; one at 2^63-1 leaves no next number, and that run fails with 1
    // yet uses none.
    const QList<FaultCase> cases = {
        {"a report row the database refuses", {triggerOnOneRow}, {}, 1, "poskusna omejitev", true, false},
        {"a report row's keys are named", {triggerOnOneRow}, {}, 1, "napaka pri insertiranju v temp_tevra!", true, false},
        {"a renamed column of a name look-up", {"ALTER TABLE OSB RENAME COLUMN IME TO IME_NOVO"}, {}, 1, "IME", true,
         false},
        {"--out names the database file", {}, [](ProgramHome& h) { return mayOptions(h.database()); }, 2,
         "to datoteko uporablja program sam", true, true},
        {"--out names TEVRA.TXT", {}, [](ProgramHome& h) { return mayOptions(h.traceFile()); }, 2,
         "to datoteko uporablja program sam", true, true},
        {"--out names a trace file", {}, [](ProgramHome& h) { return mayOptions(h.folder() + "_stanje.sql"); }, 2,
         "to datoteko uporablja program sam", true, true},
        {"--out names ALIASES.INI through another path", {},
         [](ProgramHome& h) { return mayOptions(h.folder() + "out/../ALIASES.INI"); }, 2,
         "to datoteko uporablja program sam", true, true},
        {"--out names a folder", {}, [](ProgramHome& h) { return mayOptions(h.folder() + "out"); }, 2,
         "ime je mapa", true, true},
        {"--out in a missing folder", {}, [](ProgramHome& h) { return mayOptions(h.folder() + "ni/p.xlsx"); }, 2,
         "mapa ne obstaja", true, true},
        {"an output name of 255 characters whose findings workbook's name would be longer", {},
         [&](ProgramHome& h) { return mayOptions(h.folder() + "out/" + fileName255); }, 2,
         "ime je daljše, kot ga dovoli datotečni sistem", true, true},
        {"an output name of 255 characters", {},
         [&](ProgramHome& h) { return mayOptions(h.folder() + "out/" + fileName255) << "--no-checks"; }, 0,
         "Report number:", false,
         false},
        {"IDPOR not a whole number", {"INSERT INTO TEMP_TEVRA (IDPOR, CTRL) VALUES ('abc', 1)"}, {}, 1,
         "ni celo število", true, true},
        {"IDPOR at the 32-bit limit", {"INSERT INTO TEMP_TEVRA (IDPOR, CTRL) VALUES (2147483647, 1)"}, {}, 0,
         "Report number: 2147483648", false, false},
        {"--from with a trailing character", {},
         [](ProgramHome& h) { return QStringList{"--from", "2024-05-01x", "--to", "2024-05-31", "--out", h.output()}; },
         2, "--from: to ni datum", true, true},
        {"--to with a zone letter", {},
         [](ProgramHome& h) { return QStringList{"--from", "2024-05-01", "--to", "2024-05-31Z", "--out", h.output()}; },
         2, "--to: to ni datum", true, true},
        {"an amount of 1e18", {amountTrigger("K31", "1e18")}, {}, 1, "Polja 3.1. v vrstici", true, false},
        {"an infinite amount", {amountTrigger("K37", "9e999")}, {}, 1, "ni končno število", true, false},
        {"an issued quantity of 1e16", {"UPDATE SFVP SET LOTEMS=1e16"}, {}, 1, "Polja 2.8. v vrstici", true, false},
        {"an issued quantity of 1e300", {"UPDATE SFVP SET LOTEMS=1e300"}, {}, 1, "presega 15 mest", true, false},
        {"a reporter's registration number of 11 characters", {"UPDATE OSB SET MTS='50260241234' WHERE SFOSB=2"}, {},
         1, "Polja 1.2. v vrstici", true, false},
        {"the register without its unique key",
         {"CREATE TABLE RUNS_COPY AS SELECT * FROM TEVRA_RUNS", "DROP TABLE TEVRA_RUNS",
          "ALTER TABLE RUNS_COPY RENAME TO TEVRA_RUNS"},
         {}, 1, "runregister_sqlite.sql", true, true},
        {"a report number at 2^63-1", {"INSERT INTO TEMP_TEVRA (IDPOR, CTRL) VALUES (9223372036854775807, 1)"}, {}, 1,
         "največja mogoča", true, true},
        {"FILE_checks.xlsx names a folder", {},
         [](ProgramHome& h) {
             // The checks workbook from the setup run is removed and replaced by a non-empty
             // folder of the same name.
             QFile::remove(h.folder() + "out/porocilo_checks.xlsx");
             QDir().mkpath(h.folder() + "out/porocilo_checks.xlsx/x");
             return mayOptions(h.output());
         },
         2, "ime je mapa", true, true},
        {"--check --out names the database file", {},
         [](ProgramHome& h) { return QStringList{"--check", "1", "--out", h.database()}; }, 2,
         "to datoteko uporablja program sam", true, true},
        {"--check --out names TEVRA.TXT", {},
         [](ProgramHome& h) { return QStringList{"--check", "1", "--out", h.traceFile()}; }, 2,
         "to datoteko uporablja program sam", true, true},
        {"--check --out names a report's workbook", {},
         [](ProgramHome& h) { return QStringList{"--check", "1", "--out", h.folder() + "out/../out/porocilo.xlsx"}; }, 2,
         "the run register records this file", true, true},
        {"--check --out names a folder", {},
         [](ProgramHome& h) { return QStringList{"--check", "1", "--out", h.folder() + "out"}; }, 2,
         "ime je mapa", true, true},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home per case, since setupSql damages the database and cases must not see one
        // another's changes.
        ProgramHome home;
        // Each case starts after one good run, so there are previous outputs and a highest number
        // to keep.
        ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
        const QByteArray workbook = fileBytes(home.output());
        const QByteArray trace = fileBytes(home.traceFile());
        // The whole database file is captured to check that a refused run writes nothing to it.
        const QByteArray database = fileBytes(home.database());
        ASSERT_EQ(home.exec(c.setupSql), QString());
        // Taken after setupSql, so work rows inserted there do not count, e.g. highest 1 means a
        // numbered failed run should be 2.
        const qint64 highest = home.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS");

        // A case without arguments runs the usual May options into the usual output.
        BatchProcess run(home.folder(), c.arguments ? c.arguments(home) : mayOptions(home.output()));
        const int status = run.finish();
        // Both streams are searched, since a written report gives its number on standard output.
        const QString said = run.err() + run.out();
        EXPECT_EQ(status, c.status) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_EQ(repeatedLines(run.err()), QStringList()) << run.err().toStdString();
        if (c.keepsOutputs) {
            EXPECT_EQ(fileBytes(home.output()), workbook);
            EXPECT_EQ(fileBytes(home.traceFile()), trace);
        }
        if (c.usesNoNumber) {
            EXPECT_EQ(home.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS"), highest);
            // Skipped when setupSql ran, because the file was captured before that SQL changed it.
            if (c.setupSql.isEmpty()) {
                EXPECT_EQ(fileBytes(home.database()), database);
            }
        }
        // A failed run that used a number must have registered highest + 1 and marked it failed.
        if (c.status == 1 && !c.usesNoNumber) {
            EXPECT_EQ(runState(home, highest + 1), QStringLiteral("failed"));
        }
        // No case may leave hidden temporary files in the folder or in out/.
        EXPECT_EQ(leftovers(home.folder()), QStringList());
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
    }
}

/// A configuration file that is a FIFO would block start-up for ever, a folder would silently give
/// the defaults: each is refused by name.
TEST(RunRegister, ConfigurationFileThatIsNotARegularFileIsRefusedByName) {
    // KONTROLE.INI is tried both as a FIFO and as a folder, the other names only as a FIFO.
    const struct {
        const char* name;
        bool fifo;
    } cases[] = {{"ALIASES.INI", true},  {"TEVRA.INI", true},    {"idpogi.INI", true},
                 {"PREKNJIZBE.CONF", true}, {"KONTROLE.INI", true}, {"KONTROLE.INI", false}};
    for (const auto& [name, fifo] : cases) {
        SCOPED_TRACE(name);
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        ProgramHome home;
        // mkfifo and mkdir fail on an existing name, and ALIASES.INI exists in every new home.
        QFile::remove(home.folder() + name);
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(home.folder() + name).constData(), 0644), 0);
        else
            ASSERT_TRUE(QDir(home.folder()).mkdir(QLatin1String(name)));
        BatchProcess run(home.folder(), mayOptions(home.output()));
        // A shorter 20 s wait: a program blocked on the FIFO is killed then and finish returns -1,
        // which fails the check for 1.
        EXPECT_EQ(run.finish(20000), 1) << run.err().toStdString();
        EXPECT_TRUE(run.err().contains(QLatin1String(name))) << run.err().toStdString();
    }
}

} // namespace
