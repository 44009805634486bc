#pragma once

// Export writers for programs of today: CSV (UTF-8, comma-separated, a header row of column names)
// and an .xlsx workbook (one worksheet, a bold header row, numbers as numbers, dates as dates).

#include "grid/TableExport.h"

std::unique_ptr<TableWriter> makeCsvWriter();
std::unique_ptr<TableWriter> makeXlsxWriter();

/// One CSV field: quoted (with embedded quotes doubled) when it holds a comma, a quote or a line end.
QString csvField(const QString& text);
