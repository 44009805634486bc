#include "../aggregate/ReportHarness.h"
#include "../checks/DemoHome.h"
#include "EmptyKeyViews.h"
#include "browse/ReportBrowse.h"
#include "rules/ReportGroups.h"
#include "rules/ClientVariants.h"
#include "rules/ReporterIdentity.h"
#include "rules/Rounding.h"
#include "run/TraceFiles.h"
#include "store/Query.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const char* const kSummed[] = {"K31", "K32", "K33", "K34", "K35", "K37", "K39", "K311", "ZACLOT"};
const char* const kQuantities[] = {"K311", "ZACLOT"};

bool isQuantity(const char* column) {
    for (const char* q : kQuantities)
        if (qstrcmp(q, column) == 0) return true;
    return false;
}

/// A context over the demo back office with the start-up's reference values (client variant, countries).
struct DemoContext {
    explicit DemoContext(const DemoHome& home) : ctx{db, op, trace} {
        store::AliasDefinition def;
        def.kind = store::AliasDefinition::Kind::Sqlite;
        def.database = home.database();
        QString reason;
        EXPECT_TRUE(db.open(QStringLiteral("LB"), def, &reason)) << reason.toStdString();
        const ReporterIdentity reporter = readReporterIdentity(ctx);
        reference.client = reporter.client;
        reference.countries = reporter.countries;
    }
    ReferenceValues reference;
    store::Database db;
    RecordingOperator op;
    TraceFiles trace;
    Context ctx;
};

void open(store::Query& q, const browse::BoundStatement& b) { browsetest::openBound(q, b); }

/// For every report row of report `idPor`: its detail rows add up (scaled to thousands before the
/// euro) to the row's amounts and quantities, as the zero-row rule left them; no detail row belongs to
/// two report rows, and the rows that belong to none are those outside the report (no form) or of a
/// group that the zero-row removal dropped. Returns how many report rows of each family it saw.
std::pair<int, int> expectDrillDownExact(const DemoContext& demo, qint64 idPor, bool euroPeriod) {
    const Context& ctx = demo.ctx;
    store::Query rows(ctx.db);
    store::Query details(ctx.db);
    QHash<int, int> owner; // CTRL of a detail row -> CTRL of its report row
    int sectorRows = 0, clientRows = 0;
    for (open(rows, browse::reportRowsStatement(idPor)); !rows.eof(); rows.next()) {
        const browse::ReportRowRef ref = browsetest::reportRowRef(rows);
        const int ctrl = rows.integer(QStringLiteral("CTRL"));
        const QString where = QStringLiteral("report %1 row %2 (%3 %4 %5)").arg(idPor).arg(ctrl).arg(ref.sfosb).arg(ref.sektorizacija, ref.k25);

        const std::optional<browse::DetailGroup> group = browse::detailGroupOf(ctx, demo.reference, idPor, ref);
        if (!group) {
            ADD_FAILURE() << "no detail rows for " << where.toStdString();
            continue;
        }
        (group->sectorGroup ? sectorRows : clientRows)++;
        QHash<QString, double> sums;
        int found = 0;
        for (open(details, browse::detailRowsStatement(idPor, *group)); !details.eof(); details.next()) {
            ++found;
            const int detail = details.integer(QStringLiteral("CTRL"));
            EXPECT_FALSE(owner.contains(detail)) << "detail row " << detail << " in two report rows: " << where.toStdString();
            owner.insert(detail, ctrl);
            for (const char* c : kSummed) sums[QLatin1String(c)] += details.number(QLatin1String(c));
        }
        details.close();
        EXPECT_GT(found, 0) << where.toStdString();
        for (const char* c : kSummed) {
            double expected = isQuantity(c) ? sums[QLatin1String(c)] : ScaleToThousands(euroPeriod, sums[QLatin1String(c)]);
            // The zero-row rule lifts an empty closing (opening) amount of a held quantity to 1.
            if (qstrcmp(c, "K37") == 0 && expected == 0 && rows.number(QStringLiteral("K311")) > 0) expected = 1;
            if (qstrcmp(c, "K31") == 0 && expected == 0 && rows.number(QStringLiteral("ZACLOT")) > 0) expected = 1;
            EXPECT_NEAR(rows.number(QLatin1String(c)), expected, 1e-6) << c << " of " << where.toStdString();
        }
    }
    rows.close();

    // Detail rows of no report row: outside the report, or in a group without amounts or quantity.
    store::Query all(ctx.db);
    all.setSql(QStringLiteral("SELECT CTRL, OBLIKA, K31, K34, K35, K37, K311 FROM TEMP_TEVRA1 WHERE IDPOR=") + QString::number(idPor));
    int detailRows = 0;
    for (all.open(); !all.eof(); all.next()) {
        ++detailRows;
        if (owner.contains(all.integer(QStringLiteral("CTRL"))) || all.isNull(QStringLiteral("OBLIKA"))) continue;
        for (const char* c : {"K31", "K34", "K35", "K37", "K311"})
            EXPECT_EQ(all.number(QLatin1String(c)), 0) << "detail row " << all.integer(QStringLiteral("CTRL"))
                                                        << " of no report row has " << c;
    }
    all.close();
    EXPECT_GT(detailRows, 0);
    return {sectorRows, clientRows};
}

/// Every client variant of the list (the standard report and each that changes what a report row
/// is made of: the key without the client's name, the filters and valuations of the detail rows).
class DrillDownExact : public ::testing::TestWithParam<ClientVariant> {};

TEST_P(DrillDownExact, EveryReportRowIsTheSumOfItsDetailRows) {
    DemoHome home(1, clientSettingFor(GetParam().id));
    const QString out = home.path(QStringLiteral("TEVRA.xlsx"));
    // A month in the old currency (amounts in thousands) and one in the euro.
    ASSERT_EQ(home.report("2023-10-01", "2023-10-31", out, {QStringLiteral("--no-checks")}), 0);
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", out, {QStringLiteral("--no-checks")}), 0);
    DemoContext demo(home);
    EXPECT_EQ(demo.reference.client.id, GetParam().id);
    for (const auto& [idPor, euro] : {std::pair<qint64, bool>{1, false}, {2, true}}) {
        const auto [sectorRows, clientRows] = expectDrillDownExact(demo, idPor, euro);
        EXPECT_GT(sectorRows, 0) << "report " << idPor;
        EXPECT_GT(clientRows, 0) << "report " << idPor;
    }
}

INSTANTIATE_TEST_SUITE_P(ClientVariants, DrillDownExact, ::testing::ValuesIn(clientVariants()),
                         [](const auto& info) {
                             return info.param.id.isEmpty() ? std::string("standard") : info.param.id.toStdString();
                         });

TEST(DrillDownExactAtScale, ReportOfScaleTen) {
    DemoHome home(10);
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    DemoContext demo(home);
    const auto [sectorRows, clientRows] = expectDrillDownExact(demo, 1, true);
    EXPECT_GT(sectorRows, 0);
    EXPECT_GT(clientRows, 100);
}

TEST(ReportBrowse, ReportsListTheRegisterAndEarlierReports) {
    DemoHome home;
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    DemoContext demo(home);
    // An earlier report without a register row, written before the register existed.
    QSqlQuery copy(demo.db.connection());
    ASSERT_TRUE(copy.exec(QStringLiteral("INSERT INTO TEMP_TEVRA (IDPOR, K11, CTRL) VALUES (0, '202404', 1)")));
    store::Query q(demo.db);
    open(q, browse::reportsStatement());
    QStringList seen;
    for (; !q.eof(); q.next())
        seen.append(
            q.text(QStringLiteral("IDPOR")) + u':' + q.text(QStringLiteral("RUN_STATE")) + u':' +
            q.text(QStringLiteral("PERIOD_FROM")) + u':' +
            (q.text(QStringLiteral("MOVED_BY")) == q.text(QStringLiteral("RUN_USER")) ? "run" : "other"));
    EXPECT_EQ(seen, (QStringList{"1:finished:2024-05-01:run", "0::202404:run"}));
    ASSERT_TRUE(
        copy.exec(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='sent', SENT_BY='ana' WHERE IDPOR=1")));
    open(q, browse::reportsStatement());
    EXPECT_EQ(q.text(QStringLiteral("MOVED_BY")), QStringLiteral("ana")) << "who sent it";
}

TEST(ReportBrowse, EmptyKeyFieldsMatchNullAndEmptyTextAlike) {
    DemoHome home;
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    DemoContext demo(home);
    // Half of the empty texts NULL, the other half '', in the report and the detail rows independently.
    QSqlQuery change(demo.db.connection());
    for (const QString table : {"TEMP_TEVRA", "TEMP_TEVRA1"})
        for (const QString c : {"K15", "K16", "K17", "K313"}) {
            ASSERT_TRUE(change.exec("UPDATE " + table + " SET " + c + "=NULL WHERE TRIM(" + c + ")='' AND CTRL % 2 = 0"));
            ASSERT_TRUE(change.exec("UPDATE " + table + " SET " + c + "='' WHERE " + c + " IS NULL AND CTRL % 2 = 1"));
        }
    EXPECT_GT(browsetest::expectEmptyKeysFound(demo.ctx, demo.reference, 1), 10);
}

TEST(ReportBrowse, BackOfficeRecordsOfADetailRow) {
    DemoHome home;
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    DemoContext demo(home);
    // Detail rows with sales or other flows in the period and a closing quantity.
    store::Query details(demo.db);
    details.setSql(QStringLiteral("SELECT SFOSB, SFVP, K311 FROM TEMP_TEVRA1 WHERE IDPOR=1 AND K311>0 "
                                  "AND (K33<>0 OR K34<>0 OR K35<>0) ORDER BY CTRL"));
    int checked = 0;
    store::Query records(demo.db);
    for (details.open(); !details.eof() && checked < 5; details.next(), ++checked) {
        const browse::DetailRowRef ref{details.integer(QStringLiteral("SFOSB")), details.integer(QStringLiteral("SFVP")), {}};
        int trades = 0;
        double closing = 0;
        for (open(records, browse::tradesStatement(demo.db, ref, QDate(2024, 5, 1), QDate(2024, 5, 31))); !records.eof();
             records.next(), ++trades) {
            const QString day = records.text(QStringLiteral("ZPD")).left(10);
            EXPECT_GE(day, QStringLiteral("2024-05-01"));
            EXPECT_LE(day, QStringLiteral("2024-05-31"));
        }
        records.close();
        for (open(records, browse::holdingsStatement(demo.db, ref, QDate(2024, 5, 1), QDate(2024, 5, 31))); !records.eof();
             records.next()) {
            const QString day = records.text(QStringLiteral("DAN")).left(10);
            EXPECT_GE(day, QStringLiteral("2024-04-30"));
            EXPECT_LE(day, QStringLiteral("2024-05-31"));
            if (day == QLatin1String("2024-05-31")) closing += records.number(QStringLiteral("LOT0"));
        }
        records.close();
        EXPECT_GT(trades, 0) << "the flows of the detail row";
        EXPECT_GE(closing, details.number(QStringLiteral("K311"))) << "the holdings of the period's last day";
    }
    EXPECT_GT(checked, 0);
}

} // namespace
