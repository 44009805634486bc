#include "ServerBackOffice.h"

#include "../aggregate/ReportHarness.h"
#include "../browse/EmptyKeyViews.h"
#include "demo/DemoBackOffice.h"
#include "rules/ReporterIdentity.h"
#include "run/TraceFiles.h"

#include <gtest/gtest.h>

namespace {

/// The report browser's views on the server, where empty text is NULL (as on Oracle): rows whose
/// key fields are empty (households without a registration number, markets without a country) are
/// found by their key and lead to their detail rows.
TEST(ServerBrowse, EmptyKeyFieldsAreFoundOnTheServer) {
    demo::GeneratorOptions options;
    options.today = server::demoToday();
    server::ServerBackOffice bo(QStringLiteral("browse"), options);
    ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
    const server::ReportResult report =
        server::runReport(server::serverAlias(bo.database()), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"));
    ASSERT_EQ(report.status, 0);

    store::Database db;
    RecordingOperator op;
    TraceFiles trace;
    Context ctx{db, op, trace};
    db.setLoginCallback([](store::LoginParams& p) { p.userName = server::PgCluster::superUser(); });
    store::AliasDefinition def;
    def.kind = store::AliasDefinition::Kind::Odbc;
    def.database = server::PgCluster::shared()->connectionString(bo.database());
    QString reason;
    ASSERT_TRUE(db.open(QStringLiteral("LB"), def, &reason)) << reason.toStdString();
    const ReporterIdentity reporter = readReporterIdentity(ctx);
    ReferenceValues reference;
    reference.client = reporter.client;
    reference.countries = reporter.countries;
    EXPECT_GT(browsetest::expectEmptyKeysFound(ctx, reference, 1), 10);
}

} // namespace
