#include "FixtureDb.h"
#include "PgCluster.h"
#include "demo/ServerLoader.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

/// A connection of the test's own to a database of the cluster, removed when it ends.
class ServerConnection {
public:
    explicit ServerConnection(const QString& database) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
        db_.setDatabaseName(server::PgCluster::shared()->connectionString(database));
        db_.setUserName(server::PgCluster::superUser());
        db_.open();
    }
    ~ServerConnection() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase& db() { return db_; }
    /// The first row of a query, fields joined by "|" (NULL as <null>), or the error.
    QString row(const QString& sql) {
        QSqlQuery q(db_);
        if (!q.exec(sql)) return q.lastError().text();
        if (!q.next()) return QStringLiteral("<no row>");
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        return fields.join(u'|');
    }

private:
    QString name_ = QStringLiteral("loader-test");
    QSqlDatabase db_;
};

/// The loader copies a back office as Oracle would hold it: empty text as NULL, dates with their
/// time of day, numbers exact; the work tables are created empty beside it.
TEST(ServerLoader, CopiesTheBackOfficeAsOracleHoldsIt) {
    FixtureDb fixture = FixtureDb::withScript(QStringLiteral(
        "INSERT INTO TRG (SFTRG, NZV, SFDRZTRG, SFTRZ) VALUES (13, 'Interni trg', '', '3'), (1, 'Borza', 'S', '2');"
        "INSERT INTO VLN (SFVLN, SFVLT, DAN, TCJ) VALUES ('0', 'USD', '2024-02-29 13:45:10', 1.0837000000000001);"
        "INSERT INTO OSB (SFOSB, NZV, MTS) VALUES (2, 'Banka ''Ena''', NULL)"));
    ASSERT_TRUE(fixture.ok()) << fixture.error().toStdString();
    QString error;
    ASSERT_TRUE(server::PgCluster::shared()->createDatabase(QStringLiteral("loader"), &error)) << error.toStdString();
    ServerConnection server(QStringLiteral("loader"));
    ASSERT_TRUE(server.db().isOpen());
    ASSERT_TRUE(demo::loadIntoServer(fixture.path(), server.db(), &error)) << error.toStdString();

    EXPECT_EQ(server.row("SELECT SFDRZTRG, SFTRZ FROM TRG WHERE SFTRG = 13"), "<null>|3");
    EXPECT_EQ(server.row("SELECT to_char(DAN, 'YYYY-MM-DD HH24:MI:SS'), TCJ = 1.0837000000000001 FROM VLN"),
              "2024-02-29 13:45:10|1");
    EXPECT_EQ(server.row("SELECT NZV, MTS FROM OSB"), "Banka 'Ena'|<null>");
    EXPECT_EQ(server.row("SELECT COUNT(*) FROM TEMP_TEVRA1"), "0");
    EXPECT_EQ(server.row("SELECT COUNT(*) FROM TEMP_TEVRA"), "0");

    // What the report's statements need of the server: ROUND of a double to places, as Oracle rounds
    // its decimal FLOAT (half away from zero on the printed value).
    EXPECT_EQ(server.row("SELECT ROUND(CAST(2.675 AS FLOAT), 2), ROUND(CAST(-0.5 AS FLOAT), 0), "
                         "ROUND(CAST(1234.5678 AS FLOAT), -2), ROUND(CAST(NULL AS FLOAT), 2)"),
              "2.68|-1|1200|<null>");

    // A second load into the same database fails whole and names the reason.
    EXPECT_FALSE(demo::loadIntoServer(fixture.path(), server.db(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("already exists"))) << error.toStdString();
    EXPECT_EQ(server.row("SELECT COUNT(*) FROM TRG"), "2");
}

} // namespace
