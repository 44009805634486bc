/*
 * Tests completeReportRows, the step that fills the remaining fields of the report rows made by
 * groupReportRows. Each test or case builds a fresh ReportHarness, adds detail rows and sometimes
 * deal (DOG), dividend (KPN) or holding (VPSHST) rows, runs grouping and then completion, and
 * checks the report rows read back. No state carries from one case to the next. One test runs
 * completion in per-row and set-based mode and compares the results, counting statements through
 * the database's statement observer. The last test drops a table to check the messages shown and
 * the exception thrown.
 */
#include "rules/ClientVariants.h"
#include "ReportHarness.h"
#include "aggregate/ReportSteps.h"

namespace {

/// Groups and completes the harness's detail rows; returns the report rows.
QList<QVariantMap> complete(ReportHarness& h) {
    // Grouping runs first because completion works on the report rows that grouping builds from
    // the harness's details.
    groupReportRows(h.run, h.ctx);
    completeReportRows(h.run, h.ctx);
    return h.reportRows();
}

// Each case has one detail with its security, form and K21, and checks the issuer and security
// fields that completion fills. Across the cases, K23 is expected to carry "5000001" only for
// forms SRN and TRR of domestic securities. The client variant changes the expectations: ZOZE
// expects K26 "ABC_S" and VEDO expects K27 "ESVUFR". Security 13 expects empty texts, K28 0 and
// K210 1.
TEST(completeReportRows, IssuerAndSecurityFields) {
    const struct {
        const char* clientId;
        int sfvp;
        const char* form;
        const char* k21;
        const char* k22;
        const char* k23;
        const char* k24;
        const char* k26;
        const char* k27;
        double k28;
        const char* k29;
        double k210;
    } cases[] = {
        {"", 10, "SRN", "S", "Domači izdajatelj d.d.", "5000001", "S.11", "ABC", "ES", 1000, "978", 1},
        {"ZOZE", 10, "TRR", "S", "Domači izdajatelj d.d.", "5000001", "S.11", "ABC_S", "ES", 1000, "978", 1},
        {"VEDO", 10, "TNR", "S", "Domači izdajatelj d.d.", "", "S.11", "ABC", "ESVUFR", 1000, "978", 1},
        {"", 10, "SNR", "S", "Domači izdajatelj d.d.", "", "S.11", "ABC", "ES", 1000, "978", 1},
        {"", 10, "SNN", "S", "Domači izdajatelj d.d.", "", "S.11", "ABC", "ES", 1000, "978", 1},
        {"", 11, "SRN", "DE", "Fremde AG", "", "S.122", "FAG 5%", "DB", 3000000000.0, "840", 2},
        {"", 12, "TRR", "S", "Domači izdajatelj d.d.", "5000001", "S.11", "XYZ", "ES", 500, "XAU", 4},
        {"", 13, "TRR", "S", "", "", "", "", "", 0, "", 1},
    };
    for (const auto& c : cases) {
        ReportHarness h;
        // An empty clientId chooses the client variant for "", so those cases check the default
        // behaviour.
        h.run.reference.client = clientVariantFor(QString::fromLatin1(c.clientId));
        Detail d;
        d.sfvp = c.sfvp, d.oblika = QString::fromLatin1(c.form), d.k21 = QString::fromLatin1(c.k21), d.k37 = 1;
        h.addDetails({d});
        const auto rows = complete(h);
        ASSERT_EQ(rows.size(), 1);
        const auto& r = rows[0];
        const std::string label = std::string(c.clientId) + " " + std::to_string(c.sfvp) + " " + c.form;
        EXPECT_EQ(r["K22"].toString(), QString::fromUtf8(c.k22)) << label;
        EXPECT_EQ(r["K23"].toString(), QString::fromLatin1(c.k23)) << label;
        EXPECT_EQ(r["K24"].toString(), QString::fromLatin1(c.k24)) << label;
        EXPECT_EQ(r["K26"].toString(), QString::fromLatin1(c.k26)) << label;
        EXPECT_EQ(r["K27"].toString(), QString::fromLatin1(c.k27)) << label;
        EXPECT_EQ(r["K28"].toDouble(), c.k28) << label;
        EXPECT_EQ(r["K29"].toString(), QString::fromLatin1(c.k29)) << label;
        // K314 is expected to equal K29 in every case.
        EXPECT_EQ(r["K314"].toString(), QString::fromLatin1(c.k29)) << label;
        EXPECT_EQ(r["K210"].toDouble(), c.k210) << label;
        // Only the K21 inputs "S" and "DE" occur, so the first letter is enough to choose between
        // "SVN" and "DEU".
        EXPECT_EQ(r["K21"].toString(), QString::fromLatin1(c.k21[0] == 'S' ? "SVN" : "DEU")) << label;
    }
}

// The three details cover a household, a municipality and a client without a sector. The
// household's S.1411 is reported as "S.14" in both K16 and K18, and its K15 "A" becomes "AUT". The
// municipality keeps its own K16 text, has its sector in K18, and gets K15 "SVN" although it sets
// no K15. A null sector leaves K18 null, and the unknown K15 "XX" is kept as it is.
TEST(completeReportRows, SectorFieldsCountryAbbreviationsAndBalance) {
    ReportHarness h;
    Detail household;
    household.sfosb = 200, household.sektor = QStringLiteral("S.1411"), household.k16 = QStringLiteral("S.1411");
    household.k15 = QStringLiteral("A"), household.k37 = 1;
    Detail municipality;
    municipality.sfosb = 203, municipality.sektor = QStringLiteral("S.1311"), municipality.k16 = QStringLiteral("Občina");
    municipality.k31 = 10, municipality.k32 = 5, municipality.k33 = 3, municipality.k34 = 7, municipality.k35 = 2;
    municipality.k37 = 12;
    Detail unsectored;
    unsectored.sfosb = 204, unsectored.sektor = QVariant(), unsectored.k16 = QStringLiteral("Brez Sektorja");
    unsectored.k15 = QStringLiteral("XX"), unsectored.k37 = 1;
    h.addDetails({household, municipality, unsectored});
    const auto rows = complete(h);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]["K16"].toString(), "S.14");
    EXPECT_EQ(rows[0]["K18"].toString(), "S.14");
    EXPECT_EQ(rows[0]["K15"].toString(), "AUT");
    EXPECT_EQ(rows[1]["K16"].toString(), QStringLiteral("Občina"));
    EXPECT_EQ(rows[1]["K18"].toString(), "S.1311");
    // With K31 to K35 of 10, 5, 3, 7 and 2, the municipality's K36 is expected to be -5.
    EXPECT_EQ(rows[1]["K36"].toDouble(), -5);
    EXPECT_EQ(rows[1]["K15"].toString(), "SVN");
    EXPECT_EQ(rows[2]["K16"].toString(), "Brez Sektorja");
    EXPECT_TRUE(rows[2]["K18"].isNull());
    EXPECT_EQ(rows[2]["K15"].toString(), "XX");
    // The first seven progress lines must come in this order: two grouping passes, then the field
    // passes, each started at "0 / 3". The last line counts all three rows done.
    EXPECT_EQ(h.op.progress.mid(0, 7),
              QStringList({"Grupiranje 'S.14, S.15' ", "Grupiranje ostalo", "Ostala polja ..", "3.8  0 / 3",
                           "3.12  0 / 3", "3.14  0 / 3", "1.8  0 / 3"}));
    EXPECT_EQ(h.op.progress.last(), "Polja: 3 / 3");
}

/// Deals of March 2024 (activity L, settled '=' unless told) for the income tests.
const char* const kDeals =
    "INSERT INTO DOG (IDDOG, IDPOG, SFVP, SFDJV, SFPDG, SFFIS, ZPD, LOT, TCJVLT, GOT, OBRVLT, SFGLVENT) VALUES "
    // client 202, security 10: 100 + 50.4, plus deals that do not count
    "(1, 1202, 10, 'L', '=', NULL, '2024-03-05 00:00:00', 10, 1, 100, 0, NULL),"
    "(2, 1202, 10, 'L', '@', 'F', '2024-03-31 00:00:00', 10, 1, 50.4, 0, NULL),"
    "(3, 1202, 10, 'L', '=', 'G', '2024-03-06 00:00:00', 10, 1, 1000, 0, NULL),"
    "(4, 1202, 10, 'L', 'X', NULL, '2024-03-06 00:00:00', 10, 1, 1000, 0, NULL),"
    "(5, 1202, 10, 'K', '=', NULL, '2024-03-06 00:00:00', 10, 1, 1000, 0, NULL),"
    "(6, 1202, 10, 'L', '=', NULL, '2024-04-01 00:00:00', 10, 1, 1000, 0, NULL),"
    // client 202, security 11: coupon in the euro era through the rate: 4 * 5 / 2 = 10
    "(7, 1202, 11, 'L', '=', NULL, '2024-03-10 00:00:00', 4, 2, 0, 5, '%'),"
    // client 203: 0.3 and 0.04
    "(8, 1203, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 0.3, 0, NULL),"
    "(9, 1203, 11, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 0.04, 0, NULL),"
    // client 202, security 12: income 5, but gross dividends 100 * 2 = 200
    "(10, 1202, 12, 'L', '=', NULL, '2024-03-20 00:00:00', 100, 1, 5, 0, NULL),"
    // households S.1411 and S.14 abroad, a non-profit institution: each sector row its own clients
    "(11, 1200, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 40, 0, NULL),"
    "(12, 1201, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 60, 0, NULL),"
    "(13, 1205, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 1000, 0, NULL)";

/// A position of the income tests: a client of the sector families (not 202 or 203) carries its
/// sector as K16, any other client its number.
Detail incomePosition(int sfosb, int sfvp, const char* sector, const char* country) {
    Detail d;
    d.sfosb = sfosb, d.sfvp = sfvp, d.sektor = QString::fromLatin1(sector);
    d.k15 = QString::fromLatin1(country), d.k37 = 1;
    // Gives each security its own K25, for example "SI0000000010" for security 10.
    d.k25 = QStringLiteral("SI00000000%1").arg(sfvp);
    // For example, client 200 with S.1411 gets K16 "S.1411", client 205 with S.14 gets "S.14", and
    // clients 202 and 203 get "202" and "203" whatever their sector.
    d.k16 = d.sektor.toString().startsWith(QLatin1String("S.1")) && sfosb != 202 && sfosb != 203
                ? d.sektor.toString()
                : QString::number(sfosb);
    return d;
}

// Expects K38 from kDeals for each client and security, with the same position expecting 150 in
// the euro period and 1 outside it. Security 12 expects the gross dividends 200 instead of the
// deal's income 5. The three sector rows expect only their own client's deal (40, 60 and 1000),
// even though every position is in the run.
TEST(completeReportRows, IncomeOfTheRowsClientsOrSectorAndDividends) {
    const struct {
        bool euro;
        int sfosb;
        int sfvp;
        const char* sector;
        const char* country;
        double k38;
    } cases[] = {
        {true, 202, 10, "S.11001", "S", 150},  {false, 202, 10, "S.11001", "S", 1},
        {true, 202, 11, "S.11001", "S", 10},   {true, 203, 10, "S.11001", "S", 1},
        {true, 203, 11, "S.11001", "S", 0},    {true, 202, 12, "S.11001", "S", 200},
        {true, 200, 10, "S.1411", "S", 40},    {true, 201, 10, "S.15", "S", 60},
        {true, 205, 10, "S.14", "A", 1000},
    };
    for (const auto& c : cases) {
        ReportHarness h;
        h.exec(QString::fromLatin1(kDeals));
        // This KPN row gives security 12 an OBROBRBRT of 2 inside March. Together with the LOT 100
        // of deal 10, it makes the 200 expected.
        h.exec(QStringLiteral("INSERT INTO KPN (SFVP, PRVDAN, ZDNDAN, OBROBRBRT, STRTUJ, OBROBR) VALUES "
                              "(12, '2024-03-05 00:00:00', '2024-03-20 00:00:00', 2, 0, 1.5)"));
        h.run.euroPeriod = c.euro;
        // All clients' positions are in the run, so that a sector row could take what is not its own.
        QList<Detail> all;
        for (const auto& o : cases) {
            const Detail d = incomePosition(o.sfosb, o.sfvp, o.sector, o.country);
            // The euro and non-euro cases of client 202 with security 10 are adjacent and share
            // one position. Skipping the repeat keeps one report row per client and security,
            // which the found == 1 check needs.
            if (!all.isEmpty() && all.last().sfosb == d.sfosb && all.last().sfvp == d.sfvp) continue;
            all.append(d);
        }
        h.addDetails(all);
        const auto rows = complete(h);
        const std::string label = std::to_string(c.sfosb) + "/" + std::to_string(c.sfvp) + (c.euro ? " euro" : "");
        int found = 0;
        for (const auto& r : rows) {
            // Only the row of this case's client and security is checked; the other rows are there
            // to tempt a sector row.
            if (r["SFOSB"].toInt() != c.sfosb || r["SFVP"].toInt() != c.sfvp) continue;
            ++found;
            EXPECT_EQ(r["K38"].toDouble(), c.k38) << label;
        }
        EXPECT_EQ(found, 1) << label;
    }
}

/// Deals of sector-group clients (household 200, non-profit 201, household abroad 205) in March
/// 2024 for the sector rows' income; each security tells a filter over securities apart.
const char* const kSectorDeals =
    "INSERT INTO DOG (IDDOG, IDPOG, SFVP, SFDJV, SFPDG, SFFIS, ZPD, LOT, TCJVLT, GOT, OBRVLT, SFGLVENT) VALUES "
    // security 10: each sector row its own clients' income, and a client row beside them
    "(1, 1200, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 40, 0, NULL),"
    "(2, 1201, 10, 'L', '@', 'F', '2024-03-10 00:00:00', 1, 1, 60, 0, NULL),"
    "(3, 1205, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 1000, 0, NULL),"
    "(4, 1202, 10, 'L', '=', NULL, '2024-03-10 00:00:00', 1, 1, 100, 0, NULL),"
    // security 11 only on the first day of the period, security 13 only on the last
    "(5, 1201, 11, 'L', '=', NULL, '2024-03-01 00:00:00', 1, 1, 8, 0, NULL),"
    "(6, 1205, 13, 'W', '=', NULL, '2024-03-31 00:00:00', 1, 1, 9, 0, NULL),"
    // security 12: income 5, but gross dividends 100 * 2
    "(7, 1200, 12, 'L', '=', NULL, '2024-03-20 00:00:00', 100, 1, 5, 0, NULL),"
    // security 14: deals of other kinds only, though it pays a dividend in the period
    "(8, 1200, 14, 'L', 'X', NULL, '2024-03-10 00:00:00', 10, 1, 500, 0, NULL),"
    "(9, 1200, 14, 'L', '=', 'G', '2024-03-10 00:00:00', 10, 1, 500, 0, NULL),"
    "(10, 1200, 14, 'K', '=', NULL, '2024-03-10 00:00:00', 10, 1, 500, 0, NULL),"
    // security 15: income only outside the period
    "(11, 1201, 15, 'L', '=', NULL, '2024-02-29 00:00:00', 1, 1, 70, 0, NULL),"
    "(12, 1201, 15, 'L', '=', NULL, '2024-04-01 00:00:00', 1, 1, 70, 0, NULL)";

// Runs the same data once with per-row statements and once set-based. Both modes must give every
// case's K38. The 8 income statements of per-row mode are the 8 sector rows, because client 202
// carries its number as K16 and so forms a client row. Security 11's deal on the first day and
// security 13's deal on the last day show that both ends of the period count. Security 14 (only
// deals that do not count) and security 15 (deals outside March) expect 0.
TEST(completeReportRows, SectorRowsGetWhatTheirOwnStatementsGiveInBothModes) {
    const struct {
        int sfosb;
        int sfvp;
        const char* sector;
        const char* country;
        double k38;
    } cases[] = {
        {200, 10, "S.1411", "S", 40}, {201, 10, "S.15", "S", 60}, {205, 10, "S.14", "A", 1000},
        {202, 10, "S.11001", "S", 100}, {201, 11, "S.15", "S", 8}, {205, 13, "S.14", "A", 9},
        {200, 12, "S.1411", "S", 200}, {200, 14, "S.1411", "S", 0}, {201, 15, "S.15", "S", 0},
    };
    // Completes the report rows of every case; gives their K38 by client and security, and how
    // often the sector rows' own income and dividend statements ran.
    struct Outcome {
        QMap<QPair<int, int>, double> k38;
        int incomeStatements = 0;
        int dividendStatements = 0;
    };
    auto complete = [&](bool perRow) {
        ReportHarness h;
        h.run.perRowStatements = perRow;
        h.exec(QString::fromLatin1(kSectorDeals));
        h.exec(QStringLiteral("INSERT INTO KPN (SFVP, PRVDAN, ZDNDAN, OBROBRBRT, STRTUJ, OBROBR) VALUES "
                              "(12, '2024-03-05 00:00:00', '2024-03-20 00:00:00', 2, 0, 1.5),"
                              "(14, '2024-03-05 00:00:00', '2024-03-20 00:00:00', 2, 0, 1.5)"));
        QList<Detail> details;
        for (const auto& c : cases) details.append(incomePosition(c.sfosb, c.sfvp, c.sector, c.country));
        h.addDetails(details);
        groupReportRows(h.run, h.ctx);
        Outcome o;
        // The observer is set only after grouping and cleared right after completion. It counts
        // only reads of TEMP_TEVRA1 with alias T, split into income statements (DOHODEK) and
        // dividend statements (BRUTODIVIDENDE).
        h.db.setStatementObserver([&](const QString& statement) {
            if (!statement.contains(QLatin1String("FROM TEMP_TEVRA1 T"))) return;
            if (statement.contains(QLatin1String("DOHODEK"))) ++o.incomeStatements;
            if (statement.contains(QLatin1String("BRUTODIVIDENDE"))) ++o.dividendStatements;
        });
        completeReportRows(h.run, h.ctx);
        h.db.setStatementObserver({});
        for (const auto& r : h.reportRows()) o.k38.insert({r["SFOSB"].toInt(), r["SFVP"].toInt()}, r["K38"].toDouble());
        return o;
    };
    const Outcome perRow = complete(true);
    const Outcome set = complete(false);
    // Nine keys means each case got a report row of its own.
    ASSERT_EQ(perRow.k38.size(), std::size(cases));
    // The set-based mode must give exactly the per-row mode's K38 for every client and security.
    EXPECT_EQ(set.k38, perRow.k38);
    for (const auto& c : cases)
        EXPECT_EQ(perRow.k38.value({c.sfosb, c.sfvp}, -1), c.k38) << c.sfosb << "/" << c.sfvp;
    EXPECT_EQ(perRow.incomeStatements, 8);
    // Set-based, only the rows of securities with a deal they could sum run their statements (not
    // those of securities 14 and 15), and only that of security 12 has dividends too.
    EXPECT_EQ(set.incomeStatements, 6);
    EXPECT_EQ(set.dividendStatements, 1);
}

// Each case sets holdings of 2024-03-31 and one detail, then checks K312. A lot of 100 expects 1
// and 99 expects 0. A lot of 100 beside 200 expects 0, while 100 beside 2 expects 1. Household 200
// expects 0 even with 500. Under VERUVI, client 206's own holding of 500 expects 0, a holding of
// 500 by IDPOG 50838 expects 1, and client 204 expects 1.
TEST(completeReportRows, DirectInvestmentMark) {
    const struct {
        const char* clientId;
        int sfosb;
        const char* sector;
        const char* holdings; ///< VPSHST rows (IDPOG, SFVP, LOT) on 2024-03-31
        double k312;
    } cases[] = {
        {"", 202, "S.11001", "", 0},
        {"", 202, "S.11001", "(1202, 10, 100)", 1},
        {"", 202, "S.11001", "(1202, 10, 99)", 0},
        {"", 202, "S.11001", "(1202, 10, 100), (1202, 10, 200)", 0},
        {"", 202, "S.11001", "(1202, 10, 100), (1202, 10, 2)", 1},
        {"", 200, "S.1411", "(1200, 10, 500)", 0},
        {"", 206, "S.11001", "(1206, 10, 500)", 1},
        {"VERUVI", 206, "S.11001", "(1206, 10, 500)", 0},
        {"VERUVI", 206, "S.11001", "(50838, 10, 500)", 1},
        {"VERUVI", 204, "S.11001", "(1204, 10, 500)", 1},
    };
    for (const auto& c : cases) {
        ReportHarness h;
        h.run.reference.client = clientVariantFor(QString::fromLatin1(c.clientId));
        // An empty holdings text inserts nothing. Otherwise the SQLite VALUES list names its
        // columns column1 to column3, which the SELECT maps to IDPOG, SFVP and LOT.
        if (*c.holdings)
            h.exec(QStringLiteral("INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT) SELECT '2024-03-31 00:00:00', "
                                  "column1, column2, 'L', column3 FROM (VALUES ") +
                   QString::fromLatin1(c.holdings) + u')');
        Detail d;
        d.sfosb = c.sfosb, d.sektor = QString::fromLatin1(c.sector), d.k37 = 1;
        h.addDetails({d});
        const auto rows = complete(h);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["K312"].toDouble(), c.k312) << c.clientId << " " << c.sfosb << " " << c.holdings;
    }
}

// Each block groups first and only then drops a table, so that only completion fails. A default
// Detail is enough to make one report row.
TEST(completeReportRows, FailingStatementsAreShownAndStopTheStep) {
    {
        ReportHarness h;
        h.addDetails({Detail{}});
        groupReportRows(h.run, h.ctx);
        h.exec(QStringLiteral("DROP TABLE VLT"));
        // Both the failing statement's message and the step's message must be shown before the
        // SqlError leaves the step.
        EXPECT_THROW(completeReportRows(h.run, h.ctx), store::SqlError);
        ASSERT_EQ(h.op.messages.size(), 2);
        // Dropping VLT makes the SFVP read fail. The message carries the statement text after its
        // own heading.
        EXPECT_TRUE(h.op.messages[0].startsWith(QStringLiteral("Napaka pri branju SFVP!\rSELECT O.MTS")));
        EXPECT_EQ(h.op.messages[1], QStringLiteral("Napaka pri azuriranju ostalih polj!\r"));
    }
    {
        ReportHarness h;
        h.addDetails({Detail{}});
        groupReportRows(h.run, h.ctx);
        h.exec(QStringLiteral("DROP TABLE KPN"));
        EXPECT_THROW(completeReportRows(h.run, h.ctx), store::SqlError);
        ASSERT_EQ(h.op.messages.size(), 2);
        // Dropping KPN makes the 3.8b dividend sum fail.
        EXPECT_TRUE(h.op.messages[0].startsWith(QStringLiteral("3.8b\r SELECT SUM(D.LOT * K.OBROBRBRT)")));
        // mid(5) removes the five characters "3.8b\r", so the step's message repeats the failing
        // statement, starting with its leading space.
        EXPECT_EQ(h.op.messages[1], QStringLiteral("Napaka pri azuriranju ostalih polj!\r") + h.op.messages[0].mid(5));
        EXPECT_TRUE(h.reportRows()[0]["K22"].isNull()); // the row being completed is not posted
    }
}

} // namespace
