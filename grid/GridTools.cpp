/*
 * Carries out four grid tool-bar tools for whichever grid the tool bar hands them: sorting,
 * choosing the visible columns, locating a value and printing. registerSortLocatePrintTools()
 * installs them as tool handlers, and each tool reads the grid's dataset and does nothing when
 * there is none. Dataset controls are disabled around bulk field changes and re-enabled by a scope
 * guard, so an exception still re-enables them. Printing goes through a print preview whose render
 * callback calls printGrid(), which drives the shared GridPrint engine between beginPrinting() and
 * endPrinting().
 */
#include "grid/GridTools.h"

#include "grid/GridDataset.h"
#include "grid/GridPrint.h"
#include "grid/GridScopeGuard.h"
#include "grid/GridToolBar.h"
#include "grid/LocateDialog.h"
#include "grid/SortDialog.h"
#include "grid/ToolGrid.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

// Both lists are emptied first, so a grid without a dataset yields two empty lists. The saved
// layout is applied before visible() is read, so the split matches what the grid shows, and each
// list keeps the dataset's field order.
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
    // Indices run on across both lists: with two shown lines and one available line, the shown
    // fields get 0 and 1 and the hidden one gets 2, so hidden fields sort after the visible ones.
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
            // The dataset's current record number is used as the model row, and columns are
            // scanned until fieldAt() returns null, so a field that is not displayed moves
            // nothing.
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
    // The connection lives only for this run, so a later locate started from another grid does not
    // also move this one.
    GridScopeGuard disconnect([shown] { QObject::disconnect(shown); });
    dialog.run(ds);
}

QString printTitle(const ToolGrid& grid) {
    QStringList parts;
    // Blank parts are dropped and the rest trimmed: a window titled "Orders", no print heading,
    // the label "Open" and no filter give "Orders – Open".
    for (const QString& part : {grid.window() ? grid.window()->windowTitle() : QString(), grid.printHeading(),
                                grid.labelText(), grid.filterCaption()})
        if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
    return parts.join(QStringLiteral(" – "));
}

bool printGrid(QPrinter& printer, const QString& title, const QFont& font, GridDataset& dataset) {
    GridPrint& engine = GridPrint::instance();
    // A PDF file would otherwise be laid out at 1200 dpi, where the margins shrink to nothing.
    if (printer.outputFormat() == QPrinter::PdfFormat) printer.setResolution(300);
    // Only an explicit page range is passed on; otherwise pages start at 1 and 0 is given as the
    // last page.
    const bool range = printer.printRange() == QPrinter::PageRange;
    if (!engine.beginPrinting(printer, title, engine.fitToPage(printer, font, dataset), range ? printer.fromPage() : 1,
                              range ? printer.toPage() : 0))
        return false;
    // The guard is set only after beginPrinting() succeeded, so endPrinting() is paired with a
    // begun job even when printing throws.
    GridScopeGuard end([&engine] { engine.endPrinting(); });
    if (engine.printAllColumns(title, dataset)) return true;
    // An empty lastError() means the engine stopped without an error text, so nothing is shown and
    // only false comes back.
    if (!engine.lastError().isEmpty()) GridToolBar::reportError(std::runtime_error(engine.lastError().toStdString()));
    return false;
}

void runPrintTool(ToolGrid& grid) {
    GridDataset* ds = grid.dataset();
    if (!ds || !ds->isOpen()) return;
    const QString title = printTitle(grid);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, grid.window());
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Predogled tiskanja – ") + title);
    // The preview can ask for its pages more than once, including when printing from it, and each
    // request lays out the grid anew; the captured locals outlive exec(), which blocks until the
    // preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { printGrid(*target, title, grid.font(), *ds); });
    preview.exec();
}

void registerSortLocatePrintTools() {
    GridToolBar::setToolHandler(GridTool::Sort, runSortTool);
    GridToolBar::setToolHandler(GridTool::View, runColumnViewTool);
    GridToolBar::setToolHandler(GridTool::Locate, runLocateTool);
    GridToolBar::setToolHandler(GridTool::Print, runPrintTool);
}
