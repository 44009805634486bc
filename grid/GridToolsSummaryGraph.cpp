#include "grid/GridToolsSummaryGraph.h"

#include "grid/Graph.h"
#include "grid/GridToolBar.h"
#include "grid/DatasetChart.h"
#include "grid/ToolGrid.h"
#include "grid/SummaryWindow.h"
#include "grid/ProgressWindow.h"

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

void graphTool(ToolGrid& grid) {
    GridField* x = grid.fieldAt(0);
    GridField* y = grid.fieldAt(1);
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
