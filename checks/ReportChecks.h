#pragma once

#include "checks/ReportComparison.h"
#include "checks/ReportSnapshot.h"
#include "rules/CheckCatalogue.h"
#include "rules/CheckThresholds.h"
#include "run/Context.h"
#include "run/RunState.h"
#include "store/Confirmations.h"

#include <QDateTime>
#include <QVariant>
#include <optional>
#include <vector>

/// One finding of the checks on one report row (or on the report as a whole, with an empty key).
struct Finding {
    QString ruleId;
    Severity severity = Severity::Error;
    qint64 idPor = 0;
    ReportKey key;
    QString field;                   ///< the report field concerned ("2.5.")
    QVariant value;                  ///< its value: text or number
    std::optional<double> reference; ///< the amount it was measured against, where there is one
    QString message;                 ///< in the program's language
    /// The operator's confirmation of a warning (taken over from an earlier run of the period, or made here).
    std::optional<store::Confirmation> confirmation = std::nullopt;
};

/// The id of a finding that names it from run to run: the rule and a digest of the row key, the
/// field and the values ("W01-3fa2c81b"). The same finding of a later run of the period has the
/// same id exactly when its row key and values are unchanged.
QString findingId(const Finding& f);
/// The finding's values as the confirmations keep them: the value and the amount it was measured against.
QString findingValueText(const Finding& f);

/// What the row checks need besides the report.
struct CheckSetting {
    const CountryTable* countries = nullptr;
    CheckThresholds thresholds;
    QDate euroChangeover;
};

/// The errors and warnings of each row of a report (every rule except continuity).
std::vector<Finding> checkReportRows(const ReportSnapshot& report, const CheckSetting& setting);

/// Continuity with the previous report of the adjacent period; a notice when it cannot be checked
/// (`previous` null: no finished report of the month before).
std::vector<Finding> checkContinuity(const ReportSnapshot& report, const ReportSnapshot* previous,
                                     const CheckSetting& setting);

/// Who reported what, when: the heading of the findings.
struct ReportIdentity {
    qint64 idPor = 0;
    QString periodCode;
    QString institution;   ///< the reporting institution's name
    QString reporterRegNo; ///< field 1.2.
    QDateTime written;     ///< the latest DATUM of its rows
    QDateTime checkedAt;
    /// The register's state of a run that did not finish, checked on request (empty otherwise).
    QString unfinishedState;
};

/// The checks and the comparison of one report.
struct ReportCheckResult {
    ReportIdentity identity;
    std::vector<Finding> findings;            ///< errors first, then warnings, then notices
    std::optional<qint64> previous;           ///< the report of the month before, when there is one
    bool previousSent = false;                ///< the previous one is the report sent for that month
    std::optional<ReportComparison> comparison;

    int errors() const;
    int warnings() const;
    /// Warnings without a confirmation.
    int unconfirmedWarnings() const;
    /// Puts each confirmation beside the finding of its id.
    void attach(const QList<store::Confirmation>& confirmations);
    /// Which report the comparison and continuity took as the previous one, in the operator's words.
    QString previousText() const;
    /// Report row keys the comparison looked at (0 without a comparison).
    int rowsCompared() const { return comparison ? int(comparison->rows.size()) : 0; }
};

/// Checks report `idPor` and compares it with `compareWith` (by default the latest finished report
/// of the month before). Throws store::SqlError; a report without rows gives a std::runtime_error.
ReportCheckResult runReportChecks(const Context& ctx, const ReferenceValues& reference, qint64 idPor, std::optional<qint64> compareWith,
                                  const CheckThresholds& thresholds);

/// The same for a report already read (not empty).
ReportCheckResult checkReportSnapshot(const Context& ctx, const ReferenceValues& reference, ReportSnapshot report, std::optional<qint64> compareWith,
                                      const CheckThresholds& thresholds);

/// The findings workbook's name beside a report workbook: "a/TEVRA.xlsx" gives "a/TEVRA_checks.xlsx".
QString checksWorkbookPath(const QString& reportWorkbook);
