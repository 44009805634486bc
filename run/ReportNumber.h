#pragma once

#include "run/Context.h"

/// The next report number: one more than the highest IDPOR of TEMP_TEVRA and of the run register, or 1.
/// A failing statement is shown and passed on.
qint64 nextReportNumber(const Context& ctx);

/// Start of a run: the next report number (returned), and the check that the run's detail rows can be written.
qint64 prepareReportRun(const Context& ctx);

/// The statement that opens the detail rows of a report number.
QString detailRowsStatement(qint64 idPor);
