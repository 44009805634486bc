#pragma once

// The number formatting of the grid's display formats.

#include <QString>

/// Formats a number by a display format such as "#,##0.00" or "0.000" ('#' and '0' digits, ',' for
/// thousands grouping, '.' for the decimal point); an empty format gives the shortest exact text.
QString formatNumber(double value, const QString& format);
