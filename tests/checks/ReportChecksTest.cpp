/*
 * Unit tests of the row rules, the continuity rules against a previous report and the per-key
 * comparison, all run on in-memory snapshots with no database. Each case starts from cleanRow, a
 * row that trips no rule, changes one or two fields, and compares the rule id and form field of
 * every finding, joined by a space as ruleIds builds them. The checks get a CheckSetting with a
 * three-entry country table, default thresholds and a euro changeover on 1 January 2007. The
 * continuity and comparison tests move periods and that date so the two reports either straddle it
 * or do not.
 */
#include "checks/ReportChecks.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

/// A clean report row: a domestic company's holding of a domestic share, nothing to find.
SnapshotRow cleanRow() {
    // The market country in the key is 'A', a key of the country table, while the other country
    // fields hold three-letter values such as SVN.
    SnapshotRow r;
    r.key = {QStringLiteral("TRR"), QStringLiteral("SVN"), QStringLiteral("Zupan d.o.o."), QStringLiteral("5043611"),
             QStringLiteral("SI0031102120"), QStringLiteral("A")};
    r.k11 = QStringLiteral("202403");
    r.k12 = QStringLiteral("5860571");
    r.k18 = QStringLiteral("S.11");
    r.k21 = QStringLiteral("SVN");
    r.k24 = QStringLiteral("S.11");
    // The row balances: opening 1000 in 3.1., plus 200 and 50 (the 50 is the revaluation in 3.6.),
    // gives 1250 in 3.7.; the last amount, 40, is the quantity in 3.11.
    r.amounts = {1000, 0, 0, 200, 0, 50, 1250, 0, 0, 0, 40};
    return r;
}

ReportSnapshot report(qint32 idPor, const QString& period, std::vector<SnapshotRow> rows) {
    ReportSnapshot s;
    s.idPor = idPor;
    s.periodCode = period;
    s.rows = std::move(rows);
    return s;
}

// Maps one-letter keys to three-letter codes. Only SVN, AUT and USA are known, so DEU or X fail
// the country rule.
const CountryTable& countries() {
    static const CountryTable table = {{QStringLiteral("S"), QStringLiteral("SVN")},
                                       {QStringLiteral("A"), QStringLiteral("AUT")},
                                       {QStringLiteral("U"), QStringLiteral("USA")}};
    return table;
}

// Default thresholds and a changeover on 1 January 2007.
CheckSetting setting() { return {&countries(), CheckThresholds{}, QDate(2007, 1, 1)}; }

QStringList ruleIds(const std::vector<Finding>& findings) {
    QStringList ids;
    for (const Finding& f : findings) ids.append(f.ruleId + u' ' + f.field);
    return ids;
}

// Amounts are indexed by the value of the Amount enumerator.
void set(SnapshotRow& r, Amount a, double v) { r.amounts[size_t(a)] = v; }

TEST(ReportChecks, EachRowRuleTripsOnItsCase) {
    const struct {
        const char* name;
        std::function<void(SnapshotRow&)> change;
        QStringList expected; ///< rule id and field of each finding
    } cases[] = {
        {"clean row", [](SnapshotRow&) {}, {}},
        {"ISIN check digit", [](SnapshotRow& r) { r.key.isin = QStringLiteral("SI0031102121"); }, {"E01 2.5."}},
        {"ISIN form", [](SnapshotRow& r) { r.key.isin = QStringLiteral("SI00311021"); }, {"E01 2.5."}},
        {"client country", [](SnapshotRow& r) { r.key.clientCountry = QStringLiteral("X"); }, {"E02 1.5."}},
        {"issuer country", [](SnapshotRow& r) { r.k21 = QStringLiteral("DEU"); }, {"E02 2.1."}},
        {"market country is a key", [](SnapshotRow& r) { r.key.marketCountry = QStringLiteral("AUT"); }, {"E02 3.13."}},
        {"sector 1.8.", [](SnapshotRow& r) { r.k18 = QStringLiteral("S.11001"); }, {"E03 1.8."}},
        {"sector 2.4.", [](SnapshotRow& r) { r.k24 = QStringLiteral("S.94"); }, {"E03 2.4."}},
        {"sector in 1.6.", [](SnapshotRow& r) { r.key.client = QStringLiteral("S.1411"); r.key.clientRegNo.clear(); }, {"E03 1.6."}},
        {"household sector in 1.6. needs no 1.7.", [](SnapshotRow& r) {
             // A household sector in 1.6., matched by 1.8., needs no 1.7., unlike S.1411 in the
             // case above, which trips E03.
             r.key.client = QStringLiteral("S.14"); r.k18 = QStringLiteral("S.14"); r.key.clientRegNo.clear(); }, {}},
        {"reporter number", [](SnapshotRow& r) { r.k12 = QStringLiteral(" 5860572"); }, {"E04 1.2."}},
        {"client number", [](SnapshotRow& r) { r.key.clientRegNo = QStringLiteral("5043612"); }, {"E04 1.7."}},
        {"foreign client's number is not checked", [](SnapshotRow& r) {
             // A client outside SVN keeps a non-numeric registration number without E04, and a
             // domestic 8-digit tax number also passes.
             r.key.clientCountry = QStringLiteral("AUT"); r.key.clientRegNo = QStringLiteral("FN 75012d"); }, {}},
        {"client tax number", [](SnapshotRow& r) { r.key.clientRegNo = QStringLiteral("82646716"); }, {}},
        {"negative opening", [](SnapshotRow& r) { set(r, Amount::K31, -5); set(r, Amount::K36, 55); }, {"E05 3.1."}},
        {"negative closing and quantity", [](SnapshotRow& r) { set(r, Amount::K37, -1); set(r, Amount::K311, -3); set(r, Amount::K36, 0); },
         {"E05 3.7.", "E05 3.11."}},
        {"required ISIN", [](SnapshotRow& r) { r.key.isin.clear(); }, {"E06 2.5."}},
        {"required reporter", [](SnapshotRow& r) { r.k12.clear(); }, {"E06 1.2."}},
        {"required number of a domestic company", [](SnapshotRow& r) { r.key.clientRegNo.clear(); }, {"E06 1.7."}},
        {"revaluation just inside 25 %", [](SnapshotRow& r) { set(r, Amount::K36, 312.5); }, {}},
        {"revaluation above 25 %", [](SnapshotRow& r) { set(r, Amount::K36, 313); }, {"W01 3.6."}},
        {"closing lifted to 1", [](SnapshotRow& r) { set(r, Amount::K37, 1); set(r, Amount::K36, 0); }, {"W02 3.7."}},
        {"closing 1 without quantity", [](SnapshotRow& r) { set(r, Amount::K37, 1); set(r, Amount::K311, 0); set(r, Amount::K36, 0); }, {}},
        {"client without a sector", [](SnapshotRow& r) { r.k18.clear(); }, {"W06 1.8."}},
    };
    // The revaluation cases show the limit is inclusive: 312.5 is exactly 25 % of the 1250 closing
    // and passes, while 313 trips W01. The cases that set 3.7. to 1 or below also zero 3.6., so
    // only the listed finding remains.
    for (const auto& c : cases) {
        SnapshotRow row = cleanRow();
        c.change(row);
        // Each case checks a one-row report numbered 7, so every finding must carry 7 and that
        // row's key.
        const auto findings = checkReportRows(report(7, QStringLiteral("202403"), {row}), setting());
        EXPECT_EQ(ruleIds(findings), c.expected) << c.name;
        for (const Finding& f : findings) {
            EXPECT_EQ(f.idPor, 7);
            EXPECT_EQ(f.key, row.key);
            EXPECT_FALSE(f.message.isEmpty());
            // Severity comes from the rule table, so a finding always has its rule's severity.
            EXPECT_EQ(f.severity, findCheckRule(f.ruleId)->severity);
        }
    }
}

TEST(ReportChecks, ContinuityWithThePreviousReport) {
    const SnapshotRow base = cleanRow();
    // Copies of the clean row that differ only in ISIN, opening 3.1. and closing 3.7.
    auto withKey = [&](const char* isin, double opening, double closing) {
        SnapshotRow r = base;
        r.key.isin = QString::fromLatin1(isin);
        set(r, Amount::K31, opening);
        set(r, Amount::K37, closing);
        return r;
    };
    const ReportSnapshot before = report(4, QStringLiteral("202402"),
                                         {withKey("SI0031102120", 0, 1000), withKey("US0378331005", 0, 5000),
                                          withKey("DE0007164600", 0, 800), withKey("GB0002634946", 0, 0)});
    const ReportSnapshot now = report(5, QStringLiteral("202403"),
                                      {withKey("SI0031102120", 1001, 1100),  // just inside: 1 unit
                                       withKey("US0378331005", 5200, 5000),  // broken
                                       withKey("US5949181045", 300, 300),    // appeared with an opening amount
                                       withKey("AU0000XVGZA3", 0, 300)});    // new purchase: no opening
    // DE0007164600 disappeared with a closing amount; GB0002634946 had none.
    const auto findings = checkContinuity(now, &before, setting());
    ASSERT_EQ(ruleIds(findings), (QStringList{"W03 3.1.", "W04 3.7.", "W05 3.1."}));
    // A finding's value is this report's figure and its reference the previous one's, for example
    // 5200 against 5000. For a vanished key, the reference is its old closing.
    EXPECT_EQ(findings[0].key.isin, QStringLiteral("US0378331005"));
    EXPECT_EQ(findings[0].value.toDouble(), 5200);
    EXPECT_EQ(findings[0].reference, 5000);
    EXPECT_EQ(findings[1].key.isin, QStringLiteral("DE0007164600"));
    EXPECT_EQ(findings[1].reference, 800);
    EXPECT_EQ(findings[2].key.isin, QStringLiteral("US5949181045"));
}

TEST(ReportChecks, ContinuityComparesOnlyLikeWithLike) {
    SnapshotRow row = cleanRow();
    set(row, Amount::K31, 4173); // euro
    SnapshotRow old = cleanRow();
    set(old, Amount::K37, 1000); // thousands of the old currency
    const struct {
        const char* name;
        const char* previousPeriod;
        const char* period;
        QDate changeover;
        QString expected;
        const char* reason;
    } cases[] = {
        {"changeover month against the month before", "200612", "200701", QDate(2007, 1, 1), "I01 3.1.", "tisoč SIT"},
        {"both before the changeover", "200611", "200612", QDate(2007, 1, 1), "W03 3.1.", ""},
        {"both in the euro era", "200701", "200702", QDate(2007, 1, 1), "W03 3.1.", ""},
        {"changeover inside the month", "200612", "200701", QDate(2007, 1, 15), "I01 3.1.", "sredi meseca"},
    };
    // The 4173 against 1000 mismatch is a W03 when both months use the same unit. When the months
    // straddle the changeover, whether it falls on the 1st or mid-month, it becomes a single I01
    // notice whose message names the reason.
    for (const auto& c : cases) {
        CheckSetting s = setting();
        s.euroChangeover = c.changeover;
        const ReportSnapshot previous = report(8, QString::fromLatin1(c.previousPeriod), {old});
        const auto findings = checkContinuity(report(9, QString::fromLatin1(c.period), {row}), &previous, s);
        ASSERT_EQ(findings.size(), 1u) << c.name;
        EXPECT_EQ(findings[0].ruleId + u' ' + findings[0].field, c.expected) << c.name;
        EXPECT_TRUE(findings[0].message.contains(QString::fromUtf8(c.reason))) << c.name << ": " << findings[0].message.toStdString();
    }
    // With no previous report there is one notice, which names the month expected before, 200701
    // for 200702.
    const auto none = checkContinuity(report(9, QStringLiteral("200702"), {row}), nullptr, setting());
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].severity, Severity::Notice);
    EXPECT_TRUE(none[0].message.contains(QLatin1String("200701")));
}

TEST(ReportComparison, PerKeyDifferencesTotalsAndOrder) {
    SnapshotRow a = cleanRow(), b = cleanRow(), c = cleanRow(), d = cleanRow();
    b.key.isin = QStringLiteral("US0378331005");
    c.key.isin = QStringLiteral("DE0007164600");
    d.key.isin = QStringLiteral("GB0002634946");
    set(a, Amount::K37, 1300);
    // now holds copies, so changing a and b afterwards shapes only before.
    ReportSnapshot now = report(5, QStringLiteral("202403"), {a, b, c, c}); // c twice: added together
    a.amounts[size_t(Amount::K37)] = 1250;
    set(b, Amount::K37, 9000);
    ReportSnapshot before = report(4, QStringLiteral("202402"), {a, b, d});
    // The expected order follows the size of the 3.7. change: 7750, 2500, 1250 and 50.
    const ReportComparison cmp = compareReports(now, before, QDate(2007, 1, 1));
    EXPECT_TRUE(cmp.sameUnit());
    ASSERT_EQ(cmp.rows.size(), 4u);
    EXPECT_EQ(cmp.rows[0].key.isin, QStringLiteral("US0378331005")); // 3.7. 1250 against 9000
    EXPECT_EQ(cmp.rows[0].presence, Presence::Both);
    EXPECT_EQ(cmp.rows[0].difference(int(Amount::K37)), -7750);
    EXPECT_NEAR(*cmp.rows[0].relativeChange(int(Amount::K37)), -7750.0 / 9000, 1e-12);
    EXPECT_EQ(cmp.rows[1].key.isin, QStringLiteral("DE0007164600"));
    EXPECT_EQ(cmp.rows[1].presence, Presence::OnlyCurrent);
    EXPECT_EQ(cmp.rows[1].current[size_t(Amount::K37)], 2500);
    // A key present only in the current report has no relative change.
    EXPECT_FALSE(cmp.rows[1].relativeChange(int(Amount::K37)));
    EXPECT_EQ(cmp.rows[2].presence, Presence::OnlyOther);
    EXPECT_EQ(cmp.rows[3].key.isin, QStringLiteral("SI0031102120"));
    EXPECT_EQ(cmp.rows[3].difference(int(Amount::K37)), 50);
    // Totals add every row of each side, duplicates included: 5050 now against 11500 before.
    EXPECT_EQ(cmp.totals.current[size_t(Amount::K37)], 1300 + 1250 + 2500);
    EXPECT_EQ(cmp.totals.other[size_t(Amount::K37)], 1250 + 9000 + 1250);

    const ReportComparison acrossChangeover =
        compareReports(report(5, QStringLiteral("200701"), {a}), report(4, QStringLiteral("200612"), {a}), QDate(2007, 1, 1));
    // December 2006 and January 2007 lie on opposite sides of the changeover, so the two sides are
    // not in the same unit.
    EXPECT_FALSE(acrossChangeover.sameUnit());
}

} // namespace
