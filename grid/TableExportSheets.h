#pragma once

// Export writers for programs of today: CSV (UTF-8, a header row of column names) and an .xlsx
// workbook (one worksheet, a bold header row, numbers as numbers, dates as dates).

#include "grid/TableExport.h"

/// How a CSV file separates: for a Slovenian spreadsheet (";", a decimal comma, days as dd.mm.yyyy)
/// or with commas (",", a decimal point, days as yyyy-mm-dd).
enum class CsvDialect { Slovenian, Comma };

std::unique_ptr<TableWriter> makeCsvWriter(CsvDialect dialect);
std::unique_ptr<TableWriter> makeXlsxWriter();

/// One CSV field: quoted (with embedded quotes doubled) when it holds the separator, a quote or a line end.
QString csvField(const QString& text, QChar separator = u',');
