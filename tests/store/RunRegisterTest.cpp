/*
 * Exercises the run register against a temporary SQLite file: reserving report numbers past both
 * the work tables' rows and earlier reservations, moving runs only from the states they follow,
 * deciding a delivery inside its own transaction, and upgrading or refusing an existing register
 * table at start-up. The fixture creates the two work tables through a separate connection, then
 * opens the store::Database and ensures the register, so every test starts with empty tables and
 * an empty register. Helper connections are opened under their own names and removed after each
 * use. The last test requires the shipped SQL scripts to hold the exact create statements the
 * program runs for each database family.
 */
#include "store/RunRegister.h"
#include "FixtureDb.h"
#include "store/Confirmations.h"
#include "store/Settings.h"
#include "store/Database.h"
#include "store/SqlError.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A database with the two work tables (only the columns the register touches) and the register.
class RunRegisterTest : public testing::Test {
protected:
    // The work tables are created through a side connection before the register's connection opens
    // the file; ensureRunRegister then creates TEVRA_RUNS beside them.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The file lives inside the temporary directory and is removed with it when the fixture
        // ends.
        file = dir.filePath(QStringLiteral("r.db"));
        exec({"CREATE TABLE TEMP_TEVRA (IDPOR INTEGER, K16 VARCHAR(90))",
              "CREATE TABLE TEMP_TEVRA1 (IDPOR INTEGER, K16 VARCHAR(90))"});
        store::AliasDefinition alias;
        alias.database = file;
        ASSERT_TRUE(db.open(QStringLiteral("LB"), alias));
        store::ensureRunRegister(db);
    }

    // Runs statements on a short-lived connection named "setup". The inner scope destroys the
    // QSqlDatabase and QSqlQuery handles before removeDatabase, which Qt needs to drop the
    // connection cleanly. A failed ASSERT returns from this helper only, not from the test.
    void exec(const QStringList& statements) {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            c.setDatabaseName(file);
            ASSERT_TRUE(c.open());
            QSqlQuery q(c);
            for (const QString& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    }

    // Returns -1 when the query fails or yields no row, so a broken query never passes as a count
    // of zero.
    int count(const QString& sql) {
        int n = -1;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
            c.setDatabaseName(file);
            EXPECT_TRUE(c.open());
            QSqlQuery q(c);
            if (q.exec(sql) && q.next()) n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        return n;
    }

    // A run over May 2024 started on 2024-06-03 at 08:00; tests copy it and change only what they
    // need.
    store::RunRecord may() {
        store::RunRecord r;
        r.user = QStringLiteral("ana");
        r.host = QStringLiteral("pc1");
        r.process = 4242;
        r.periodFrom = QDate(2024, 5, 1);
        r.periodTo = QDate(2024, 5, 31);
        r.started = QDateTime(QDate(2024, 6, 3), QTime(8, 0));
        return r;
    }

    QTemporaryDir dir;
    QString file;
    store::Database db;
};

// TEMP_TEVRA already holds number 7, so the first reservation is 8. The second is 9 even though
// run 8 wrote no report rows, because the register's own highest number counts too.
TEST_F(RunRegisterTest, NumbersFollowReportRowsAndEarlierReservationsAndAreNeverGivenTwice) {
    exec({"INSERT INTO TEMP_TEVRA VALUES (7, 'report of before the register')"});
    store::RunRegister reg(db);
    store::RunRecord a = may(), b = may();
    EXPECT_EQ(reg.reserve(a), 8);
    // A run that leaves no report rows keeps its number: the next run gets the one after it.
    EXPECT_EQ(reg.reserve(b), 9);
    EXPECT_EQ(a.number, 8);
    // The raw insert of number 9 goes through the register's own connection, so the refusal can
    // only come from the table's unique key on IDPOR.
    const QString duplicate = QStringLiteral("INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE) VALUES (9, 'running')");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TEVRA_RUNS"), 2);
    {
        QSqlQuery q(db.connection());
        EXPECT_FALSE(q.exec(duplicate)) << "the unique key must refuse a number given twice";
    }
}

// 2147483647 is the largest 32-bit signed value, so its successor 2147483648 is only right if the
// highest number is read as 64-bit.
TEST_F(RunRegisterTest, HighestNumberIsReadAs64BitAndRefusesWhatIsNotAWholeNumber) {
    exec({"INSERT INTO TEMP_TEVRA VALUES (2147483647, 'x')"});
    EXPECT_EQ(store::highestReportNumber(db), Q_INT64_C(2147483647));
    store::RunRegister reg(db);
    store::RunRecord r = may();
    EXPECT_EQ(reg.reserve(r), Q_INT64_C(2147483648));
    EXPECT_EQ(reg.find(Q_INT64_C(2147483648))->number, Q_INT64_C(2147483648));

    // SQLite keeps 'abc' and '12x' as text and 3.5 as a real even in an INTEGER column;
    // highestReportNumber must throw instead of reading any of them as a number.
    for (const char* bad : {"'abc'", "'12x'", "3.5"}) {
        SCOPED_TRACE(bad);
        // Both tables are emptied first, so only the bad row can decide the highest number.
        exec({QStringLiteral("DELETE FROM TEMP_TEVRA"), QStringLiteral("DELETE FROM TEVRA_RUNS"),
              QStringLiteral("INSERT INTO TEMP_TEVRA VALUES (%1, 'x')").arg(QLatin1String(bad))});
        EXPECT_THROW(store::highestReportNumber(db), store::ReportNumberError);
    }
}

// With an empty register and empty work tables the four reservations get numbers 1 to 4, which the
// literal numbers below rely on. r3 covers June, so only runs 1 and 2 are finished May runs.
TEST_F(RunRegisterTest, ReadApiAndEndStates) {
    store::RunRegister reg(db);
    store::RunRecord r1 = may(), r2 = may(), r3 = may(), r4 = may();
    r3.periodFrom = QDate(2024, 6, 1);
    r3.periodTo = QDate(2024, 6, 30);
    for (store::RunRecord* r : {&r1, &r2, &r3, &r4}) reg.reserve(*r);
    // The two counts are read back as detailRows and reportRows, as the checks on run 2 show.
    reg.markFinished(1, 635, 104);
    reg.markFinished(2, 640, 105);
    reg.markFinished(3, 10, 2);
    // Run 4 has rows in both work tables, which abandoning it must delete; run 2's row in
    // TEMP_TEVRA1 belongs to a finished run and must survive.
    exec({"INSERT INTO TEMP_TEVRA VALUES (4, 'unfinished')", "INSERT INTO TEMP_TEVRA1 VALUES (4, 'unfinished')",
          "INSERT INTO TEMP_TEVRA1 VALUES (2, 'kept')"});
    // Runs 1 to 3 are finished, so only run 4 is still running.
    EXPECT_EQ(reg.running().size(), 1);
    reg.abandon(4, QStringLiteral("the process ended"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TEMP_TEVRA WHERE IDPOR=4") + count("SELECT COUNT(*) FROM TEMP_TEVRA1 WHERE IDPOR=4"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TEMP_TEVRA1 WHERE IDPOR=2"), 1);
    EXPECT_TRUE(reg.running().isEmpty());

    // list(3) gives the three newest runs, newest first: 4, 3, then 2.
    const auto runs = reg.list(3);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].number, 4);
    EXPECT_EQ(runs[0].state, store::runstate::abandoned());
    EXPECT_EQ(runs[0].message, QStringLiteral("the process ended"));
    EXPECT_EQ(runs[2].number, 2);
    // Of the finished May runs 1 and 2 the later, 2, is returned with its counts and with the user
    // and start time from its reservation; July has no run, so the optional is empty.
    const auto latestMay = reg.latestFinished(QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(latestMay);
    EXPECT_EQ(latestMay->number, 2);
    EXPECT_EQ(latestMay->detailRows, 640);
    EXPECT_EQ(latestMay->reportRows, 105);
    EXPECT_EQ(latestMay->user, QStringLiteral("ana"));
    EXPECT_EQ(latestMay->started, QDateTime(QDate(2024, 6, 3), QTime(8, 0)));
    EXPECT_TRUE(latestMay->ended.isValid());
    EXPECT_FALSE(reg.latestFinished(QDate(2024, 7, 1), QDate(2024, 7, 31)));
    EXPECT_FALSE(reg.find(99));

    // Run 3 is already finished, yet markFailed changes its state and records the message.
    reg.markFailed(3, QStringLiteral("napaka"));
    EXPECT_EQ(reg.find(3)->state, store::runstate::failed());
    EXPECT_EQ(reg.find(3)->message, QStringLiteral("napaka"));
}

/// The state changes that decide whether a report was delivered are conditional on the state the
/// run has in the database at that moment.
TEST_F(RunRegisterTest, StateChangesTakeEffectOnlyFromTheStatesTheyFollow) {
    store::RunRegister reg(db);
    store::RunRecord a = may(), b = may();
    // Consecutive reservations; each gets a TEMP_TEVRA row so that abandoning can be seen to
    // delete or keep it.
    const qint64 one = reg.reserve(a), two = reg.reserve(b);
    exec({QStringLiteral("INSERT INTO TEMP_TEVRA (IDPOR) VALUES (%1), (%2)").arg(one).arg(two)});
    // A running run moves to delivering and keeps the output hashes given here.
    EXPECT_TRUE(reg.markDelivering(one, QStringLiteral("h1 h2 -"), QString()));
    EXPECT_EQ(reg.find(one)->state, store::runstate::delivering());
    EXPECT_EQ(reg.find(one)->outputHashes, QStringLiteral("h1 h2 -"));
    EXPECT_EQ(reg.running().size(), 2) << "a delivering run is still in progress";
    // Delivering is followed by finished; after that markDelivering returns false.
    EXPECT_TRUE(reg.markFinished(one, 1, 1));
    EXPECT_FALSE(reg.markDelivering(one, QStringLiteral("x"), QString())) << "a finished run delivers nothing again";
    // A take-over that comes after the run finished leaves it and its rows alone.
    EXPECT_EQ(reg.abandon(one, QStringLiteral("taken over")), std::optional<QString>(store::runstate::finished()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA WHERE IDPOR=%1").arg(one)), 1);
    // abandon returns nullopt when it took effect: run 2 was running, so it becomes abandoned and
    // its work rows are deleted.
    EXPECT_EQ(reg.abandon(two, QStringLiteral("taken over")), std::nullopt);
    EXPECT_EQ(reg.find(two)->state, store::runstate::abandoned());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA WHERE IDPOR=%1").arg(two)), 0);
    EXPECT_FALSE(reg.markFinished(two, 1, 1)) << "an abandoned run cannot finish";
}

/// A delivery is decided inside the transaction that records it: no other connection writes the
/// register meanwhile; a refusal leaves nothing recorded, a revision decided there is recorded.
TEST_F(RunRegisterTest, DeliveringIsDecidedInsideTheTransactionThatRecordsIt) {
    // Run one is finished first so the callback below has a finished run to try to overwrite from
    // another connection.
    store::RunRegister reg(db);
    store::RunRecord a = may(), b = may();
    const qint64 one = reg.reserve(a), two = reg.reserve(b);
    ASSERT_TRUE(reg.markFinished(one, 1, 1));
    bool otherWrote = false;
    QString refusal;
    // The callback passed to markDelivering runs while the register's transaction is open.
    EXPECT_FALSE(reg.markDelivering(
        two, QStringLiteral("h1 h2 -"), QStringLiteral("/x_checks.xlsx"),
        [&] {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                c.setDatabaseName(file);
                // A busy timeout of 0 makes the UPDATE fail at once on a locked file instead of
                // waiting, so otherWrote is false only if the transaction holds the write lock.
                c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                EXPECT_TRUE(c.open());
                otherWrote = QSqlQuery(c).exec(
                    QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='sent' WHERE IDPOR=%1").arg(one));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            // The run's own row is already set to delivering when the callback runs, as read
            // through the register's connection.
            EXPECT_EQ(reg.find(two)->state, store::runstate::delivering()) << "decided after the run's own row";
            // A decision carrying text refuses the delivery: markDelivering returns false, hands
            // the text to refusal and rolls back, so run two is running again with no hashes.
            return store::DeliveryDecision{QStringLiteral("medtem poslano"), 0};
        },
        &refusal));
    EXPECT_FALSE(otherWrote) << "the register was written by another connection while the delivery was decided";
    EXPECT_EQ(refusal, QStringLiteral("medtem poslano"));
    EXPECT_EQ(reg.find(two)->state, store::runstate::running());
    EXPECT_EQ(reg.find(two)->outputHashes, QString());

    EXPECT_TRUE(reg.markDelivering(two, QStringLiteral("h1 h2 -"), QString(),
                                   [&] { return store::DeliveryDecision{std::nullopt, one}; }));
    EXPECT_EQ(reg.find(two)->state, store::runstate::delivering());
    EXPECT_EQ(reg.find(two)->outputHashes, QStringLiteral("h1 h2 -"));
    EXPECT_EQ(reg.find(two)->revises, one);
}

/// Start-up brings a register of the first version up to date and refuses one without its unique
/// key, naming the script that creates it; a number after the largest one is refused.
TEST_F(RunRegisterTest, StartUpChecksTheRegistersColumnsKeyAndNumbers) {
    // The register connection is closed so the table can be replaced underneath it.
    db.close();
    // This first-version table has the unique key but none of the columns the calls below read
    // back for the checks workbook, output hashes, approval policy, void reason or revision.
    exec({"DROP TABLE TEVRA_RUNS",
          "CREATE TABLE TEVRA_RUNS (IDPOR INTEGER NOT NULL, RUN_STATE VARCHAR(10) NOT NULL, RUN_USER VARCHAR(64), "
          "RUN_HOST VARCHAR(128), RUN_PROCESS INTEGER, PERIOD_FROM VARCHAR(10), PERIOD_TO VARCHAR(10), ACTIVITIES "
          "VARCHAR(100), WORKBOOK VARCHAR(1000), TRACE_FILE VARCHAR(1000), STARTED VARCHAR(19), ENDED VARCHAR(19), "
          "DETAIL_ROWS INTEGER, REPORT_ROWS INTEGER, MESSAGE VARCHAR(2000), CONSTRAINT TEVRA_RUNS_IDPOR UNIQUE (IDPOR))"});
    store::AliasDefinition alias;
    alias.database = file;
    ASSERT_TRUE(db.open(QStringLiteral("LB"), alias));
    // ensureRunRegister must add the missing columns; each read below fails otherwise.
    store::ensureRunRegister(db);
    store::RunRegister reg(db);
    store::RunRecord a = may();
    const qint64 one = reg.reserve(a);
    EXPECT_TRUE(reg.markDelivering(one, QStringLiteral("h"), QStringLiteral("/x_checks.xlsx")));
    EXPECT_EQ(reg.find(one)->checksWorkbook, QStringLiteral("/x_checks.xlsx"));
    EXPECT_TRUE(reg.markFinished(one, 1, 1));
    // Moves the finished run to approved, recording the policy string given last.
    EXPECT_TRUE(reg.moveState(
        one, {store::runstate::approved(), {store::runstate::finished()}, "bor", {}, {}, "FourEyes=yes"}));
    EXPECT_EQ(reg.find(one)->approvalPolicy, QStringLiteral("FourEyes=yes")) << "APPROVAL_POLICY added";
    // Moves approved to voided; the fourth value is read back as voidReason.
    EXPECT_TRUE(
        reg.moveState(one, {store::runstate::voided(), {store::runstate::approved()}, "ana", "wrong", {}}));
    EXPECT_EQ(reg.find(one)->voidReason, QStringLiteral("wrong"));
    store::RunRecord revision = may();
    revision.revises = one;
    EXPECT_EQ(reg.find(reg.reserve(revision))->revises, one) << "REVISES added as a number";

    // 9223372036854775807 is the largest signed 64-bit value; no number can follow it, so both
    // followingReportNumber and reserve throw.
    exec({"INSERT INTO TEMP_TEVRA (IDPOR) VALUES (9223372036854775807)"});
    EXPECT_THROW(store::followingReportNumber(db), store::ReportNumberError);
    store::RunRecord b = may();
    EXPECT_THROW(reg.reserve(b), store::ReportNumberError);

    db.close();
    // CREATE TABLE AS copies columns and rows but not constraints, so the renamed copy lacks the
    // unique key on IDPOR.
    exec({"CREATE TABLE COPY AS SELECT * FROM TEVRA_RUNS", "DROP TABLE TEVRA_RUNS", "ALTER TABLE COPY RENAME TO TEVRA_RUNS"});
    ASSERT_TRUE(db.open(QStringLiteral("LB"), alias));
    try {
        store::ensureRunRegister(db);
        ADD_FAILURE() << "a register without its unique key was accepted";
    } catch (const store::SqlError& e) {
        // The error's reason must name the SQLite script that creates the register with its key.
        EXPECT_TRUE(e.reason().contains(QLatin1String("store/sql/runregister_sqlite.sql"))) << e.reason().toStdString();
    }
}

// For each family, the register, confirmations and settings scripts must contain the generated
// create statement followed by a semicolon; the other two script names come from replacing
// "runregister" in the register script's name.
TEST(RunRegisterScripts, InstallationScriptsHoldTheStatementTheProgramRuns) {
    const struct {
        const char* file;
        store::SqlFamily family;
    } scripts[] = {{"runregister_sqlite.sql", store::SqlFamily::Sqlite},
                   {"runregister_oracle.sql", store::SqlFamily::Oracle},
                   {"runregister_db2.sql", store::SqlFamily::Db2}};
    for (const auto& s : scripts) {
        QFile f(FixtureDb::sourceDir() + QStringLiteral("/store/sql/") + QLatin1String(s.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.file;
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(store::createRunRegisterStatement(s.family) + u';'))
            << s.file;
        QFile confirmations(FixtureDb::sourceDir() + QStringLiteral("/store/sql/") +
                            QString::fromLatin1(s.file).replace(QLatin1String("runregister"),
                                                                QLatin1String("confirmations")));
        ASSERT_TRUE(confirmations.open(QIODevice::ReadOnly)) << confirmations.fileName().toStdString();
        EXPECT_TRUE(QString::fromUtf8(confirmations.readAll())
                        .contains(store::createConfirmationsStatement(s.family) + u';'))
            << confirmations.fileName().toStdString();
        QFile settings(FixtureDb::sourceDir() + QStringLiteral("/store/sql/") +
                       QString::fromLatin1(s.file).replace(QLatin1String("runregister"), QLatin1String("settings")));
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
        EXPECT_TRUE(QString::fromUtf8(settings.readAll()).contains(store::createSettingsStatement(s.family) + u';'))
            << settings.fileName().toStdString();
    }
}

} // namespace
