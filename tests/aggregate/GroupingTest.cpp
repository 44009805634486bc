/*
 * Tests groupReportRows, which turns the detail rows of TEMP_TEVRA1 into report rows of TEMP_TEVRA
 * for a report number; ReportHarness seeds the details and reads the rows back. The cases cover
 * when two clients' positions merge into one row, how flows are scaled and interest combined, and
 * which columns a row gets. They also check that regrouping replaces only its own report's rows
 * and that a refused insert throws store::SqlError and reaches the operator. The last test keeps
 * the GROUP BY text of the grouping statements in step with reportGroupColumns.
 */
#include "rules/ClientVariants.h"
#include "rules/ReportGroups.h"
#include "ReportHarness.h"
#include "aggregate/GroupingStatements.h"
#include "aggregate/ReportSteps.h"
#include "store/SqlError.h"

#include <QFile>

namespace {

// Reads a whole file as Latin-1 text; a file that cannot be opened gives an empty string, so a
// missing trace file makes the comparison fail instead of the run.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

/// Two clients with the same form, country, market country and security: whether their positions
/// become one report row (per sector) or two (per client) depends on the sector and on ClientId.
TEST(groupReportRows, SectorFamiliesAndClientIdDecideWhatIsOneRow) {
    // Each case sets the ClientId variant and the sector both details share, and expects a row
    // count and the K16 of each row.
    const struct {
        const char* clientId;
        QVariant sector;
        int rows;
        QStringList k16; ///< in order of CTRL
    } cases[] = {
        {"VEDO", QStringLiteral("S.1311"), 1, {"Zupan d.o.o."}},
        {"ZOZE", QStringLiteral("S.1311"), 2, {"Adamič d.d.", "Zupan d.o.o."}},
        {"", QStringLiteral("S.13"), 2, {"Adamič d.d.", "Zupan d.o.o."}},
        {"FB", QStringLiteral("S.131"), 1, {"Zupan d.o.o."}},
        {"FB", QStringLiteral("S.11001"), 2, {"Adamič d.d.", "Zupan d.o.o."}},
        {"MP", QStringLiteral("S.1411"), 1, {"Zupan d.o.o."}},
        // Clients without a sector are reported per client, with the other clients.
        {"VEDO", QVariant(), 2, {"Adamič d.d.", "Zupan d.o.o."}},
        {"", QVariant(), 2, {"Adamič d.d.", "Zupan d.o.o."}},
    };
    // A fresh harness per case gives every case its own fixture database, so no rows carry over
    // between cases.
    for (const auto& c : cases) {
        ReportHarness h;
        h.run.reference.client = clientVariantFor(QString::fromUtf8(c.clientId));
        Detail a;
        // The two details differ only in SFOSB, K16 and K37; only the sector and ClientId change
        // from case to case.
        a.sfosb = 201, a.sektor = c.sector, a.k16 = QStringLiteral("Adamič d.d."), a.k37 = 10;
        Detail b;
        b.sfosb = 202, b.sektor = c.sector, b.k16 = QStringLiteral("Zupan d.o.o."), b.k37 = 20;
        h.addDetails({a, b});
        groupReportRows(h.run, h.ctx);
        const auto rows = h.reportRows();
        const std::string label = std::string(c.clientId) + " " + c.sector.toString().toStdString();
        // ASSERT ends the whole test on a wrong count, so later cases are not checked after one
        // fails.
        ASSERT_EQ(rows.size(), c.rows) << label;
        for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["K16"].toString(), c.k16[i]) << label;
        double total = 0;
        for (const auto& r : rows) total += r["K37"].toDouble();
        // K37 is 10 + 20 = 30 whether the details become one row or two, so merging must neither
        // drop nor double an amount.
        EXPECT_EQ(total, 30) << label;
        EXPECT_TRUE(h.op.messages.isEmpty()) << label;
    }
}

// Both details share every key, so each case gives one row. Flows are summed and then scaled: 100
// + 150 = 250 gives 1, while scaling each first would give 1 + 1 = 2. 2000 + 500 = 2500 gives 2
// and 2000 + 1500 = 3500 gives 4, with halves going to even. In the euro period the sum 2500 stays
// as it is.
TEST(groupReportRows, ScalesFlowsBeforeTheChangeoverAndSumsOrTakesTheHighestInterest) {
    const struct {
        bool euro;
        double k31a, k31b;
        double k31;
    } cases[] = {{false, 100, 150, 1}, {false, -100, -150, -1}, {false, 100, -100, 0},
                 {false, 2000, 500, 2}, {false, 2000, 1500, 4}, {true, 2000, 500, 2500}};
    for (const auto& c : cases) {
        // Each case runs once for S.14, grouped by sector, and once for S.11001, grouped by
        // client.
        for (const QVariant& sector : {QVariant(QStringLiteral("S.14")), QVariant(QStringLiteral("S.11001"))}) {
            ReportHarness h;
            h.run.euroPeriod = c.euro;
            Detail a;
            a.sektor = sector, a.k31 = c.k31a, a.k32 = c.k31a, a.k310 = 700, a.k311 = 1500, a.zaclot = 2500;
            Detail b = a;
            b.k31 = c.k31b, b.k32 = c.k31b, b.k310 = 800;
            h.addDetails({a, b});
            groupReportRows(h.run, h.ctx);
            const auto rows = h.reportRows();
            ASSERT_EQ(rows.size(), 1);
            const bool sectorGroup = sector.toString() == QLatin1String("S.14");
            EXPECT_EQ(rows[0]["K31"].toDouble(), c.k31) << c.k31a << " " << c.k31b;
            EXPECT_EQ(rows[0]["K32"].toDouble(), c.k31) << c.k31a << " " << c.k31b;
            // K310 is summed in a sector group (700 + 800 = 1500); otherwise the higher value,
            // 800, is taken.
            EXPECT_EQ(rows[0]["K310"].toDouble(), sectorGroup ? 1500 : 800);
            // K311 and ZACLOT are summed without scaling, even before the changeover: 1500 + 1500
            // and 2500 + 2500.
            EXPECT_EQ(rows[0]["K311"].toDouble(), 3000);
            EXPECT_EQ(rows[0]["ZACLOT"].toDouble(), 5000);
        }
    }
}

TEST(groupReportRows, WritesTheGroupKeysCountryCodeAndNormalisedName) {
    ReportHarness h;
    Detail household;
    household.sfosb = 205, household.sektor = QStringLiteral("S.1411"), household.k15 = QStringLiteral("HR");
    household.k16 = QStringLiteral("S.1411"), household.oblika = QStringLiteral("TNR"), household.k37 = 5;
    Detail company;
    company.k15 = QStringLiteral("DE"), company.oblika = QStringLiteral("SNN"), company.k37 = 7;
    company.k313 = QStringLiteral("A");
    Detail noForm;
    noForm.oblika = QVariant(), noForm.k37 = 9;
    h.addDetails({household, company, noForm});
    groupReportRows(h.run, h.ctx);
    const auto rows = h.reportRows();
    // Three details give two rows, so the detail with a null form gets no row of its own.
    ASSERT_EQ(rows.size(), 2);
    // K16 holds the normalised sector (S.1411 becomes S.14), while SEKTORIZACIJA keeps the
    // detail's own sector.
    EXPECT_EQ(rows[0]["K16"].toString(), "S.14");
    EXPECT_EQ(rows[0]["SFDRZ"].toString(), "H");
    EXPECT_EQ(rows[0]["K15"].toString(), "HR");
    EXPECT_EQ(rows[0]["SEKTORIZACIJA"].toString(), "S.1411");
    EXPECT_EQ(rows[0]["OBLIKA"].toString(), "TNR");
    EXPECT_EQ(rows[0]["CTRL"].toInt(), 1);
    EXPECT_EQ(rows[1]["SFDRZ"].toString(), "D");
    EXPECT_EQ(rows[1]["K313"].toString(), "A");
    // K14, K12 and DATUM come from what addDetails writes: OBLIKA is bound into K14, and K12 and
    // DATUM are fixed.
    EXPECT_EQ(rows[1]["K14"].toString(), "SNN");
    EXPECT_EQ(rows[1]["K12"].toString(), " 1234567");
    EXPECT_EQ(rows[1]["SFOSB"].toInt(), 202);
    EXPECT_EQ(rows[1]["DATUM"].toString().left(19), "2024-03-31 10:00:00");
}

TEST(groupReportRows, RegroupingRebuildsOnlyItsOwnReport) {
    ReportHarness h;
    Detail earlier;
    earlier.idpor = 0, earlier.k37 = 3;
    Detail mine;
    mine.k37 = 4;
    h.addDetails({earlier});
    // Report 0 is grouped first, so the test can show that regrouping report 1 leaves it alone.
    h.run.number = 0;
    groupReportRows(h.run, h.ctx);
    h.addDetails({mine});
    h.run.number = 1;
    groupReportRows(h.run, h.ctx);
    // Grouping report 1 a second time must replace its row, not add one.
    groupReportRows(h.run, h.ctx);
    ASSERT_EQ(h.reportRows(1).size(), 1);
    ASSERT_EQ(h.reportRows(0).size(), 1);
    EXPECT_EQ(h.reportRows(0)[0]["K37"].toDouble(), 3);
    EXPECT_EQ(fileText(h.run.programFolder + "_grupira1.sql"),
              grouping::clientGroupRows(1, false) + QStringLiteral("\r\n"));
    // Each of the three runs sets the sector grouping text and then the text for the rest, in that
    // order.
    EXPECT_EQ(h.op.progress, QStringList({"Grupiranje 'S.14, S.15' ", "Grupiranje ostalo", "Grupiranje 'S.14, S.15' ",
                                          "Grupiranje ostalo", "Grupiranje 'S.14, S.15' ", "Grupiranje ostalo"}));
}

TEST(groupReportRows, AClientRowThatCannotBeStoredStopsTheStepNamingItsKeys) {
    ReportHarness h;
    // The trigger aborts any TEMP_TEVRA insert whose K25 is BAD, so only that client row is
    // refused.
    h.exec(QStringLiteral("CREATE TRIGGER REFUSE BEFORE INSERT ON TEMP_TEVRA WHEN NEW.K25='BAD' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Detail household;
    household.sektor = QStringLiteral("S.14"), household.k37 = 1;
    Detail bad;
    bad.k25 = QStringLiteral("BAD"), bad.k37 = 2;
    Detail good;
    good.k25 = QStringLiteral("GOOD"), good.k37 = 3;
    h.addDetails({household, bad, good});
    // A report with a row left out would go out as complete: the step stops instead.
    try {
        groupReportRows(h.run, h.ctx);
        FAIL() << "a refused report row must stop the step";
    } catch (const store::SqlError& e) {
        // The reason carries the step's own text, the refused row's key and the database's
        // message.
        EXPECT_TRUE(e.reason().startsWith(QStringLiteral("napaka pri insertiranju v temp_tevra!"))) << e.what();
        EXPECT_TRUE(e.reason().contains(QStringLiteral("K25 BAD"))) << e.what();
        EXPECT_TRUE(e.reason().contains(QStringLiteral("refused"))) << e.what();
        EXPECT_TRUE(e.statement().contains(QStringLiteral("TEMP_TEVRA"))) << e.what();
    }
}

TEST(groupReportRows, ASectorRowThatCannotBeStoredStopsTheStepWithItsStatement) {
    ReportHarness h;
    h.exec(QStringLiteral("CREATE TRIGGER REFUSE BEFORE INSERT ON TEMP_TEVRA WHEN NEW.K25='BAD' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Detail bad;
    bad.sektor = QStringLiteral("S.15"), bad.k25 = QStringLiteral("BAD"), bad.k37 = 2;
    h.addDetails({bad});
    // A refused sector row throws, and its grouping statement for report 1 is shown once as a
    // message and once as the failed statement.
    EXPECT_THROW(groupReportRows(h.run, h.ctx), store::SqlError);
    const QString statement = grouping::sectorGroupRows(1, false);
    EXPECT_EQ(h.op.messages, QStringList{statement});
    EXPECT_EQ(h.op.failedStatements, QStringList{statement});
}

} // namespace

// The grouping statements spell their GROUP BY as they always have; the browser finds a report
// row's detail rows by reportGroupColumns. The two must name the same columns in the same order.
TEST(groupReportRows, GroupByColumnsAreTheSharedReportGroupColumns) {
    for (const bool sectorGroup : {true, false})
        for (const bool withoutClientName : {true, false}) {
            const QString text = sectorGroup ? grouping::sectorGroupRows(7, withoutClientName)
                                             : grouping::clientGroupRows(7, withoutClientName);
            // Everything after the 8 characters of GROUP BY is taken as the column list, so the
            // statement must end with that clause.
            QStringList columns = text.mid(text.indexOf(QLatin1String("GROUP BY")) + 8).split(u',');
            for (QString& c : columns) c = c.trimmed();
            EXPECT_EQ(columns, reportGroupColumns(sectorGroup, withoutClientName))
                << "sector group " << sectorGroup << ", without client name " << withoutClientName;
        }
}
