/*
 * Tests collectDetailRows and its helpers FormCode and personGroup, each on a fresh CollectFixture
 * loaded with a named fixture script. Between calls, tests change run fields such as the report
 * number, client variant, euro flag, exclusions, activities and database form. Each call usually
 * gets a new report number so that detailRow with that idPor only sees rows from that call.
 * Besides TEMP_TEVRA1 rows, the tests check what RecordingOperator captured (questions, messages,
 * failed statements, progress texts and counts) and the trace files written into the fixture
 * folder.
 */
#include "rules/ClientVariants.h"
#include "CollectFixture.h"

#include "collect/MissingRate.h"
#include "collect/DetailRows.h"
#include "store/SqlError.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A missing column or an empty row converts to 0 here and to "" in txt, so an expectation of 0 or
// "" also holds when no row was found.
double num(const QVariantMap& row, const char* column) { return row.value(QLatin1String(column)).toDouble(); }
QString txt(const QVariantMap& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

// The table pins the rule across all eight inputs. The first letter is S when the market test is
// true and T otherwise, the second is R for issuer and N without, the third is R for client and N
// without. When all three agree the code is empty. For example, (false, true, true) gives S, R, N,
// which is "SRN".
TEST(FormCodeTest, EveryCombinationOfTheThreeCountryTests) {
    struct Case {
        bool client, issuer, market;
        const char* code;
    };
    const Case cases[] = {{true, false, false, "TNR"}, {false, true, false, "TRN"}, {true, true, false, "TRR"},
                          {false, true, true, "SRN"},  {true, false, true, "SNR"},  {false, false, true, "SNN"},
                          {true, true, true, ""},      {false, false, false, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FormCode(c.client, c.issuer, c.market), QLatin1String(c.code))
            << c.client << c.issuer << c.market;
}

// Only the listed sectors, including the longer S.1411, give F. Every other value, even an empty
// string or plain text, gives P.
TEST(FormCodeTest, PersonGroupFromTheNormalisedSector) {
    for (const char* natural : {"S.14", "S.1411", "S.24", "S.15", "S.25"}) EXPECT_EQ(personGroup(QLatin1String(natural)), "F") << natural;
    for (const char* legal : {"S.11", "S.122", "S.13", "", "Novak"}) EXPECT_EQ(personGroup(QLatin1String(legal)), "P") << legal;
}

class DetailRowsTest : public testing::Test {
protected:
    CollectFixture f;
};

// Both client 100 with security 10 and client 102 with security 11 give an empty code and so have
// no row. written must equal the number of cases with a code, and K14 repeats OBLIKA for each
// written row.
TEST_F(DetailRowsTest, ClassifiesEveryPositionAndLeavesOutDomesticAndForeignOnes) {
    f.load(QStringLiteral("formcode"));
    const int written = collectDetailRows(f.run, f.ctx);

    struct Case {
        int client, security;
        const char* code; // empty: no detail row
    };
    const Case cases[] = {{100, 10, ""},    {100, 11, "TNR"}, {100, 12, "TRR"}, {100, 13, "SNR"},
                          {102, 10, "SRN"}, {102, 11, ""},    {102, 12, "TRN"}, {102, 13, "SNN"},
                          {2, 11, "TNR"},   {101, 11, "TNR"}};
    int expected = 0;
    for (const Case& c : cases) {
        const QVariantMap row = f.detailRow(c.client, c.security);
        EXPECT_EQ(txt(row, "OBLIKA"), QLatin1String(c.code)) << c.client << "/" << c.security;
        if (*c.code) {
            ++expected;
            EXPECT_EQ(txt(row, "K14"), QLatin1String(c.code));
        }
    }
    EXPECT_EQ(written, expected);
    // CTRL numbers the written rows without gaps, in selection order.
    const QList<QVariantMap> rows = f.detailRows();
    ASSERT_EQ(rows.size(), expected);
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].value(QStringLiteral("CTRL")).toInt(), i + 1);
    // The contract kept out of the report (POROCANJE_VRP 'D') adds nothing to client 100's security 11.
    EXPECT_EQ(num(f.detailRow(100, 11), "K311"), 2);
}

// One legal, one natural and one foreign client are read from the formcode fixture. K11 carries
// the run month as year and month ("202403" for March 2024). K17 is filled only for the home legal
// client, and IDPOG stays null when the row is not split by contract.
TEST_F(DetailRowsTest, IdentifyingColumnsPerPersonGroup) {
    f.load(QStringLiteral("formcode"));
    collectDetailRows(f.run, f.ctx);

    const QVariantMap legal = f.detailRow(100, 11);
    EXPECT_EQ(txt(legal, "K11"), "202403");
    EXPECT_EQ(txt(legal, "K12"), " 5000001");
    EXPECT_EQ(txt(legal, "K13"), "2");
    EXPECT_EQ(txt(legal, "K15"), "S");
    EXPECT_EQ(txt(legal, "K16"), "Podjetje d.o.o.");
    EXPECT_EQ(txt(legal, "K17"), "1234567890");
    EXPECT_EQ(txt(legal, "K21"), "DE");
    EXPECT_EQ(txt(legal, "K25"), "DE0000000011");
    EXPECT_EQ(txt(legal, "K313"), "DE");
    EXPECT_EQ(txt(legal, "SFSOS"), "P");
    EXPECT_EQ(txt(legal, "SEKTORIZACIJA"), "S.11");
    EXPECT_EQ(legal.value(QStringLiteral("IDPOR")).toInt(), 1);
    EXPECT_FALSE(legal.value(QStringLiteral("DATUM")).isNull());
    EXPECT_TRUE(legal.value(QStringLiteral("IDPOG")).isNull());

    const QVariantMap natural = f.detailRow(101, 11);
    EXPECT_EQ(txt(natural, "SFSOS"), "F");
    EXPECT_EQ(txt(natural, "K16"), "S.14");
    EXPECT_EQ(txt(natural, "K17"), "");

    EXPECT_EQ(txt(f.detailRow(2, 11), "K13"), "1");
    const QVariantMap foreign = f.detailRow(102, 12);
    EXPECT_EQ(txt(foreign, "K15"), "DE");
    EXPECT_EQ(txt(foreign, "K17"), "") << "registration numbers only for home clients";
}

// With the ZOV variant, K17 keeps only the first seven characters: "1234567890" becomes "1234567".
TEST_F(DetailRowsTest, ZovCutsTheRegistrationNumberToSevenCharacters) {
    f.load(QStringLiteral("formcode"));
    f.run.reference.client = clientVariantFor(QStringLiteral("ZOV"));
    collectDetailRows(f.run, f.ctx);
    EXPECT_EQ(txt(f.detailRow(100, 11), "K17"), "1234567");
}

// An empty market country counts as home: the market letter is S and K313 is "S". An empty issuer
// country gives N, and K21 stays empty.
TEST_F(DetailRowsTest, EmptyMarketCountryIsHomeButEmptyIssuerCountryIsNot) {
    f.load(QStringLiteral("empty_countries"));
    collectDetailRows(f.run, f.ctx);
    const QVariantMap emptyMarket = f.detailRow(102, 20); // home issuer, market without country
    EXPECT_EQ(txt(emptyMarket, "OBLIKA"), "SRN");
    EXPECT_EQ(txt(emptyMarket, "K313"), "S");
    const QVariantMap emptyIssuer = f.detailRow(100, 21); // home client, home market
    EXPECT_EQ(txt(emptyIssuer, "OBLIKA"), "SNR");
    EXPECT_EQ(txt(emptyIssuer, "K21"), "");
}

// The activities list is given with spaces around the quoted codes. Both holding rows, under W and
// under U, have to reach the sums of client 100's security 13.
TEST_F(DetailRowsTest, HoldingRowsUnderTwoActivitiesWithEqualQuantitiesBothCount) {
    f.load(QStringLiteral("two_activities"));
    f.run.activities = QStringLiteral(" 'W' , 'U' ");
    collectDetailRows(f.run, f.ctx);
    const QVariantMap row = f.detailRow(100, 13);
    EXPECT_EQ(num(row, "K311"), 10);
    EXPECT_EQ(num(row, "K37"), 20);
}

// Each case gets its own report number so rows from an earlier case cannot answer the lookup.
// setChangeover derives the period values and euro flag again. Security 17 is left out when the
// changeover is on or before the March 2024 run, in 2007 or on 1 March 2024. It is written with a
// 2025 changeover, and always for ZOZE.
TEST_F(DetailRowsTest, SecuritiesLabelledSAreLeftOutFromTheChangeoverOnExceptForZoze) {
    f.load(QStringLiteral("labels"));
    struct Case {
        const char* clientId;
        QDate changeover;
        bool written;
    };
    const Case cases[] = {{"", QDate(2007, 1, 1), false},
                          {"ZOZE", QDate(2007, 1, 1), true},
                          {"", QDate(2025, 1, 1), true},
                          {"", QDate(2024, 3, 1), false}};
    qint32 idPor = 0;
    for (const Case& c : cases) {
        f.run.number = ++idPor;
        f.run.reference.client = clientVariantFor(QLatin1String(c.clientId));
        f.setChangeover(c.changeover);
        collectDetailRows(f.run, f.ctx);
        EXPECT_EQ(f.detailRow(100, 17, idPor).isEmpty(), !c.written) << c.clientId << " " << c.changeover.toString().toStdString();
    }
}

// Rows are collected once per variant. lastVariant starts as "?" so the first, empty id triggers a
// run, and each new variant gets a new report number. BK's division by 1.25 shows in client 100's
// security 11: 125 becomes 100, 300 becomes 240 and 10 becomes 8.
TEST_F(DetailRowsTest, ValuationPerVariant) {
    f.load(QStringLiteral("valuation"));
    struct Case {
        const char* clientId;
        int client, security;
        double k31, zaclot, k37, k310;
    };
    const Case cases[] = {
        // common: LOT0 x GLV, interest LOT x OBR
        {"", 100, 11, 125, 10, 300, 10},
        {"", 2, 11, 40, 4, 40, 5},
        {"", 100, 12, 0, 0, 30, 0},
        // BK: activity L at LOT x GLVVRD undivided; others divided by the USD rate 1.25; only SFSVP 'L'
        {"BK", 100, 11, 100, 10, 240, 8},
        {"BK", 2, 11, 100, 5, 100, 10},
        {"BK", 100, 12, 0, 0, 0, 0},
        // ZOV: activity L at LOT0 x GLVVRD; only SFSVP 'L'
        {"ZOV", 100, 11, 125, 10, 300, 10},
        {"ZOV", 2, 11, 80, 4, 80, 8},
        {"ZOV", 100, 12, 0, 0, 0, 0},
    };
    qint32 idPor = 0;
    QString lastVariant = QStringLiteral("?");
    for (const Case& c : cases) {
        if (lastVariant != QLatin1String(c.clientId)) {
            lastVariant = QLatin1String(c.clientId);
            f.run.number = ++idPor;
            f.run.reference.client = clientVariantFor(lastVariant);
            collectDetailRows(f.run, f.ctx);
        }
        const QVariantMap row = f.detailRow(c.client, c.security, idPor);
        ASSERT_FALSE(row.isEmpty()) << c.clientId << " " << c.client << "/" << c.security;
        EXPECT_EQ(num(row, "K31"), c.k31) << c.clientId << " " << c.client << "/" << c.security;
        EXPECT_EQ(num(row, "ZACLOT"), c.zaclot) << c.clientId << " " << c.client << "/" << c.security;
        EXPECT_EQ(num(row, "K37"), c.k37) << c.clientId << " " << c.client << "/" << c.security;
        EXPECT_EQ(num(row, "K310"), c.k310) << c.clientId << " " << c.client << "/" << c.security;
    }
}

// Under BK, a GBP security with a held position has no rate, so the run throws MissingRate. It
// first reports the insert error and the failing start or end holding statement. The second run,
// report 2, moves the missing rate to security 12, whose holding values are 0, so rows are written
// and 12's K37 is 0.
TEST_F(DetailRowsTest, BkStopsOnAHoldingInACurrencyWithoutRateButValuesEmptyHoldingsAtZero) {
    f.load(QStringLiteral("valuation"));
    f.run.reference.client = clientVariantFor(QStringLiteral("BK"));
    f.exec(QStringLiteral("UPDATE SFVP SET SFVLTNMN='GBP' WHERE SFVP=11"));
    EXPECT_THROW(collectDetailRows(f.run, f.ctx), MissingRate);
    EXPECT_TRUE(f.op.messages.contains(QStringLiteral("Napaka pri dodajanju v tabelo TEMP_TEVRA")));
    ASSERT_FALSE(f.op.failedStatements.isEmpty());
    EXPECT_TRUE(f.op.failedStatements.last().contains(QLatin1String("koncno_stanje")) ||
                f.op.failedStatements.last().contains(QLatin1String("ZACETNO_stanje")));
    // A security without a rate whose holding values are 0 (rows not of SFSVP 'L') is written with 0.
    f.exec(QStringLiteral("UPDATE SFVP SET SFVLTNMN='USD' WHERE SFVP=11"));
    f.exec(QStringLiteral("UPDATE SFVP SET SFVLTNMN='GBP' WHERE SFVP=12"));
    f.run.number = 2;
    EXPECT_GT(collectDetailRows(f.run, f.ctx), 0);
    EXPECT_EQ(num(f.detailRow(100, 12, 2), "K37"), 0);
}

// When the period starts on the changeover day, priorClose is that same day, and the unsettled 3
// is taken off the 10 held: (10 - 3) x 10 = 70. That run also writes the _31dog.sql trace. The
// second fixture g has its own temporary folder, so the absence of _31dog.sql there proves its run
// skipped that step.
TEST_F(DetailRowsTest, UnsettledQuantityIsSubtractedOnlyWhenThePeriodBeginsOnTheChangeoverDay) {
    f.load(QStringLiteral("changeover"));
    f.setChangeover(QDate(2024, 3, 1));
    f.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(f.run.period.priorClose, QDate(2024, 3, 1));
    collectDetailRows(f.run, f.ctx);
    QVariantMap row = f.detailRow(100, 11);
    EXPECT_EQ(num(row, "K31"), 70) << "(10 - 3) x 10";
    EXPECT_EQ(num(row, "ZACLOT"), 10);
    EXPECT_TRUE(QFile::exists(f.folder() + QStringLiteral("_31dog.sql")));

    // The same holding one day into the euro period: nothing is subtracted.
    CollectFixture g;
    g.load(QStringLiteral("changeover"));
    g.exec(QStringLiteral("UPDATE VPSHST SET DAN='2024-02-29 00:00:00'"));
    g.setChangeover(QDate(2024, 2, 1));
    g.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    collectDetailRows(g.run, g.ctx);
    EXPECT_EQ(num(g.detailRow(100, 11), "K31"), 100);
    EXPECT_FALSE(QFile::exists(g.folder() + QStringLiteral("_31dog.sql")));
}

// Each case gets its own report number and resets every run field it tests, so settings do not
// carry over from earlier cases. Excluding contract 1000 removes the purchases, sales and
// commission but keeps K32 at 1000. No case has a maturity, so K33 stays 0.
TEST_F(DetailRowsTest, FlowsWithTheirExclusions) {
    f.load(QStringLiteral("flows"));
    struct Case {
        const char* name;
        const char* clientId;
        bool euroPeriod;
        const char* sfdog;
        const char* idpog;
        double k32, k34, k35, k39;
    };
    const Case cases[] = {
        // issue purchase 10 x 100 on the primary market; purchases 5 x 20 / 2 + 3 x 10 + 4 x 10 / TCJTVL 2;
        // the order marked 'N' and the April settlement are not counted; commission 50 x 1% = 0.5 -> 1
        {"euro period", "", true, "", "", 1000, 100, 70, 1},
        {"document type excluded", "", true, "'PRE'", "", 1000, 70, 70, 1},
        {"contract excluded", "", true, "", "1000", 1000, 0, 0, 0},
        // before the euro period amounts are multiplied by TCJVLT: 5 x 20 x 2 + 30 + 40; commission 200 x 1%
        {"before the euro period", "", false, "", "", 1000, 270, 70, 2},
        // ZOZE adds the order costs (3 x 2) to the commission; trades on orders without costs still count
        {"ZOZE", "ZOZE", true, "", "", 1000, 100, 70, 7},
        {"VERUVI", "VERUVI", true, "", "", 1000, 100, 70, 1},
    };
    qint32 idPor = 0;
    for (const Case& c : cases) {
        f.run.number = ++idPor;
        f.run.reference.client = clientVariantFor(QLatin1String(c.clientId));
        f.run.euroPeriod = c.euroPeriod;
        f.run.reference.documentTypeExclusions = QLatin1String(c.sfdog);
        f.run.reference.contractExclusions = QLatin1String(c.idpog);
        collectDetailRows(f.run, f.ctx);
        const QVariantMap row = f.detailRow(100, 11, idPor);
        ASSERT_FALSE(row.isEmpty()) << c.name;
        EXPECT_EQ(num(row, "K32"), c.k32) << c.name;
        EXPECT_EQ(num(row, "K34"), c.k34) << c.name;
        EXPECT_EQ(num(row, "K35"), c.k35) << c.name;
        EXPECT_EQ(num(row, "K39"), c.k39) << c.name;
        EXPECT_EQ(num(row, "K33"), 0) << c.name;
    }
}

// The period starts on 10 March, but the window runs from the month start, so the 5 March
// repayment counts. Both the Oracle and the other statement form run, under report numbers 1 and
// 2, and SFGLVENT of security 16 is reset before each. Security 14 gives 0.5 x 100 / 1.2 = 41.67,
// written as 42.
TEST_F(DetailRowsTest, MaturitiesInTheWindowFromMonthStartOnlyForPercentSecurities) {
    f.load(QStringLiteral("maturity"));
    // The repayment on 5 March lies before PeriodFrom but in its month.
    f.setPeriod(QDate(2024, 3, 10), QDate(2024, 3, 31));
    for (const bool oracle : {true, false}) {
        f.run.reference.oracle = oracle;
        f.run.number = oracle ? 1 : 2;
        f.exec(QStringLiteral("UPDATE SFVP SET SFGLVENT='K' WHERE SFVP=16")); // the rate-less one checked below
        collectDetailRows(f.run, f.ctx);
        EXPECT_EQ(num(f.detailRow(100, 14, f.run.number), "K33"), 42) << "0.5 x 100 / 1.2, oracle " << oracle;
        EXPECT_EQ(num(f.detailRow(100, 15, f.run.number), "K33"), 0) << "not in percent, oracle " << oracle;
        EXPECT_EQ(num(f.detailRow(100, 16, f.run.number), "K33"), 0);
    }
    // A repayment outside the window (after PeriodTo) does not count.
    f.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 4));
    // A period of 1–4 March ends before the 5 March repayment, so K33 for security 14 drops to 0.
    f.run.number = 3;
    collectDetailRows(f.run, f.ctx);
    EXPECT_EQ(num(f.detailRow(100, 14, 3), "K33"), 0);
}

// Unlike the previous test, security 16 keeps its fixture SFGLVENT here. With oracle false, its
// repayment without a rate throws MissingRate, whose text names the security and the period
// "01.03.2024 - 31.03.2024". The last failed statement is the rate lookup containing TECAJ.
TEST_F(DetailRowsTest, Db2MaturityWithoutARateStopsTheRun) {
    f.load(QStringLiteral("maturity"));
    f.run.reference.oracle = false;
    try {
        collectDetailRows(f.run, f.ctx);
        FAIL() << "the run went on";
    } catch (const MissingRate& e) {
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains(QLatin1String("16"))) << e.what();
        EXPECT_TRUE(message.contains(QLatin1String("01.03.2024 - 31.03.2024"))) << e.what();
    }
    EXPECT_TRUE(f.op.failedStatements.last().contains(QLatin1String("TECAJ")));
}

TEST_F(DetailRowsTest, VeruviClassifiesByIsinAndStatusAndValuesClientsWithoutStatus) {
    f.load(QStringLiteral("veruvi"));
    f.run.reference.client = clientVariantFor(QStringLiteral("VERUVI"));
    collectDetailRows(f.run, f.ctx);
    QList<QVariantMap> rows = f.detailRows();
    // A client may have several rows, so rows are picked by client and K311 quantity; an empty map
    // means no such row.
    auto find = [&](int client, int quantity) {
        for (const QVariantMap& r : rows)
            if (r.value(QStringLiteral("SFOSB")).toInt() == client && num(r, "K311") == quantity) return r;
        return QVariantMap();
    };
    const QVariantMap status50838 = find(103, 2);
    EXPECT_EQ(txt(status50838, "OBLIKA"), "SNR") << "status V counts as home market";
    EXPECT_EQ(txt(status50838, "K313"), "DE");
    EXPECT_EQ(num(status50838, "K37"), 20);
    EXPECT_TRUE(find(103, 3).isEmpty()) << "status V outside contract 50838";
    EXPECT_TRUE(find(104, 4).isEmpty()) << "status S outside contract 50838";
    const QVariantMap noStatus = find(105, 5);
    EXPECT_EQ(txt(noStatus, "OBLIKA"), "TNR");
    EXPECT_EQ(num(noStatus, "K37"), 50) << "a client without a status is valued";
    EXPECT_TRUE(f.detailRow(100, 12).isEmpty()) << "an ISIN beginning with si is domestic";
}

// RecordingOperator answers No to each queued false and once the queue is empty. With two Noes,
// the call returns -1 and writes nothing. Its first question lists clients 106 and 107 padded with
// spaces, and termination is not requested. Answering Yes writes 4 rows. With the default
// ClientVariant, no question is asked at all.
TEST_F(DetailRowsTest, ZozeAsksAboutClientsWithoutSectorBeforeWritingAnything) {
    f.load(QStringLiteral("unsectored"));
    f.run.reference.client = clientVariantFor(QStringLiteral("ZOZE"));
    f.op.answers = {false, false};
    EXPECT_EQ(collectDetailRows(f.run, f.ctx), -1);
    ASSERT_FALSE(f.op.questions.isEmpty());
    for (const char* client : {"     106   ", "     107   "})
        EXPECT_TRUE(f.op.questions.first().contains(QLatin1String(client))) << client;
    EXPECT_TRUE(f.detailRows().isEmpty());
    EXPECT_FALSE(f.op.terminationRequested);

    f.op.answers = {true};
    EXPECT_EQ(collectDetailRows(f.run, f.ctx), 4);
    EXPECT_EQ(f.detailRows().size(), 4);

    f.run.reference.client = ClientVariant();
    f.op.questions.clear();
    collectDetailRows(f.run, f.ctx);
    EXPECT_TRUE(f.op.questions.isEmpty()) << "only ZOZE asks";
}

// The seeded rows under report 1, including the stray 999/99, are replaced rather than added to.
// After a TEMP_TEVRA row for report 1 is added, a run under report 2 writes the same count. Report
// 1 keeps its rows, and CTRL for report 2 restarts at 1.
TEST_F(DetailRowsTest, ARunReplacesRowsLeftUnderItsNumberAndANewNumberStartsCtrlAgain) {
    f.load(QStringLiteral("formcode"));
    f.exec(QStringLiteral("INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, SFOSB, SFVP) VALUES (1, 1, 100, 11), (1, 2, 999, 99)"));
    const int first = collectDetailRows(f.run, f.ctx);
    EXPECT_EQ(f.detailRows(1).size(), first);
    EXPECT_TRUE(f.detailRow(999, 99).isEmpty());

    f.exec(QStringLiteral("INSERT INTO TEMP_TEVRA (IDPOR) VALUES (1)"));
    f.run.number = 2;
    EXPECT_EQ(collectDetailRows(f.run, f.ctx), first);
    EXPECT_EQ(f.detailRows(1).size(), first) << "the earlier report stays";
    const QList<QVariantMap> second = f.detailRows(2);
    ASSERT_EQ(second.size(), first);
    EXPECT_EQ(second.first().value(QStringLiteral("CTRL")).toInt(), 1);
    EXPECT_EQ(second.last().value(QStringLiteral("CTRL")).toInt(), first);
}

// With the changeover in 2025, the labels fixture writes security 17 and gives exactly one row.
// Each step reports one progress text, and the first two, covering the selection, report 0 of 0.
// Every trace file holds one SELECT ending in CRLF, and _stanje.sql joins its parts with UNION
// ALL.
TEST_F(DetailRowsTest, ProgressTextsAndTraceFiles) {
    f.load(QStringLiteral("labels"));
    f.setChangeover(QDate(2025, 1, 1));
    ASSERT_EQ(collectDetailRows(f.run, f.ctx), 1);
    const QStringList expected = {QStringLiteral("Stanje+promet .."), QStringLiteral("Polni temp "),
                                  QStringLiteral("3.1  1-/-1"),       QStringLiteral("3.2  1 / 1"),
                                  QStringLiteral("3.3  1 / 1"),       QStringLiteral("3.4  1 / 1"),
                                  QStringLiteral("3.5  1 / 1"),       QStringLiteral("3.7  1 / 1"),
                                  QStringLiteral("V temp  1")};
    EXPECT_EQ(f.op.progress, expected);
    // The selection is not counted; every text after it says one position of one.
    const QList<std::pair<qint64, qint64>> counts{{0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(f.op.counts, counts);
    for (const char* name : {"_stanje.sql", "_tecaj.sql", "_31.sql", "_32.sql", "_33.sql", "_34.sql", "_35.sql", "_37.sql"}) {
        QFile file(f.folder() + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.startsWith("SELECT")) << name;
        EXPECT_TRUE(content.endsWith("\r\n")) << name;
        EXPECT_EQ(content.count('\n'), 1) << name;
    }
    QFile selection(f.folder() + QStringLiteral("_stanje.sql"));
    ASSERT_TRUE(selection.open(QIODevice::ReadOnly));
    EXPECT_TRUE(selection.readAll().contains("UNION ALL"));
}

// Without a fixture script, only the base data exists, and the call returns 0.
TEST_F(DetailRowsTest, AnEmptySelectionWritesNothing) {
    EXPECT_EQ(collectDetailRows(f.run, f.ctx), 0);
}

// Without KTC, the first statement fails with store::SqlError. Its text is recorded once as the
// failed statement and is also shown as a message. No insert error is shown, because nothing was
// being written yet.
TEST_F(DetailRowsTest, AFailingSelectionShowsItsStatementAndPutsItIntoTheMemo) {
    f.exec(QStringLiteral("DROP TABLE KTC"));
    EXPECT_THROW(collectDetailRows(f.run, f.ctx), store::SqlError);
    ASSERT_EQ(f.op.failedStatements.size(), 1);
    EXPECT_TRUE(f.op.failedStatements.first().startsWith(QLatin1String("SELECT A.SfOsb,")));
    EXPECT_TRUE(f.op.messages.contains(f.op.failedStatements.first()));
    EXPECT_FALSE(f.op.messages.contains(QStringLiteral("Napaka pri dodajanju v tabelo TEMP_TEVRA")));
}

// Without PSL, step 3.4 fails. The first message is "3.4", a carriage return and the SELECT text,
// and the second is the insert error. No detail row is kept in TEMP_TEVRA1.
TEST_F(DetailRowsTest, AFailingFlowStatementNamesItsStepAndKeepsEarlierRows) {
    f.load(QStringLiteral("formcode"));
    f.exec(QStringLiteral("DROP TABLE PSL"));
    EXPECT_THROW(collectDetailRows(f.run, f.ctx), store::SqlError);
    ASSERT_GE(f.op.messages.size(), 3);
    EXPECT_TRUE(f.op.messages[0].startsWith(QStringLiteral("3.4") + QChar(13) + QStringLiteral("SELECT")));
    EXPECT_EQ(f.op.messages[1], "Napaka pri dodajanju v tabelo TEMP_TEVRA");
    EXPECT_EQ(f.op.failedStatements.size(), 1);
    EXPECT_TRUE(f.detailRows().isEmpty()) << "the row being filled is not posted";
}

} // namespace
