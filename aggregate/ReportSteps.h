#pragma once

#include "run/Context.h"

/// Groups the run's detail rows into report rows of TEMP_TEVRA.
void groupReportRows(Context& ctx);
/// Completes the remaining fields of the run's report rows.
void completeReportRows(Context& ctx);
/// Removes the run's report rows whose amounts are all zero.
void removeZeroRows(Context& ctx);
