/*
 * Table-driven tests of the report's rule helpers: ISIN and registration-number check digits,
 * sector codes, the amount unit around the euro changeover, the thresholds settings file with its
 * two limit checks, and the check catalogue's lookup. Each table row is run in a loop with its
 * input streamed into the failure message, so a failing case names itself.
 */
#include "rules/CheckCatalogue.h"
#include "rules/CheckDigits.h"
#include "rules/CheckThresholds.h"
#include "rules/ReportCodes.h"

#include <gtest/gtest.h>

namespace {

// Published ISINs must pass; each altered case changes one thing: the check digit, two swapped
// digits, a letter in the body, lower case, the length, the country prefix or a character that is
// not a letter or digit.
TEST(CheckDigits, IsinsPublishedAndAltered) {
    const struct {
        const char* isin;
        bool valid;
    } cases[] = {
        {"US0378331005", true},  // Apple
        {"US5949181045", true},  // Microsoft
        {"DE0007164600", true},  // SAP
        {"GB0002634946", true},  // BAE Systems
        {"SI0031102120", true},  // Krka
        {"AU0000XVGZA3", true},  // letters inside the body
        {"US0378331006", false}, // check digit altered
        {"SI0031102121", false},
        {"US0378331050", false}, // last two digits swapped
        {"AU0000XVGZB3", false}, // a letter altered
        {"us0378331005", false}, // small letters
        {"US037833100", false},  // one character short
        {"US03783310055", false},
        {"U10378331005", false}, // country not two letters
        {"US03783-1005", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidIsin(QString::fromLatin1(c.isin)), c.valid) << c.isin;
    // isinCheckDigit takes the eleven-character body and returns the digit that completes it:
    // US037833100 gives 5, the last digit of the valid case above; a ten-character body gives -1.
    EXPECT_EQ(isinCheckDigit(QStringLiteral("US037833100")), 5);
    EXPECT_EQ(isinCheckDigit(QStringLiteral("US03783310")), -1);
}

// Seven- and ten-character company numbers and eight-digit tax numbers; eight digits are read as a
// tax number, so 50436110 fails on its check digit rather than its format, while a tax number
// beginning with 0 fails on format.
TEST(CheckDigits, RegistrationNumbersPublishedAndAltered) {
    using P = RegistrationNumberProblem;
    const struct {
        const char* number;
        P problem;
    } cases[] = {
        // Company numbers (matična številka) of well-known companies, 7 and 10 characters.
        {"5043611", P::None},    // Krka
        {"5043611000", P::None}, // Krka, main unit
        {"5063345", P::None},    // Zavarovalnica Triglav
        {"5860571", P::None},    // NLB
        {"5014018", P::None},    // Telekom Slovenije
        {" 5860571", P::None},   // field 1.2. carries a leading blank
        {"5043611A01", P::None}, // a unit numbered with a letter
        {"5043612", P::CheckDigit},
        {"5063354", P::CheckDigit},
        {"5860517000", P::CheckDigit},
        {"5075304", P::CheckDigit}, // weighted sum divisible by 11: no check digit exists
        {"504361", P::Format},
        {"50436110", P::CheckDigit}, // eight digits are read as a tax number
        {"5043611AB1", P::Format},
        {"HRB 6684", P::Format},
        // Tax numbers (davčna številka).
        {"82646716", P::None}, // Krka
        {"91132550", P::None}, // NLB
        {"98511734", P::None}, // Telekom Slovenije
        {"80267432", P::None}, // Petrol
        {"82646717", P::CheckDigit},
        {"91132505", P::CheckDigit},
        {"02646716", P::Format},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registrationNumberProblem(QString::fromLatin1(c.number)), c.problem) << c.number;
}

TEST(ReportCodes, SectorCodesTheRulesProduce) {
    const struct {
        const char* code;
        bool valid;
    } cases[] = {
        {"S.11", true},   {"S.13", true},   {"S.14", true},   {"S.15", true},    {"S.16", true},
        {"S.122", true},  {"S.128", true},  {"S.1311", true}, {"S.1314", true},  {"S.24", true},
        {"S.221", true},  {"S.12", true},   {"S.2", true},    {"S.1", false},   {"S.94", false},   {"S.1315", false},
        {"S.17", false},  {"S.11001", false}, {"S.1411", false}, {"Novak", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isReportSectorCode(QString::fromLatin1(c.code)), c.valid) << c.code;
    EXPECT_TRUE(looksLikeSectorCode(QStringLiteral("S.7")));
    EXPECT_FALSE(looksLikeSectorCode(QStringLiteral("S.P. Novak")));
}

// On 1 January 2007 both December 2006 (old currency in thousands) and January 2007 (euro) are
// known; on 15 January 2007 January is Unknown and February is euro. A code that is not a year and
// month gives Unknown; previousPeriodCode rolls the year back, 202501 to 202412, and gives an
// empty string for a malformed code.
TEST(ReportCodes, AmountUnitAroundTheEuroChangeover) {
    const QDate onFirst(2007, 1, 1), midMonth(2007, 1, 15);
    EXPECT_EQ(amountUnitOf(QStringLiteral("200612"), onFirst), AmountUnit::OldThousands);
    EXPECT_EQ(amountUnitOf(QStringLiteral("200701"), onFirst), AmountUnit::Euro);
    EXPECT_EQ(amountUnitOf(QStringLiteral("200612"), midMonth), AmountUnit::OldThousands);
    EXPECT_EQ(amountUnitOf(QStringLiteral("200701"), midMonth), AmountUnit::Unknown);
    EXPECT_EQ(amountUnitOf(QStringLiteral("200702"), midMonth), AmountUnit::Euro);
    EXPECT_EQ(amountUnitOf(QStringLiteral("2007"), onFirst), AmountUnit::Unknown);
    EXPECT_EQ(previousPeriodCode(QStringLiteral("202501")), QStringLiteral("202412"));
    EXPECT_EQ(previousPeriodCode(QStringLiteral("x")), QString());
}

TEST(CheckThresholds, SettingsFileAndLimits) {
    QStringList problems;
    const CheckThresholds t = parseCheckThresholds(
        QStringLiteral("# limits\nRevaluationPercent = 10 ; W01\r\ncontinuityamount=5,5\nContinuityPercent=2\n\nNoSuchKey=1\nbroken\n"
                       "RevaluationPercent=-3\n"),
        &problems);
    EXPECT_DOUBLE_EQ(t.revaluationShare, 0.10);
    EXPECT_DOUBLE_EQ(t.continuityAbsolute, 5.5);
    EXPECT_DOUBLE_EQ(t.continuityRelative, 0.02);
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].contains(QLatin1String("vrstica 6")));

    // Revaluation is measured against the larger of opening and closing: 25 against 100 is exactly
    // 25 % and inside, 25.5 is outside, -26 against 100 is outside. With both zero, 3 exceeds the
    // one-unit allowance and 1 does not.
    const CheckThresholds d; // 25 % and 1 unit; 1 unit and 1 %
    EXPECT_FALSE(revaluationTooLarge(25, 100, 80, d)) << "exactly the share is inside";
    EXPECT_TRUE(revaluationTooLarge(25.5, 100, 80, d));
    EXPECT_TRUE(revaluationTooLarge(-26, 40, 100, d)) << "the larger of opening and closing counts";
    EXPECT_TRUE(revaluationTooLarge(3, 0, 0, d));
    EXPECT_FALSE(revaluationTooLarge(1, 0, 1, d)) << "one unit is rounding";
    // 1001 against 1000 is one unit; 100100 against 100000 is 100 units but only 0.1 %; 101500 is
    // 1500 units and 1.5 %, beyond both tolerances.
    EXPECT_FALSE(continuityBroken(1001, 1000, d)) << "1 unit is inside the absolute tolerance";
    EXPECT_FALSE(continuityBroken(100100, 100000, d)) << "0.1 % is inside the relative tolerance";
    EXPECT_TRUE(continuityBroken(101500, 100000, d));
    EXPECT_TRUE(continuityBroken(0, 500, d));
}

/// A settings file of a million bad lines, one of them very long: twenty messages of bounded length
/// and one that counts the rest; a good line after them still counts.
TEST(CheckThresholds, ManyBadLinesAreToldTwentyTimesAndCounted) {
    QString text = QString(100000, u'x') + u'\n';
    for (int i = 0; i < 1000000; ++i) text += QStringLiteral("?\n");
    text += QStringLiteral("RevaluationPercent=40\r\n");
    QStringList problems;
    const CheckThresholds t = parseCheckThresholds(text, &problems);
    EXPECT_DOUBLE_EQ(t.revaluationShare, 0.40);
    // Only kToldProblems lines are told one by one, each cut to about kProblemTextWidth; one
    // closing message counts the other 1000001 - kToldProblems.
    ASSERT_EQ(problems.size(), kToldProblems + 1);
    for (const QString& p : std::as_const(problems)) EXPECT_LE(p.size(), kProblemTextWidth + 40) << p.left(80).toStdString();
    EXPECT_TRUE(problems.first().contains(QLatin1String("vrstica 1:")));
    EXPECT_EQ(problems.last(), QStringLiteral("KONTROLE.INI: še %1 neveljavnih vrstic").arg(1000001 - kToldProblems));
}

// findCheckRule must return the catalogue's own entry, compared by address, and nullptr for an id
// the catalogue lacks.
TEST(CheckCatalogue, EveryRuleHasAnExplanation) {
    for (const CheckRule& r : checkCatalogue()) {
        EXPECT_FALSE(r.explanation.isEmpty()) << r.id.toStdString();
        EXPECT_EQ(findCheckRule(r.id), &r);
    }
    EXPECT_EQ(findCheckRule(QStringLiteral("X99")), nullptr);
}

} // namespace
