/*
 * Gives a DataGrid a caption label and a filter band (text plus a clear button); these sit on the
 * grid's parent, in a strip that applyBounds leaves free above the grid. The grid follows its
 * parent through ParentChange events and an event filter for the parent's resizes, and each change
 * re-lays the band and its own geometry. Clicking a title toggles the shared GridToolBar; runTool
 * dispatches its buttons, checking gridButtons_ and whether the dataset is open. Copying to the
 * clipboard and filtering walk the dataset under walkWithProgress. The visible column layout is
 * kept in selected as tab-separated name, width and label lines.
 */
#include "grid/ToolGrid.h"

#include "grid/FilterDialog.h"
#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/ProgressWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QToolButton>
#include <QScrollBar>
#include <QStandardPaths>

#include <optional>

namespace {

// Pixels the caption leaves free at the grid's right end when no filter band limits it (see
// refreshLabelText).
constexpr int LabelWidthReserve = 252;
// Never reset, so every caption label gets its own object name: MemLabel1, MemLabel2 and so on.
int labelCounter = 0;

/// Runs a clean-up when the scope is left, also by an exception.
class OnExit {
public:
    explicit OnExit(std::function<void()> action) : action_(std::move(action)) {}
    // Runs the action unconditionally. Copying is deleted so that a clean-up can never run twice.
    ~OnExit() { action_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> action_;
};

/// Runs a walk of the dataset under the progress window, with the dataset's grids still and the
/// hourglass shown; false when the user cancelled it.
bool walkWithProgress(GridDataset& ds, const QString& title, int steps, const std::function<void(ProgressWindow&)>& walk) {
    ProgressWindow& progress = ProgressWindow::instance();
    ds.disableControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The restore runs on every exit: a normal return, a cancel, or any other exception. Other
    // exceptions still propagate afterwards.
    OnExit restore([&ds, &progress] {
        progress.finish();
        QApplication::restoreOverrideCursor();
        ds.enableControls();
    });
    progress.start(title, steps);
    try {
        walk(progress);
    } catch (const OperationAborted&) {
        return false;
    }
    return true;
}

} // namespace

GridButton memberOf(GridTool tool) {
    switch (tool) {
    case GridTool::Zoom: return gbZoom;
    case GridTool::View: return gbView;
    case GridTool::Print: return gbPrint;
    case GridTool::PrintGroup: return gbPrintGroup;
    case GridTool::Locate: return gbLocate;
    case GridTool::Refresh: return gbRefresh;
    case GridTool::Sort: return gbSort;
    case GridTool::TitleWordWrap: return gbTitleWordWrap;
    case GridTool::Graph: return gbGraph;
    case GridTool::CopyToClip: return gbCopyToClip;
    case GridTool::Export: return gbExport;
    case GridTool::Filter: return gbFilter;
    }
    // Reached only for a value outside the enum.
    return gbZoom;
}

// ---------------------------------------------------------------------------------------------
// GridCaptionLabel

GridCaptionLabel::GridCaptionLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("MemLabel") + QString::number(++labelCounter));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    // The caption uses the application's highlighted-text colour and fills no background of its
    // own, so the parent shows behind it.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::HighlightedText));
    setPalette(p);
    setAutoFillBackground(false);
    adjustSize();
}

// ---------------------------------------------------------------------------------------------
// ToolGrid

ToolGrid::ToolGrid(QWidget* parent) : DataGrid(parent) {
    setOptions(Option::Titles | Option::ColumnResize | Option::ColLines | Option::RowLines | Option::RowSelect |
               Option::AlwaysShowSelection | Option::ConfirmDelete | Option::CancelOnExit);
    QFont data(QStringLiteral("Arial CE"));
    data.setPointSize(8);
    data.setBold(true);
    setDataFont(data);
    QFont title(QStringLiteral("Arial CE"));
    title.setPointSize(8);
    setTitleFont(title);

    // The caption and the filter band are siblings on the parent, not children of the grid, so
    // they can be placed above the grid's top edge. At construction the parent may still be null;
    // adoptParent moves them later.
    label_ = new GridCaptionLabel(parentWidget());
    label_->setBuddy(this);
    label_->hide();
    filterLabel_ = new QLabel(parentWidget());
    filterLabel_->setObjectName(QStringLiteral("filterLabel"));
    filterLabel_->setFont(label_->font());
    filterLabel_->setPalette(label_->palette());
    filterLabel_->hide();
    auto* clear = new QToolButton(parentWidget());
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    clear->setText(QStringLiteral("Počisti filter"));
    clear->setAccessibleName(QStringLiteral("Počisti filter"));
    clear->setToolTip(QStringLiteral("Pokaži spet vse vrstice"));
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setFixedHeight(GridToolBar::ButtonSize);
    clear->hide();
    connect(clear, &QToolButton::clicked, this, [this] { clearFilter(); });
    filterClear_ = clear;
    // Installs the event filter on the parent and places the parts that exist so far.
    adoptParent();
}

ToolGrid::~ToolGrid() {
    // The shared toolbar is detached before the grid is gone, so it keeps no reference to it.
    if (toolBarShown_) hideToolBar();
    if (GridToolBar* bar = GridToolBar::existing()) bar->detach(*this);
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    // These widgets belong to the parent, so they are deleted explicitly rather than along with
    // the grid.
    delete label_.data();
    delete filterLabel_.data();
    delete filterClear_.data();
}

void ToolGrid::adoptParent() {
    QWidget* parent = parentWidget();
    // Repeated calls with the same parent change nothing.
    if (watchedParent_ == parent) return;
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parent;
    if (parent) parent->installEventFilter(this);
    if (label_ && label_->parentWidget() != parent) {
        label_->setParent(parent);
        label_->move(label_->x(), 0);
        // The caption is shown only when there is a parent, the grid is visible, and its alignment
        // is not laNone.
        label_->setVisible(parent && isVisible() && labelAlign_ != laNone);
    }
    for (QWidget* part : {static_cast<QWidget*>(filterLabel_.data()), static_cast<QWidget*>(filterClear_.data())})
        if (part && part->parentWidget() != parent) part->setParent(parent);
    refreshFilterBand();
    applyBounds();
}

bool ToolGrid::event(QEvent* e) {
    // The base class handles the event first; by then parentWidget() already returns the new
    // parent.
    const bool result = DataGrid::event(e);
    if (e->type() == QEvent::ParentChange) adoptParent();
    return result;
}

bool ToolGrid::eventFilter(QObject* watched, QEvent* e) {
    // Only resizes of the current parent move the band and the grid; the event is still passed on.
    if (watched == watchedParent_ && e->type() == QEvent::Resize) {
        refreshFilterBand();
        applyBounds();
    }
    return DataGrid::eventFilter(watched, e);
}

void ToolGrid::loaded() {
    const GridFontSettings& s = gridFontSettings();
    QFont data(s.fontName);
    data.setPointSize(s.fontSize);
    data.setBold(true);
    setDataFont(data);
    QFont title(s.titleFontName);
    title.setPointSize(s.titleFontSize);
    title.setBold(false);
    setTitleFont(title);
    setRowHeight(s.lineHeight);
    applyBounds();
    // Fonts and row height apply even without a dataset; the column layout and the sort texts need
    // one.
    if (!dataset()) return;
    applyLayout();
    completeSortTexts();
}

void ToolGrid::completeSortTexts() {
    // Fills only empty display texts, from the display labels of the listed columns joined by
    // commas. Columns "A" (label "Alpha") and an unknown "B" give "Alpha,B".
    for (TSortInfoItem& item : SortInfo.items) {
        if (!item.DisplayText.isEmpty()) continue;
        QStringList labels;
        for (const TColumnInfo& column : item.ColumnInfoList.items) {
            const QString name = column.ColumnName.trimmed();
            const GridField* field = dataset()->findField(name);
            labels.append(field ? field->displayLabel() : name);
        }
        item.DisplayText = labels.join(u',');
    }
}

void ToolGrid::applyLayout() {
    GridDataset* ds = dataset();
    // An empty layout leaves the fields as they are, instead of hiding them all.
    if (!ds || selected.isEmpty()) return;
    ds->disableControls();
    OnExit enable([ds] { ds->enableControls(); });
    // Every field is hidden first, so fields missing from the layout stay hidden.
    for (GridField* field : ds->fields()) field->setVisible(false);
    for (int i = 0; i < selected.size(); ++i) {
        const QStringList pieces = selected[i].split(u'\t', Qt::SkipEmptyParts);
        // A line's position sets the field's index, even when its name is unknown and it is
        // skipped; only the first piece (the name) is read.
        if (pieces.isEmpty()) continue;
        if (GridField* field = ds->findField(pieces.first())) {
            field->setIndex(i);
            field->setVisible(true);
        }
    }
}

void ToolGrid::rebuildLayout() {
    GridDataset* ds = dataset();
    if (!ds) return;
    // Writes the visible fields in the same name, width and label order that applyLayout reads.
    selected.clear();
    for (const GridField* field : ds->visibleFields())
        selected.append(field->name() + u'\t' + QString::number(field->displayWidth()) + u'\t' +
                        field->displayLabel());
}

QString ToolGrid::clipboardCell(const GridField& field, const QVariant& value) {
    QString text = field.displayText(value);
    // Text cells are quoted with doubled inner quotes and CRs removed, so a line feed can stay
    // inside the quotes: He said "hi" becomes "He said ""hi""".
    if (isTextKind(field.kind())) {
        text.remove(u'\r');
        text.replace(u'"', QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    // Tabs separate the cells, so one inside a value (quoted or not) is removed.
    text.remove(u'\t');
    return text;
}

void ToolGrid::copyToClipboard(const QString& firstLine) {
    GridDataset* ds = dataset();
    if (!ds || !ds->isOpen()) return;
    const QList<GridField*> fields = ds->visibleFields();
    // The text holds the given first line (the caption), a header of display labels, then one line
    // per record. Each cell is followed by a tab, so every line ends with a tab before CRLF.
    QString text = firstLine + QStringLiteral("\r\n");
    for (const GridField* field : fields) text += field->displayLabel() + u'\t';
    text += QStringLiteral("\r\n");
    const bool done = walkWithProgress(*ds, QStringLiteral("Kopiranje v odložišče"), ds->recordCount(),
                                       [&](ProgressWindow& progress) {
                                           for (ds->first(); !ds->eof(); ds->next()) {
                                               for (const GridField* field : fields)
                                                   text += clipboardCell(*field, ds->value(*field)) + u'\t';
                                               text += QStringLiteral("\r\n");
                                               progress.step();
                                           }
                                       });
    if (!done) return; // cancelled by the user: the clipboard keeps what it had
    // The walk moves the current record. Only after a complete walk is the dataset put back on its
    // first record; a cancelled one stays where it stopped.
    ds->first();
    QApplication::clipboard()->setText(text);
}

void ToolGrid::refreshLabelText() {
    if (!label_) return;
    label_->setText(labelText_);
    label_->setToolTip(labelText_);
    // The filter's part of the band, when shown, ends the caption.
    const int end = filtered() && filterLabel_ ? filterLabel_->x() - 8 : width() - LabelWidthReserve;
    label_->resize(std::max(end - (filtered() ? label_->x() : 0), 0), label_->sizeHint().height());
}

bool ToolGrid::filtered() const { return dataset() && dataset()->isOpen() && dataset()->isFiltered(); }

QString ToolGrid::filterCaption() const {
    if (!filtered()) return {};
    const GridDataset& ds = *dataset();
    const GridField* field = ds.findField(ds.filter().fieldName);
    // Uses the field's display label when the field is found, otherwise the stored field name.
    return QStringLiteral("Filter: ") +
           filterDescription(field ? field->displayLabel() : ds.filter().fieldName, ds.filter());
}

void ToolGrid::refreshFilterBand() {
    if (!filterLabel_ || !filterClear_) return;
    // The band is shown only while a filter is on and the grid has a parent and is visible;
    // hideEvent relies on this to hide it.
    const bool show = filtered() && parentWidget() && isVisible();
    if (show) {
        const GridDataset& ds = *dataset();
        const QString text =
            filterCaption() + QStringLiteral(" – %1 od %2 vrstic").arg(ds.recordCount()).arg(ds.unfilteredCount());
        filterLabel_->setText(text);
        filterLabel_->setToolTip(text);
        filterClear_->adjustSize();
        const int height = filterClear_->height();
        const int right = parentWidget()->width() - 4;
        filterClear_->move(right - filterClear_->width(), 0);
        // The clear button sits 4 px from the parent's right edge. The text width is its size
        // hint, capped at the larger of half the room and the room less 200. With a parent 1000 px
        // wide and a 100 px button, the room is 888 and the cap is 688; with a room of 300, the
        // cap is 150.
        const int room = std::max(right - filterClear_->width() - 8, 0);
        const int textWidth = std::min(filterLabel_->sizeHint().width(), std::max(room / 2, room - 200));
        filterLabel_->setGeometry(filterClear_->x() - 6 - textWidth, 0, textWidth, height);
        filterLabel_->show();
        filterClear_->show();
        // Raised so they are drawn above the grid.
        filterLabel_->raise();
        filterClear_->raise();
    } else {
        filterLabel_->hide();
        filterClear_->hide();
    }
    // Always runs last, because the caption's width depends on where the filter text now sits.
    refreshLabelText();
}

void ToolGrid::chooseFilter() {
    GridDataset* ds = dataset();
    if (!ds || !ds->isOpen()) return;
    FilterDialog dialog(window());
    // The dialog offers the current column's field first.
    dialog.prepare(*ds, fieldAt(currentIndex().column()));
    if (dialog.exec() != QDialog::Accepted) return;
    // Cancelled, the rows shown stay as they were.
    walkWithProgress(*ds, QStringLiteral("Filtriranje"), ds->unfilteredCount(), [&](ProgressWindow& progress) {
        ds->setFilter(dialog.filter(), [&progress] { progress.step(); });
    });
}

void ToolGrid::clearFilter() {
    // The band and the grid's bounds are refreshed even without a dataset.
    if (GridDataset* ds = dataset()) ds->clearFilter();
    refreshFilterBand();
    applyBounds();
}

void ToolGrid::setLabelText(const QString& text) {
    labelText_ = text;
    refreshLabelText();
}

void ToolGrid::setLabelAlign(TLabelAlign align) {
    labelAlign_ = align;
    if (label_) label_->setVisible(label_->parentWidget() && isVisible() && align != laNone);
    refreshLabelText();
}

void ToolGrid::setLabelSpacing(int pixels) {
    labelSpacing_ = pixels;
    refreshLabelText();
    applyBounds();
}

// True for either ssHorizontal or ssBoth.
bool ToolGrid::ShowHorzScrollBar() const { return ScrollBars() == ssHorizontal || ScrollBars() == ssBoth; }

// Chooses only between horizontal bars and none.
void ToolGrid::setShowHorzScrollBar(bool show) { setScrollBars(show ? ssHorizontal : ssNone); }

void ToolGrid::setShowVertscrollBar(bool show) {
    showVertScrollBar_ = show;
    // Turning it off forces the vertical bar away; turning it on re-applies the current ScrollBars
    // setting. paintEvent enforces the off state again.
    if (!show) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else setScrollBars(ScrollBars());
}

void ToolGrid::setGridButtons(GridButtons buttons) {
    gridButtons_ = buttons;
    // Re-attaches only when the shared toolbar currently serves this grid, so its buttons follow
    // the new set.
    if (GridToolBar* bar = GridToolBar::existing(); bar && bar->owner() == this) bar->attach(*this);
}

void ToolGrid::setFillsParent(bool fill) {
    fillParent_ = fill;
    applyBounds();
}

void ToolGrid::applyBounds() {
    QWidget* parent = parentWidget();
    if (!fillParent_ || !parent) return;
    const QRect area = parent->rect();
    // The band stays while a filter is on, so that it always says so and can be cleared.
    if (((hasFocus() || keepToolBar_) && toolBarShown_) || filtered()) {
        int band = label_ ? label_->height() : 0;
        if (filtered() && filterClear_) band = std::max(band, filterClear_->height());
        // Band height: the caption's height, or the clear button's when that is taller and a
        // filter is on, plus the spacing. 16, 24 and 2 put the grid at y 26, that much shorter
        // than the parent.
        band += labelSpacing_;
        setGeometry(0, band, area.width(), area.height() - band);
    } else {
        setGeometry(0, 0, area.width(), area.height());
    }
}

void ToolGrid::showToolBar() {
    refreshLabelText();
    // Set before applyBounds so that the band is reserved for the toolbar.
    toolBarShown_ = true;
    GridToolBar::instance().attach(*this);
    // The caption starts right after the toolbar's buttons and the spacing.
    if (label_) label_->move(GridToolBar::FirstButtonLeft + GridToolBar::totalWidth() + labelSpacing_, 0);
    applyBounds();
}

void ToolGrid::hideToolBar() {
    // Title text goes back to the palette's button-text colour; focusInEvent sets dark blue.
    setTitleFontColor(QApplication::palette().color(QPalette::ButtonText));
    toolBarShown_ = false;
    applyBounds();
    if (GridToolBar* bar = GridToolBar::existing()) bar->detach(*this);
}

void ToolGrid::sortChoicePicked(const TSortInfoItem* item) {
    // indexOf gives -1 for an item not in SortInfo; the handler runs only for a valid index.
    sortChoiceIndex_ = SortInfo.indexOf(item);
    if (OnCustomSort && sortChoiceIndex_ >= 0 && sortChoiceIndex_ < SortInfo.count())
        OnCustomSort(*this, SortInfo.items[size_t(sortChoiceIndex_)]);
}

void ToolGrid::defaultZoom() {
    const GridToolBar::ZoomHandler& handler = GridToolBar::zoomHandler();
    GridDataset* ds = dataset();
    // Controls stay enabled when nothing is called.
    if (!handler || !ds) return; // no zoom handler in this system: the zoom does nothing
    ds->disableControls();
    OnExit enable([ds] { ds->enableControls(); });
    handler(nullptr, ds, 0);
}

void ToolGrid::runTool(GridTool tool) {
    GridDataset* ds = dataset();
    const bool open = ds && ds->isOpen();
    // Does nothing when no handler is registered for the tool.
    const auto runHandler = [this, tool] {
        if (const GridToolBar::ToolHandler& handler = GridToolBar::toolHandler(tool)) handler(*this);
    };
    switch (tool) {
    case GridTool::Zoom:
        // Each tool checks its own button flag and the dataset's state first. PrintGroup, Graph
        // and Export run their handler without such checks.
        if (!gridButtons_.contains(gbZoom)) return;
        if (OnZoom) OnZoom(*this);
        else defaultZoom();
        return;
    case GridTool::View:
        if (gridButtons_.contains(gbView) && ds) runHandler();
        return;
    case GridTool::Print:
        if (!gridButtons_.contains(gbPrint) || !open) return;
        if (OnPrint) OnPrint(*this);
        else {
            // The caption text is brought up to date before the print handler runs.
            refreshLabelText();
            runHandler();
        }
        return;
    case GridTool::PrintGroup:
    case GridTool::Graph:
    case GridTool::Export:
        runHandler();
        return;
    case GridTool::Locate:
        if (gridButtons_.contains(gbLocate) && open) runHandler();
        return;
    case GridTool::Refresh: {
        if (!open) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The cursor is restored even if refresh() throws.
        OnExit restore([] { QApplication::restoreOverrideCursor(); });
        ds->refresh();
        return;
    }
    case GridTool::Sort:
        if (gridButtons_.contains(gbSort)) runHandler();
        return;
    case GridTool::TitleWordWrap:
        setTitleWordwrap(!TitleWordwrap());
        return;
    case GridTool::CopyToClip:
        if (open) copyToClipboard(labelText_);
        return;
    case GridTool::Filter:
        if (gridButtons_.contains(gbFilter) && open) chooseFilter();
        return;
    }
}

void ToolGrid::layoutChanged() {
    refreshFilterBand();
    applyBounds();
}

void ToolGrid::columnWidthChanged(GridField*) { rebuildLayout(); }

void ToolGrid::titleClicked(int column) {
    DataGrid::titleClicked(column);
    // The column whose title was clicked becomes the current one: the tools that ask for a column
    // (filter) offer it.
    if (model() && column >= 0 && column < model()->columnCount())
        selectionModel()->setCurrentIndex(model()->index(std::max(currentIndex().row(), 0), column),
                                          QItemSelectionModel::NoUpdate);
    setFocus(Qt::MouseFocusReason);
    // Each click on a title toggles the toolbar.
    if (toolBarShown_) hideToolBar();
    else showToolBar();
}

void ToolGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        try {
            runTool(GridTool::Zoom);
        } catch (const std::exception& error) {
            GridToolBar::reportError(error);
        }
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers().testFlag(Qt::ControlModifier)) {
        e->accept(); // records are never deleted from a grid
        return;
    }
    DataGrid::keyPressEvent(e);
}

void ToolGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    DataGrid::mouseDoubleClickEvent(e);
    try {
        runTool(GridTool::Zoom);
    } catch (const std::exception& error) {
        GridToolBar::reportError(error);
    }
}

void ToolGrid::focusInEvent(QFocusEvent* e) {
    DataGrid::focusInEvent(e);
    // The title turns dark blue while the grid has the keyboard. The bounds are redone because the
    // band depends on hasFocus.
    setTitleFontColor(QColor(Qt::darkBlue));
    applyBounds();
}

void ToolGrid::focusOutEvent(QFocusEvent* e) {
    DataGrid::focusOutEvent(e);
    // Another window or a popup taking the keyboard is not leaving the grid.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    // With keepToolBar_ set, the toolbar stays when focus moves to a widget that is not a grid,
    // such as a toolbar button; moving to another grid still hides it.
    if (keepToolBar_ && !qobject_cast<DataGrid*>(QApplication::focusWidget())) return;
    hideToolBar();
}

void ToolGrid::showEvent(QShowEvent* e) {
    DataGrid::showEvent(e);
    if (label_ && label_->parentWidget() && labelAlign_ != laNone) {
        label_->show();
        // Stacked under the grid, so the grid covers it wherever they overlap.
        label_->stackUnder(this);
    }
    refreshFilterBand();
    applyBounds();
}

void ToolGrid::hideEvent(QHideEvent* e) {
    DataGrid::hideEvent(e);
    if (label_) label_->hide();
    // The grid is no longer visible, so this hides the filter band.
    refreshFilterBand();
}

void ToolGrid::resizeEvent(QResizeEvent* e) {
    DataGrid::resizeEvent(e);
    // The caption's width is derived from the grid's width.
    refreshLabelText();
}

void ToolGrid::paintEvent(QPaintEvent* e) {
    // Keeps the vertical bar off even if a later scroll-bar setting turned it back on.
    if (!showVertScrollBar_ && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataGrid::paintEvent(e);
}
