#include "grid/GridTools.h"

#include "grid/GridDataset.h"
#include "grid/GridPrint.h"
#include "grid/GridScopeGuard.h"
#include "grid/GridToolBar.h"
#include "grid/LocateDialog.h"
#include "grid/SortDialog.h"
#include "grid/ToolGrid.h"

#include <QPrinter>

void columnChoiceLines(ToolGrid& grid, TFieldLines& shown, TFieldLines& available) {
    shown.clear();
    available.clear();
    GridDataset* ds = grid.dataset();
    if (!ds) return;
    grid.applyLayout();
    for (GridField* field : ds->fields())
        (field->visible() ? shown : available).append({field->displayLabel(), field});
}

void applyColumnChoice(ToolGrid& grid, const TFieldLines& shown, const TFieldLines& available) {
    GridDataset* ds = grid.dataset();
    if (!ds) return;
    ds->disableControls();
    GridScopeGuard enable([ds] { ds->enableControls(); });
    int position = 0;
    for (const ColumnChoice& line : shown) {
        line.field->setIndex(position++);
        line.field->setVisible(true);
    }
    for (const ColumnChoice& line : available) {
        line.field->setIndex(position++);
        line.field->setVisible(false);
    }
    grid.rebuildLayout();
}

void runSortTool(ToolGrid& grid) {
    SortDialog::instance().run(
        grid.dataset(), &grid.SortInfo, [&grid](const TSortInfoItem* item) { grid.sortChoicePicked(item); },
        grid.sortChoiceIndex());
}

void runColumnViewTool(ToolGrid& grid) {
    GridDataset* ds = grid.dataset();
    if (!ds) return;
    ds->disableControls();
    GridScopeGuard enable([ds] { ds->enableControls(); });
    TFieldLines shown;
    TFieldLines available;
    columnChoiceLines(grid, shown, available);
    if (ColumnChooser::instance().run(shown, available)) applyColumnChoice(grid, shown, available);
}

void runLocateTool(ToolGrid& grid) {
    GridDataset* ds = grid.dataset();
    if (!ds || !ds->isOpen()) return;
    LocateDialog& dialog = LocateDialog::instance();
    // The found cell is brought into view, sideways too: the grid's current column follows the field.
    const QMetaObject::Connection shown =
        QObject::connect(&dialog, &LocateDialog::located, &grid, [&grid](const GridField* field) {
            QAbstractItemModel* model = grid.model();
            const int row = grid.dataset() ? grid.dataset()->recNo() : -1;
            for (int c = 0; model && row >= 0 && grid.fieldAt(c); ++c) {
                if (grid.fieldAt(c) != field) continue;
                const QModelIndex cell = model->index(row, c);
                grid.setCurrentIndex(cell);
                grid.scrollTo(cell);
                break;
            }
        });
    GridScopeGuard disconnect([shown] { QObject::disconnect(shown); });
    dialog.run(ds);
}

void runPrintTool(ToolGrid& grid) {
    GridDataset* ds = grid.dataset();
    if (!ds || !ds->isOpen()) return;
    GridPrint& engine = GridPrint::instance();
    QPrinter printer(QPrinter::HighResolution);
    if (!engine.beginPrinting(printer, grid.labelText(), grid.font(), ds)) return;
    GridScopeGuard end([&engine] { engine.endPrinting(); });
    if (!engine.printDataset(grid.labelText(), *ds) && !engine.lastError().isEmpty())
        GridToolBar::reportError(std::runtime_error(engine.lastError().toStdString()));
}

void registerSortLocatePrintTools() {
    GridToolBar::setToolHandler(GridTool::Sort, runSortTool);
    GridToolBar::setToolHandler(GridTool::View, runColumnViewTool);
    GridToolBar::setToolHandler(GridTool::Locate, runLocateTool);
    GridToolBar::setToolHandler(GridTool::Print, runPrintTool);
}
