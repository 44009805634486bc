/*
 * Drives Engine from start-up through report runs and the month-end register against a small
 * SQLite back office built in a temporary folder. EngineTest creates the schema with
 * demo::createSchema, seeds reference rows and points alias LB at the file through ALIASES.INI.
 * Each test then builds an Engine on a RecordingOperator, which keeps every message and answers
 * questions from a queue. MonthEndTest adds two months of report rows and register entries with
 * their files and hashes. It moves those reports through confirmation, approval, Poslano and
 * voiding, also through runBatch, which finds the folder through TEVRA_HOME.
 */
#include "engine/Engine.h"
#include "demo/DemoBackOffice.h"
#include "engine/BatchMode.h"
#include "rules/ClientVariants.h"
#include "run/MonthEnd.h"
#include "run/ReferenceData.h"
#include "store/KeptFiles.h"

#include <array>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

/// Records what the operator would see and answers questions from a list.
class RecordingOperator : public Operator {
public:
    // Messages are kept in the order shown, so tests compare the whole list or its last entry.
    void showMessage(const QString& text) override { messages.append(text); }
    // A question is recorded like a message; once the queued answers run out, every further
    // question is answered no.
    bool askYesNo(const QString& text) override {
        messages.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void setProgressText(const QString& text) override { progress = text; }
    // Left empty, so the engine's requests to process events return at once.
    void processEvents() override {}
    // Only remembers the request, so a test can assert that start-up wanted the program to end
    // while the test itself goes on.
    void requestTermination() override { terminationRequested = true; }

    QStringList messages;
    QList<bool> answers;
    QString progress;
    bool terminationRequested = false;
};

/// A program folder with ALIASES.INI and a small back office for start-up.
class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        // ALIASES.INI names this file relative to the folder, as DATABASE=bo.db.
        database = folder + "bo.db";
        {
            // The block ends the QSqlDatabase handle before removeDatabase below; Qt warns and
            // keeps the connection if a handle is still in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(demo::createSchema(db, &error)) << error.toStdString();
            // These are the seed rows the start-up test reads back. There are three activity
            // codes, of which only L and U are expected in the run state. The institution name has
            // a trailing blank, and the registration lacks the leading blank the state shows.
            // There is also a client id setting, the euro changeover of 1 January 2007 and one
            // country.
            ASSERT_TRUE(demo::runSqlScript(db, QStringLiteral(
                "INSERT INTO DJV (SFDJV, NZV) VALUES ('L', 'Lastni posli');"
                "INSERT INTO DJV (SFDJV, NZV) VALUES ('U', 'Upravljanje');"
                "INSERT INTO DJV (SFDJV, NZV) VALUES ('Q', 'Ni na seznamu');"
                "INSERT INTO OSB (SFOSB, NZV, MTS) VALUES (2, 'Demo banka d.d. ', '1234567');"
                "INSERT INTO INISET (KLJUC, VREDNOST) VALUES ('RW_ClientId', 'banka vedazu');"
                "INSERT INTO EUROOBD (OZNAKA, DANOD) VALUES ('ES', '2007-01-01 00:00:00');"
                "INSERT INTO DRZ (SFDRZ, KRT) VALUES ('S', 'SI');"), &error)) << error.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        writeAliases(QStringLiteral("[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\n"));
    }

    // Truncate makes each call replace the whole file, so tests can swap the alias list between
    // cases.
    void writeAliases(const QString& text) {
        QFile f(folder + "ALIASES.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // Each statement gets a connection of its own, opened and removed around it, so the change is
    // in the file before the engine reads it. The handle is cleared before removeDatabase for the
    // same reason as in SetUp.
    void sql(const QString& statement) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poke"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("poke"));
    }

    QTemporaryDir dir;
    QString folder;
    QString database;
    RecordingOperator op;
};

// With no arguments and today 15 January 2025, start-up proposes December 2024 and uses the
// built-in credentials. It finds no report rows, so the next report number is 1, and shows no
// message.
TEST_F(EngineTest, StartUpFillsTheRunStateOnce) {
    Engine engine(op, folder);
    const StartUpResult r = engine.startUp({}, QDate(2025, 1, 15));
    ASSERT_TRUE(r.connected);
    ASSERT_TRUE(r.completed) << op.messages.join(u'|').toStdString();
    EXPECT_EQ(r.dateFrom, QDate(2024, 12, 1));
    EXPECT_EQ(r.dateTo, QDate(2024, 12, 31));
    const RunState& s = engine.state();
    EXPECT_EQ(s.dbAlias, QStringLiteral("LB"));
    EXPECT_EQ(s.dbUser, QStringLiteral("BEJIWG"));
    EXPECT_TRUE(s.reference.oracle); // the embedded engine counts as Oracle
    EXPECT_EQ(s.activityCodes, (QStringList{"L", "U"}));
    EXPECT_EQ(s.activityNames, (QStringList{"Lastni posli", "Upravljanje"}));
    EXPECT_EQ(s.reference.institutionName, QStringLiteral("Demo banka d.d."));
    EXPECT_EQ(s.reference.client.id, QStringLiteral("BK"));
    // The seeded MTS '1234567' is expected with one blank before it.
    EXPECT_EQ(s.reference.reporterRegistration, QStringLiteral(" 1234567"));
    EXPECT_EQ(s.reference.countries.size(), 1);
    EXPECT_TRUE(s.reference.euroChangeover.isValid());
    EXPECT_EQ(engine.reportNumber(), 1);
    EXPECT_TRUE(op.messages.isEmpty()) << op.messages.join(u'|').toStdString();
    EXPECT_FALSE(engine.startUp({}, QDate(2025, 1, 15)).completed); // a second activation does nothing
}

// Seven rows in TEMP_TEVRA make the next number 8; the row with IDPOR 8 in TEMP_TEVRA1 does not
// count, or the number would be 9.
TEST_F(EngineTest, NextReportNumberComesFromReportRowsOnly) {
    for (int i = 1; i <= 7; ++i) sql(QStringLiteral("INSERT INTO TEMP_TEVRA (IDPOR) VALUES (%1)").arg(i));
    sql(QStringLiteral("INSERT INTO TEMP_TEVRA1 (IDPOR) VALUES (8)"));
    Engine engine(op, folder);
    engine.startUp({}, QDate(2025, 1, 15));
    EXPECT_EQ(engine.reportNumber(), 8);
}

// Arguments are alias, user and password, in that order. An alias missing from ALIASES.INI, the
// empty one included, or one whose database file is absent ends in one two-part message and a
// request to end the program. In each case the credentials stay as they were.
TEST_F(EngineTest, CommandLineReplacesCredentialsAndUnknownAliasesEndTheProgram) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"NOWHERE"}, "Prijava v bazo z aliasom NOWHERE ni uspela!\nAlias NOWHERE ni opisan v datoteki ALIASES.INI."},
        {{""}, "Prijava v bazo z aliasom  ni uspela!\nAlias  ni opisan v datoteki ALIASES.INI."},
        // The reason follows the first line: the driver's message and the file the alias leads to.
        {{"GONE"}, "Prijava v bazo z aliasom GONE ni uspela!\nno database file %1gone.db\nDatoteka baze: %1gone.db"}};
    writeAliases(QStringLiteral("[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\n[GONE]\nDRIVER=SQLITE\nDATABASE=gone.db\n"));
    for (const auto& c : cases) {
        RecordingOperator o;
        Engine engine(o, folder);
        const StartUpResult r = engine.startUp(c.args, QDate(2025, 1, 15));
        EXPECT_FALSE(r.connected);
        EXPECT_TRUE(o.terminationRequested);
        QString expected = QString::fromUtf8(c.message);
        // The expected text for GONE holds the absolute folder path, which is only known at run
        // time.
        if (expected.contains(QLatin1String("%1"))) expected = expected.arg(QDir(folder).absolutePath() + u'/');
        EXPECT_EQ(o.messages, QStringList{expected});
        EXPECT_EQ(engine.state().dbUser, QStringLiteral("BEJIWG"));
    }
    Engine engine(op, folder);
    // The three arguments replace the state's values as given; the alias keeps the case typed.
    engine.startUp({"lb", "ANA", "geslo"}, QDate(2025, 1, 15));
    EXPECT_EQ(engine.state().dbAlias, QStringLiteral("lb"));
    EXPECT_EQ(engine.state().dbUser, QStringLiteral("ANA"));
    EXPECT_EQ(engine.state().dbPassword, QStringLiteral("geslo"));
}

// DRIVER NAME alone decides the kind, even with DRIVER=SQLITE. A name with DB2 in it, in either
// case, is not Oracle, while ORACLE or INTERBASE is.
TEST_F(EngineTest, DriverNameDecidesTheDatabaseKind) {
    const struct {
        const char* driverName;
        bool oracle;
    } cases[] = {{"DB2", false}, {"ibm db2 odbc", false}, {"ORACLE", true}, {"INTERBASE", true}};
    for (const auto& c : cases) {
        writeAliases(QStringLiteral("[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\nDRIVER NAME=%1\n").arg(c.driverName));
        RecordingOperator o;
        Engine engine(o, folder);
        engine.startUp({}, QDate(2025, 1, 15));
        EXPECT_EQ(engine.state().reference.oracle, c.oracle) << c.driverName;
    }
}

// Checks run in order: dates first, then output path, then the order of the dates. The second case
// has no output path yet is refused for its date, a path of blanks counts as none, and reversed
// dates are refused. Five false boxes select no activities.
TEST_F(EngineTest, RunChecksInputInOrderBeforeAnyDatabaseWork) {
    Engine engine(op, folder);
    ASSERT_TRUE(engine.startUp({}, QDate(2025, 1, 15)).completed);
    const QList<bool> none{false, false, false, false, false};
    const struct {
        RunInput input;
        const char* message;
    } cases[] = {
        {{QDate(), QDate(2024, 12, 31), "x.xlsx", none}, "Neveljavni datum!"},
        {{QDate(2024, 12, 1), QDate(), "", none}, "Neveljavni datum!"},
        {{QDate(2024, 12, 1), QDate(2024, 12, 31), "   ", none}, "Izberi izhodno datoteko!"},
        {{QDate(2024, 12, 31), QDate(2024, 12, 1), "x.xlsx", none}, "Datum OD mora biti manjši od datuma DO!"},
    };
    for (const auto& c : cases) {
        op.messages.clear();
        const RunResult r = engine.runReport(c.input, false);
        EXPECT_EQ(r.status, RunStatus::InputRejected) << c.message;
        EXPECT_EQ(op.messages, QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(engine.reportNumber(), 1); // no run number was taken
}

/// The euro flag and the period values come from the run's own dates, never from the day of
/// start-up (the changeover here is 1 January 2007; start-up runs in 2025).
TEST_F(EngineTest, TheRunsEuroFlagFollowsItsOwnDates) {
    // Before the changeover the run is not in euro and closes on the last day of the month before.
    // A run starting on 1 January 2007 closes on the changeover day itself, and later months close
    // on the month before again.
    Engine engine(op, folder);
    ASSERT_TRUE(engine.startUp({}, QDate(2025, 1, 15)).completed);
    const struct {
        QDate from, to;
        bool euro;
        QDate priorClose;
    } cases[] = {
        {QDate(2006, 12, 1), QDate(2006, 12, 31), false, QDate(2006, 11, 30)},
        {QDate(2007, 1, 1), QDate(2007, 1, 31), true, QDate(2007, 1, 1)},
        {QDate(2007, 2, 1), QDate(2007, 2, 28), true, QDate(2007, 1, 31)},
    };
    for (const auto& c : cases) {
        // An empty box list is passed; the run must still yield a run record for its flags to be
        // read.
        const RunResult r = engine.runReport({c.from, c.to, folder + "out.xlsx", {}}, false);
        ASSERT_TRUE(r.run) << r.message.toStdString();
        EXPECT_EQ(r.run->euroPeriod, c.euro) << c.from.toString().toStdString();
        EXPECT_EQ(r.run->period.priorClose, c.priorClose);
        EXPECT_EQ(r.run->period.code, c.from.toString(QStringLiteral("yyyyMM")));
    }
}

// enterBusy marks the engine busy by hand, as a run would. The refused run shows busyMessage() as
// its last message, and leaveBusy clears the mark before the engine is destroyed.
TEST_F(EngineTest, ASecondRunDuringARunIsRefused) {
    Engine engine(op, folder);
    engine.startUp({}, QDate(2025, 1, 15));
    ASSERT_TRUE(engine.enterBusy());
    const RunResult r = engine.runReport({QDate(2024, 12, 1), QDate(2024, 12, 31), "x.xlsx", {}}, false);
    EXPECT_EQ(r.status, RunStatus::Refused);
    EXPECT_EQ(op.messages.last(), busyMessage());
    engine.leaveBusy();
}

// BusyGuard marks the engine busy only if nothing else has, and clears its own mark when it goes
// out of scope, also when leaving by an exception. A second guard inside the first acquires
// nothing.
TEST_F(EngineTest, BusyGuardMarksWorkForItsScopeOnly) {
    Engine engine(op, folder);
    engine.startUp({}, QDate(2025, 1, 15));
    {
        Engine::BusyGuard first(engine);
        ASSERT_TRUE(first.acquired());
        Engine::BusyGuard second(engine);
        EXPECT_FALSE(second.acquired());
        second.release(); // a guard that marked nothing releases nothing
        EXPECT_TRUE(engine.busy());
    }
    EXPECT_FALSE(engine.busy());
    try {
        Engine::BusyGuard guard(engine);
        throw std::runtime_error("review failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(engine.busy()); // work ended by an exception leaves no mark behind
}

// On its own, readContractExclusions drops a bad line and returns the rest; a run instead refuses
// to start and shows the problem as its only message.
TEST_F(EngineTest, UnusableListFileLinesStopTheRun) {
    QFile f(folder + "idpogi.INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12\n12 OR 1=1\n");
    f.close();
    Engine engine(op, folder);
    engine.startUp({}, QDate(2025, 1, 15));
    op.messages.clear();
    const RunResult r = engine.runReport({QDate(2024, 12, 1), QDate(2024, 12, 31), "x.xlsx", {}}, false);
    EXPECT_EQ(r.status, RunStatus::InputRejected);
    EXPECT_EQ(op.messages, QStringList{QStringLiteral("Neveljavna vrstica 2 v datoteki idpogi.INI: 12 OR 1=1")});
}

// exit writes the path without trimming it, as one line ended by CRLF, and needs no start-up
// first.
TEST_F(EngineTest, ExitRemembersTheOutputPath) {
    Engine engine(op, folder);
    engine.exit(QStringLiteral(" out.xlsx"));
    QFile f(folder + "TEVRA.INI");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(" out.xlsx\r\n"));
}

// 'W' always comes first, and box i adds codes[i] when it is checked. Boxes past the end of the
// code list add nothing, so five checked boxes with three codes give three entries.
TEST(SfdjvList, WIsAlwaysThereAndBoxesFollowInOrder) {
    const QStringList codes{"L", "N", "U"};
    EXPECT_EQ(buildSfdjvList(codes, {false, false, false, false, false}), QStringLiteral(" 'W' "));
    EXPECT_EQ(buildSfdjvList({"L", "X", "U"}, {true, false, true, false, false}), QStringLiteral(" 'W' , 'L' , 'U' "));
    EXPECT_EQ(buildSfdjvList(codes, {true, true, true, true, true}), QStringLiteral(" 'W' , 'L' , 'N' , 'U' "));
}

// TEVRA_HOME points batch mode at the fixture folder. Status 0 is help, and 2 is options that are
// missing or malformed, dates in the wrong order, or two actions at once. Status 1 is valid
// options whose alias NOWHERE cannot be reached. The variable is removed afterwards so later tests
// do not see it.
TEST_F(EngineTest, BatchModeChecksItsOptions) {
    qputenv("TEVRA_HOME", folder.toLocal8Bit());
    const QString program = folder + "tevra";
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"--batch", "--help"}, 0},
        {{"--batch"}, 2},
        {{"--batch", "--from", "2024-12-01", "--to", "2024-12-31"}, 2},
        {{"--batch", "--from", "2024-02-30", "--to", "2024-12-31", "--out", "x.xlsx"}, 2},
        {{"--batch", "--from", "2024-12-01", "--to", "2024-11-30", "--out", "x.xlsx"}, 2},
        {{"--batch", "--from", "2024-12-01", "--to", "2024-12-31", "--out", "x.xlsx", "--unsectored",
          "maybe"},
         2},
        {{"--batch", "--from", "2024-12-01", "--to", "2024-12-31", "--out", "x.xlsx", "--activities", "Z"},
         2},
        {{"--batch", "--from", "2024-12-01", "--to", "2024-12-31", "--out", "x.xlsx", "--bogus"}, 2},
        {{"--batch", "--from", "2024-12-01", "--to", "2024-12-31", "--out", "x.xlsx", "NOWHERE"}, 1},
        {{"--approve"}, 2},
        {{"--approve", "x"}, 2},
        {{"--void", "3"}, 2},
        {{"--void", "3", "--reason", " "}, 2},
        {{"--confirm", "3", "--finding", "W04-1"}, 2},
        {{"--sent", "3", "--reason", "why"}, 2},
        {{"--approve", "3", "--sent", "3"}, 2},
        {{"--approve", "3", "NOWHERE"}, 1},
        {{"--files"}, 2},
        {{"--files", "x", "--to", "."}, 2},
        {{"--files", "3"}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(runBatch(c.args, program), c.status) << c.args.join(u' ').toStdString();
    qunsetenv("TEVRA_HOME");
}

/// Two reports of the register, as their runs left them: April (report 1) and May (report 2) of
/// 2024, run by "ana". May lost April's holding of US0378331005 (a warning, W04) and has no errors;
/// its workbook and TEVRA.TXT are in the program folder with the hashes its run recorded.
class MonthEndTest : public EngineTest {
protected:
    /// A report's states after its run: the register's columns of each, and whether the report is
    /// kept as delivered (its files and rows never written again).
    struct StateAfterTheRun {
        // state labels the case in failure traces, columns is a SET clause applied to the register
        // row, and kept says whether the report must stay as delivered.
        const char* state;
        const char* columns;
        bool kept;
    };
    // Three states keep the report as delivered: approved, sent, and void after it was sent.
    // Finished, and void before sending, keep nothing.
    static constexpr StateAfterTheRun kStatesAfterTheRun[] = {
        {"approved", "RUN_STATE='approved', APPROVED_BY='bor', APPROVED_AT='2024-06-04 10:00:00'", true},
        {"sent", "RUN_STATE='sent', SENT_BY='cene', SENT_AT='2024-06-05 10:00:00'", true},
        {"void after it was sent",
         "RUN_STATE='void', SENT_BY='cene', SENT_AT='2024-06-05 10:00:00', VOIDED_BY='bor', "
         "VOIDED_AT='2024-06-06 10:00:00', VOID_REASON='napačen tečaj'",
         true},
        {"void before it was sent",
         "RUN_STATE='void', VOIDED_BY='bor', VOIDED_AT='2024-06-06 10:00:00', VOID_REASON='napačen tečaj'", false},
        {"finished", "RUN_STATE='finished'", false},
    };

    void SetUp() override {
        EngineTest::SetUp();
        // The report rows carry 'SVN' as their country, so DRZ's code is changed to the same text.
        sql(QStringLiteral("UPDATE DRZ SET KRT='SVN'"));
        Engine engine(op, folder); // creates the register and the confirmations
        ASSERT_TRUE(engine.startUp({}, QDate(2024, 6, 15)).completed) << op.messages.join(u'|').toStdString();
        // April (report 1) holds SI0031102120 and US0378331005, while May (report 2) holds only
        // the first, growing from 1000 to 1100.
        reportRow(1, "202404", "SI0031102120", 0, 1000);
        reportRow(1, "202404", "US0378331005", 0, 500);
        reportRow(2, "202405", "SI0031102120", 1000, 1100);
        registered(1, "2024-04-01", "2024-04-30", "ana");
        registered(2, "2024-05-01", "2024-05-31", "ana");
    }

    // Writes one TEMP_TEVRA row with fixed client fields. opening goes to K31, the change to K36
    // and closing to K37, so reportRow(2, "202405", isin, 1000, 1100) writes 1000, 100 and 1100.
    void reportRow(int idPor, const char* period, const char* isin, double opening, double closing) {
        sql(QStringLiteral(
                "INSERT INTO TEMP_TEVRA (DATUM, IDPOR, K11, K12, K13, K14, K15, K16, K17, K18, K21, K24, "
                "K25, "
                "K31, K32, K33, K34, K35, K36, K37, K38, K39, K310, K311, K313, ZACLOT) VALUES "
                "('2024-05-31 10:00:00', %1, '%2', ' 5860571', '2', 'TRR', 'SVN', 'Zupan d.o.o.', '5043611', "
                "'S.11', 'SVN', 'S.11', '%3', %4, 0, 0, 0, 0, %5, %6, 0, 0, 0, 10, 'S', 10)")
                .arg(idPor)
                .arg(QLatin1String(period), QLatin1String(isin))
                .arg(opening)
                .arg(closing - opening)
                .arg(closing));
    }

    /// A finished run of report `n` whose workbook and TEVRA.TXT are files of its own.
    void registered(int n, const char* from, const char* to, const char* user) {
        // The workbook is named per report, but TEVRA.TXT is one shared file, so each call
        // overwrites it and an earlier report's recorded trace hash stops matching; after SetUp it
        // holds "trace of 2". OUTPUT_HASHES gets the hashes of the two files just written and '-'
        // in third place.
        const QString workbook = folder + QStringLiteral("TEVRA_%1.xlsx").arg(n);
        writeFile(workbook, QByteArray("workbook of ") + QByteArray::number(n));
        writeFile(folder + "TEVRA.TXT", QByteArray("trace of ") + QByteArray::number(n));
        sql(QStringLiteral("INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, PERIOD_FROM, "
                           "PERIOD_TO, WORKBOOK, "
                           "TRACE_FILE, STARTED, ENDED, REPORT_ROWS, OUTPUT_HASHES) VALUES (%1, 'finished', "
                           "'%2', 'pc', '%3', "
                           "'%4', '%5', '%6', '2024-06-03 09:00:00', '2024-06-03 09:01:00', 2, '%7 %8 -')")
                .arg(n)
                .arg(QLatin1String(user), QLatin1String(from), QLatin1String(to), workbook,
                     folder + "TEVRA.TXT", sha256(workbook), sha256(folder + "TEVRA.TXT")));
    }

    // Creates no folders; truncation matters because tests rewrite the same files with shorter
    // content.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lowercase hex, the form toHex gives; an unreadable file gives an empty text.
    static QString sha256(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }

    /// Every row of `table`, each value with its type, in the order of the rows' identity.
    QStringList tableDump(const char* table) {
        QStringList dump;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
            db.setDatabaseName(database);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // ROWID gives a stable order in SQLite. Each value is written with its type name, so a
            // value whose type changed shows up as a difference as well as a changed value, and
            // NULL stays apart from an empty text.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ROWID").arg(QLatin1String(table))));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row.append(q.isNull(i) ? QStringLiteral("NULL")
                                           : QStringLiteral("%1:%2").arg(QLatin1String(q.value(i).typeName()),
                                                                         q.value(i).toString()));
                dump.append(row.join(u'|'));
            }
        }
        // Runs after the block has destroyed the query and the handle, so the connection is no
        // longer in use.
        QSqlDatabase::removeDatabase(QStringLiteral("dump"));
        return dump;
    }

    /// The register's value of `column` for report `n`.
    QString registerValue(int n, const char* column) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        QString value;
        {
            db.setDatabaseName(database);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM TEVRA_RUNS WHERE IDPOR=%2")
                                   .arg(QLatin1String(column))
                                   .arg(n)));
            // A missing row and a NULL column both come back as an empty text.
            if (q.next()) value = q.value(0).toString();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return value;
    }

    /// The id of the one finding of report `n` with rule `rule`.
    static QString findingOf(Engine& engine, qint64 n, const char* rule) {
        // Fails the calling test when the findings cannot be worked out; a rule with no finding
        // gives an empty id.
        const ReportFindings findings = engine.reportFindings(n);
        EXPECT_TRUE(findings.result) << findings.failure.toStdString();
        if (!findings.result) return {};
        for (const Finding& f : findings.result->findings)
            if (f.ruleId == QLatin1String(rule)) return findingId(f);
        return {};
    }

    // Returned in a unique_ptr, so a test can end the engine, and with it its connection, where it
    // chooses. The operator name is set only after start-up.
    std::unique_ptr<Engine> startedEngine(const QString& user) {
        auto engine = std::make_unique<Engine>(op, folder);
        EXPECT_TRUE(engine->startUp({}, QDate(2024, 6, 15)).completed);
        engine->setOperatorName(user);
        return engine;
    }
};

TEST_F(MonthEndTest, ReportMovesFromFinishedToApprovedToSentAndVoid) {
    auto engine = startedEngine(QStringLiteral("bor"));
    const QString warning = findingOf(*engine, 2, "W04");
    ASSERT_FALSE(warning.isEmpty());
    {
        // May starts finished, with one unconfirmed warning and no errors; its previous report is
        // April, which was never sent.
        const ReportFindings findings = engine->reportFindings(2);
        EXPECT_EQ(findings.errors(), 0);
        EXPECT_EQ(findings.warnings(), 1);
        EXPECT_EQ(findings.result->previous, 1);
        EXPECT_FALSE(findings.result->previousSent);
    }
    // Each step: what is asked, whether it is done, and a piece of the message the operator reads.
    const struct {
        // Steps run in order on one report, each depending on the state the earlier ones left.
        // Approval waits for the warning's confirmation, and a confirmation is refused once the
        // report is approved. Poslano needs approval, voiding needs a reason, and nothing moves a
        // void report.
        std::function<ReportChange()> change;
        bool done;
        const char* says;
    } steps[] = {
        {[&] { return engine->approveReport(2); }, false, "1 opozorilo ni potrjeno"},
        {[&] { return engine->markSent(2); }, false, "je končano"},
        {[&] { return engine->confirmFinding(2, warning, QStringLiteral(" ")); }, false,
         "potrebuje komentar"},
        {[&] { return engine->confirmFinding(2, QStringLiteral("W04-00000000"), QStringLiteral("ok")); },
         false, "nima ugotovitve"},
        {[&] { return engine->confirmFinding(9, warning, QStringLiteral("ok")); }, false, "ni v registru"},
        {[&] { return engine->confirmFinding(2, warning, QStringLiteral("prodano konec aprila")); }, true,
         "je potrjena"},
        {[&] { return engine->confirmFinding(2, warning, QStringLiteral("znova")); }, false,
         "je že potrjena"},
        {[&] { return engine->approveReport(2); }, true, "je odobreno"},
        {[&] { return engine->approveReport(2); }, false, "je odobreno (bor, "},
        {[&] { return engine->confirmFinding(2, warning, QStringLiteral("pozneje")); }, false, "je odobreno"},
        {[&] { return engine->markSent(2); }, true, "označeno kot poslano"},
        {[&] { return engine->voidReport(2, QStringLiteral("  ")); }, false, "potrebuje razlog"},
        {[&] { return engine->voidReport(2, QStringLiteral("napačen tečaj")); }, true, "razveljavljeno"},
        {[&] { return engine->approveReport(2); }, false, "je razveljavljeno (bor, "},
        {[&] { return engine->voidReport(2, QStringLiteral("znova")); }, false, "je razveljavljeno"},
    };
    // i only labels failures with the step's position.
    int i = 0;
    for (const auto& step : steps) {
        const ReportChange r = step.change();
        EXPECT_EQ(r.done, step.done) << "step " << i << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(step.says)))
            << "step " << i << ": " << r.message.toStdString();
        ++i;
    }
    // Poslano was given by the same operator who approved.
    EXPECT_EQ(registerValue(2, "APPROVED_BY"), QStringLiteral("bor"));
    EXPECT_EQ(registerValue(2, "SENT_BY"), QStringLiteral("bor"));
    // SENT_HASHES holds the two files' own hashes separated by a blank, without the '-' slot
    // OUTPUT_HASHES has.
    EXPECT_EQ(registerValue(2, "SENT_HASHES"),
              sha256(folder + "TEVRA_2.xlsx") + u' ' + sha256(folder + "TEVRA.TXT"))
        << "the files' own SHA-256";
    EXPECT_EQ(registerValue(2, "VOID_REASON"), QStringLiteral("napačen tečaj"));
    // The confirmation survives the later approval, sending and voiding, with its first comment
    // and its author.
    const ReportFindings findings = engine->reportFindings(2);
    ASSERT_TRUE(findings.result);
    ASSERT_TRUE(findings.result->findings.front().confirmation);
    EXPECT_EQ(findings.result->findings.front().confirmation->comment,
              QStringLiteral("prodano konec aprila"));
    EXPECT_EQ(findings.result->findings.front().confirmation->by, QStringLiteral("bor"));
}

/// A void reason or a confirmation comment is kept whole up to its column's width (in characters,
/// č too) and refused beyond it before anything is recorded, never cut.
TEST_F(MonthEndTest, LongTextsAreKeptWholeOrRefused) {
    auto engine = startedEngine(QStringLiteral("bor"));
    const QString warning = findingOf(*engine, 2, "W04");
    // 1999 'č' and a full stop make exactly 2000 characters, so longest plus 'x' is 2001 and is
    // refused with the count in characters. A 100000-character void reason is refused too, and the
    // state stays finished.
    const QString longest = QString(1999, u'č') + u'.';
    ReportChange r = engine->confirmFinding(2, warning, longest + u'x');
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains(QStringLiteral("predolg: 2001 znak, dovoljenih je največ 2000")))
        << r.message.toStdString();
    EXPECT_FALSE(engine->reportFindings(2).result->findings.front().confirmation) << "nothing recorded";
    EXPECT_FALSE(engine->voidReport(2, QString(100000, u'r')).done);
    EXPECT_EQ(registerValue(2, "RUN_STATE"), QStringLiteral("finished"));

    EXPECT_TRUE(engine->confirmFinding(2, warning, QStringLiteral("  ") + longest + QStringLiteral("\n")).done)
        << "the blanks around are not kept";
    const ReportFindings findings = engine->reportFindings(2);
    ASSERT_TRUE(findings.result->findings.front().confirmation);
    EXPECT_EQ(findings.result->findings.front().confirmation->comment, longest);
    // A void reason of exactly 2000 characters is accepted and stored unchanged.
    EXPECT_TRUE(engine->voidReport(2, longest).done);
    EXPECT_EQ(registerValue(2, "VOID_REASON"), longest);
}

/// Four eyes is the database's rule: the runner's own program folder, reaching the same database
/// with an ODOBRITEV.INI that says no, cannot approve the report; another user can, and the
/// register records the policy the approval was given under.
TEST_F(MonthEndTest, ApprovalNeedsNoErrorsAndWithFourEyesAnotherUser) {
    reportRow(2, "202405", "SI0031102121", 0, 5); // a wrong check digit: an error
    auto engine = startedEngine(QStringLiteral("ana"));
    const QString warning = findingOf(*engine, 2, "W04");
    ASSERT_TRUE(engine->confirmFinding(2, warning, QStringLiteral("ok")).done);
    EXPECT_FALSE(engine->confirmFinding(2, findingOf(*engine, 2, "E01"), QStringLiteral("ok")).done)
        << "errors are mended, not confirmed";
    ReportChange r = engine->approveReport(2);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains(QLatin1String("napake (1)"))) << r.message.toStdString();

    sql(QStringLiteral("DELETE FROM TEMP_TEVRA WHERE K25='SI0031102121'"));
    sql(QStringLiteral("INSERT INTO TEVRA_SETTINGS (NAME, VALUE) VALUES ('FourEyes', 'yes')"));
    QTemporaryDir own;
    const QString ownFolder = own.path() + u'/';
    // The runner's own program folder reaches the same database file by its absolute path, so only
    // its ODOBRITEV.INI differs.
    writeFile(ownFolder + "ALIASES.INI", "[LB]\nDRIVER=SQLITE\nDATABASE=" + database.toUtf8() + "\n");
    writeFile(ownFolder + "ODOBRITEV.INI", "FourEyes=no\n");
    {
        RecordingOperator hers;
        Engine runner(hers, ownFolder);
        ASSERT_TRUE(runner.startUp({}, QDate(2024, 6, 15)).completed) << hers.messages.join(u'|').toStdString();
        // The uppercase name still matches the run's user, stored in lowercase.
        runner.setOperatorName(QStringLiteral("ANA"));
        r = runner.approveReport(2);
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.message.contains(QLatin1String("izdelal ga je ana"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String("TEVRA_SETTINGS.FourEyes=yes"))) << r.message.toStdString();
        // Closes the runner's connection before it goes out of scope.
        runner.database().close();
    }
    EXPECT_EQ(registerValue(2, "RUN_STATE"), QStringLiteral("finished"));
    engine->setOperatorName(QStringLiteral("bor"));
    EXPECT_TRUE(engine->approveReport(2).done);
    EXPECT_EQ(registerValue(2, "APPROVED_BY"), QStringLiteral("bor"));
    // The register records the policy in force at the moment of approval.
    EXPECT_EQ(registerValue(2, "APPROVAL_POLICY"), QStringLiteral("FourEyes=yes"));
}

/// Every approval reads the policy from TEVRA_SETTINGS as it is at that moment. A value the program
/// does not understand, two rows of the setting, or a setting it cannot read refuse the approval,
/// naming the setting; no row is no four eyes, unless an ODOBRITEV.INI in the program folder still
/// holds the setting (which decides nothing any more, but must be moved first).
TEST_F(MonthEndTest, ApprovalFollowsThePolicyTheDatabaseHoldsNow) {
    // No, ne, 0 and false are accepted against yes, da, 1 and true, in any case and with blanks
    // around. Anything else refuses the approval: another value, an empty value or NULL, or two
    // rows whose names differ only in case.
    const struct {
        const char* name;
        std::vector<const char*> rows; ///< NAME and VALUE of each row
        const char* file;              ///< ODOBRITEV.INI in the program folder (nullptr: none)
        const char* recorded;          ///< APPROVAL_POLICY when the runner may approve, nullptr when refused
        const char* said;              ///< in the refusal
    } cases[] = {
        {"no row", {}, nullptr, "FourEyes=no (ni nastavljeno)", ""},
        {"no", {"'FourEyes', 'no'"}, nullptr, "FourEyes=no", ""},
        {"ne with blanks", {"'FourEyes', ' NE '"}, nullptr, "FourEyes=no", ""},
        {"0", {"'FourEyes', '0'"}, nullptr, "FourEyes=no", ""},
        {"False", {"'FourEyes', 'False'"}, nullptr, "FourEyes=no", ""},
        {"the database says no, the file yes", {"'FourEyes', 'no'"}, "FourEyes=yes\n", "FourEyes=no", ""},
        {"a file without the setting", {}, "# odobritev\n", "FourEyes=no (ni nastavljeno)", ""},
        {"yes", {"'FourEyes', 'yes'"}, nullptr, nullptr, "izdelal ga je ana"},
        {"Da", {"'FourEyes', 'Da'"}, nullptr, nullptr, "izdelal ga je ana"},
        {"1", {"'FourEyes', '1'"}, nullptr, nullptr, "izdelal ga je ana"},
        {"true with blanks", {"'FourEyes', ' TRUE '"}, nullptr, nullptr, "izdelal ga je ana"},
        {"the name in other case", {"' foureyes ', 'yes'"}, nullptr, nullptr, "izdelal ga je ana"},
        {"on", {"'FourEyes', 'on'"}, nullptr, nullptr, "TEVRA_SETTINGS.FourEyes ima vrednost 'on'"},
        {"ja", {"'FourEyes', 'ja'"}, nullptr, nullptr, "TEVRA_SETTINGS.FourEyes ima vrednost 'ja'"},
        {"Yes.", {"'FourEyes', 'Yes.'"}, nullptr, nullptr, "TEVRA_SETTINGS.FourEyes ima vrednost 'Yes.'"},
        {"empty", {"'FourEyes', ''"}, nullptr, nullptr, "TEVRA_SETTINGS.FourEyes ima vrednost ''"},
        {"NULL", {"'FourEyes', NULL"}, nullptr, nullptr, "TEVRA_SETTINGS.FourEyes ima vrednost ''"},
        {"two rows", {"'FourEyes', 'no'", "'FOUREYES', 'no'"}, nullptr, nullptr,
         "TEVRA_SETTINGS.FourEyes ima v bazi več vrstic"},
        {"the file still holds it", {}, "FourEyes = no ; old\n", nullptr, "ODOBRITEV.INI s FourEyes=no"},
        {"the file cannot be read", {}, "", nullptr, "datoteke ODOBRITEV.INI v mapi programa pa ni mogoče prebrati"},
    };
    // The operator is the run's own user, so under four eyes the approval is refused. The warning
    // is confirmed once, so only the policy decides.
    auto engine = startedEngine(QStringLiteral("ana"));
    ASSERT_TRUE(engine->confirmFinding(2, findingOf(*engine, 2, "W04"), QStringLiteral("ok")).done);
    const QString file = folder + "ODOBRITEV.INI";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a finished, unapproved report, an empty settings table and no
        // ODOBRITEV.INI, whether file or folder.
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='finished', APPROVED_BY=NULL, APPROVED_AT=NULL, "
                           "APPROVAL_POLICY=NULL WHERE IDPOR=2"));
        sql(QStringLiteral("DELETE FROM TEVRA_SETTINGS"));
        for (const char* row : c.rows)
            sql(QStringLiteral("INSERT INTO TEVRA_SETTINGS (NAME, VALUE) VALUES (%1)").arg(QLatin1String(row)));
        QFile::remove(file);
        QDir(folder).rmdir(QStringLiteral("ODOBRITEV.INI"));
        // A non-empty text is written as the file; nullptr leaves none.
        if (c.file && *c.file) writeFile(file, c.file);
        if (c.file && !*c.file) QDir(folder).mkdir(QStringLiteral("ODOBRITEV.INI")); // not a file to read
        const ReportChange r = engine->approveReport(2);
        // A case either records its policy text in APPROVAL_POLICY or is refused with the report
        // left finished.
        EXPECT_EQ(r.done, c.recorded != nullptr) << r.message.toStdString();
        if (c.recorded) {
            EXPECT_EQ(registerValue(2, "APPROVAL_POLICY"), QString::fromUtf8(c.recorded));
        } else {
            EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.said))) << r.message.toStdString();
            EXPECT_EQ(registerValue(2, "RUN_STATE"), QStringLiteral("finished"));
        }
    }
    sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='finished' WHERE IDPOR=2"));
    // Without the settings table the setting cannot be read at all, and the approval is refused.
    sql(QStringLiteral("DROP TABLE TEVRA_SETTINGS"));
    const ReportChange r = engine->approveReport(2);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("nastavitve TEVRA_SETTINGS.FourEyes ni mogoče prebrati")))
        << r.message.toStdString();
    EXPECT_EQ(registerValue(2, "RUN_STATE"), QStringLiteral("finished"));
}

TEST_F(MonthEndTest, SentRecordsOnlyTheFilesTheRunDelivered) {
    auto engine = startedEngine(QStringLiteral("bor"));
    ASSERT_TRUE(engine->confirmFinding(2, findingOf(*engine, 2, "W04"), QStringLiteral("ok")).done);
    ASSERT_TRUE(engine->approveReport(2).done);
    // The approved report's TEVRA.TXT is first replaced by a later run's trace, then restored byte
    // for byte while the workbook is removed. Each check against the recorded hashes refuses
    // Poslano, and the report stays approved.
    writeFile(folder + "TEVRA.TXT", "trace of a later run");
    ReportChange r = engine->markSent(2);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains(QStringLiteral("TEVRA.TXT ni več taka"))) << r.message.toStdString();
    writeFile(folder + "TEVRA.TXT", "trace of 2");
    QFile::remove(folder + "TEVRA_2.xlsx");
    r = engine->markSent(2);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains(QLatin1String("TEVRA_2.xlsx ni."))) << r.message.toStdString();
    EXPECT_EQ(registerValue(2, "RUN_STATE"), QStringLiteral("approved"));
}

/// What Poslano certifies: the files kept at delivery when the database has them (whatever became of
/// the files in place), the files in place for a report of an earlier version that recorded only
/// their hashes, and nothing for one that has neither (a revision must be made).
TEST_F(MonthEndTest, SentCertifiesTheKeptFilesWhateverBecameOfTheFilesInPlace) {
    auto engine = startedEngine(QStringLiteral("bor"));
    ASSERT_TRUE(engine->confirmFinding(2, findingOf(*engine, 2, "W04"), QStringLiteral("ok")).done);
    const QByteArray workbook = "workbook of 2", trace = "trace of 2";
    // This is what the register recorded at the run: the hashes of these exact bytes, which
    // OUTPUT_HASHES stores with '-' added.
    const QString delivered = store::sha256Hex(workbook) + u' ' + store::sha256Hex(trace);
    const struct {
        const char* name;
        bool kept;          ///< report 2's workbook and TEVRA.TXT are kept in the database
        bool laterRun;      ///< a later run replaced TEVRA.TXT in place and the workbook was moved away
        const char* change; ///< a change to the database before Poslano
        // done says whether Poslano is given; says is a piece of the operator's message either
        // way.
        bool done;
        const char* says;
    } cases[] = {
        {"kept, the files in place gone", true, true, "", true, "označeno kot poslano"},
        {"kept copy damaged", true, false,
         "UPDATE TEVRA_FILES SET SHA256='0000000000000000000000000000000000000000000000000000000000000000' "
         "WHERE FILE_ROLE=2",
         false, "se ne ujema z njenim SHA-256"},
        {"kept copy is not the one the register names", true, false,
         "UPDATE TEVRA_RUNS SET OUTPUT_HASHES='a b -' WHERE IDPOR=2", false, "ni tista"},
        {"no kept files, hashes recorded, files in place", false, false, "", true, "označeno kot poslano"},
        {"no kept files, hashes recorded, the files in place gone", false, true, "", false,
         "ni mogoče označiti kot poslanega"},
        {"neither kept files nor hashes", false, false, "UPDATE TEVRA_RUNS SET OUTPUT_HASHES=NULL WHERE IDPOR=2",
         false, "Izdelajte popravek"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts approved, with no kept files, the delivered hashes recorded and the
        // files in place as delivered.
        sql(QStringLiteral("DELETE FROM TEVRA_FILES"));
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='approved', SENT_HASHES=NULL, OUTPUT_HASHES='%1 -' "
                           "WHERE IDPOR=2")
                .arg(delivered));
        writeFile(folder + "TEVRA_2.xlsx", workbook);
        writeFile(folder + "TEVRA.TXT", trace);
        // Keeps the same bytes in the database under their roles and delivered names.
        if (c.kept)
            store::KeptFiles(engine->database())
                .keep(2, {{store::KeptRole::Workbook, QStringLiteral("TEVRA_2.xlsx"), workbook, store::sha256Hex(workbook)},
                          {store::KeptRole::TraceFile, QStringLiteral("TEVRA.TXT"), trace, store::sha256Hex(trace)}});
        // Afterwards the files in place no longer match: TEVRA.TXT holds another trace and the
        // workbook is gone.
        if (c.laterRun) {
            writeFile(folder + "TEVRA.TXT", "trace of a later run");
            QFile::remove(folder + "TEVRA_2.xlsx");
        }
        // An empty change leaves the database as it is.
        if (*c.change) sql(QLatin1String(c.change));
        const ReportChange r = engine->markSent(2);
        EXPECT_EQ(r.done, c.done) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        EXPECT_EQ(registerValue(2, "RUN_STATE"), c.done ? QStringLiteral("sent") : QStringLiteral("approved"));
        if (c.done) {
            // Whether certified from kept copies or from the files in place, the same delivered
            // hashes are recorded.
            EXPECT_EQ(registerValue(2, "SENT_HASHES"), delivered) << "the delivered files' SHA-256";
        }
    }
}

/// A report's kept files written into a folder under their delivered names: byte-exact, or, when
/// anything stands in the way, not one of them.
TEST_F(MonthEndTest, ReportFilesAreWrittenBackAsDeliveredOrNotAtAll) {
    auto engine = startedEngine(QStringLiteral("bor"));
    QList<store::KeptFile> files;
    const char* names[] = {"TEVRA_2.xlsx", "TEVRA.TXT", "TEVRA_2_checks.xlsx"};
    for (int i = 0; i < 3; ++i) {
        // Each file's bytes include a NUL, CR LF and byte 0xFF, so any text handling on the way
        // would change them.
        QByteArray bytes = QByteArray("delivered ") + names[i];
        bytes.append('\0').append("\r\n\xff");
        // Roles are 1, 2 and 3 in the order of names.
        files.append({static_cast<store::KeptRole>(i + 1), QString::fromUtf8(names[i]), bytes, store::sha256Hex(bytes)});
    }
    store::KeptFiles(engine->database()).keep(2, files);
    const QString out = folder + "out/";
    const struct {
        const char* name;
        qint64 report;
        const char* change;   ///< a change to the database first
        const char* present;  ///< a file already in the folder
        bool done;
        const char* says;
    } cases[] = {
        {"a report without kept files", 1, "", nullptr, false, "nima shranjenih datotek"},
        {"a name that leads out of the folder", 2,
         "UPDATE TEVRA_FILES SET FILE_NAME='../escaped.txt' WHERE FILE_ROLE=2", nullptr, false, "neveljavno ime"},
        {"a damaged copy", 2, "UPDATE TEVRA_FILES SET SHA256=UPPER(SHA256) || 'F' WHERE FILE_ROLE=3", nullptr,
         false, "se ne ujema"},
        {"one of the names taken", 2, "", "TEVRA.TXT", false, "že je datoteka TEVRA.TXT"},
        {"all three", 2, "", nullptr, true, "so zapisane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty out folder and the three files kept afresh before its
        // change.
        QDir(out).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(out));
        sql(QStringLiteral("DELETE FROM TEVRA_FILES"));
        store::KeptFiles(engine->database()).keep(2, files);
        if (*c.change) sql(QLatin1String(c.change));
        if (c.present) writeFile(out + QLatin1String(c.present), "someone else's");
        const ReportChange r = engine->writeReportFiles(c.report, out);
        EXPECT_EQ(r.done, c.done) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        // Hidden files are listed too, so no written file escapes the count.
        const QStringList there = QDir(out).entryList(QDir::Files | QDir::Hidden);
        if (c.done) {
            ASSERT_EQ(there.size(), 3) << there.join(u' ').toStdString();
            for (const store::KeptFile& f : files) {
                QFile written(out + f.name);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << f.name.toStdString();
                EXPECT_TRUE(written.readAll() == f.bytes) << f.name.toStdString();
            }
        } else {
            // On refusal the folder holds only the file put there beforehand, if any.
            EXPECT_EQ(there, c.present ? QStringList{QLatin1String(c.present)} : QStringList())
                << "nothing written";
        }
        EXPECT_FALSE(QFile::exists(folder + "escaped.txt")) << "nothing outside the folder";
    }
    // A folder that does not exist is refused as well.
    EXPECT_FALSE(engine->writeReportFiles(2, folder + "no-such-folder").done);
}

TEST_F(MonthEndTest, TheSentReportOfTheMonthBeforeIsThePreviousOne) {
    registered(3, "2024-04-01", "2024-04-30", "ana"); // a later run of April
    reportRow(3, "202404", "SI0031102120", 0, 1000);
    auto engine = startedEngine(QStringLiteral("bor"));
    EXPECT_EQ(engine->reportFindings(2).result->previous, 3) << "the latest finished";
    // Once report 1 is sent, it is taken over the later but unsent report 3.
    sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='sent' WHERE IDPOR=1"));
    ReportFindings findings = engine->reportFindings(2);
    EXPECT_EQ(findings.result->previous, 1);
    EXPECT_TRUE(findings.result->previousSent);
    EXPECT_TRUE(findings.result->previousText().contains(QLatin1String("poslano")))
        << findings.result->previousText().toStdString();
    sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='void' WHERE IDPOR IN (1, 3)"));
    EXPECT_FALSE(engine->reportFindings(2).result->previous) << "a void report is never the previous one";
}

/// Two operators, bor (0) and cene (1), each with a program of their own (a connection, an engine
/// and a thread), making `change` to report 2 at the same moment; what each was told.
std::array<ReportChange, 2> atOnce(const QString& folder,
                                   const std::function<ReportChange(Engine&, int)>& change) {
    std::array<ReportChange, 2> results;
    // Each thread counts itself ready after start-up and spins until both are, so the two changes
    // start as close together as the scheduler allows.
    std::atomic<int> ready{0};
    auto operatorAt = [&](int who) {
        RecordingOperator o;
        Engine engine(o, folder);
        if (!engine.startUp({}, QDate(2024, 6, 15)).completed) return;
        engine.setOperatorName(who ? QStringLiteral("cene") : QStringLiteral("bor"));
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        // Slot 0 gets the first operator's result and slot 1 the second's; both threads are joined
        // before the array is returned.
        results[size_t(who)] = change(engine, who);
    };
    std::thread first(operatorAt, 0), second(operatorAt, 1);
    first.join();
    second.join();
    return results;
}

TEST_F(MonthEndTest, OfTwoOperatorsMovingOneReportAtOnceOneWins) {
    {
        // Confirms the warning once, so approval depends only on the report's state. The block
        // ends this engine and its connection before the threads start.
        auto engine = startedEngine(QStringLiteral("bor"));
        ASSERT_TRUE(engine->confirmFinding(2, findingOf(*engine, 2, "W04"), QStringLiteral("ok")).done);
    }
    // Three rounds give the threads more than one chance to interleave differently.
    for (int round = 0; round < 3; ++round) {
        // An approval and a void at once: either the approval comes first (both done) or the void (the
        // approval refused).
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='finished' WHERE IDPOR=2"));
        auto results = atOnce(folder, [](Engine& e, int who) {
            return who ? e.voidReport(2, QStringLiteral("napaka")) : e.approveReport(2);
        });
        EXPECT_TRUE(results[1].done) << results[1].message.toStdString();
        EXPECT_EQ(registerValue(2, "RUN_STATE"), QStringLiteral("void"));
        if (!results[0].done) {
            EXPECT_TRUE(results[0].message.contains(QLatin1String("razveljavljeno (cene")))
                << results[0].message.toStdString();
        }
        // Two approvals at once: one approves, the other is told who did.
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='finished' WHERE IDPOR=2"));
        results = atOnce(folder, [](Engine& e, int) { return e.approveReport(2); });
        EXPECT_NE(results[0].done, results[1].done)
            << results[0].message.toStdString() << " / " << results[1].message.toStdString();
        // The loser is told the report is approved, with the approver in brackets.
        const ReportChange& lost = results[0].done ? results[1] : results[0];
        EXPECT_TRUE(lost.message.contains(QLatin1String("je odobreno ("))) << lost.message.toStdString();
    }
}

/// A report approved, sent, or void after it was sent keeps its files: a run does not take its
/// workbook, --check --out does not write its findings workbook, and the confirmation of a warning of
/// another report whose findings workbook has the same path leaves it as it is. A report finished,
/// or void before it was sent, keeps nothing.
TEST_F(MonthEndTest, NoWriterWritesOverTheFilesOfAReportKeptAsDelivered) {
    // Report 3, for March, gets a workbook of its own; reports 2 and 3 are then given one findings
    // workbook path.
    registered(3, "2024-03-01", "2024-03-31", "ana");
    const QString workbook = folder + "TEVRA_3.xlsx";
    const QString findings = folder + "TEVRA_checks.xlsx";
    sql(QStringLiteral("UPDATE TEVRA_RUNS SET CHECKS_WORKBOOK='%1' WHERE IDPOR IN (2, 3)").arg(findings));
    qputenv("TEVRA_HOME", folder.toLocal8Bit());
    for (const auto& s : kStatesAfterTheRun) {
        SCOPED_TRACE(s.state);
        // The previous state's columns are cleared first, so each state's SET clause starts from a
        // bare finished row.
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET APPROVED_BY=NULL, APPROVED_AT=NULL, SENT_BY=NULL, SENT_AT=NULL, "
                           "VOIDED_BY=NULL, VOIDED_AT=NULL, VOID_REASON=NULL WHERE IDPOR=3"));
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET %1 WHERE IDPOR=3").arg(QLatin1String(s.columns)));
        sql(QStringLiteral("DELETE FROM TEVRA_CONFIRMATIONS"));
        const QByteArray delivered = "findings of 3";
        // The findings workbook holds report 3's delivered content before each writer tries it.
        writeFile(findings, delivered);
        auto engine = startedEngine(QStringLiteral("bor"));

        // A run of June into report 3's workbook.
        RunInput input;
        input.from = QDate(2024, 6, 1);
        input.to = QDate(2024, 6, 30);
        input.outputPath = workbook;
        const RunResult run = engine->runReport(input, false);
        // A run into report 3's workbook is refused exactly when the report is kept, and the
        // workbook's bytes are unchanged after it in every state.
        EXPECT_EQ(run.status == RunStatus::InputRejected, s.kept) << run.message.toStdString();
        if (s.kept) {
            EXPECT_TRUE(run.message.contains(QString::fromUtf8("pripada poročilu št. 3"))) << run.message.toStdString();
        }
        EXPECT_EQ(fileBytes(workbook), QByteArray("workbook of 3"));

        // The checks of report 2 written into report 3's findings workbook.
        const int checked = runBatch({"--check", "2", "--out", findings}, folder + "tevra");
        // --check of report 2 into the shared path ends with status 2 and leaves the file when
        // report 3 is kept; otherwise it ends with 0 and writes the file.
        EXPECT_EQ(checked, s.kept ? 2 : 0);
        EXPECT_EQ(fileBytes(findings) == delivered, s.kept);

        // A confirmation of report 2, whose run wrote its findings workbook where report 3's is.
        writeFile(findings, delivered);
        const ReportChange confirmed =
            engine->confirmFinding(2, findingOf(*engine, 2, "W04"), QStringLiteral("prodano konec aprila"));
        EXPECT_TRUE(confirmed.done) << confirmed.message.toStdString();
        // Leaving a kept file alone does not count as an unfinished confirmation.
        EXPECT_FALSE(confirmed.incomplete) << confirmed.message.toStdString();
        EXPECT_EQ(fileBytes(findings) == delivered, s.kept);
        if (s.kept) {
            EXPECT_TRUE(confirmed.message.contains(QString::fromUtf8("ostane, kakršen je: pripada tudi poročilu št. 3")))
                << confirmed.message.toStdString();
        }
    }
    qunsetenv("TEVRA_HOME");
}

/// Pregled of a report kept as delivered leaves its detail rows byte for byte as they are (the
/// browser's drill-down shows what was delivered) and shows a completed copy of them; the review
/// of a finished report, or of one void before it was sent, completes the rows themselves.
TEST_F(MonthEndTest, TheReviewLeavesTheDetailRowsOfAReportKeptAsDelivered) {
    for (const auto& s : kStatesAfterTheRun) {
        SCOPED_TRACE(s.state);
        // The one detail row is put back as the run left it before each state.
        sql(QStringLiteral("DELETE FROM TEMP_TEVRA1"));
        // As the run delivered it: the client's name and the lots as they were then.
        sql(QStringLiteral("INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K16, K26, K31, K32, "
                           "K37, K38, K310) VALUES (2, 1, 'TRN', 2, 100, 'S', 'Zupan d.o.o.', 'ZUP', 1000, 3, 1100, "
                           "11, 10)"));
        // Sent columns left by an earlier state are cleared before the state's own are applied.
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET SENT_BY=NULL, SENT_AT=NULL WHERE IDPOR=2"));
        sql(QStringLiteral("UPDATE TEVRA_RUNS SET %1 WHERE IDPOR=2").arg(QLatin1String(s.columns)));
        const QStringList delivered = tableDump("TEMP_TEVRA1");
        auto engine = startedEngine(QStringLiteral("bor"));
        ShownReport report;
        report.number = 2;
        report.from = QDate(2024, 5, 1);
        report.to = QDate(2024, 5, 31);
        // ' W ' alone is the list buildSfdjvList gives with no boxes checked.
        report.sfdjvList = QStringLiteral(" 'W' ");
        const ReviewRows rows = engine->completeReview(report);
        // The stored rows stay byte for byte only for a kept report; otherwise the review
        // completes them in place.
        EXPECT_EQ(tableDump("TEMP_TEVRA1") == delivered, s.kept);
        // In every state the rows shown come from the statement and connection the review returns.
        QSqlQuery shown(rows.connection);
        ASSERT_TRUE(shown.exec(rows.statement)) << shown.lastError().text().toStdString();
        ASSERT_TRUE(shown.next());
        // Compared trimmed, as the name seeded in OSB for SFOSB 2 ends with a blank.
        EXPECT_EQ(shown.value(QStringLiteral("NAZIV_STRANKE")).toString().trimmed(), QStringLiteral("Demo banka d.d."))
            << "the rows shown are completed";
        EXPECT_EQ(shown.value(QStringLiteral("DRZAVA")).toString(), QStringLiteral("SVN"));
        EXPECT_EQ(shown.value(QStringLiteral("LOT_KONCNO_STANJE")).toDouble(), 0.0) << "no holding in the back office";
        EXPECT_FALSE(shown.next());
    }
}

/// A confirmation is recorded also when its findings workbook cannot be written again, but the
/// operator is told, and --confirm ends with status 1.
TEST_F(MonthEndTest, AConfirmationWhoseWorkbookCannotBeWrittenIsNoSuccess) {
    const QString nowhere = folder + "ni_mape/TEVRA_2_checks.xlsx";
    // The findings workbook path lies in a folder that does not exist, so it cannot be written.
    sql(QStringLiteral("UPDATE TEVRA_RUNS SET CHECKS_WORKBOOK='%1' WHERE IDPOR=2").arg(nowhere));
    QString warning;
    {
        // The engine that finds the warning id is ended before batch mode opens its own
        // connection.
        auto engine = startedEngine(QStringLiteral("bor"));
        warning = findingOf(*engine, 2, "W04");
    }
    qputenv("TEVRA_HOME", folder.toLocal8Bit());
    EXPECT_EQ(runBatch({"--confirm", "2", "--finding", warning, "--comment", "ok"}, folder + "tevra"), 1);
    qunsetenv("TEVRA_HOME");
    auto engine = startedEngine(QStringLiteral("bor"));
    const ReportFindings findings = engine->reportFindings(2);
    ASSERT_TRUE(findings.result);
    EXPECT_EQ(findings.unconfirmedWarnings(), 0) << "the confirmation is recorded";
    EXPECT_FALSE(QFile::exists(nowhere));

    // Removing the confirmation lets the engine record it again, and the same case is then done
    // but incomplete.
    sql(QStringLiteral("DELETE FROM TEVRA_CONFIRMATIONS"));
    const ReportChange r = engine->confirmFinding(2, warning, QStringLiteral("ok"));
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.incomplete);
    EXPECT_TRUE(r.message.contains(QLatin1String("Potrditev je zapisana, delovnega zvezka kontrol"))) << r.message.toStdString();
}

TEST(MonthEndRules, PeriodNoticesOutputNamesAndTheApprovalSetting) {
    const QDate today(2024, 6, 15);
    const struct {
        QDate from, to;
        QStringList says;
    } periods[] = {
        {QDate(2024, 5, 1), QDate(2024, 5, 31), {}},
        {QDate(2024, 2, 1), QDate(2024, 2, 29), {}},
        {QDate(2024, 5, 1), QDate(2024, 5, 30), {"ni cel koledarski mesec"}},
        {QDate(2024, 5, 2), QDate(2024, 5, 31), {"ni cel koledarski mesec"}},
        {QDate(2024, 4, 1), QDate(2024, 5, 31), {"ni cel koledarski mesec"}},
        {QDate(2024, 6, 1), QDate(2024, 6, 30), {"se še ni končal"}},
        {QDate(2024, 5, 31), QDate(2024, 6, 15), {"ni cel koledarski mesec"}},
        {QDate(2024, 7, 1), QDate(2024, 7, 31), {"v prihodnosti"}},
        {QDate(2024, 7, 1), QDate(2024, 7, 10), {"ni cel koledarski mesec", "v prihodnosti"}},
    };
    for (const auto& p : periods) {
        // Notices come in a fixed order: not a whole calendar month comes before lying in the
        // future. A month that includes today has not ended.
        const QStringList notices = periodNotices(p.from, p.to, today);
        ASSERT_EQ(notices.size(), p.says.size())
            << p.from.toString().toStdString() << ": " << notices.join(u'|').toStdString();
        for (qsizetype i = 0; i < notices.size(); ++i)
            EXPECT_TRUE(notices[i].contains(p.says[i])) << notices[i].toStdString();
    }
    EXPECT_EQ(periodNotices(QDate(2024, 6, 1), QDate(2024, 6, 30), QDate(2024, 6, 30)).size(), 1)
        << "the last day has not ended";
    // From 1 July on, June has ended and needs no notice.
    EXPECT_TRUE(periodNotices(QDate(2024, 6, 1), QDate(2024, 6, 30), QDate(2024, 7, 1)).isEmpty());

    EXPECT_EQ(proposedWorkbookName(QDate(2024, 5, 1)), QStringLiteral("TEVRA_202405.xlsx"));
    const struct {
        const char* path;
        const char* other;
    } names[] = {{"/a/TEVRA_202405.xlsx", ""},         {"/a/TEVRA_202404.xlsx", "202404"},
                 {"/a/202405_202404.xlsx", "202404"},  {"/a/TEVRA_2024051.xlsx", ""},
                 {"/202404/TEVRA.xlsx", ""},           {"/a/TEVRA_202413.xlsx", ""},
                 {"/a/popravek 202312.xlsx", "202312"}};
    // Only the file name is searched. A six-digit month in a folder name, a run of seven digits or
    // month 13 does not count, and a valid month other than the given one is returned.
    for (const auto& n : names)
        EXPECT_EQ(otherMonthInName(QLatin1String(n.path), QStringLiteral("202405")), QLatin1String(n.other))
            << n.path;

    // ODOBRITEV.INI is read only to find a setting left behind: its last FourEyes line.
    const struct {
        const char* text;
        const char* value; ///< nullptr: no FourEyes line
    } files[] = {{"", nullptr},
                 {"FourEyes=yes", "yes"},
                 {"foureyes = DA ; dva", "DA"},
                 {"FourEyes=\n", ""},
                 {"# FourEyes=yes", nullptr},
                 {"FourEyes=yes\nFourEyes=no", "no"},
                 {"Four Eyes=yes", nullptr}};
    // The key is matched in any case, the value is trimmed and ends at ';', and '#' lines are
    // ignored. An empty value stays empty, and the last FourEyes line wins.
    for (const auto& f : files)
        EXPECT_EQ(fourEyesFileValue(QLatin1String(f.text)),
                  f.value ? std::optional<QString>(QLatin1String(f.value)) : std::nullopt)
            << f.text;
}

TEST(FindingIds, NameTheRowKeyFieldAndValues) {
    Finding f{QStringLiteral("W03"),
              Severity::Warning,
              2,
              ReportKey{"TRR", "SVN", "Zupan d.o.o.", "5043611", "SI0031102120", "S"},
              QStringLiteral("3.1."),
              1000.0,
              900.0,
              QStringLiteral("message")};
    const QString id = findingId(f);
    EXPECT_TRUE(id.startsWith(QLatin1String("W03-"))) << id.toStdString();
    Finding other = f;
    other.idPor = 7;
    other.message = QStringLiteral("another text");
    EXPECT_EQ(findingId(other), id) << "the same finding of another run of the period";
    // Each change on its own must give another id: to the value, to the reference (removing it
    // included), the ISIN, the client, the field or the rule.
    const std::function<void(Finding&)> changes[] = {
        [](Finding& g) { g.value = 1001.0; },       [](Finding& g) { g.reference = 901.0; },
        [](Finding& g) { g.reference.reset(); },    [](Finding& g) { g.key.isin = "SI0031102138"; },
        [](Finding& g) { g.key.client = "Zupan"; }, [](Finding& g) { g.field = "3.7."; },
        [](Finding& g) { g.ruleId = "W05"; }};
    for (const auto& change : changes) {
        Finding g = f;
        change(g);
        EXPECT_NE(findingId(g), id);
    }
}

} // namespace
