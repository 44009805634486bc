#pragma once

#include "checks/ReportSnapshot.h"
#include "rules/ReportCodes.h"

#include <QHash>
#include <optional>

/// Where a compared row stands.
enum class Presence {
    Total,        ///< the totals of every amount field over all rows
    Both,         ///< the key has a row in both reports
    OnlyCurrent,  ///< only in the report checked
    OnlyOther,    ///< only in the report compared with
};

/// One report row key with the amount fields of both reports (0 where a report has no row).
struct ComparisonRow {
    ReportKey key;
    Presence presence = Presence::Both;
    std::array<double, kAmountFields> current{};
    std::array<double, kAmountFields> other{};

    double difference(int field) const { return current[size_t(field)] - other[size_t(field)]; }
    /// The change against the other report's amount; nothing when that amount is 0.
    std::optional<double> relativeChange(int field) const;
    /// The largest absolute difference over the amount fields.
    double largestChange() const;
};

/// Report `current` against report `other`, per report row key.
struct ReportComparison {
    qint64 current = 0;
    qint64 other = 0;
    QString currentPeriod;
    QString otherPeriod;
    AmountUnit currentUnit = AmountUnit::Unknown;
    AmountUnit otherUnit = AmountUnit::Unknown;
    ComparisonRow totals;            ///< presence Total
    std::vector<ComparisonRow> rows; ///< largest change first

    /// True when both reports give amounts in the same unit, so their differences mean something.
    bool sameUnit() const { return currentUnit == otherUnit && currentUnit != AmountUnit::Unknown; }
};

/// Rows of one key within a report are added together (two clients of one name and no number).
ReportComparison compareReports(const ReportSnapshot& current, const ReportSnapshot& other, const QDate& euroChangeover);

/// The unit's name for messages ("EUR", "tisoč SIT").
QString amountUnitText(AmountUnit unit);
