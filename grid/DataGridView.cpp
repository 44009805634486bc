/*
 * Shows a GridDataset as a Qt table and keeps the table's current row and the dataset's current
 * record in step in both directions. DataGridView attaches to the dataset's model and tells the
 * dataset which rows are on screen whenever scrolling, resizing or a relayout changes them. Column
 * widths come from each field's display width in characters, and on opening they widen to fit
 * titles and the rows already read. Widths the user drags are converted back into characters on
 * the field. DataGridHeader paints the title row from the grid's title font, title colour, sort
 * colour and word-wrap setting, so each setter for those repaints the header viewport.
 */
#include "grid/DataGridView.h"

#include "grid/GridDataset.h"
#include "grid/GridDatasetModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QHelpEvent>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Fixed title-row height in pixels when titles word-wrap; titleWidth also derives from it how many
// text lines a wrapped title may use.
constexpr int WordWrapTitleHeight = 45;
// Pixels added to a column beyond its characters: columnWidthFor adds it once, contentWidth adds
// it twice (both sides), and cutCellText subtracts it from a cell's room.
constexpr int ColumnPadding = 4;
/// A column fitted to its content grows no wider than this (long texts stay cut).
constexpr int MaxFittedColumnWidth = 400;

} // namespace

// ---------------------------------------------------------------------------------------------
// DataGridHeader

DataGridHeader::DataGridHeader(DataGridView* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    // Clicks emit sectionClicked, which the grid turns into titleClick and titleClicked; section
    // highlighting is off so the current cell does not change how titles look.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Draws every title itself: a raised panel, or a sunken one filled with the grid's sort colour
// when the column's field is the marked sort field, then the caption inside the inner area.
void DataGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    const GridField* field = grid_->fieldAt(logicalIndex);
    // A column without a field is never marked, even while markedSortField is null.
    const bool marked = field && field == grid_->markedSortField();
    const QColor background = marked ? grid_->SortColor() : palette().color(QPalette::Button);
    painter->setFont(grid_->titleFont());
    painter->fillRect(rect, background);
    // The panel is drawn over the first fill and the inset is filled again, so the bevel stays one
    // pixel wide and the caption sits on a flat colour.
    qDrawShadePanel(painter, rect, palette(), marked, 1);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    painter->fillRect(inner.adjusted(1, 1, -1, -1), background);

    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    Qt::Alignment align = Qt::AlignLeft;
    // Only the field's horizontal alignment is kept; vertical centring is added in both branches
    // below.
    if (field) align = field->alignment() & Qt::AlignHorizontal_Mask;
    const QRect textRect = inner.adjusted(2, 1, -2, -1);
    painter->setPen(grid_->titleFontColor());
    // Wrapped captions rely on the fixed WordWrapTitleHeight row; single-line captions are elided
    // at the right to the text rectangle's width.
    if (grid_->TitleWordwrap()) {
        painter->drawText(textRect, int(align | Qt::AlignVCenter | Qt::TextWordWrap), caption);
    } else {
        const QString shown = painter->fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// DataGridView

DataGridView::DataGridView(QWidget* parent)
    : QTableView(parent), header_(new DataGridHeader(this)),
      sortColor_(QApplication::palette().color(QPalette::Highlight)),
      options_(Option::Editing | Option::Titles | Option::Indicator | Option::ColumnResize | Option::ColLines |
               Option::RowLines | Option::Tabs | Option::ConfirmDelete | Option::CancelOnExit),
      titleFontColor_(QApplication::palette().color(QPalette::ButtonText)) {
    // The header's viewport is filtered so eventFilter can tell a user's drag on a title border
    // from resizes made by code.
    setHorizontalHeader(header_);
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        Q_EMIT titleClick(column);
        titleClicked(column);
    });
    connect(header_, &QHeaderView::sectionResized, this, &DataGridView::onSectionResized);
    // Scrolling changes which rows are on screen, so the dataset is told after every scroll step.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleRows(); });

    // Every row has the same height: the header never measures rows, which keeps a grid over
    // millions of rows as quick as one over ten.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Allows row heights down to one pixel, matching setRowHeight's clamp.
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    titleFont_ = font();
    // Pushes the default option set into the headers, selection and grid-line settings so the
    // widgets match options_ from the start.
    setOptions(options_);
    // Row height is the data font's height plus four pixels, the same rule setDataFont uses.
    setRowHeight(fontMetrics().height() + 4);
    updateTitleHeight();
}

DataGridView::~DataGridView() {
    for (const auto& c : connections_) disconnect(c);
}

GridDatasetModel* DataGridView::datasetModel() const { return dataset_ ? dataset_->model() : nullptr; }

GridField* DataGridView::fieldAt(int column) const {
    GridDatasetModel* m = datasetModel();
    return m ? m->fieldAt(column) : nullptr;
}

// Old connections are dropped and the marked sort field cleared (it points at the previous
// dataset's fields) before the new model is set. The selection-model connection is made after
// setModel because setModel replaces the view's selection model. Passing nullptr leaves the grid
// with no model and no connections.
void DataGridView::setDataset(GridDataset* dataset) {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    markedSortField_ = nullptr;
    dataset_ = dataset;
    setModel(dataset ? dataset->model() : nullptr);
    if (!dataset) return;
    // A reset refits columns to their content as on opening and selects the current record again.
    connections_ << connect(dataset, &GridDataset::dataReset, this, [this] {
        markedSortField_ = nullptr;
        applyColumns(true);
        followCurrent(dataset_->recNo());
    });
    connections_ << connect(dataset, &GridDataset::fieldsChanged, this, [this] { applyColumns(); });
    connections_ << connect(dataset, &GridDataset::currentChanged, this, &DataGridView::followCurrent);
    // While controls were disabled followCurrent ignored every move, so the current record is
    // followed once here and the viewport repainted.
    connections_ << connect(dataset, &GridDataset::controlsEnabled, this, [this] {
        setUpdatesEnabled(true);
        followCurrent(dataset_->recNo());
        viewport()->update();
    });
    // dataset_ is a QPointer and clears itself; only the model has to be detached.
    connections_ << connect(dataset, &GridDataset::destroyed, this, [this] { setModel(nullptr); });
    connections_ << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                            [this](const QModelIndex& current) {
                                // followingDataset_ is true while followCurrent moves the
                                // selection itself, so the grid's own move is not sent back to the
                                // dataset as a new record number.
                                if (followingDataset_ || !dataset_ || dataset_->controlsDisabled()) return;
                                if (current.isValid()) dataset_->setRecNo(current.row());
                            });
    // A grid stops repainting while its dataset's controls are disabled (long walks move the
    // current record thousands of times).
    connections_ << connect(dataset, &GridDataset::controlsDisabling, this, [this] { setUpdatesEnabled(false); });
    // A newly attached dataset is laid out as on opening, fitting columns to their content.
    applyColumns(true);
    followCurrent(dataset->recNo());
}

int DataGridView::titleWidth(const QString& title) const {
    const QFontMetrics metrics(titleFont_);
    const int whole = metrics.horizontalAdvance(title);
    if (!titleWordwrap_) return whole;
    // Word-wrapped titles take the narrowest width at which they still fit the title row's lines.
    const int lines = std::max(1, (WordWrapTitleHeight - 4) / metrics.lineSpacing());
    const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
    // Greedy wrap: a word joins the current line if it still fits after a space, else starts a new
    // line; a word wider than the width still takes a line of its own, which is why the search
    // starts at the widest word.
    const auto linesAt = [&](int width) {
        int count = 1;
        int used = 0;
        for (const QString& word : words) {
            const int w = metrics.horizontalAdvance(word);
            const int next = used == 0 ? w : used + metrics.horizontalAdvance(u' ') + w;
            if (used > 0 && next > width) {
                ++count;
                used = w;
            } else {
                used = next;
            }
        }
        return count;
    };
    int low = 0;
    for (const QString& word : words) low = std::max(low, metrics.horizontalAdvance(word));
    // The whole title always fits on one line, so high already passes the test; a title with no
    // words gives 0.
    int high = std::max(whole, low);
    while (low < high) {
        const int mid = (low + high) / 2;
        if (linesAt(mid) <= lines) high = mid;
        else low = mid + 1;
    }
    return low;
}

// Widest of the title and the displayed texts of the cached rows, measured in the data font, plus
// padding on both sides and capped: a widest text of 120 gives 128, one of 500 gives 400. A column
// without a field, or no dataset, gives 0.
int DataGridView::contentWidth(int column) const {
    const GridDatasetModel* m = datasetModel();
    const GridField* field = m ? m->fieldAt(column) : nullptr;
    if (!field || !dataset_) return 0;
    int widest = titleWidth(field->displayLabel());
    const QFontMetrics data = fontMetrics();
    // Only the rows already read: opening never reads further for a width.
    const int rows = std::min(dataset_->recordCount(), GridDataset::ChunkSize);
    for (int r = 0; r < rows; ++r) {
        const QVector<QVariant>* row = dataset_->cachedRow(r);
        // Stops at the first row that is not cached, so cached rows after a gap are not measured.
        if (!row) break;
        widest = std::max(widest, data.horizontalAdvance(m->data(m->index(r, column)).toString()));
    }
    return std::min(widest + 2 * ColumnPadding, MaxFittedColumnWidth);
}

// applyingColumns_ makes onSectionResized ignore the sectionResized signals that setColumnWidth
// raises here, so laying out never writes widths back to the fields. Fitted columns only grow: the
// field's width is their minimum.
void DataGridView::applyColumns(bool fitContent) {
    GridDatasetModel* m = datasetModel();
    if (!m) return;
    applyingColumns_ = true;
    for (int c = 0; c < m->columnCount(); ++c) {
        GridField* f = m->fieldAt(c);
        if (!f) continue;
        const int width = columnWidthFor(f->displayWidth());
        setColumnWidth(c, fitContent ? std::max(width, contentWidth(c)) : width);
    }
    applyingColumns_ = false;
    updateVisibleRows();
    layoutChanged();
}

// Selects the dataset's current record and scrolls it into view, keeping the current column
// clamped to the last one, or column 0 when no cell is current. Out-of-range rows and a model
// without columns only refresh the visible-row range; nothing happens while controls are disabled.
void DataGridView::followCurrent(int row) {
    if (!dataset_ || dataset_->controlsDisabled() || !model()) return;
    if (!updatesEnabled()) setUpdatesEnabled(true);
    followingDataset_ = true;
    if (row >= 0 && row < model()->rowCount() && model()->columnCount() > 0) {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex index = model()->index(row, std::min(column, model()->columnCount() - 1));
        // With RowSelect the whole row is selected, matching the SelectRows behaviour that
        // setOptions sets.
        selectionModel()->setCurrentIndex(index, options_.testFlag(Option::RowSelect)
                                                     ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                     : QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    followingDataset_ = false;
    updateVisibleRows();
}

// rowAt gives -1 outside the rows: an empty grid starts at 0, and a viewport taller than the rows
// ends at the last record. Example: 5 records in a tall viewport give 0..4; 0 records give 0..-1.
void DataGridView::updateVisibleRows() {
    if (!dataset_) return;
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = dataset_->recordCount() - 1;
    dataset_->setVisibleRows(std::max(first, 0), last);
}

void DataGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateVisibleRows();
}

// The base grid refuses sorting on every field, so titleClicked marks a column only when a
// subclass overrides this.
bool DataGridView::canSortOnField(const GridField*) const { return false; }

void DataGridView::titleClicked(int column) {
    GridField* field = fieldAt(column);
    if (field && canSortOnField(field)) {
        markedSortField_ = field;
        // Repainted so the newly marked column is drawn sunken in the sort colour.
        header_->viewport()->update();
    }
}

// Empty hook; applyColumns calls it after each layout.
void DataGridView::layoutChanged() {}

// Empty hook; onSectionResized calls it after a dragged width was written to the field.
void DataGridView::columnWidthChanged(GridField*) {}

// A press on the header viewport opens a possible drag. The release is handled first, so resizes
// it causes still see writeBackWidths_ set, and the flag is cleared through the event queue only
// after events already queued.
bool DataGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_->viewport()) {
        // Only widths the user drags are written back to the fields.
        if (event->type() == QEvent::MouseButtonPress) writeBackWidths_ = true;
        else if (event->type() == QEvent::MouseButtonRelease) {
            const bool handled = QTableView::eventFilter(watched, event);
            QMetaObject::invokeMethod(this, [this] { writeBackWidths_ = false; }, Qt::QueuedConnection);
            return handled;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Consumes every tooltip event on the viewport: shows the cell's whole text when its column cuts
// it, else hides any tooltip; passing the cell's rectangle makes Qt hide the tooltip once the
// mouse leaves that cell.
bool DataGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A value cut by its column ("1.280…") is read whole on hover; one that fits needs no tooltip.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = cutCellText(indexAt(help->pos()));
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, viewport(), visualRect(indexAt(help->pos())));
        return true;
    }
    return QTableView::viewportEvent(event);
}

// A cell counts as cut when its text, measured in the data font, is wider than its visual width
// less ColumnPadding; a 60-pixel column leaves 56 pixels of room. Invalid indexes give an empty
// string.
QString DataGridView::cutCellText(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    const int room = visualRect(index).width() - ColumnPadding;
    return fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

// Writes a user-dragged width back into the field as characters; resizes during applyColumns or
// outside a header drag are ignored.
void DataGridView::onSectionResized(int column, int, int newSize) {
    if (applyingColumns_ || !writeBackWidths_) return;
    GridField* field = fieldAt(column);
    if (!field) return;
    applyingColumns_ = true; // the field's change lays out the columns again; keep the user's width
    field->setDisplayWidth(charactersFor(newSize));
    applyingColumns_ = false;
    columnWidthChanged(field);
}

// Negative counts count as 0, so the result is at least ColumnPadding. Example: 10 characters with
// a zero-digit width of 7 pixels give 10 * 7 + 4 = 74.
int DataGridView::columnWidthFor(int characters) const {
    return std::max(characters, 0) * fontMetrics().horizontalAdvance(u'0') + ColumnPadding;
}

// Inverse of columnWidthFor, rounded to the nearest character and at least 1: 74 pixels at 7 per
// digit give (74 - 4 + 3) / 7 = 10, so a width survives the round trip. The digit width is kept at
// least 1 so the division never divides by zero.
int DataGridView::charactersFor(int pixels) const {
    const int digit = std::max(fontMetrics().horizontalAdvance(u'0'), 1);
    return std::max((pixels - ColumnPadding + digit / 2) / digit, 1);
}

void DataGridView::setSortColor(const QColor& color) {
    sortColor_ = color;
    header_->viewport()->update();
}

// Changing wrap changes the header height and how titleWidth measures; columns are not refitted
// here.
void DataGridView::setTitleWordwrap(bool on) {
    if (titleWordwrap_ == on) return;
    titleWordwrap_ = on;
    updateTitleHeight();
    header_->viewport()->update();
}

// Titles and Indicator show the two headers, ColumnResize lets the user drag title borders, either
// ColLines or RowLines turns the whole grid on, RowSelect and MultiSelect pick selection behaviour
// and mode, Tabs enables tab-key navigation.
void DataGridView::setOptions(Options options) {
    options_ = options;
    header_->setVisible(options.testFlag(Option::Titles));
    verticalHeader()->setVisible(options.testFlag(Option::Indicator));
    header_->setSectionResizeMode(options.testFlag(Option::ColumnResize) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
    setShowGrid(options.testFlag(Option::ColLines) || options.testFlag(Option::RowLines));
    setSelectionBehavior(options.testFlag(Option::RowSelect) ? SelectRows : SelectItems);
    setSelectionMode(options.testFlag(Option::MultiSelect) ? ExtendedSelection : SingleSelection);
    setTabKeyNavigation(options.testFlag(Option::Tabs));
}

// The font is kept for painting and measuring and also set on the header; the title height follows
// it.
void DataGridView::setTitleFont(const QFont& font) {
    titleFont_ = font;
    header_->setFont(font);
    updateTitleHeight();
    header_->viewport()->update();
}

void DataGridView::setTitleFontColor(const QColor& color) {
    titleFontColor_ = color;
    header_->viewport()->update();
}

// Column widths are counted in characters of the data font, so they are recomputed and refitted
// after the font changes.
void DataGridView::setDataFont(const QFont& font) {
    setFont(font);
    setRowHeight(QFontMetrics(font).height() + 4);
    applyColumns(true);
}

// Sets the default section size, which every row uses because the vertical header is in Fixed
// mode; values below 1 become 1.
void DataGridView::setRowHeight(int pixels) { verticalHeader()->setDefaultSectionSize(std::max(pixels, 1)); }

int DataGridView::rowHeight() const { return verticalHeader()->defaultSectionSize(); }

void DataGridView::updateTitleHeight() {
    // Word-wrapped titles get the fixed 45-pixel row; otherwise the row is the title font's height
    // plus 6 pixels.
    header_->setFixedHeight(titleWordwrap_ ? WordWrapTitleHeight : QFontMetrics(titleFont_).height() + 6);
}

// ---------------------------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget* parent) : DataGridView(parent) {}

// ssNone hides both bars and ssBoth lets both appear as needed; the style is stored so ScrollBars
// reports it.
void DataGrid::setScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
