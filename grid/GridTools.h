#pragma once

// The grid tool bar's sorting, column view, locate and print tools.

#include "grid/ColumnChooser.h"

class GridDataset;
class QFont;
class QPrinter;
class QString;
class ToolGrid;

/// Registers the sort, column view, locate and print tools with GridToolBar; called at start-up.
void registerSortLocatePrintTools();

/// The column view tool's lists for a grid: its visible fields in field order (shown) and the
/// others (available), after the grid's saved layout was applied.
void columnChoiceLines(ToolGrid& grid, TFieldLines& shown, TFieldLines& available);
/// Makes the shown fields visible in their order and puts the available ones after them, hidden;
/// then rebuilds the grid's saved layout.
void applyColumnChoice(ToolGrid& grid, const TFieldLines& shown, const TFieldLines& available);

/// The tools as the tool bar runs them.
void runSortTool(ToolGrid& grid);
void runColumnViewTool(ToolGrid& grid);
void runLocateTool(ToolGrid& grid);
/// The print tool: a print preview of every column, printed from the preview.
void runPrintTool(ToolGrid& grid);

/// The heading of a grid's print: the window's title, the grid's print heading, its caption and
/// the filter in force.
QString printTitle(const ToolGrid& grid);
/// Prints every column of the dataset on `printer` (its page range), the type fitted to the page.
/// A failure is reported; false when nothing or not all was printed.
bool printGrid(QPrinter& printer, const QString& title, const QFont& font, GridDataset& dataset);
