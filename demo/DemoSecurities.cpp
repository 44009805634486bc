// The demo generator's securities: their data, ISINs and payment schedules.

#include "demo/DemoGenerator.h"

namespace demo::generator {

using namespace catalog;

// A paper matures on the 15th of its maturity month; kNone means it has no maturity.
std::optional<QDate> Generator::maturity(const Security& s) const {
    if (s.maturityMonth == kNone) return std::nullopt;
    return month(s.maturityMonth, 15);
}

// Issue falls on the 10th of the issue month, or the Monday after if that is a weekend day.
std::optional<QDate> Generator::issueDay(const Security& s) const {
    if (s.issueMonth == kNone) return std::nullopt;
    QDate d = month(s.issueMonth, 10);
    while (isWeekend(d))
        d = d.addDays(1);
    return d;
}

// Writes each security's SFVP row, its listings and its payment schedule. writePosition reads the
// income events collected in m_income, so this must run before positions are written.
void Generator::writeSecurities() {
    Inserter sfvp(m_db, QStringLiteral("SFVP"),
                  {"SFVP", "KRT", "NZV", "ISIN", "CFI", "SFFIN", "SFOSBIZD", "SFVLTNMN", "GLVNMN",
                   "LOTEMS", "SFGLVENT", "ZPDVP"});
    Inserter ktc(m_db, QStringLiteral("KTC"), {"SFKTC", "SFVP", "SFTRG", "DAN", "DANPRK"});
    Inserter kpn(m_db, QStringLiteral("KPN"),
                 {"SFVP", "PRVDAN", "ZDNDAN", "GLVOBR", "OBROBRBRT", "STRTUJ", "OBROBR"});
    int listingId = 0;
    for (const Security& s : kSecurities) {
        sfvp.row({s.id, QString::fromUtf8(s.label), QString::fromUtf8(s.name), isin(s),
                  QString::fromUtf8(s.cfi), QString::fromUtf8(s.kind), s.issuer,
                  QString::fromUtf8(kCurrencies[int(s.nominalCurrency)].code), s.nominal, s.issued,
                  s.percentPrice ? QStringLiteral("%") : QStringLiteral("K"), dateOrNull(maturity(s))});
        for (const Listing& l : s.listings) {
            // A listing on market 0 gets no KTC row.
            if (l.market == 0) continue;
            // Listings from kLongAgo or earlier start at that month. A listing that opens in the
            // issue month starts on the issue day instead.
            QDate from = l.fromMonth <= kLongAgo ? month(kLongAgo) : month(l.fromMonth);
            if (const auto issued = issueDay(s); issued && l.fromMonth == s.issueMonth) from = *issued;
            const std::optional<QDate> to =
                l.toMonth == kStillListed ? std::nullopt : std::optional<QDate>(month(l.toMonth, 15));
            ktc.row({++listingId, s.id, l.market, text(from), dateOrNull(to)});
        }
        auto& events = m_income[s.id];
        writePaymentSchedule(s, kpn, events);
    }
}

// Joins the country code, "00" and seven digits of id × 7919 modulo 10 000 000, then the check
// digit. Id 101 gives 799819, padded to "0799819". checked::WrongIsin gets the check digit plus
// one, modulo 10.
QString Generator::isin(const Security& s) {
    QString body = QString::fromUtf8(s.isinCountry) +
                   QStringLiteral("00%1").arg(s.id * 7919 % 10000000, 7, 10, QLatin1Char('0'));
    const int check = isinCheckDigit(body);
    body += QString::number(s.id == checked::WrongIsin ? (check + 1) % 10 : check);
    return body;
}

// Searches upward from base for a six-digit number with a usable check digit. The weights run from
// 7 down to 2, the check is 11 − sum mod 11, 10 is written as 0, and 11 moves on to the next base.
// Base 100000 sums to 7 and gives "1000004". After 999999 the search wraps to 1.
QString Generator::companyNumber(int base) {
    for (;; base = base % 999999 + 1) {
        const QString digits = QStringLiteral("%1").arg(base, 6, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 6; ++i) sum += digits[i].digitValue() * (7 - i);
        const int check = 11 - sum % 11;
        if (check != 11) return digits + QString::number(check % 10);
    }
}

// Letters become two digits (A is 10, B 11, …). Then the Luhn sum runs from the right, doubling
// the last digit and every second one before it and adding the digits of each product. The result
// brings the total to a multiple of 10.
int Generator::isinCheckDigit(const QString& body) {
    QString digits;
    for (QChar c : body)
        digits += c.isDigit() ? QString(c) : QString::number(c.toLatin1() - 'A' + 10);
    int sum = 0;
    bool twice = true;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        int d = digits[i].digitValue() * (twice ? 2 : 1);
        sum += d / 10 + d % 10;
        twice = !twice;
    }
    return (10 - sum % 10) % 10;
}

// Writes the KPN rows for coupons, discount repayment and dividends. It collects as income events
// only the payments inside the history and window.
void Generator::writePaymentSchedule(const Security& s, Inserter& kpn, std::vector<IncomeEvent>& events) {
    const std::optional<QDate> matures = maturity(s);
    const double nominal = s.nominal;
    if (s.couponRate > 0) {
        // Coupons twice a year on the 15th, from before the history to after the window.
        int first = s.couponMonth;
        // Steps back by half-years until the month lies at or before −24, so coupon month 3 starts
        // at −27.
        while (first > -24)
            first -= 6;
        for (int offset = first; offset <= 8; offset += 6) {
            const QDate day = month(offset, 15);
            if (matures && day > *matures) break;
            // Pays half the annual rate per coupon, so 4 % on a 1000 euro nominal pays 20 euro.
            const double couponEuro = round4(nominalEuro(s) * s.couponRate / 200.0);
            const double gross = round4(couponEuro * reportingFactor(day));
            const double foreign = round4(gross * s.foreignTax);
            double repaid = 0;
            // An amortising paper repays a tenth of its nominal at every coupon. Any other repays
            // it all at the coupon on its maturity day, which the break above still lets through
            // because both fall on the 15th.
            if (s.amortising)
                repaid = nominal / 10.0;
            else if (matures && day == *matures)
                repaid = nominal;
            kpn.row({s.id, text(month(offset - 6, 15)), text(day), repaid, gross, foreign,
                     round4((gross - foreign) * 0.75)});
            // The holding of the day before counts, so a redemption on the day still earns it.
            if (day >= m_historyStart && day <= m_windowEnd)
                events.push_back({day.addDays(-1), day, couponEuro, true});
        }
    } else if (matures) {
        // A discount paper repays its nominal at maturity.
        kpn.row({s.id, text(matures->addYears(-1)), text(*matures), nominal, 0.0, 0.0, 0.0});
    }
    if (s.dividend > 0) {
        // One dividend a year, from two years before dividendMonth up to month 1, recorded on the
        // 8th and paid on the 22nd. Only dividends recorded from the history start on become
        // events.
        for (int offset = s.dividendMonth - 24; offset <= 1; offset += 12) {
            const QDate record = month(offset, 8);
            const QDate payment = month(offset, 22);
            const double gross = round4(s.dividend * reportingFactor(payment));
            const double foreign = round4(gross * s.foreignTax);
            kpn.row({s.id, text(record), text(payment), 0.0, gross, foreign,
                     round4((gross - foreign) * 0.75)});
            if (record >= m_historyStart) events.push_back({record, payment, s.dividend, false});
        }
    }
}

// Searches the catalogue one security at a time; an unknown id throws GenerationError.
const Security& Generator::security(int id) const {
    for (const Security& s : kSecurities)
        if (s.id == id) return s;
    throw GenerationError("unknown security in the demo catalogue");
}

} // namespace demo::generator
