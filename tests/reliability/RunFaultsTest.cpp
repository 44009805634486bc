/*
 * Drives the in-process Engine into database failures and checks that it fails without losing
 * anything. One test breaks the demo database in each report step in turn, either before the run
 * with SQL on a separate connection or from inside the run through the operator's progress
 * callback, then checks that the run fails naming the statement, that earlier work rows, the
 * workbook and the trace stay as they were, and that the next run writes again. Reports written by
 * earlier iterations accumulate in a list, so each check covers all of them. The other test holds
 * an exclusive lock from a separate sqlite3 process for a whole run.
 */
#include "ReliabilitySupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using namespace reliability;

namespace {

/// Another process holding an exclusive lock on the database until it ends.
class LockingProcess {
public:
    explicit LockingProcess(const QString& database) {
        // If the sqlite3 shell does not start within 5 s, locked_ stays false and the test skips.
        process_.start(QStringLiteral("sqlite3"), {database});
        if (!process_.waitForStarted(5000)) return;
        // The open transaction with a write leaves the shell holding the lock while it waits for
        // more input; the table is never committed.
        process_.write("BEGIN EXCLUSIVE;\nCREATE TABLE HELD_BY_ANOTHER_PROCESS (X INTEGER);\n");
        process_.waitForBytesWritten(5000);
        QElapsedTimer timer;
        timer.start();
        // The shell handles its input on its own time, so a probe connection is tried every 50 ms
        // for up to 5 s until it can no longer read.
        while (timer.elapsed() < 5000 && !locked_) {
            QThread::msleep(50);
            locked_ = isLocked(database);
        }
    }
    ~LockingProcess() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        // ROLLBACK drops the held table and frees the lock before .quit; closing the write channel
        // ends input, and a shell that has not exited after 5 s is killed.
        process_.write("ROLLBACK;\n.quit\n");
        process_.waitForBytesWritten(5000);
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }

private:
    // A fixed connection name serves because the probe opens, closes and removes it within the
    // call; a busy timeout of zero makes a held lock fail the read at once, while a failed open
    // counts as not locked.
    static bool isLocked(const QString& database) {
        bool locked = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock-probe"));
            db.setDatabaseName(database);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open()) {
                QSqlQuery q(db);
                locked = !q.exec(QStringLiteral("SELECT COUNT(*) FROM DJV"));
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lock-probe"));
        return locked;
    }
    QProcess process_;
    bool locked_ = false;
};

/// One way the database fails during a run, and how it is put right again.
struct DatabaseFault {
    // Used as the scoped trace label, and a name containing "read-only" also makes the test turn
    // query_only off again after the run.
    const char* name;
    QStringList breakSql;       ///< run on another connection before the run
    const char* atProgress;     ///< progress text (start) at which `during` acts; null: none
    // Called once, with the test's engine, from inside the run when the matching progress text
    // appears.
    std::function<void(Engine&)> during;
    QStringList repairSql;      ///< run on another connection after the failed run
    const char* shownStatement; ///< a piece of the statement the operator must be shown
};

// Runs on the engine's own connection, so renames and settings such as query_only take effect in
// the run's session, not beside it.
void execOn(Engine& engine, const QString& sql) {
    QSqlQuery q(engine.database().connection());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
}

/// A full report run over the demo back office, failed in every step in turn: each failure shows
/// the failing statement, ends the run, keeps earlier reports, the previous workbook and TEVRA.TXT,
/// and the next run writes a report again.
TEST(RunFaults, DatabaseFailureInEachStepStopsTheRunAndLosesNothing) {
    // Appended to a CREATE TRIGGER head, it makes a trigger that aborts the statement it fires on
    // with a fixed message.
    const QString raise = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'poskusna napaka'); END");
    // Each entry either breaks the schema before the run (breakSql) or acts mid-run at the first
    // progress text starting with atProgress (an entry of "0" acts at the first text starting with
    // that digit); repairSql puts things right afterwards. For entries with no repair, such as a
    // closed connection, the next run must succeed with no outside help.
    const QList<DatabaseFault> faults = {
        {"selection: a back-office table is missing",
         {"ALTER TABLE VPSHST RENAME TO VPSHST_SKRITA"}, nullptr, {},
         {"ALTER TABLE VPSHST_SKRITA RENAME TO VPSHST"}, "VPSHST"},
        {"detail rows: the work table refuses rows",
         {"CREATE TRIGGER NAPAKA BEFORE INSERT ON TEMP_TEVRA1" + raise}, nullptr, {},
         {"DROP TRIGGER NAPAKA"}, "INSERT INTO TEMP_TEVRA1"},
        {"grouping: the detail table disappears between the steps",
         {}, "Grupiranje", [](Engine& e) { execOn(e, "ALTER TABLE TEMP_TEVRA1 RENAME TO TEMP_TEVRA1_SKRITA"); },
         {"ALTER TABLE TEMP_TEVRA1_SKRITA RENAME TO TEMP_TEVRA1"}, "TEMP_TEVRA1"},
        {"grouping: the report table refuses rows",
         {"CREATE TRIGGER NAPAKA BEFORE INSERT ON TEMP_TEVRA" + raise}, nullptr, {},
         {"DROP TRIGGER NAPAKA"}, "FROM TEMP_TEVRA1"},
        {"completion: the report table refuses updates",
         {"CREATE TRIGGER NAPAKA BEFORE UPDATE ON TEMP_TEVRA" + raise}, nullptr, {},
         {"DROP TRIGGER NAPAKA"}, "UPDATE TEMP_TEVRA"},
        {"completion: the security master disappears between the steps",
         {}, "Ostala polja", [](Engine& e) { execOn(e, "ALTER TABLE SFVP RENAME TO SFVP_SKRITA"); },
         {"ALTER TABLE SFVP_SKRITA RENAME TO SFVP"}, "SFVP"},
        {"zero rows: the report table refuses deletes",
         {"CREATE TRIGGER NAPAKA BEFORE DELETE ON TEMP_TEVRA" + raise}, "Ostala polja",
         [](Engine& e) {
             // a report row whose amounts are all zero, for the zero-row step to remove
             execOn(e, QStringLiteral("INSERT INTO TEMP_TEVRA (IDPOR, CTRL, SFOSB, SFVP, K16, K31, K34, K35, K37, "
                                      "K311) VALUES (%1, 999999, 1, 1, 'Ničelna', 0, 0, 0, 0, 0)")
                              .arg(e.reportNumber()));
         },
         {"DROP TRIGGER NAPAKA"}, "DELETE FROM TEMP_TEVRA WHERE  K34=0"},
        {"the database becomes read-only",
         {}, "0", [](Engine& e) { execOn(e, "PRAGMA query_only=ON"); }, {}, "INSERT INTO TEVRA_RUNS"},
        {"the connection drops after data collection",
         {}, "Grupiranje", [](Engine& e) { e.database().close(); }, {}, "TEMP_TEVRA"},
        {"the connection drops after grouping",
         {}, "Ostala polja", [](Engine& e) { e.database().close(); }, {}, "TEMP_TEVRA"},
    };

    ProgramHome home;
    RecordingOperator op;
    Engine engine(op, home.folder());
    // Start-up must complete before any run; the demo's reference day fixes which rows fall into
    // the month.
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
    const RunInput input = mayInput(home.output());
    // A first good report gives work rows and outputs for every fault to protect.
    ASSERT_EQ(engine.runReport(input, false).status, RunStatus::Written) << op.all().toStdString();
    QList<qint64> written{engine.reportNumber()};

    for (const DatabaseFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Work rows of every earlier report, the workbook and the trace are captured before
        // breaking anything, to compare after the failure.
        const QStringList before = home.workRows(written);
        const QByteArray workbook = fileBytes(home.output());
        const QByteArray trace = fileBytes(home.traceFile());
        ASSERT_FALSE(before.isEmpty());
        // An empty list runs nothing and returns empty, so faults without breakSql pass this
        // check.
        ASSERT_TRUE(home.exec(fault.breakSql).isEmpty()) << home.exec(fault.breakSql).toStdString();
        op.clear();
        bool acted = false;
        op.onProgress = [&](const QString& text) {
            // acted keeps `during` to a single call even when several progress texts match; a null
            // atProgress never acts.
            if (acted || !fault.atProgress || !text.startsWith(QLatin1String(fault.atProgress))) return;
            acted = true;
            fault.during(engine);
        };

        const RunResult failed = engine.runReport(input, false);
        // Cleared right after the run so the callback, which refers to this iteration's fault,
        // cannot fire in the next run.
        op.onProgress = nullptr;
        // query_only belongs to the engine's connection, not to the file, so it must be turned off
        // on that connection; repairSql on another connection could not undo it.
        if (QString::fromLatin1(fault.name).contains(QLatin1String("read-only"))) execOn(engine, "PRAGMA query_only=OFF");
        // Checks that the progress text was seen, so a renamed step fails here instead of silently
        // skipping its fault.
        EXPECT_EQ(fault.atProgress != nullptr, acted);
        EXPECT_EQ(failed.status, RunStatus::Failed) << op.all().toStdString();
        EXPECT_FALSE(failed.message.isEmpty());
        // The step's own messages, then the error display of the window (the run's message).
        const QString shown = op.all() + u'\n' + failed.message;
        // The failing statement may be in the operator's messages or in the run's message, so both
        // are searched.
        EXPECT_TRUE(shown.contains(QLatin1String(fault.shownStatement))) << shown.toStdString();
        EXPECT_FALSE(engine.busy());
        EXPECT_TRUE(home.exec(fault.repairSql).isEmpty());
        // Compared only after repairSql, since a renamed TEMP_TEVRA1 would make workRows fail.
        EXPECT_EQ(home.workRows(written), before);
        EXPECT_EQ(fileBytes(home.output()), workbook);
        EXPECT_EQ(fileBytes(home.traceFile()), trace);
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());

        op.clear();
        const RunResult next = engine.runReport(input, false);
        EXPECT_EQ(next.status, RunStatus::Written) << op.all().toStdString() << next.message.toStdString();
        // Only a written run's number joins the list, so later faults must keep its rows too.
        if (next.status == RunStatus::Written) written.append(engine.reportNumber());
        EXPECT_NE(fileBytes(home.traceFile()), QByteArray("<missing>"));
    }
}

/// Another process holds the database locked for the whole run: the run waits, then fails with the
/// statement, and runs once the lock is gone.
TEST(RunFaults, DatabaseLockedByAnotherProcess) {
    ProgramHome home;
    RecordingOperator op;
    Engine engine(op, home.folder());
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
    const RunInput input = mayInput(home.output());
    ASSERT_EQ(engine.runReport(input, false).status, RunStatus::Written);
    const QStringList before = home.workRows({engine.reportNumber()});
    const QByteArray workbook = fileBytes(home.output());
    const QByteArray trace = fileBytes(home.traceFile());

    // The lock is taken after a good run so there is something to protect; where sqlite3 is absent
    // or cannot lock within 5 s the test is skipped, not failed.
    LockingProcess lock(home.database());
    if (!lock.locked()) GTEST_SKIP() << "the sqlite3 program could not lock the database from another process";
    op.clear();
    const RunResult failed = engine.runReport(input, false);
    // Released right after the failed run so the final run can succeed; the destructor would
    // release it only when the test ends.
    lock.release();
    EXPECT_EQ(failed.status, RunStatus::Failed);
    // The run's message must mention the lock, and the operator must have been shown a statement
    // on a work table.
    EXPECT_TRUE(failed.message.contains(QLatin1String("locked"))) << failed.message.toStdString();
    EXPECT_TRUE(op.all().contains(QLatin1String("TEMP_TEVRA"))) << op.all().toStdString();
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(home.workRows({1}), before);
    EXPECT_EQ(fileBytes(home.output()), workbook);
    EXPECT_EQ(fileBytes(home.traceFile()), trace);
    op.clear();
    EXPECT_EQ(engine.runReport(input, false).status, RunStatus::Written) << op.all().toStdString();
}

} // namespace
