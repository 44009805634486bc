#pragma once

#include "run/Context.h"

#include <QString>
#include <optional>

/// The finished reports the checks compare with.
///
/// The run register records every run with its period and whether it finished. Reports from
/// before the register are found in the work tables: such a report counts as finished when
/// TEMP_TEVRA holds rows of its number (grouping ran and zero-row removal left rows) and the
/// register does not know it as a run that did not finish; its period is the field 1.1.
/// (YYYYMM) its rows carry.

/// The period (YYYYMM) of report `idPor`; nothing when TEMP_TEVRA holds no row of it.
std::optional<QString> reportPeriod(const Context& ctx, qint64 idPor);

/// The report the checks take as the previous one, and whether it is the one sent.
struct PreviousReport {
    qint64 number = 0;
    bool sent = false;
};

/// "The previous one" of report `idPor`: from the run register when it knows `idPor`'s period, the
/// report sent for the month before (the one the central bank holds), else the latest finished or
/// approved one; otherwise the highest number of a finished report of the month before
/// `periodCode`. Nothing when there is none. A void report never counts.
std::optional<PreviousReport> previousReport(const Context& ctx, qint64 idPor, const QString& periodCode);
