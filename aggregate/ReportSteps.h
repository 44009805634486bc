#pragma once

#include "run/Context.h"
#include "run/ReportRun.h"

/// Groups the run's detail rows into report rows of TEMP_TEVRA; returns the number of report rows written.
int groupReportRows(const ReportRun& run, const Context& ctx);
/// Completes the remaining fields of the run's report rows; returns the number of rows completed.
int completeReportRows(const ReportRun& run, const Context& ctx);
/// Removes the run's report rows whose amounts are all zero.
void removeZeroRows(const ReportRun& run, const Context& ctx);
