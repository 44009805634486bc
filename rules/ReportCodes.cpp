/*
 * Checks sector codes, reads YYYYMM period codes and picks the unit of a report's amounts.
 * periodMonth is the one parser of period codes: previousPeriodCode and amountUnitOf both go
 * through it and pass its invalid date on as an empty code or Unknown.
 */
#include "rules/ReportCodes.h"

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

bool isReportSectorCode(const QString& code) {
    // The only three-character code accepted; "S.1" fails the length check below.
    if (code == QLatin1String("S.2")) return true; // the rest of the world as a whole
    if (code.size() < 4 || !code.startsWith(QLatin1String("S.")) || (code[2] != u'1' && code[2] != u'2')) return false;
    const QChar fourth = code[3];
    // S.14 is accepted, S.17 is not.
    if (code.size() == 4) return QStringLiteral("123456").contains(fourth);
    // S.122 is accepted; S.132 is not, because its fourth character is not 2.
    if (code.size() == 5) return fourth == u'2' && isDigit(code[4]);
    // S.1313 is accepted; S.1315 and S.1213 are not.
    if (code.size() == 6) return code.startsWith(QLatin1String("S.131")) && code[5] >= u'1' && code[5] <= u'4';
    return false;
}

bool looksLikeSectorCode(const QString& text) {
    // Looser than isReportSectorCode: "S.9" and "S.1999" both count as sector codes here.
    return text.size() >= 3 && text.startsWith(QLatin1String("S.")) && isDigit(text[2]);
}

QDate periodMonth(const QString& periodCode) {
    const QString code = periodCode.trimmed();
    if (code.size() != 6) return {};
    bool okYear = false, okMonth = false;
    const int year = code.left(4).toInt(&okYear);
    const int month = code.mid(4).toInt(&okMonth);
    if (!okYear || !okMonth) return {};
    // A month outside 1 to 12 makes QDate invalid, so "202513" gives an invalid date.
    return QDate(year, month, 1);
}

QString previousPeriodCode(const QString& periodCode) {
    const QDate month = periodMonth(periodCode);
    if (!month.isValid()) return {};
    // For example, 202501 becomes 2024-12-01 and then "202412".
    return month.addMonths(-1).toString(QStringLiteral("yyyyMM"));
}

AmountUnit amountUnitOf(const QString& periodCode, const QDate& euroChangeover) {
    const QDate first = periodMonth(periodCode);
    if (!first.isValid()) return AmountUnit::Unknown;
    // With a changeover of 2007-01-01, period 200701 is Euro. An invalid changeover makes every
    // readable period Euro.
    if (!euroChangeover.isValid() || first >= euroChangeover) return AmountUnit::Euro;
    // 200612 + 1 month is 2007-01-01, which is not after the changeover, so it is OldThousands. A
    // changeover of 2007-01-15 makes 200701 Unknown.
    if (first.addMonths(1) <= euroChangeover) return AmountUnit::OldThousands;
    return AmountUnit::Unknown;
}
