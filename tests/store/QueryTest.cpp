/*
 * Tests Database, Query and WorkTableWriter on one small SQLite file, reached three ways: the
 * embedded driver, ODBC with a connection string, and ODBC through a data source. The data source
 * is registered in a per-process ODBC folder. SetUp builds POS and WORK over a plain Qt connection
 * and then opens Database along the chosen path. The Query tests cover parameter matching, dates,
 * NULLs, statement reuse and error text. The writer tests cover truncation, editing by row
 * identity, writing many rows to a statement, refused rows and the placeholder budget.
 * Free-standing tests pin down the declared text widths and the stored date text.
 */
#include "store/Database.h"
#include "store/Query.h"
#include "store/SqlError.h"
#include "store/WorkTableWriter.h"
#include "store/WorkTables.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The three routes to the same SQLite data that each QueryTest runs on.
enum class Path { Sqlite, OdbcConnectionString, OdbcDsn };

// Gives each instance a readable suffix; "?" is reached only for a value outside the three.
std::string pathName(const testing::TestParamInfo<Path>& info) {
    switch (info.param) {
    case Path::Sqlite: return "Sqlite";
    case Path::OdbcConnectionString: return "OdbcConnectionString";
    case Path::OdbcDsn: return "OdbcDsn";
    }
    return "?";
}

/// A small database with one back-office-like table and one work table, opened through each path.
class QueryTest : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Called before any ODBC use, so ODBCSYSINI is already set when the driver manager first
        // reads its configuration.
        odbcFolder();
        file = dir.filePath(QStringLiteral("t.db"));
        {
            QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            setup.setDatabaseName(file);
            ASSERT_TRUE(setup.open());
            QSqlQuery q(setup);
            // SFVP 1 has two rows on 2024-03-31, with LOT 7 and 7.5 and the second NAME NULL; SFVP
            // 2 has one row. Dates are stored as "YYYY-MM-DD HH:MM:SS" text. WORK's K14 is 3 wide
            // and K16 5 wide, which the writer tests truncate to.
            for (const char* s : {"CREATE TABLE POS (SFVP INTEGER, IDPOG INTEGER, DAN DATE, LOT FLOAT, NAME VARCHAR2(20))",
                                  "INSERT INTO POS VALUES (1, 10, '2024-03-31 00:00:00', 7, 'A')",
                                  "INSERT INTO POS VALUES (1, 11, '2024-03-31 00:00:00', 7.5, NULL)",
                                  "INSERT INTO POS VALUES (2, 10, '2024-02-29 00:00:00', 1, 'B')",
                                  "CREATE TABLE WORK (IDPOR INTEGER, CTRL INTEGER, K14 VARCHAR2(3), K16 VARCHAR2(5), "
                                  "K31 FLOAT, DATUM DATE)"})
                ASSERT_TRUE(q.exec(QString::fromLatin1(s))) << s;
        }
        // Removed after the scope closes, as in KeptFilesTest, so no handle to the setup
        // connection remains.
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));

        store::AliasDefinition def;
        switch (GetParam()) {
        case Path::Sqlite:
            def.kind = store::AliasDefinition::Kind::Sqlite;
            def.database = file;
            break;
        case Path::OdbcConnectionString:
            def.kind = store::AliasDefinition::Kind::Odbc;
            def.database = QStringLiteral("DRIVER=SQLite3;Database=") + file;
            break;
        case Path::OdbcDsn: {
            def.kind = store::AliasDefinition::Kind::Odbc;
            // The name of the odbc.ini section that odbcFolder writes.
            def.database = QStringLiteral("tevra_query_test");
            // The data source always names the same file of the process's ODBC folder.
            QFile::remove(odbcFolder().filePath(QStringLiteral("dsn.db")));
            ASSERT_TRUE(QFile::copy(file, odbcFolder().filePath(QStringLiteral("dsn.db"))));
            // From here on, file names the copy that the data source actually opens.
            file = odbcFolder().filePath(QStringLiteral("dsn.db"));
            break;
        }
        }
        QString reason;
        ASSERT_TRUE(db.open(QStringLiteral("T"), def, &reason)) << reason.toStdString();
    }

    // Closes the connection before the temporary folder holding its file is deleted with the
    // fixture.
    void TearDown() override { db.close(); }

    /// The ODBC system folder of this test process, set before the first ODBC call: it registers the
    /// SQLite3 driver (kept loaded, so that what it holds until the process ends is not reported
    /// as lost by the leak checker) and a data source on dsn.db in the same folder.
    static QDir odbcFolder() {
        // Static, so the folder lives until the process ends, and every instance and path share
        // one ODBC configuration.
        static QTemporaryDir folder;
        // The lambda runs once per process. On a failed write it returns false and leaves
        // ODBCSYSINI unset.
        static const bool written = [] {
            QFile inst(folder.filePath(QStringLiteral("odbcinst.ini")));
            if (!inst.open(QIODevice::WriteOnly)) return false;
            inst.write("[SQLite3]\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\nDontDLClose=1\n");
            inst.close();
            QFile ini(folder.filePath(QStringLiteral("odbc.ini")));
            if (!ini.open(QIODevice::WriteOnly)) return false;
            ini.write(QStringLiteral("[tevra_query_test]\nDriver=SQLite3\nDatabase=%1\n")
                          .arg(folder.filePath(QStringLiteral("dsn.db")))
                          .toUtf8());
            // Points unixODBC at this folder for both odbcinst.ini and odbc.ini.
            qputenv("ODBCSYSINI", folder.path().toLocal8Bit());
            return true;
        }();
        (void)written;
        return QDir(folder.path());
    }

    QTemporaryDir dir;
    QString file;
    store::Database db;
};

// All three paths end in SQLite, so the engine and the driver name both report it.
TEST_P(QueryTest, EngineIsSqliteAndNamedAsSuch) {
    EXPECT_TRUE(db.sqliteEngine());
    EXPECT_TRUE(db.driverName().toUpper().contains(QLatin1String("SQLITE")));
}

// :sfvp, :SFVP, :IdPog and :IDPOG are all matched by the two names bound below, whatever their
// letter case. Each name is bound once and fills every place it appears, while ":sfvp ?" inside
// quotes stays text.
TEST_P(QueryTest, ParametersMatchWithoutLetterCaseAndRepeatedOnesAreBoundOnce) {
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT COUNT(*) N, ':sfvp ?' T FROM POS WHERE SFVP=:sfvp AND (IDPOG=:IdPog OR :IDPOG=0) "
                            "AND SFVP=:SFVP"));
    q.bindInt(QStringLiteral("idpog"), 11);
    q.bindInt(QStringLiteral("SFVP"), 1);
    q.open();
    // SFVP=1 with IDPOG=11 (and 11=0 false) matches one row. The column is read as "n", so field
    // names also ignore case.
    EXPECT_EQ(q.integer(QStringLiteral("n")), 1);
    EXPECT_EQ(q.text(QStringLiteral("T")), QStringLiteral(":sfvp ?")) << "placeholders inside literals are text";
}

TEST_P(QueryTest, DateParametersMatchStoredDays) {
    store::Query q(db);
    // Both SFVP 1 rows lie on 2024-03-31, so 7 + 7.5 = 14.5 shows the bound date matching the
    // stored "2024-03-31 00:00:00".
    q.setSql(QStringLiteral("SELECT SUM(LOT) L FROM POS WHERE DAN = :DAN30"));
    q.bindDate(QStringLiteral("DAN30"), QDate(2024, 3, 31));
    q.open();
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("L")), 14.5);
    // Reading a number as a date gives an invalid QDateTime rather than a guess.
    EXPECT_EQ(q.dateTime(QStringLiteral("L")), QDateTime()); // not a date: no value
}

TEST_P(QueryTest, NullReadsAsZeroOrEmptyAndAggregatesGiveOneRow) {
    store::Query q(db);
    // No row has SFVP 99, yet MAX still returns one row, of NULLs. Those read as 0 for numbers and
    // an empty string for text.
    q.setSql(QStringLiteral("SELECT MAX(LOT) L, MAX(NAME) N FROM POS WHERE SFVP=99"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.number(QStringLiteral("L")), 0.0);
    EXPECT_EQ(q.integer(QStringLiteral("L")), 0);
    EXPECT_EQ(q.text(QStringLiteral("N")), QString());
    // The same by position, as rows read many at a time are.
    EXPECT_EQ(q.numberAt(q.fieldIndex(QStringLiteral("l"))), 0.0);
    EXPECT_EQ(q.textAt(q.fieldIndex(QStringLiteral("N"))), QString());
    EXPECT_THROW(q.fieldIndex(QStringLiteral("MISSING")), store::SqlError);
}

TEST_P(QueryTest, FloatColumnsNeverDivideIntegers) {
    store::Query q(db);
    // LOT is declared FLOAT, so SFVP 2's stored 1 is a real number and 1*1/2 gives 0.5, not the
    // integer result 0.
    q.setSql(QStringLiteral("SELECT LOT*1/2 H FROM POS WHERE SFVP=2"));
    q.open();
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("H")), 0.5);
}

// The first case fails in preparation and the second at open; both must throw SqlError.
TEST_P(QueryTest, FailuresCarryTheStatementText) {
    store::Query q(db);
    const QString bad = QStringLiteral("SELECT NOPE FROM MISSING_TABLE");
    q.setSql(bad);
    try {
        q.open();
        FAIL() << "no error";
    } catch (const store::SqlError& e) {
        EXPECT_EQ(e.statement(), bad);
    }
    q.setSql(QStringLiteral("SELECT * FROM POS WHERE SFVP=:SFVP"));
    // The statement names :SFVP but nothing is bound, so open must fail instead of running with
    // NULL.
    EXPECT_THROW(q.open(), store::SqlError); // a parameter without a value is an error, never NULL
}

TEST_P(QueryTest, RepeatedStatementIsPreparedOnce) {
    store::Query q(db);
    // Five setSql calls with identical text but different values prepare once; only executions
    // grow.
    const qint64 before = db.stats().prepares;
    for (int i = 0; i < 5; ++i) {
        q.setSql(QStringLiteral("SELECT LOT FROM POS WHERE SFVP=:SFVP AND IDPOG=:IDPOG"));
        q.bindInt(QStringLiteral("SFVP"), 1);
        q.bindInt(QStringLiteral("IDPOG"), 10 + i % 2);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_DOUBLE_EQ(q.number(QStringLiteral("LOT")), i % 2 ? 7.5 : 7.0);
    }
    // The difference is taken against before, since SetUp and other statements may already have
    // prepared.
    EXPECT_EQ(db.stats().prepares - before, 1);
    EXPECT_GE(db.stats().executions, 5);
}

// Steps in order: append one row, edit it by its identity, append and then delete a second row,
// and finally edit that gone row, which must fail.
TEST_P(QueryTest, WriterCutsTextToItsColumnAndStoresEmptyAsNull) {
    store::WorkTableWriter w(db, QStringLiteral("WORK"));
    w.open(QStringLiteral("SELECT * FROM WORK WHERE IDPOR=1"));
    // The width comes from the declared VARCHAR2(5).
    EXPECT_EQ(w.width(QStringLiteral("K16")), 5);
    w.append();
    w.set(QStringLiteral("IDPOR"), 1);
    w.set(QStringLiteral("CTRL"), 1);
    // "TRRX" is cut to the column's 3 characters, giving "TRR" below.
    w.set(QStringLiteral("K14"), QStringLiteral("TRRX"));
    // An empty string is written as NULL, which NULLK16 = 1 confirms.
    w.set(QStringLiteral("K16"), QString());
    w.set(QStringLiteral("K31"), 2.25);
    w.set(QStringLiteral("DATUM"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    w.post();
    // A row is edited by the engine's identity of it, read with the row.
    store::Query identity(db);
    // rowIdentityColumn yields an expression, aliased ROW_IDENTITY, over the table alias T.
    identity.setSql(QStringLiteral("SELECT ") + rowIdentityColumn(db) + QStringLiteral(" FROM WORK T WHERE IDPOR=1"));
    identity.open();
    const QVariant row = identity.value(QStringLiteral("ROW_IDENTITY"));
    identity.close();
    // The edit is posted as an update of just this row, changing K31 from 2.25 to 3.5.
    w.edit(row);
    w.set(QStringLiteral("K31"), 3.5);
    w.post();
    // A row that is no longer there is an error, never a silent write of nothing.
    store::Query removal(db);
    // Its first run deletes nothing. It is run again after the IDPOR 2 row is written, to remove
    // that row.
    removal.setSql(QStringLiteral("DELETE FROM WORK WHERE IDPOR=2"));
    removal.exec();
    w.append();
    w.set(QStringLiteral("IDPOR"), 2);
    w.post();
    identity.setSql(QStringLiteral("SELECT ") + rowIdentityColumn(db) + QStringLiteral(" FROM WORK T WHERE IDPOR=2"));
    identity.open();
    const QVariant gone = identity.value(QStringLiteral("ROW_IDENTITY"));
    identity.close();
    removal.exec();
    w.edit(gone);
    w.set(QStringLiteral("K31"), 4.5);
    // The update matches no row, so post throws instead of writing nothing.
    EXPECT_THROW(w.post(), store::SqlError);

    store::Query q(db);
    q.setSql(QStringLiteral("SELECT K14, K16, K31, DATUM, CASE WHEN K16 IS NULL THEN 1 ELSE 0 END NULLK16 FROM WORK"));
    q.open();
    EXPECT_EQ(q.text(QStringLiteral("K14")), QStringLiteral("TRR"));
    EXPECT_EQ(q.integer(QStringLiteral("NULLK16")), 1);
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("K31")), 3.5);
    // The SQLite ODBC driver reads a DATE column as a day without its time.
    const QDateTime datum = q.dateTime(QStringLiteral("DATUM"));
    EXPECT_EQ(datum.date(), QDate(2024, 3, 5));
    if (GetParam() == Path::Sqlite) {
        EXPECT_EQ(datum.time(), QTime(10, 20, 30));
    }
    // An unknown column is refused when set, not when posted.
    EXPECT_THROW(w.set(QStringLiteral("NO_SUCH"), 1), store::SqlError);
}

/// The rows of WORK as text, in the order written.
QStringList workRows(store::Database& db) {
    // ORDER BY ROWID uses SQLite's own row number, which here rises with each insert. NULL columns
    // print as empty, so a NULL K16 leaves two spaces.
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT IDPOR, CTRL, K14, K16, K31 FROM WORK ORDER BY ROWID"));
    QStringList rows;
    for (q.open(); !q.eof(); q.next())
        rows.append(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(q.text(QStringLiteral("IDPOR")), q.text(QStringLiteral("CTRL")), q.text(QStringLiteral("K14")),
                             q.text(QStringLiteral("K16")), q.text(QStringLiteral("K31"))));
    return rows;
}

// Ordered by CTRL, so in the batching test index i is the row with CTRL i+1.
QList<QVariant> identities(store::Database& db, const QString& condition) {
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT ") + rowIdentityColumn(db) + QStringLiteral(" FROM WORK T WHERE ") + condition +
             QStringLiteral(" ORDER BY CTRL"));
    QList<QVariant> list;
    for (q.open(); !q.eof(); q.next()) list.append(q.value(QStringLiteral("ROW_IDENTITY")));
    return list;
}

// Rows kept and written several to a statement end as the same rows as when each is written at
// once: appended in the order posted (also when a row sets other columns), edited by the columns
// each sets, and a group's last statement with fewer rows.
TEST_P(QueryTest, WriterWritesRowsTogetherAsOneByOne) {
    QStringList expected;
    qint64 statementsOneByOne = 0;
    // 1 gives the one-by-one baseline; 3 splits eight rows into groups of 3, 3 and 2; 100 holds
    // all eight until flush.
    for (const int together : {1, 3, 100}) {
        store::Query clear(db);
        clear.setSql(QStringLiteral("DELETE FROM WORK"));
        clear.exec();
        // Counted per pass, so each batched pass can be compared with the statements of the
        // one-by-one pass.
        const qint64 before = db.stats().executions;
        store::WorkTableWriter w(db, QStringLiteral("WORK"));
        w.open(QStringLiteral("SELECT * FROM WORK WHERE IDPOR=1"));
        w.writeTogether(together);
        for (int i = 1; i <= 8; ++i) {
            w.append();
            w.set(QStringLiteral("IDPOR"), 1);
            w.set(QStringLiteral("CTRL"), i);
            w.set(QStringLiteral("K14"), QStringLiteral("R%1").arg(i));
            // Row 5 leaves K31 unset, so rows with different column sets are written in the same
            // group.
            if (i != 5) w.set(QStringLiteral("K31"), i * 1.5);
            w.post();
        }
        // Appends still held must reach the table before their identities are read.
        w.flush();
        const QList<QVariant> rows = identities(db, QStringLiteral("IDPOR=1"));
        ASSERT_EQ(rows.size(), 8);
        for (int i = 0; i < 8; ++i) {
            w.edit(rows[i]);
            // When i % 3 is 0 (i = 0, 3, 6), K31 is set to NULL explicitly, which must also
            // overwrite the appended value.
            w.set(QStringLiteral("K31"), i % 3 ? QVariant(i * 10.25) : QVariant());
            if (i % 2) w.set(QStringLiteral("K16"), QStringLiteral("S.%1 and more").arg(i));
            w.post();
        }
        w.flush();
        const QStringList written = workRows(db);
        if (together == 1) {
            expected = written;
            statementsOneByOne = db.stats().executions - before;
        } else {
            EXPECT_EQ(written, expected) << together << " rows a statement";
            EXPECT_LT(db.stats().executions - before, statementsOneByOne) << together << " rows a statement";
        }
    }
    EXPECT_EQ(expected.size(), 8);
    // CTRL 2 is i = 1: K31 = 1 × 10.25, and "S.1 and more" is cut to K16's 5 characters, "S.1 a".
    EXPECT_EQ(expected[1], QStringLiteral("1 2 R2 S.1 a 10.25"));
    // CTRL 5 is i = 4: K31 was never appended, the edit sets 4 × 10.25 = 41, and K16 stays NULL.
    EXPECT_EQ(expected[4], QStringLiteral("1 5 R5  41"));
}

// A row the engine refuses is named by its label, however many rows its statement wrote: the rows
// posted before it are written, and none after it; an edited row gone meanwhile is named the same way.
TEST_P(QueryTest, WriterNamesTheRefusedRowAmongRowsWrittenTogether) {
    // The trigger refuses only the insert whose K14 is BAD.
    store::Query trigger(db);
    trigger.setSql(QStringLiteral("CREATE TRIGGER REFUSE BEFORE INSERT ON WORK WHEN NEW.K14='BAD' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    trigger.exec();
    store::WorkTableWriter w(db, QStringLiteral("WORK"));
    w.open(QStringLiteral("SELECT * FROM WORK WHERE IDPOR=1"));
    // Four rows make one group. The error may surface at a later post than BAD's own, yet it must
    // still name BAD's label.
    w.writeTogether(4);
    try {
        for (const char* k14 : {"A", "B", "BAD", "C"}) {
            w.append();
            w.set(QStringLiteral("IDPOR"), 1);
            w.set(QStringLiteral("K14"), QLatin1String(k14));
            w.post(QStringLiteral("row ") + QLatin1String(k14));
        }
        FAIL() << "the refused row must be reported";
    } catch (const store::RowWriteError& e) {
        EXPECT_EQ(e.label(), QStringLiteral("row BAD"));
        EXPECT_TRUE(e.reason().contains(QStringLiteral("refused"))) << e.what();
    }
    // A and B were written and C was not. CTRL, K16 and K31 are NULL and print as empty.
    EXPECT_EQ(workRows(db), QStringList({"1  A  ", "1  B  "}));
    w.flush(); // nothing kept after the refusal

    // The identities of A and B are read before B is deleted.
    const QList<QVariant> rows = identities(db, QStringLiteral("IDPOR=1"));
    store::Query removal(db);
    removal.setSql(QStringLiteral("DELETE FROM WORK WHERE K14='B'"));
    removal.exec();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        w.edit(rows[i]);
        w.set(QStringLiteral("K31"), 1);
        w.post(QStringLiteral("edit %1").arg(i));
    }
    try {
        // Two edits fill no group of four, so both are written at flush. The edit whose row was
        // deleted is the one reported.
        w.flush();
        FAIL() << "an edited row that is gone must be reported";
    } catch (const store::RowWriteError& e) {
        EXPECT_EQ(e.label(), QStringLiteral("edit 1"));
    }
}

// Rows of many columns: a statement holds no more placeholders than the budget.
TEST_P(QueryTest, WriterKeepsStatementsWithinThePlaceholderBudget) {
    // 121 columns over 30 rows would need 3630 placeholders in one statement of 100 rows, so the
    // writer must split them.
    QStringList columns;
    for (int c = 1; c <= 120; ++c) columns.append(QStringLiteral("C%1 FLOAT").arg(c));
    store::Query create(db);
    create.setSql(QStringLiteral("CREATE TABLE WIDE (IDPOR INTEGER, ") + columns.join(u',') + u')');
    create.exec();
    store::WorkTableWriter w(db, QStringLiteral("WIDE"));
    w.open(QStringLiteral("SELECT * FROM WIDE"));
    w.writeTogether(100);
    QString longest;
    // Records the longest statement text the writer sends; the observer is cleared after flush.
    db.setStatementObserver([&](const QString& text) { if (text.size() > longest.size()) longest = text; });
    for (int i = 0; i < 30; ++i) {
        w.append();
        w.set(QStringLiteral("IDPOR"), i);
        for (int c = 1; c <= 120; ++c) w.set(QStringLiteral("C%1").arg(c), i + c);
        w.post();
    }
    w.flush();
    db.setStatementObserver({});
    // Each ":" in the statement is counted as one placeholder.
    EXPECT_LE(longest.count(u':'), store::WorkTableWriter::kParameterBudget);
    store::Query count(db);
    count.setSql(QStringLiteral("SELECT COUNT(*) N, SUM(C120) S FROM WIDE"));
    count.open();
    EXPECT_EQ(count.integer(QStringLiteral("N")), 30);
    // C120 is i + 120 for i from 0 to 29, so the sum is 30 × 120 + (0 + … + 29) = 3600 + 435.
    EXPECT_DOUBLE_EQ(count.number(QStringLiteral("S")), 30 * 120 + 435);
}

INSTANTIATE_TEST_SUITE_P(Paths, QueryTest,
                         testing::Values(Path::Sqlite, Path::OdbcConnectionString, Path::OdbcDsn), pathName);

// The width is the number in the parentheses, also with a CHAR suffix; types without one give 0.
TEST(DeclaredWidths, TextTypes) {
    const struct {
        const char* type;
        int width;
    } cases[] = {{"VARCHAR2(90)", 90}, {"CHAR(3)", 3}, {"varchar(10)", 10}, {"FLOAT", 0}, {"INTEGER", 0}, {"VARCHAR2(15 CHAR)", 15}};
    for (const auto& c : cases) EXPECT_EQ(store::declaredTextWidth(QString::fromLatin1(c.type)), c.width) << c.type;
}

// The year is padded to four digits, as in "0045"; an invalid value gives empty text.
TEST(StoredDates, TextFormOfDateParameters) {
    const struct {
        QDateTime value;
        const char* text;
    } cases[] = {{QDateTime(QDate(2024, 6, 30), QTime(0, 0)), "2024-06-30 00:00:00"},
                 {QDateTime(QDate(1900, 1, 1), QTime(23, 59, 59)), "1900-01-01 23:59:59"},
                 {QDateTime(QDate(9999, 12, 31), QTime(7, 5, 3)), "9999-12-31 07:05:03"},
                 {QDateTime(QDate(45, 2, 9), QTime(10, 0)), "0045-02-09 10:00:00"},
                 {QDateTime(), ""}};
    for (const auto& c : cases) EXPECT_EQ(store::storedDateText(c.value).toStdString(), c.text) << c.text;
}

// Accepts a space or "T" between date and time, drops fractions of a second, trims outer spaces,
// and reads a bare date as midnight. An impossible date or a non-date gives an invalid value,
// while a valid date with an impossible time gives that day at midnight.
TEST(StoredDates, TextsReadBackAsDateTimesWhateverCameBefore) {
    const QDateTime invalid;
    const struct {
        const char* text;
        QDateTime value;
    } cases[] = {{"2024-06-30 00:00:00", QDateTime(QDate(2024, 6, 30), QTime(0, 0))},
                 {"2024-06-30 23:59:58", QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58))},
                 {"2024-06-30 23:59:58.250", QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58))},
                 {" 1999-12-31 07:05:03 ", QDateTime(QDate(1999, 12, 31), QTime(7, 5, 3))},
                 {"2024-06-30T10:11:12", QDateTime(QDate(2024, 6, 30), QTime(10, 11, 12))},
                 {"2024-06-30", QDateTime(QDate(2024, 6, 30), QTime(0, 0))},
                 {"2024-02-30 00:00:00", invalid},
                 {"2024-13-01", invalid},
                 {"2024-06-30 24:00:01", QDateTime(QDate(2024, 6, 30), QTime(0, 0))}, // the day, when only the time is wrong
                 {"2024-o6-30 00:00:00", invalid},
                 {"14.5", invalid},
                 {"", invalid}};
    // Each text read after every other one: a remembered earlier reading must never answer for it.
    for (const auto& before : cases) {
        // Every text is read right after every other, including itself, so an answer cached from
        // the previous reading would show up as a mismatch.
        for (const auto& c : cases) {
            store::toDateTime(QVariant(QString::fromLatin1(before.text)));
            EXPECT_EQ(store::toDateTime(QVariant(QString::fromLatin1(c.text))), c.value)
                << c.text << " after " << before.text;
        }
    }
}

} // namespace
