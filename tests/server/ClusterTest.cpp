/*
 * Checks that the shared test cluster answers an ODBC connection made as the program's login user,
 * and that it listens on a port of its own rather than PostgreSQL's default 5432.
 */
#include "PgCluster.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

/// The private server answers through the ODBC driver on its own port, as the program's user.
TEST(Cluster, AnswersThroughOdbcOnItsOwnPort) {
    server::PgCluster* cluster = server::PgCluster::shared();
    ASSERT_NE(cluster, nullptr);
    EXPECT_NE(cluster->port(), 5432);
    QString error;
    ASSERT_TRUE(cluster->createDatabase(QStringLiteral("cluster_probe"), &error)) << error.toStdString();
    {
        // The block ends the connection's handles before removeDatabase, which Qt expects to be
        // called only once no QSqlDatabase or query still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("probe"));
        db.setDatabaseName(cluster->connectionString(QStringLiteral("cluster_probe")));
        db.setUserName(server::PgCluster::superUser());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT current_user, current_setting('server_version_num')::int / 10000, "
                                              "current_setting('port')::int")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), server::PgCluster::superUser());
        // server_version_num divided by 10000 gives the major version, for example 150004 / 10000
        // = 15.
        EXPECT_EQ(query.value(1).toInt(), 15);
        EXPECT_EQ(query.value(2).toInt(), cluster->port());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
}

} // namespace
