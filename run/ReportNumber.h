#pragma once

#include "run/Context.h"

/// Period values of a run from its two dates and the euro changeover date.
PeriodValues periodValues(const QDate& from, const QDate& to, const QDate& euroChangeoverDate);

/// The next report number: one more than the highest IDPOR of TEMP_TEVRA and of the run register, or 1. Stores it in
/// IdPor. A failing statement is shown and passed on.
qint64 nextReportNumber(Context& ctx);

/// Start of a run: period values, report number, and the check that the run's detail rows can be written.
void prepareReportRun(Context& ctx, const QDate& from, const QDate& to);

/// The statement that opens the detail rows of a report number.
QString detailRowsStatement(qint64 idPor);
