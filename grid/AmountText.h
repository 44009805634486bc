#pragma once

#include <QString>

/// An amount as the grids show it: the whole part grouped in thousands and the decimals (at most
/// six, trailing zeros dropped) after a comma, the Slovenian way: 9301234.5 -> "9.301.234,5".
/// Display only: copies, exports and searches keep the field's own text.
QString groupedAmountText(double value);
