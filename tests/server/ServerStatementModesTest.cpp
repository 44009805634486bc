#include "ReportCases.h"
#include "ServerBackOffice.h"

#include "demo/DemoBackOffice.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The set-based statements (one statement per kind for a chunk of positions, rows written many to
// a statement) give the report of the bank's per-row statements bit for bit: TEVRA.TXT, every
// workbook cell and the rows of both work tables, for every client variant and period of the
// report tests and both statement families through SQLite and the server, and at ten times the
// demo through ODBC to SQLite as well. On the server, rows of equal K16 come out in the order the
// engine keeps them in, which an UPDATE of many rows leaves other than one UPDATE per row: there
// the outputs are compared with those rows in one fixed order.

namespace {

using server::ReportResult;
using server::ServerBackOffice;

/// Where a run's back office is: its alias and an open connection for reading the work tables.
struct Path {
    const char* name;
    QByteArray alias;
    QString driver; ///< Qt driver of the reading connection
    QString database;
    /// Rows of equal K16 come out in the engine's order, which on the server follows how the rows
    /// were written: the outputs are compared with those rows in one fixed order.
    bool engineOrdersTies = false;
};

/// The rows of the newest report in a work table, each as one line without its time stamp, in CTRL order.
QStringList newestReportRows(const Path& path, const char* table) {
    const QString connection = QStringLiteral("modes-") + QLatin1String(path.name) + QLatin1String(table);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(path.driver, connection);
        db.setDatabaseName(path.database);
        if (path.driver == QLatin1String("QODBC")) db.setUserName(server::PgCluster::superUser());
        if (!db.open()) return {QStringLiteral("cannot open: ") + db.lastError().text()};
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE IDPOR=(SELECT MAX(IDPOR) FROM %1) ORDER BY CTRL")
                        .arg(QLatin1String(table))))
            return {QStringLiteral("cannot read: ") + q.lastError().text()};
        while (q.next()) {
            const QSqlRecord r = q.record();
            QString line;
            for (int i = 0; i < r.count(); ++i)
                if (r.fieldName(i).compare(QLatin1String("DATUM"), Qt::CaseInsensitive) != 0)
                    line += r.fieldName(i) + u'=' + r.value(i).toString() + u' ';
            rows.append(line);
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

/// The first line in which two texts differ, "line n: a | b", empty when they agree.
std::string firstDifference(const QStringList& a, const QStringList& b) {
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i, QStringLiteral("<none>")), y = b.value(i, QStringLiteral("<none>"));
        if (x != y) return "line " + std::to_string(i + 1) + ": " + x.toStdString() + " | " + y.toStdString();
    }
    return {};
}

/// Runs the report in both modes, each on its own copy of the back office, and compares.
void expectSameInBothModes(const Path& set, const Path& perRow, const QString& from, const QString& to,
                           const std::string& label) {
    const ReportResult a = server::runReport(set.alias, from, to);
    const ReportResult b = server::runReport(perRow.alias + "STATEMENTS=PER ROW\n", from, to);
    EXPECT_EQ(a.status, 0) << label;
    EXPECT_EQ(b.status, 0) << label;
    EXPECT_FALSE(a.trace.isEmpty()) << label;
    auto lines = [&](const QByteArray& text) {
        return set.engineOrdersTies ? server::sortedLines(text) : QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    };
    auto cells = [&](const QStringList& workbook) { return set.engineOrdersTies ? server::tiesInOneOrder(workbook) : workbook; };
    EXPECT_EQ(firstDifference(lines(a.trace), lines(b.trace)), "") << label << " (TEVRA.TXT: set-based | per row)";
    EXPECT_EQ(firstDifference(cells(a.cells), cells(b.cells)), "") << label << " (workbook)";
    for (const char* table : {"TEMP_TEVRA1", "TEMP_TEVRA"}) {
        const QStringList rowsA = newestReportRows(set, table), rowsB = newestReportRows(perRow, table);
        EXPECT_FALSE(rowsA.isEmpty()) << label << " " << table;
        EXPECT_EQ(firstDifference(rowsA, rowsB), "") << label << " " << table;
    }
}

/// Both modes through SQLite, the server and, with `odbcSqlite`, ODBC to SQLite's driver, on copies of `bo`.
void expectSameOnEveryPath(ServerBackOffice& bo, QTemporaryDir& dir, const QString& driverName, const QString& from,
                           const QString& to, const std::string& label, bool odbcSqlite) {
    auto sqliteCopy = [&](const char* name) {
        const QString file = dir.filePath(QLatin1String(name) + QStringLiteral(".db"));
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(bo.file(), file));
        return file;
    };
    const QString setFile = sqliteCopy("set"), perRowFile = sqliteCopy("per-row");
    expectSameInBothModes({"sqlite", server::sqliteAlias(setFile, driverName), QStringLiteral("QSQLITE"), setFile},
                          {"sqlite-per-row", server::sqliteAlias(perRowFile, driverName), QStringLiteral("QSQLITE"), perRowFile},
                          from, to, label + " SQLite");

    if (odbcSqlite) {
        const QString odbcSet = sqliteCopy("odbc-set"), odbcPerRow = sqliteCopy("odbc-per-row");
        auto odbcAlias = [&](const QString& file) {
            QByteArray text = "[LB]\nDRIVER=ODBC\nDATABASE=DRIVER=SQLite3;Database=" + file.toUtf8() + "\n";
            if (!driverName.isEmpty()) text += "DRIVER NAME=" + driverName.toUtf8() + "\n";
            return text;
        };
        expectSameInBothModes({"odbc", odbcAlias(odbcSet), QStringLiteral("QSQLITE"), odbcSet},
                              {"odbc-per-row", odbcAlias(odbcPerRow), QStringLiteral("QSQLITE"), odbcPerRow}, from, to,
                              label + " ODBC");
    }

    const QString suffix = driverName.isEmpty() ? QStringLiteral("oracle") : QStringLiteral("db2");
    const QString serverSet = bo.copy(suffix + QStringLiteral("_set")), serverPerRow = bo.copy(suffix + QStringLiteral("_row"));
    ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
    const auto* cluster = server::PgCluster::shared();
    expectSameInBothModes({"server", server::serverAlias(serverSet, driverName), QStringLiteral("QODBC"),
                           cluster->connectionString(serverSet), true},
                          {"server-per-row", server::serverAlias(serverPerRow, driverName), QStringLiteral("QODBC"),
                           cluster->connectionString(serverPerRow), true},
                          from, to, label + " server");
}

TEST(ServerStatementModes, EveryClientVariantAndPeriodInBothModesGivesTheSameReport) {
    int n = 0;
    for (const ReportCase& c : variantPeriodCases()) {
        demo::GeneratorOptions options;
        options.today = server::demoToday();
        options.clientId = c.setting;
        ServerBackOffice bo(QStringLiteral("modes%1").arg(++n), options);
        ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
        QTemporaryDir dir;
        for (const QString& driverName : {QString(), QStringLiteral("DB2")})
            expectSameOnEveryPath(bo, dir, driverName, c.from, c.to,
                                  c.label() + (driverName.isEmpty() ? " Oracle statements" : " DB2 statements"), false);
    }
}

TEST(ServerStatementModes, ScaleTenInBothModesGivesTheSameReport) {
    demo::GeneratorOptions options;
    options.today = server::demoToday();
    options.scale = 10;
    ServerBackOffice bo(QStringLiteral("modes_scale10"), options);
    ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
    QTemporaryDir dir;
    for (const QString& driverName : {QString(), QStringLiteral("DB2")})
        expectSameOnEveryPath(bo, dir, driverName, QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"),
                              std::string("scale 10") + (driverName.isEmpty() ? " Oracle statements" : " DB2 statements"),
                              true);
}

} // namespace
