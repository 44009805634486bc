#pragma once

#include "run/Context.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

/// What identifies a report row from one report to the next: form, client country, client
/// (name or sector), client registration number, security and market country.
struct ReportKey {
    QString form;          ///< 1.4.
    QString clientCountry; ///< 1.5.
    QString client;        ///< 1.6.
    QString clientRegNo;   ///< 1.7.
    QString isin;          ///< 2.5.
    QString marketCountry; ///< 3.13.

    bool operator==(const ReportKey&) const = default;
    bool operator<(const ReportKey& other) const;
    /// The key as one line for messages: "TRR SVN Zupan d.o.o. 5043611 SI0031102120 S".
    QString text() const;
};

size_t qHash(const ReportKey& key, size_t seed = 0);

/// The amount fields compared and checked: 3.1. to 3.11.
inline constexpr int kAmountFields = 11;
/// Positions of the amount fields in SnapshotRow::amounts.
enum class Amount { K31, K32, K33, K34, K35, K36, K37, K38, K39, K310, K311, Count };
/// The field labels "3.1." to "3.11.".
const std::array<QString, kAmountFields>& amountLabels();

/// One report row of TEMP_TEVRA as the checks read it; texts trimmed of blanks.
struct SnapshotRow {
    ReportKey key;
    QString k11, k12, k18, k21, k24;
    std::array<double, kAmountFields> amounts{};
    double zaclot = 0;

    double amount(Amount a) const { return amounts[size_t(a)]; }
};

/// The report rows of one report number, with what identifies the report.
struct ReportSnapshot {
    qint64 idPor = 0;
    QString periodCode;  ///< the highest 1.1. of its rows
    QDateTime written;   ///< the latest DATUM of its rows
    std::vector<SnapshotRow> rows; ///< none when the report was read for its amounts only

    bool empty() const { return rows.empty() && (!byKey_ || byKey_->isEmpty()); }
    /// The amounts per key, rows of one key added together (worked out once, on first use).
    const QHash<ReportKey, std::array<double, kAmountFields>>& amountsByKey() const;
    /// Works out the amounts per key and lets the rows go, once nothing reads them any more.
    void keepAmountsOnly() {
        amountsByKey();
        std::vector<SnapshotRow>().swap(rows);
    }

private:
    void addAmounts(const SnapshotRow& row) const;
    friend ReportSnapshot readReportSnapshot(const Context& ctx, qint64 idPor, bool rowsKept);

    mutable std::optional<QHash<ReportKey, std::array<double, kAmountFields>>> byKey_;
};

/// Reads the report rows of `idPor` from TEMP_TEVRA; with `rowsKept` false only its identity and
/// its amounts per key (a report compared with, whose rows nobody checks). Throws store::SqlError.
ReportSnapshot readReportSnapshot(const Context& ctx, qint64 idPor, bool rowsKept = true);
