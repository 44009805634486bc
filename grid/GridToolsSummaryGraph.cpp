#include "grid/GridToolsSummaryGraph.h"

#include "grid/Graph.h"
#include "grid/GridToolBar.h"
#include "grid/DatasetChart.h"
#include "grid/ProgressWindow.h"
#include "grid/SummaryWindow.h"
#include "grid/ToolGrid.h"
#include "grid/ToolWindows.h"

#include <QApplication>

namespace {

void summaries(ToolGrid& grid) {
    GridDataset* dataset = grid.dataset();
    if (!dataset) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        GridSummaryWindow& window = GridSummaryWindow::instance();
        window.prepare(*dataset);
        grid.refreshLabelText();
        window.setTitle(grid.labelText());
        window.proposeDefaultGrouping();
        keepUsableOver(&window, &grid);
        window.show();
        window.raise();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void exportTool(ToolGrid& grid) {
    GridDataset* dataset = grid.dataset();
    if (!dataset) return;
    if (!GridSummaryWindow::existing()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        GridSummaryWindow::instance();
        QApplication::restoreOverrideCursor();
    }
    try {
        GridSummaryWindow::instance().exportDataset(*dataset);
    } catch (const OperationAborted&) {
    }
}

/// The first displayed column whose kind passes `wanted`, or nullptr.
GridField* firstShown(ToolGrid& grid, bool (*wanted)(FieldKind)) {
    for (int c = 0; GridField* field = grid.fieldAt(c); ++c)
        if (wanted(field->kind())) return field;
    return nullptr;
}

bool isAmountKind(FieldKind kind) { return kind == FieldKind::Float || kind == FieldKind::Currency; }

void graphTool(ToolGrid& grid) {
    // The chart opens on something it can draw: the first text column as categories and the first
    // amount column as values; a grid without them charts its first two columns.
    GridField* x = firstShown(grid, isTextKind);
    GridField* y = firstShown(grid, isAmountKind);
    if (!x || !y) {
        x = grid.fieldAt(0);
        y = grid.fieldAt(1);
    }
    if (!x || !y) return; // a graph needs two displayed columns
    GraphWindow form(grid.window());
    form.chart->setDataSource(grid.dataset());
    form.graph(*x, *y);
    form.run();
}

} // namespace

void registerSummaryGraphTools() {
    GridToolBar::setToolHandler(GridTool::PrintGroup, summaries);
    GridToolBar::setToolHandler(GridTool::Export, exportTool);
    GridToolBar::setToolHandler(GridTool::Graph, graphTool);
}
