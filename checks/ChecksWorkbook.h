#pragma once

#include "checks/ReportChecks.h"

#include <QString>

/// Writes the findings workbook of a report: a sheet of the findings and a sheet of the
/// comparison, each with the report's identity at the top, a frozen title row, filters and
/// thousands separators. The file is written beside `path` and put in place only when complete.
/// Returns an empty text, or the reason it could not be written.
QString writeChecksWorkbook(const QString& path, const ReportCheckResult& result);
