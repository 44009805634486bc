/*
 * Produces a full report in batch mode for each case from variantPeriodCases, building a fresh
 * demo database per case and running it through SQLite and through the SQLite ODBC driver. Both
 * runs must exit with status 0 and write the same non-empty trace ending in CRLF. runReport gives
 * each run a temporary program folder with its own ALIASES.INI and points TEVRA_HOME at it while
 * runBatch runs.
 */
#include "engine/BatchMode.h"
#include "demo/DemoBackOffice.h"
#include "ReportCases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reuses an existing application object; otherwise a static one is made once and lives for the
// rest of the test process.
void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "workbook-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

/// Demo data built around 2024-06-15: the euro changeover is on 2023-12-01.
const QDate kToday(2024, 6, 15);

// Gives an empty array when the file cannot be opened, which the trace checks then report.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Runs the batch mode over a copy of `database` through SQLite or ODBC in a program folder of its own;
/// returns the exit status and the trace file.
std::pair<int, QByteArray> runReport(const QString& database, bool odbc, const QString& from, const QString& to) {
    QTemporaryDir home;
    const QString db = home.filePath(QStringLiteral("bo.db"));
    EXPECT_TRUE(QFile::copy(database, db));
    QFile aliases(home.filePath(QStringLiteral("ALIASES.INI")));
    EXPECT_TRUE(aliases.open(QIODevice::WriteOnly));
    // Both aliases reach the same copied file: the ODBC one through a SQLite3 driver connection
    // string.
    aliases.write(odbc ? "[LB]\nDRIVER=ODBC\nDATABASE=DRIVER=SQLite3;Database=" + db.toUtf8() + "\n"
                       : "[LB]\nDRIVER=SQLITE\nDATABASE=" + db.toUtf8() + "\n");
    aliases.close();
    // Unset after the run so later runs and tests don't pick up this folder.
    qputenv("TEVRA_HOME", home.path().toUtf8());
    const QString out = home.filePath(QStringLiteral("porocilo.xlsx"));
    const int status = runBatch({QStringLiteral("--batch"), QStringLiteral("--from"), from, QStringLiteral("--to"), to,
                                 QStringLiteral("--out"), out, QStringLiteral("--unsectored"), QStringLiteral("continue")},
                                home.filePath(QStringLiteral("tevra")));
    qunsetenv("TEVRA_HOME");
    EXPECT_TRUE(QFile::exists(out));
    // After the run no hidden file whose name holds ".porocilo" may remain in the folder.
    EXPECT_FALSE(QDir(home.path()).entryList(QDir::Hidden | QDir::Files).join(u' ').contains(QLatin1String(".porocilo")));
    return {status, fileBytes(home.filePath(QStringLiteral("TEVRA.TXT")))};
}

/// Every client variant and period gives a report, the same through both database paths.
TEST(BatchReport, EveryClientVariantAndPeriodThroughSqliteAndOdbc) {
    ensureCoreApplication();
    QTemporaryDir dir;
    for (const ReportCase& c : variantPeriodCases()) {
        const QString database = dir.filePath(QStringLiteral("bo.db"));
        // Removed first so each case's demo database is built from nothing.
        QFile::remove(database);
        demo::GeneratorOptions options;
        options.today = kToday;
        options.clientId = c.setting;
        QString error;
        ASSERT_TRUE(demo::createDemoFile(database, options, nullptr, &error)) << error.toStdString();
        const std::string label = c.label();
        const auto [sqliteStatus, sqliteTrace] = runReport(database, false, c.from, c.to);
        const auto [odbcStatus, odbcTrace] = runReport(database, true, c.from, c.to);
        EXPECT_EQ(sqliteStatus, 0) << label;
        EXPECT_EQ(odbcStatus, 0) << label;
        EXPECT_FALSE(sqliteTrace.isEmpty()) << label;
        EXPECT_EQ(sqliteTrace, odbcTrace) << label;
        // Trace lines end with CRLF, including the last.
        EXPECT_TRUE(sqliteTrace.endsWith("\r\n")) << label;
    }
}

} // namespace
