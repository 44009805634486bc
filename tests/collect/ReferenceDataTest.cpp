/*
 * Checks the readers of a collection run's reference data against a CollectFixture database and
 * small hand-written inputs. It covers client-id resolution from a name setting and a registration
 * number, the client-variant table, activity codes and the list built from them, the euro
 * changeover, security labels, the document-type exclusion file, and the reporter identity with
 * its country table. Table-driven tests loop over local Case arrays and tag each failing
 * expectation with its input. Values not written by a test, such as the institution name and the
 * changeover row, come from the fixture's own data.
 */
#include "rules/ClientVariants.h"
#include "CollectFixture.h"

#include "rules/ReporterIdentity.h"
#include "run/ReferenceData.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Each case pairs a name setting and a registration number with the expected id. The expectations
// show which rule wins: "zoze" with 5026024 gives VERUVI, so a matching registration number
// outranks the name, and both inputs empty give the empty id.
TEST(ClientIdTest, FifteenTestsInTheirOrder) {
    struct Case {
        const char* value;
        const char* mts;
        const char* clientId;
    };
    const Case cases[] = {
        {"zoze banka", "", "ZOZE"},
        {"DIREVE banka", "", "FB"},
        {"zezeduzava banka", "", "ZEZEDUZAVA"},
        {"zi zud", "", "MP"},
        {"zove vavuravi zidiz", "", "ZOV"}, // test 5 holds, but "ZOVE" also satisfies the later test 13
        {"veruvi", "", "VERUVI"},
        {"", "5026024", "VERUVI"},
        {"zov d.d.", "", "ZOV"},
        {"ziroraz", "", "ZOV"},
        {"Ziroraz banka", "", "ZOV"},
        {"\u017eiroraz", "", ""}, // ž is not upper-cased, so neither test 9 nor 10 holds
        {"banka vedazu", "", "BK"},
        {"", "5092221", "BK"},
        {"vedo d.d.", "", "VEDO"},
        {"bk", "", "BK"},
        {"nova kbm", "", ""},
        {"veruvi bk", "", "BK"},
        {"zoze", "5026024", "VERUVI"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clientIdFor(QString::fromUtf8(c.value), QLatin1String(c.mts)), QLatin1String(c.clientId))
            << c.value << " / " << c.mts;
}

/// The list of client variants: each setting selects its variant, and no two variants share an id.
TEST(ClientIdTest, EveryVariantsSettingSelectsIt) {
    QStringList ids;
    for (const ClientVariant& v : clientVariants()) {
        // Round trip: the setting text clientSettingFor gives for an id, resolved with no
        // registration number, must yield that same id.
        EXPECT_EQ(clientIdFor(clientSettingFor(v.id), QString()), v.id) << clientSettingFor(v.id).toStdString();
        EXPECT_EQ(clientVariantFor(v.id).holdingsInSecurityCurrency, v.holdingsInSecurityCurrency);
        ids.append(v.id);
    }
    EXPECT_EQ(ids.first(), QString()) << "the standard report comes first";
    // A QSet drops duplicates, so equal sizes mean no id repeats.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    // An id missing from the table still gives a variant, one with groupsWithoutClientName false.
    EXPECT_EQ(clientVariantFor(QStringLiteral("UNKNOWN")).groupsWithoutClientName, false);
}

// gtest constructs a new fixture object for each TEST_F, so every test gets its own
// CollectFixture.
class ReferenceDataTest : public testing::Test {
protected:
    CollectFixture f;
};

TEST_F(ReferenceDataTest, ActivityCodesForNoneThreeAndFiveCodes) {
    struct Case {
        const char* rows;
        QStringList codes;
    };
    // The first case has only W, which is not returned as a code. The second adds padded names and
    // keeps W out. The third inserts the codes out of order and expects them back sorted.
    const Case cases[] = {
        {"('W', 'Skrbniški')", {}},
        {"('L', 'Lastni  '), ('U', ' Upravljanje'), ('X', 'Posredovanje'), ('W', 'Skrbniški')", {"L", "U", "X"}},
        {"('L', 'a'), ('N', 'b'), ('U', 'c'), ('C', 'd'), ('X', 'e')", {"C", "L", "N", "U", "X"}},
    };
    // Declared outside the loop so that the check after the loop sees the last case's result.
    Activities read;
    for (const Case& c : cases) {
        // Emptying DJV first keeps each case to its own rows.
        f.exec(QStringLiteral("DELETE FROM DJV"));
        f.exec(QStringLiteral("INSERT INTO DJV (SFDJV, NZV) VALUES ") + QLatin1String(c.rows));
        read = readActivities(f.ctx);
        EXPECT_EQ(read.codes, c.codes);
        EXPECT_EQ(read.names.size(), c.codes.size());
        EXPECT_EQ(readInstitutionName(f.ctx), "Banka");
        const QList<bool> allTicked(5, true);
        QString expected = QStringLiteral(" 'W' ");
        for (const QString& code : c.codes) expected += QStringLiteral(", '") + code + QStringLiteral("' ");
        // With every code ticked, the list is W followed by each code. For the second case that is
        // " 'W' , 'L' , 'U' , 'X' ", and for the first just " 'W' ".
        EXPECT_EQ(buildSfdjvList(read.codes, allTicked), expected);
    }
    // In the last case the codes come back as C, L, N, U, X, and C was inserted with the name 'd',
    // so names stay paired with their sorted codes.
    EXPECT_EQ(read.names.value(0), "d") << "names follow their codes";
}

TEST_F(ReferenceDataTest, ActivityNamesAreTrimmed) {
    f.exec(QStringLiteral("INSERT INTO DJV (SFDJV, NZV) VALUES ('U', '  Upravljanje  ')"));
    EXPECT_EQ(readActivities(f.ctx).names, QStringList{QStringLiteral("Upravljanje")});
}

TEST_F(ReferenceDataTest, EuroChangeoverWithAndWithoutRow) {
    const QDate changeover = readEuroChangeover(f.ctx);
    EXPECT_EQ(changeover, QDate(2007, 1, 1));
    EXPECT_TRUE(inEuroPeriod(QDate(2007, 1, 1), changeover)) << "the changeover day itself";
    EXPECT_FALSE(inEuroPeriod(QDate(2006, 12, 31), changeover));
    f.exec(QStringLiteral("DELETE FROM EUROOBD"));
    // Once the row is deleted, the returned date must place even 1990 in the euro period.
    EXPECT_TRUE(inEuroPeriod(QDate(1990, 1, 1), readEuroChangeover(f.ctx))) << "without a row every date is in the euro period";
}

TEST_F(ReferenceDataTest, SecurityLabelsEndingInS) {
    f.exec(QStringLiteral("INSERT INTO SFVP (SFVP, KRT) VALUES (31, 'ABC_S'), (32, 'X_S'), (33, '_S'), (34, 'ABC')"));
    struct Case {
        int security;
        bool withoutS;
        const char* label;
        const char* stripped;
    };
    // withoutS is the expected isReportedSecurity result. Labels with other characters before _S
    // give false, while a bare _S, a label without the suffix and a missing security (99) give
    // true. withoutSuffixS strips _S only when something precedes it.
    const Case cases[] = {{31, false, "ABC_S", "ABC"}, {32, false, "X_S", "X"}, {33, true, "_S", "_S"},
                          {34, true, "ABC", "ABC"},    {99, true, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(isReportedSecurity(f.ctx, c.security), c.withoutS) << c.security;
        EXPECT_EQ(withoutSuffixS(QLatin1String(c.label)), QLatin1String(c.stripped)) << c.label;
    }
}

TEST_F(ReferenceDataTest, DocumentTypeListTakesTrimmedLiteralsAndReportsOtherLines) {
    QFile file(f.folder() + QStringLiteral("PREKNJIZBE.CONF"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("  'A'  \r\n\r\n'B'\r\n12\r\n'C') OR (1=1\r\n");
    file.close();
    QList<ListFileProblem> problems;
    EXPECT_EQ(readDocumentTypeExclusions(f.folder(), &problems), "'A','B',12");
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.first().line, 5);
    // A folder without the file gives an empty list, and a null problem list is accepted.
    EXPECT_EQ(readDocumentTypeExclusions(f.folder() + QStringLiteral("none/"), nullptr), "");
}

TEST_F(ReferenceDataTest, ReporterIdentityAndCountryTable) {
    f.exec(QStringLiteral("INSERT INTO INISET (KLJUC, VREDNOST) VALUES ('RW_ClientId', 'zoze banka')"));
    QStringList countries;
    for (int i = 0; i < 320; ++i) countries.append(QStringLiteral("('C%1', 'K%1')").arg(i));
    f.exec(QStringLiteral("INSERT INTO DRZ (SFDRZ, KRT) VALUES ") + countries.join(u','));
    const ReporterIdentity reporter = readReporterIdentity(f.ctx);
    EXPECT_EQ(reporter.registration, " 5000001");
    EXPECT_EQ(reporter.client.id, "ZOZE");
    // 322 is the 320 inserted codes plus the fixture's own countries, so no entry is dropped past
    // 300.
    EXPECT_EQ(reporter.countries.size(), 322) << "no cut at 300";
    EXPECT_EQ(countryAbbreviation(reporter.countries, QStringLiteral("C310")), "K310");
    // An unknown code comes back unchanged as its own abbreviation.
    EXPECT_EQ(countryAbbreviation(reporter.countries, QStringLiteral("XX")), "XX");
}

} // namespace
