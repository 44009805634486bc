/*
 * Pairs the per-key amounts of two report snapshots into comparison rows plus a totals row, and
 * sorts the rows so that the largest absolute change comes first. compareReports works from
 * amountsByKey, where rows of one key are already summed, so each key gets one comparison row. A
 * side without the key keeps zeros, and each side's unit comes from its period code and the euro
 * changeover date.
 */
#include "checks/ReportComparison.h"

#include <QHash>
#include <algorithm>
#include <cmath>

// Divides by the magnitude of the base, so the sign follows the difference: current 150 against
// other -100 gives 250 / 100 = 2.5.
std::optional<double> ComparisonRow::relativeChange(int field) const {
    const double base = other[size_t(field)];
    if (base == 0) return std::nullopt;
    return difference(field) / std::fabs(base);
}

double ComparisonRow::largestChange() const {
    double largest = 0;
    for (int i = 0; i < kAmountFields; ++i) largest = std::max(largest, std::fabs(difference(i)));
    return largest;
}

QString amountUnitText(AmountUnit unit) {
    switch (unit) {
    case AmountUnit::OldThousands: return QStringLiteral("tisoč SIT");
    case AmountUnit::Euro: return QStringLiteral("EUR");
    case AmountUnit::Unknown: return QStringLiteral("neznana enota");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

ReportComparison compareReports(const ReportSnapshot& current, const ReportSnapshot& other, const QDate& euroChangeover) {
    ReportComparison c;
    c.current = current.idPor;
    c.other = other.idPor;
    c.currentPeriod = current.periodCode;
    c.otherPeriod = other.periodCode;
    c.currentUnit = amountUnitOf(current.periodCode, euroChangeover);
    c.otherUnit = amountUnitOf(other.periodCode, euroChangeover);
    c.totals.presence = Presence::Total;

    const auto& now = current.amountsByKey();
    const auto& before = other.amountsByKey();
    // Counts the union of both reports' keys, so the rows vector is reserved once.
    qsizetype keys = now.size();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key())) ++keys;
    c.rows.reserve(size_t(keys));
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        ComparisonRow row;
        row.key = it.key();
        row.current = it.value();
        const auto match = before.constFind(it.key());
        if (match == before.cend()) {
            row.presence = Presence::OnlyCurrent;
        } else {
            row.other = match.value();
        }
        c.rows.push_back(std::move(row));
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (now.contains(it.key())) continue;
        ComparisonRow row;
        row.key = it.key();
        row.presence = Presence::OnlyOther;
        row.other = it.value();
        c.rows.push_back(std::move(row));
    }
    // Absent sides hold zeros, so the totals equal each report's full sums.
    for (const ComparisonRow& row : c.rows)
        for (int i = 0; i < kAmountFields; ++i) {
            c.totals.current[size_t(i)] += row.current[size_t(i)];
            c.totals.other[size_t(i)] += row.other[size_t(i)];
        }
    // Ties on the largest change fall back to key order, so the result does not depend on hash
    // iteration order.
    std::sort(c.rows.begin(), c.rows.end(), [](const ComparisonRow& a, const ComparisonRow& b) {
        const double ca = a.largestChange(), cb = b.largestChange();
        if (ca != cb) return ca > cb;
        return a.key < b.key;
    });
    return c;
}
