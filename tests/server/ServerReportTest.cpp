#include "ReportCases.h"
#include "ServerBackOffice.h"

#include "demo/DemoBackOffice.h"

#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using server::ReportResult;
using server::ServerBackOffice;

/// The first lines in which two texts differ, as "line n: expected | actual", empty when they agree.
std::string differences(const QStringList& expected, const QStringList& actual) {
    std::string out;
    int shown = 0;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()) && shown < 8; ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
        if (e == a) continue;
        out += "line " + std::to_string(i + 1) + ": " + e.toStdString() + " | " + a.toStdString() + "\n";
        ++shown;
    }
    if (expected.size() != actual.size())
        out += std::to_string(expected.size()) + " lines | " + std::to_string(actual.size()) + " lines\n";
    return out;
}

/// The report through the server equals the report through SQLite: exit status, TEVRA.TXT and
/// every workbook cell.
void expectSameReport(const ReportResult& sqlite, const ReportResult& server, const std::string& label) {
    EXPECT_EQ(sqlite.status, 0) << label;
    EXPECT_EQ(server.status, 0) << label;
    EXPECT_FALSE(sqlite.trace.isEmpty()) << label;
    EXPECT_GT(sqlite.cells.size(), 40) << label;
    EXPECT_EQ(differences(server::sortedLines(sqlite.trace), server::sortedLines(server.trace)), "")
        << label << " (TEVRA.TXT: SQLite | server)";
    EXPECT_EQ(differences(server::tiesInOneOrder(sqlite.cells), server::tiesInOneOrder(server.cells)), "")
        << label << " (workbook: SQLite | server)";
}

/// Every client variant through both statement families (a driver name containing DB2 chooses
/// the DB2 statements), and the periods around the euro changeover for the default variant.
TEST(ServerReport, EveryClientVariantAndBothStatementFamiliesEqualTheSqliteReport) {
    int n = 0;
    for (const ReportCase& c : variantPeriodCases()) {
        demo::GeneratorOptions options;
        options.today = server::demoToday();
        options.clientId = c.setting;
        ServerBackOffice bo(QStringLiteral("variant%1").arg(++n), options);
        ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
        const QString from = c.from, to = c.to;
        for (const QString& driverName : {QString(), QStringLiteral("DB2")}) {
            const std::string label = c.label() + (driverName.isEmpty() ? " Oracle statements" : " DB2 statements");
            const QString database = bo.copy(driverName.isEmpty() ? QStringLiteral("oracle") : QStringLiteral("db2"));
            ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
            const ReportResult sqlite = server::runReport(server::sqliteAlias(bo.file(), driverName), from, to);
            const ReportResult onServer = server::runReport(server::serverAlias(database, driverName), from, to);
            expectSameReport(sqlite, onServer, label);
        }
    }
}

/// Ten times the demo back office: the same report through both paths.
TEST(ServerReport, ScaleTenEqualsTheSqliteReport) {
    demo::GeneratorOptions options;
    options.today = server::demoToday();
    options.scale = 10;
    ServerBackOffice bo(QStringLiteral("scale10"), options);
    ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
    const QString from = QStringLiteral("2024-05-01"), to = QStringLiteral("2024-05-31");
    const ReportResult sqlite = server::runReport(server::sqliteAlias(bo.file()), from, to);
    const ReportResult onServer = server::runReport(server::serverAlias(bo.database()), from, to);
    expectSameReport(sqlite, onServer, "scale 10");
}

} // namespace
