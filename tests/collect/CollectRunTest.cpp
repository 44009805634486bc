/*
 * Runs the batch entry point end to end on copies of a demo back office. Each RunFolder copies the
 * demo database, which is generated once per process. It writes an ALIASES.INI that points alias
 * LB at the copy, either directly through SQLite or through an ODBC connection string, and stores
 * the client setting. Then it calls runBatch for May 2024 with TEVRA_HOME set to the folder, and
 * afterwards reads TEMP_TEVRA1 back through a separate SQLite connection. The parameterised test
 * covers every connection with every client variant, and the other tests cover the
 * unsectored-client stop and the list files.
 */
#include "rules/ClientVariants.h"
#include "engine/BatchMode.h"
#include "demo/DemoBackOffice.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// The demo back office built once for all runs of this file (scale 1, a fixed day).
const QString& demoFile() {
    // Function-local statics keep the temporary folder alive for the whole test process, and the
    // lambda runs only on the first call, so every RunFolder copies the same generated file
    // instead of generating its own.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("demo.db"));
        demo::GeneratorOptions options;
        options.seed = 7;
        options.today = QDate(2024, 6, 15);
        QString error;
        // A generation failure is recorded as a test failure, but the path is still returned to
        // the callers.
        if (!demo::createDemoFile(file, options, nullptr, &error)) ADD_FAILURE() << error.toStdString();
        return file;
    }();
    return path;
}

// Selects how ALIASES.INI reaches the copied database: by the SQLite driver itself or through ODBC
// with the SQLite3 driver.
enum class Connection { Sqlite, Odbc };

/// A program folder with a copy of the demo database, its ALIASES.INI and the list files a test gives.
class RunFolder {
public:
    // The database is copied first, because both the alias file and the client update below refer
    // to that copy; each RunFolder owns its own temporary folder, so runs never share data.
    RunFolder(Connection connection, const QString& clientValue) {
        db = dir.filePath(QStringLiteral("backoffice.db"));
        QFile::copy(demoFile(), db);
        QFile aliases(dir.filePath(QStringLiteral("ALIASES.INI")));
        aliases.open(QIODevice::WriteOnly);
        // For Odbc, DATABASE holds a whole ODBC connection string naming the same file, so both
        // connections read and write one copy.
        aliases.write((connection == Connection::Sqlite
                           ? QStringLiteral("[LB]\nDRIVER=SQLITE\nDATABASE=") + db
                           : QStringLiteral("[LB]\nDRIVER=ODBC\nDATABASE=DRIVER=SQLite3;Database=") + db)
                          .toUtf8() +
                      "\n");
        aliases.close();
        // Stores clientValue as the RW_ClientId setting in INISET; the value is inserted into the
        // statement text with arg, without binding.
        run(QStringLiteral("UPDATE INISET SET VREDNOST='%1' WHERE KLJUC='RW_ClientId'").arg(clientValue));
    }

    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    // TEVRA_HOME points at this folder only for the call and is unset afterwards, so a later
    // RunFolder in the same process does not inherit it. The period is fixed to 1–31 May 2024 and
    // the workbook goes to out.xlsx in the folder. Extra arguments are appended after the fixed
    // ones, and the status is runBatch's return value.
    int batch(const QStringList& extra = {}) {
        qputenv("TEVRA_HOME", dir.path().toLocal8Bit());
        QStringList args = {QStringLiteral("--batch"), QStringLiteral("--from"), QStringLiteral("2024-05-01"),
                            QStringLiteral("--to"), QStringLiteral("2024-05-31"), QStringLiteral("--out"),
                            dir.filePath(QStringLiteral("out.xlsx"))};
        args += extra;
        const int status = runBatch(args, dir.filePath(QStringLiteral("tevra")));
        qunsetenv("TEVRA_HOME");
        return status;
    }

    /// A number from the back office copy (the first column of the first row).
    int scalar(const QString& statement) { return run(statement).toInt(); }

    QTemporaryDir dir;
    QString db;

private:
    // The connection and query live in an inner scope so they are destroyed before removeDatabase;
    // Qt warns about a connection removed while still in use. A failing statement or an empty
    // result leaves the QVariant null, which scalar turns into 0.
    QVariant run(const QString& statement) {
        QVariant result;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("collect_run_check"));
            c.setDatabaseName(db);
            c.open();
            QSqlQuery q(c);
            if (q.exec(statement) && q.next()) result = q.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("collect_run_check"));
        return result;
    }
};

class CollectRunTest : public testing::TestWithParam<std::tuple<Connection, ClientVariant>> {};

// The unsectored question is answered "continue". The test checks four things: rows were written
// for report 1; the highest CTRL equals the row count, matching numbering from 1 without gaps; at
// least one row has K31 or K37 not zero; and the _stanje.sql trace landed in the program folder.
TEST_P(CollectRunTest, BatchRunWritesDetailRowsForTheClientVariant) {
    const auto [connection, variant] = GetParam();
    RunFolder folder(connection, clientSettingFor(variant.id));
    folder.batch({QStringLiteral("--unsectored"), QStringLiteral("continue")});
    const int rows = folder.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA1 WHERE IDPOR=1"));
    EXPECT_GT(rows, 0) << variant.id.toStdString();
    EXPECT_EQ(folder.scalar(QStringLiteral("SELECT MAX(CTRL) FROM TEMP_TEVRA1 WHERE IDPOR=1")), rows);
    EXPECT_GT(folder.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA1 WHERE IDPOR=1 AND (K31<>0 OR K37<>0)")), 0);
    EXPECT_TRUE(QFile::exists(folder.dir.filePath(QStringLiteral("_stanje.sql"))));
}

// Test names join the connection prefix and the variant id, with "none" standing in for the empty
// id because a parameter name cannot be empty.
std::string variantName(const testing::TestParamInfo<std::tuple<Connection, ClientVariant>>& info) {
    const QString id = std::get<1>(info.param).id;
    return std::string(std::get<0>(info.param) == Connection::Sqlite ? "Sqlite_" : "Odbc_") +
           (id.isEmpty() ? std::string("none") : id.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Variants, CollectRunTest,
                         testing::Combine(testing::Values(Connection::Sqlite, Connection::Odbc),
                                          testing::ValuesIn(clientVariants())),
                         variantName);

// With the client setting "zoze banka d.d." and the answer "stop", the batch returns 4 and writes
// nothing. The list of unsectored clients, OsbBrezSektorja.txt, is still written, starting with a
// CRLF-terminated header.
TEST(CollectRunUnsectoredTest, ZozeStopsAtTheQuestionWithoutDetailRows) {
    RunFolder folder(Connection::Sqlite, QStringLiteral("zoze banka d.d."));
    EXPECT_EQ(folder.batch({QStringLiteral("--unsectored"), QStringLiteral("stop")}), 4);
    EXPECT_EQ(folder.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA1")), 0);
    QFile list(folder.dir.filePath(QStringLiteral("OsbBrezSektorja.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().startsWith("   SFOSB \r\n----------------\r\n"));
}

// Each list file gets a fresh RunFolder so the first file cannot affect the second. A list whose
// second line is not a plain number makes the batch return 2 before any row reaches TEMP_TEVRA1.
TEST(CollectRunListFilesTest, AnUnusableListLineStopsTheRunBeforeCollecting) {
    for (const char* file : {"idpogi.INI", "PREKNJIZBE.CONF"}) {
        RunFolder folder(Connection::Sqlite, QStringLiteral("Nova banka"));
        folder.writeFile(QLatin1String(file), "12\r\n1) OR (1=1\r\n");
        EXPECT_EQ(folder.batch(), 2) << file;
        EXPECT_EQ(folder.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA1")), 0) << file;
    }
}

// The contract with the most DOG rows of SFPDG A, N or B in May is the one excluded. Listing it in
// idpogi.INI must lower the K34 sum compared with a plain run on an identical copy.
TEST(CollectRunListFilesTest, ValidListsLeaveContractsAndDocumentTypesOut) {
    RunFolder plain(Connection::Sqlite, QStringLiteral("Nova banka"));
    plain.batch();
    const int contract = plain.scalar(QStringLiteral(
        "SELECT D.IDPOG FROM DOG D WHERE D.ZPD >= '2024-05-01' AND D.ZPD <= '2024-05-31 23:59:59' "
        "AND D.SFPDG IN ('A','N','B') GROUP BY D.IDPOG ORDER BY COUNT(*) DESC LIMIT 1"));
    ASSERT_GT(contract, 0);
    const int purchases = plain.scalar(QStringLiteral("SELECT SUM(K34) FROM TEMP_TEVRA1"));

    RunFolder excluded(Connection::Sqlite, QStringLiteral("Nova banka"));
    excluded.writeFile(QStringLiteral("idpogi.INI"), QByteArray::number(contract) + "\r\n");
    excluded.batch();
    EXPECT_LT(excluded.scalar(QStringLiteral("SELECT SUM(K34) FROM TEMP_TEVRA1")), purchases);
}

} // namespace
