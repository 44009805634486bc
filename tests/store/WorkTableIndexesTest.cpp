#include "store/Database.h"
#include "store/WorkTables.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The start-up check of the work tables' indexes on an SQLite file, through the embedded engine
// and through ODBC: whatever indexes an installation left, afterwards every read the report makes
// on the work tables has its index, and an index that already serves is not made twice.

namespace {

struct IndexCase {
    const char* name;
    std::vector<const char*> existing; ///< indexes the installation made
    int created;                       ///< indexes the check adds
};

const IndexCase kCases[] = {
    {"none", {}, 3},
    {"report number only", {"CREATE INDEX A ON TEMP_TEVRA1 (IDPOR)", "CREATE INDEX B ON TEMP_TEVRA (IDPOR)"}, 1},
    {"the demo's", {"CREATE INDEX A ON TEMP_TEVRA1 (IDPOR, CTRL)",
                    "CREATE INDEX B ON TEMP_TEVRA1 (IDPOR, COALESCE(K25, ''), COALESCE(SEKTORIZACIJA, ''), COALESCE(OBLIKA, ''))",
                    "CREATE INDEX C ON TEMP_TEVRA (IDPOR, K16)"}, 0},
    // The look-up compares COALESCE(K25,'') and the other group keys: an index on the plain
    // columns, or on the ISIN alone (an earlier script's), does not serve it.
    {"group keys as columns", {"CREATE INDEX A ON TEMP_TEVRA1 (IDPOR, K25, SEKTORIZACIJA, OBLIKA)", "CREATE INDEX B ON TEMP_TEVRA (IDPOR)"}, 1},
    {"ISIN only", {"CREATE INDEX A ON TEMP_TEVRA1 (IDPOR, COALESCE(K25, ''))", "CREATE INDEX B ON TEMP_TEVRA (IDPOR)"}, 1},
    {"report number not first", {"CREATE INDEX A ON TEMP_TEVRA1 (CTRL, IDPOR)", "CREATE INDEX B ON TEMP_TEVRA (K16, IDPOR)"}, 3},
};

int indexCount(store::Database& db) {
    int n = 0;
    for (const char* table : {"TEMP_TEVRA1", "TEMP_TEVRA"}) n += int(db.indexes(QLatin1String(table)).value().size());
    return n;
}

class WorkTableIndexesTest : public testing::TestWithParam<bool> {};

TEST_P(WorkTableIndexesTest, MissingIndexesAreCreatedOnSqlite) {
    const bool odbc = GetParam();
    for (const IndexCase& c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("w.db"));
        {
            QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            setup.setDatabaseName(file);
            ASSERT_TRUE(setup.open());
            QSqlQuery q(setup);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE TEMP_TEVRA1 (IDPOR INTEGER, CTRL INTEGER, K25 VARCHAR2(12), "
                                              "SEKTORIZACIJA VARCHAR2(10), OBLIKA VARCHAR2(3), SFOSB INTEGER)")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE TEMP_TEVRA (IDPOR INTEGER, CTRL INTEGER, K16 VARCHAR2(90))")));
            for (const char* s : c.existing) ASSERT_TRUE(q.exec(QLatin1String(s))) << s;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));

        store::AliasDefinition def;
        def.kind = odbc ? store::AliasDefinition::Kind::Odbc : store::AliasDefinition::Kind::Sqlite;
        def.database = odbc ? QStringLiteral("DRIVER=SQLite3;Database=") + file : file;
        store::Database db;
        QString reason;
        ASSERT_TRUE(db.open(QStringLiteral("LB"), def, &reason)) << reason.toStdString();
        const int before = indexCount(db);
        EXPECT_TRUE(ensureWorkTableIndexes(db).isEmpty());
        EXPECT_EQ(indexCount(db) - before, c.created);
        // Checked again, everything is there.
        EXPECT_TRUE(ensureWorkTableIndexes(db).isEmpty());
        EXPECT_EQ(indexCount(db) - before, c.created);
        db.close();

        // The look-up of the sector group's clients finds its rows by index, not by the report number alone.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(file);
        ASSERT_TRUE(check.open());
        {
            QSqlQuery plan(check);
            ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT T.SFOSB FROM TEMP_TEVRA1 T WHERE T.IDPOR=1 AND "
                                                 "COALESCE(T.OBLIKA,'')='TNR' AND COALESCE(T.SEKTORIZACIJA,'')='S.14' AND "
                                                 "COALESCE(T.K25,'')='SI0000000001'")));
            ASSERT_TRUE(plan.next());
            EXPECT_TRUE(plan.value(3).toString().contains(QLatin1String("(IDPOR=? AND <expr>=? AND <expr>=? AND <expr>=?)")))
                << plan.value(3).toString().toStdString();
        }
        check.close();
        check = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WorkTableIndexesTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Odbc" : "Sqlite"; });

} // namespace
