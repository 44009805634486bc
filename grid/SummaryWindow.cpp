/*
 * Runs a single summary window that copies the visible fields of a grid's dataset into a local
 * table and lists them sorted, or grouped with totals. prepare defines the local fields (the row
 * counter "N" first, then each visible field) and builds the header strip; the strip's column
 * order and the group and sum lists decide what a listing shows. The first listing after prepare
 * copies the dataset once, and sortListing or groupListing then open a query over the local table
 * in one of two read-only result grids. closing and prepare release both result queries before the
 * local table is closed. exportTo writes any dataset's visible fields through a chosen writer.
 */
#include "grid/SummaryWindow.h"

#include "grid/GridToolBar.h"
#include "grid/ToolGrid.h"
#include "grid/ProgressWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Set by instance() and cleared by the destructor, so it never points at a deleted window.
GridSummaryWindow* theWindow = nullptr;

// lbGroup items keep their marked state under this role; every list item keeps its field's
// position in fields_ under Qt::UserRole.
constexpr int MarkedRole = Qt::UserRole + 1;
// The counter field, always at position 0 of fields_; each copied row stores 1 in it, so its sum
// is the number of rows.
const QString CountField = QStringLiteral("N");
// Put before the label of a group line that is not marked.
const QString UnmarkedPrefix = QStringLiteral("××");

// Restores the cursor on every way out of a listing or export, exceptions included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// Disables a dataset's controls for the lifetime of the object.
class ControlsOff {
public:
    explicit ControlsOff(GridDataset& dataset) : dataset_(dataset) { dataset_.disableControls(); }
    ~ControlsOff() { dataset_.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    GridDataset& dataset_;
};

/// Hides the progress window however a walk ends.
class ProgressShown {
public:
    // The window is shown on construction and hidden on destruction, so a cancel or a failure
    // during a walk also hides it.
    ProgressShown(const QString& title, int maximum) { ProgressWindow::instance().start(title, maximum); }
    ~ProgressShown() { ProgressWindow::instance().finish(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
};

// The kinds that proposeDefaultGrouping takes as group columns.
bool isGroupKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::String:
    case FieldKind::FixedChar:
    case FieldKind::WideString:
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Date:
    case FieldKind::DateTime:
        return true;
    default:
        return false;
    }
}

bool isFloatKind(FieldKind kind) { return kind == FieldKind::Float || kind == FieldKind::Currency; }

/// Dates are kept in the local table as sortable text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss").
QVariant localValue(FieldKind kind, const QVariant& value) {
    // Invalid and null values are passed on unchanged.
    if (!value.isValid() || value.isNull()) return value;
    // A Date field given a QDateTime keeps only the date part.
    if (kind == FieldKind::Date && (value.metaType().id() == QMetaType::QDate ||
                                    value.metaType().id() == QMetaType::QDateTime))
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (kind == FieldKind::DateTime && value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A DateTime field given a QDate gets the time 00:00:00.
    if (kind == FieldKind::DateTime && value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    return value;
}

/// Text of a local value in a result: numbers by the local field's format, dates as the grid shows them.
QString resultText(FieldKind kind, const QString& format, const GridField& field, const QVariant& value) {
    // Null values show as empty text.
    if (!value.isValid() || value.isNull()) return {};
    if (isFloatKind(kind)) return formatNumber(value.toDouble(), format);
    if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
        const QString text = value.toString();
        // Reads the date from the first ten characters of the stored text; a text that is not such
        // a date falls through to the field's default text.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid()) {
            QString shown = date.toString(QStringLiteral("dd.MM.yyyy"));
            // For a DateTime the nine characters after the date (the space and the time) are kept
            // after the shown date.
            if (kind == FieldKind::DateTime && text.size() >= 19) shown += text.mid(10, 9);
            return shown;
        }
    }
    return field.defaultText(value);
}

// Counts the '0' and '#' characters right after the first point, up to the first other character:
// "#,##0.00" gives 2, and a format without a point gives 0.
int formatDecimals(const QString& format) {
    const qsizetype point = format.indexOf(u'.');
    if (point < 0) return 0;
    int digits = 0;
    for (qsizetype i = point + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i) ++digits;
    return digits;
}

/// Paints the group columns of the grouped listing in the caption colours.
class GroupColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Group columns take the highlight colours of the active palette, and their font is made
    // neither bold nor italic.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QPalette& pal = QApplication::palette();
        option->backgroundBrush = pal.color(QPalette::Active, QPalette::Highlight);
        option->palette.setColor(QPalette::Text, pal.color(QPalette::Active, QPalette::HighlightedText));
        option->font.setBold(false);
        option->font.setItalic(false);
    }
};

} // namespace

GridSummaryWindow& GridSummaryWindow::instance() {
    if (!theWindow) {
        theWindow = new GridSummaryWindow();
        qAddPostRoutine([] { delete theWindow; }); // the destructor clears theWindow
    }
    return *theWindow;
}

// Unlike instance(), never creates the window and gives null when there is none.
GridSummaryWindow* GridSummaryWindow::existing() { return theWindow; }

GridSummaryWindow::GridSummaryWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Povzetki"));
    resize(700, 395);
    QFont font(QStringLiteral("Arial CE"), 8);
    font.setBold(true);
    setFont(font);
    QPalette pal = palette();
    // The window's background takes the highlight colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    setPalette(pal);
    setAutoFillBackground(true);

    title = new QPlainTextEdit(this);
    title->setFixedHeight(26);
    title->setAccessibleName(QStringLiteral("Naslov"));
    tabBar = new QTabBar(this);
    tabBar->addTab(QStringLiteral("Nastavitve"));
    tabs = new QStackedWidget(this);

    // Settings page.
    auto* settings = new QWidget(tabs);
    dbgTemp = new QTableView(settings);
    dbgTemp->setFixedHeight(36);
    dbgTemp->setAccessibleName(QStringLiteral("Stolpci"));
    dbgTemp->verticalHeader()->hide();
    dbgTemp->horizontalHeader()->setSectionsMovable(true);
    dbgTemp->horizontalHeader()->setSectionsClickable(true);
    dbgTemp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* groupBox = new QGroupBox(QStringLiteral("Sortiranje / grupiranje po :"), settings);
    lbGroup = new QListWidget(groupBox);
    eLine = new QLineEdit(QStringLiteral("Skupaj"), groupBox); // the label of the total rows
    lbGroup->setAccessibleName(QStringLiteral("Sortiranje / grupiranje po"));
    eLine->setAccessibleName(QStringLiteral("Oznaka za skupaj"));
    auto* groupLayout = new QVBoxLayout(groupBox);
    groupLayout->addWidget(lbGroup, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("Oznaka za skupaj :"), groupBox));
    groupLayout->addWidget(eLine);

    auto* sumBox = new QGroupBox(QStringLiteral("Sumarna polja pri grupiranju :"), settings);
    lbSum = new QListWidget(sumBox);
    lbSum->setAccessibleName(QStringLiteral("Sumarna polja pri grupiranju"));
    cbShowSumOp = new QCheckBox(QStringLiteral("Pokaži sumarni operator"), sumBox);
    cbShowSumOp->setChecked(true);
    auto* sumLayout = new QVBoxLayout(sumBox);
    sumLayout->addWidget(lbSum, 1);
    sumLayout->addWidget(cbShowSumOp);

    // Holds the fields left without an operator; it is never shown.
    lbNone = new QListWidget(settings);
    lbNone->setAccessibleName(QStringLiteral("Polja brez vloge"));
    lbNone->hide();
    btnSort = new QPushButton(QStringLiteral("Sortiranje"), settings);
    btnGroup = new QPushButton(QStringLiteral("Grupiranje"), settings);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnSort);
    buttons->addWidget(btnGroup);
    buttons->addStretch();

    auto* panels = new QHBoxLayout;
    panels->addWidget(groupBox, 1);
    panels->addWidget(sumBox, 1);
    panels->addLayout(buttons);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->addWidget(dbgTemp);
    settingsLayout->addLayout(panels, 1);
    tabs->addWidget(settings);

    // Result pages.
    const auto resultGrid = [this](bool indicator) {
        auto* page = new QWidget(tabs);
        auto* grid = new ToolGrid(page);
        grid->setAccessibleName(indicator ? QStringLiteral("Grupirani povzetki") : QStringLiteral("Sortirani povzetki"));
        grid->setFillsParent(true);
        grid->setGridButtons({gbLocate, gbPrint, gbGraph, gbTitleWordWrap, gbCopyToClip});
        // Rows are selected whole and editing is switched off; only the grouped grid gets the row
        // indicator.
        auto options = (grid->options() | DataGridView::Option::RowSelect) & ~DataGridView::Options(
                                                                                     DataGridView::Option::Editing);
        if (indicator) options |= DataGridView::Option::Indicator;
        grid->setOptions(options);
        grid->setReadOnly(true);
        tabs->addWidget(page);
        return grid;
    };
    dbgQ = resultGrid(false);
    dbgQ->setObjectName(QStringLiteral("dbgQ"));
    dbgQG = resultGrid(true);
    dbgQG->setObjectName(QStringLiteral("dbgQG"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(title);
    layout->addWidget(tabBar);
    layout->addWidget(tabs, 1);

    connect(title, &QPlainTextEdit::textChanged, this, [this] {
        dbgQ->setLabelText(title->toPlainText());
        dbgQG->setLabelText(title->toPlainText());
    });
    // The bar has only the settings tab, so any click on it returns to the settings page.
    connect(tabBar, &QTabBar::tabBarClicked, this, [this] { tabs->setCurrentIndex(tabSettings); });
    connect(dbgTemp->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { titleClicked(dbgTemp->horizontalHeader()->visualIndex(logical)); });
    // A user drag that moves the counter out of the first position, or another column into it,
    // puts the counter back first; moves made by moveFieldTo are ignored through movingColumns_.
    connect(dbgTemp->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (movingColumns_) return;
        if (from == 0 || to == 0) moveFieldTo(0, 0);
    });
    connect(lbGroup, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { toggleGroupMark(lbGroup->row(item)); });
    connect(lbSum, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { cycleOperator(lbSum->row(item)); });
    connect(cbShowSumOp, &QCheckBox::toggled, this, &GridSummaryWindow::setShowSumOperator);
    connect(btnSort, &QPushButton::clicked, this, [this] { runListing(&GridSummaryWindow::sortListing); });
    connect(btnGroup, &QPushButton::clicked, this, [this] { runListing(&GridSummaryWindow::groupListing); });
}

// Releases the queries and the local table before the widgets go, then clears theWindow only if it
// still points here.
GridSummaryWindow::~GridSummaryWindow() {
    closing();
    if (theWindow == this) theWindow = nullptr;
}

// The grids drop their datasets before the datasets are destroyed.
void GridSummaryWindow::releaseQueries() {
    dbgQ->setDataset(nullptr);
    dbgQG->setDataset(nullptr);
    qG_.reset();
    q_.reset();
}

void GridSummaryWindow::closing() {
    // Whatever is copied next time must be copied afresh.
    copied_ = false;
    releaseQueries();
    tTemp.close();
}

void GridSummaryWindow::closeEvent(QCloseEvent* event) {
    closing();
    QWidget::closeEvent(event);
}

// Starts over for a new source: the queries and the local table are released first, because the
// table's fields are defined anew below.
void GridSummaryWindow::prepare(GridDataset& source) {
    copied_ = false;
    source_ = &source;
    releaseQueries();
    tTemp.close();

    lbGroup->clear();
    lbSum->clear();
    lbNone->clear();
    cbShowSumOp->setChecked(true);

    fields_.clear();
    LocalField count;
    count.name = CountField;
    count.kind = FieldKind::Integer;
    count.label = CountField;
    count.width = 1;
    fields_.append(count);
    // The counter is defined first so the local table's columns follow the order of fields_.
    tTemp.fieldDefs().clear();
    tTemp.addFieldDef(CountField, FieldKind::Integer);
    for (const GridField* f : source.visibleFields()) {
        // A source field named N in any case is skipped, as it would clash with the counter.
        if (f->name().compare(CountField, Qt::CaseInsensitive) == 0) continue;
        LocalField local;
        local.name = f->name();
        bool required = false;
        // A field without a text handler is copied with its own kind and size; LOT keeps its kind
        // and size, and its required flag, even with a handler; any other handled field is stored
        // as its display text in a string as wide as its display width.
        if (!f->onGetText()) {
            local.kind = f->kind();
            local.size = f->size();
        } else if (f->name().compare(QStringLiteral("LOT"), Qt::CaseInsensitive) == 0) {
            local.kind = f->kind();
            local.size = f->size();
            required = f->required();
        } else {
            local.kind = FieldKind::String;
            local.size = f->displayWidth();
            local.takesDisplayText = true;
        }
        local.label = f->displayLabel();
        local.width = f->displayWidth();
        // Only numeric fields carry a format, used for results and in resultText.
        if (isNumericKind(local.kind)) local.format = f->displayFormat();
        fields_.append(local);
        tTemp.addFieldDef(local.name, local.kind, local.size, required);
    }
    tTemp.open();
    // The strip is rebuilt after the table is open, with one header section per local field.
    rebuildStrip();
    tabs->setCurrentIndex(tabSettings);
}

void GridSummaryWindow::setTitle(const QString& text) { title->setPlainText(text); }

void GridSummaryWindow::rebuildStrip() {
    // The model has no rows: the strip shows only the column titles, in the order of fields_.
    auto* model = new QStandardItemModel(0, int(fields_.size()), dbgTemp);
    for (int i = 0; i < fields_.size(); ++i) model->setHorizontalHeaderItem(i, new QStandardItem(fields_[i].label));
    QAbstractItemModel* old = dbgTemp->model();
    dbgTemp->setModel(model);
    // The old model is deleted later, after the view has let go of it.
    if (old && old != model) old->deleteLater();
    stripModel_ = model;
    QHeaderView* header = dbgTemp->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Each section is as wide as the larger of the field's display width (at least 2 characters)
    // and its title, plus 8 pixels: 10 characters at 6 pixels and a 40-pixel title give 68.
    const int charWidth = dbgTemp->fontMetrics().averageCharWidth();
    // As wide as the column's values, and its title read whole.
    for (int i = 0; i < fields_.size(); ++i)
        header->resizeSection(i, std::max(std::max(fields_[i].width, 2) * charWidth,
                                          header->fontMetrics().horizontalAdvance(fields_[i].label)) + 8);
}

// Names compare without case; -1 when there is no such field.
int GridSummaryWindow::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const GridSummaryWindow::LocalField& GridSummaryWindow::localField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw GridDatasetError(QStringLiteral("Field '%1' not found").arg(name), QString());
    return fields_[i];
}

// Names in the strip's visual order, which the user may have changed by dragging.
QStringList GridSummaryWindow::columnOrder() const {
    QStringList names;
    const QHeaderView* header = dbgTemp->horizontalHeader();
    for (int position = 0; position < fields_.size(); ++position)
        names.append(fields_[header->logicalIndex(position)].name);
    return names;
}

// Takes a position in fields_ and a visual position; out-of-range and no-op moves are ignored, and
// the guard keeps the sectionMoved handler from reacting.
void GridSummaryWindow::moveFieldTo(int logical, int position) {
    QHeaderView* header = dbgTemp->horizontalHeader();
    const int from = header->visualIndex(logical);
    if (from < 0 || position < 0 || position >= header->count() || from == position) return;
    movingColumns_ = true;
    header->moveSection(from, position);
    movingColumns_ = false;
}

// Moves by visual positions without the guard, so a move from or to position 0 triggers the
// counter correction in the sectionMoved handler.
void GridSummaryWindow::moveColumn(int from, int to) { dbgTemp->horizontalHeader()->moveSection(from, to); }

void GridSummaryWindow::clearLists() {
    lbGroup->clear();
    lbSum->clear();
    lbNone->clear();
    // The operators go too, so a field leaves the sum list with none.
    for (LocalField& f : fields_) f.op = opNone;
}

QString GridSummaryWindow::groupText(const QListWidgetItem& item) const {
    const LocalField& f = fields_[item.data(Qt::UserRole).toInt()];
    // Built from the field and the item's mark, so toggling the mark only needs the text set
    // again.
    return item.data(MarkedRole).toBool() ? f.label : UnmarkedPrefix + f.label;
}

QString GridSummaryWindow::sumText(int logical) const {
    const LocalField& f = fields_[logical];
    // With the checkbox on, the operator's name, a space and the label; with it off, the label
    // alone.
    return cbShowSumOp->isChecked() ? operatorName(f.op) + u' ' + f.label : f.label;
}

void GridSummaryWindow::addGroup(int logical, bool marked) {
    auto* item = new QListWidgetItem(lbGroup);
    item->setData(Qt::UserRole, logical);
    item->setData(MarkedRole, marked);
    item->setText(groupText(*item));
}

// A field without an operator goes to the hidden list, and its operator in fields_ is left as it
// was.
void GridSummaryWindow::addSum(int logical, int op) {
    if (op == opNone) {
        auto* item = new QListWidgetItem(fields_[logical].label, lbNone);
        item->setData(Qt::UserRole, logical);
        return;
    }
    fields_[logical].op = op;
    auto* item = new QListWidgetItem(sumText(logical), lbSum);
    item->setData(Qt::UserRole, logical);
    // The counter keeps its place at the front.
    if (logical == 0) return;
    int summed = 0;
    for (int row = 0; row < lbSum->count(); ++row)
        if (lbSum->item(row)->data(Qt::UserRole).toInt() != 0) ++summed;
    // Puts a summed field after the group fields, the fields without operator and the summed
    // fields before it: with 2 groups, 1 field without operator and this the second summed field,
    // it goes to position 5.
    moveFieldTo(logical, lbGroup->count() + lbNone->count() + summed);
}

// Walks the strip's columns after the counter in visual order, with the order taken beforehand so
// the moves below do not disturb the walk. The leading run of group kinds become marked groups at
// positions 1, 2 and on; after the first other field only Float and Currency fields are summed,
// and the rest go into no list. The counter is summed last.
void GridSummaryWindow::proposeDefaultGrouping() {
    QList<int> order;
    const QHeaderView* header = dbgTemp->horizontalHeader();
    for (int position = 1; position < fields_.size(); ++position) order.append(header->logicalIndex(position));
    bool grouping = true;
    for (int logical : order) {
        const LocalField& f = fields_[logical];
        if (grouping && isGroupKind(f.kind)) {
            addGroup(logical, true);
            moveFieldTo(logical, lbGroup->count());
            continue;
        }
        grouping = false;
        if (isFloatKind(f.kind)) addSum(logical, defaultOperator(f.kind, f.label));
    }
    addSum(0, opSum);
}

// Rebuilds both lists from the clicked position: clicking the third column (position 2) makes the
// fields at positions 1 and 2 marked groups and gives every later field its default operator,
// which may put it in the hidden list. The counter is skipped wherever it stands and is summed
// last.
void GridSummaryWindow::titleClicked(int position) {
    QList<int> order;
    const QHeaderView* header = dbgTemp->horizontalHeader();
    for (int p = 0; p < fields_.size(); ++p) order.append(header->logicalIndex(p));
    clearLists();
    for (int p = 1; p < order.size(); ++p) {
        const int logical = order[p];
        if (logical == 0) continue;
        if (p <= position) addGroup(logical, true);
        else addSum(logical, defaultOperator(fields_[logical].kind, fields_[logical].label));
    }
    addSum(0, opSum);
}

void GridSummaryWindow::toggleGroupMark(int row) {
    QListWidgetItem* item = lbGroup->item(row);
    if (!item) return;
    item->setData(MarkedRole, !item->data(MarkedRole).toBool());
    item->setText(groupText(*item));
}

// The operator moves on to the next one on each click, the counter's as well.
void GridSummaryWindow::cycleOperator(int row) {
    QListWidgetItem* item = lbSum->item(row);
    if (!item) return;
    LocalField& f = fields_[item->data(Qt::UserRole).toInt()];
    f.op = nextOperator(f.op);
    item->setText(sumText(item->data(Qt::UserRole).toInt()));
}

// Called by the toggled signal or directly: when the checkbox differs, setting it emits toggled,
// which calls this again with equal state and relists.
void GridSummaryWindow::setShowSumOperator(bool show) {
    if (cbShowSumOp->isChecked() != show) {
        cbShowSumOp->setChecked(show); // relists through the toggled signal
        return;
    }
    relistSums();
}

void GridSummaryWindow::relistSums() {
    for (int row = 0; row < lbSum->count(); ++row)
        lbSum->item(row)->setText(sumText(lbSum->item(row)->data(Qt::UserRole).toInt()));
}

// In list order, each with its mark, as the listing SQL takes them.
QList<SummaryGroupField> GridSummaryWindow::groupFields() const {
    QList<SummaryGroupField> groups;
    for (int row = 0; row < lbGroup->count(); ++row) {
        const QListWidgetItem* item = lbGroup->item(row);
        const LocalField& f = fields_[item->data(Qt::UserRole).toInt()];
        groups.append({f.name, f.kind, f.size, item->data(MarkedRole).toBool()});
    }
    return groups;
}

QList<SummarySumField> GridSummaryWindow::sumFields() const {
    QList<SummarySumField> sums;
    for (int row = 0; row < lbSum->count(); ++row) {
        const LocalField& f = fields_[lbSum->item(row)->data(Qt::UserRole).toInt()];
        sums.append({f.name, f.op});
    }
    return sums;
}

QStringList GridSummaryWindow::groupTexts() const {
    QStringList texts;
    for (int row = 0; row < lbGroup->count(); ++row) texts.append(lbGroup->item(row)->text());
    return texts;
}

QStringList GridSummaryWindow::sumTexts() const {
    QStringList texts;
    for (int row = 0; row < lbSum->count(); ++row) texts.append(lbSum->item(row)->text());
    return texts;
}

QStringList GridSummaryWindow::noneNames() const {
    QStringList names;
    for (int row = 0; row < lbNone->count(); ++row)
        names.append(fields_[lbNone->item(row)->data(Qt::UserRole).toInt()].name);
    return names;
}

// opNone for a name that is not a local field.
int GridSummaryWindow::fieldOperator(const QString& name) const {
    const int i = fieldIndex(name);
    return i < 0 ? opNone : fields_[i].op;
}

int GridSummaryWindow::currentPage() const { return tabs->currentIndex(); }

QString GridSummaryWindow::totalLabel() const { return eLine->text(); }

// Copies every record of the source into the emptied local table, with a progress step for each
// one. Local fields the source no longer has keep invalid values, and the counter gets 1 in each
// row.
void GridSummaryWindow::copyToLocalTable() {
    if (!source_) return;
    GridDataset& source = *source_;
    struct Column {
        int local;
        const GridField* field;
    };
    QList<Column> columns;
    for (int i = 1; i < fields_.size(); ++i)
        if (const GridField* f = source.findField(fields_[i].name)) columns.append({i, f});

    QSqlDatabase db = tTemp.database();
    // Controls go off before the progress window shows; the destructors run in reverse order,
    // hiding the window before the controls come back.
    ControlsOff controls(source);
    ProgressShown progress(QStringLiteral("Prepis v lokalno tabelo"), source.recordCount());
    // Rows of an earlier copy that was cancelled or failed must not be counted again.
    const QString empty = emptyTableSql(tTemp.quotedTableName());
    QSqlQuery clear(db);
    if (!clear.exec(empty)) throw GridDatasetError(clear.lastError().text(), empty);

    // The rows go in one transaction; it is committed on failure or cancel too, and copied_ stays
    // false then, so the next listing empties the table and copies again.
    db.transaction();
    try {
        QVariantList values(fields_.size());
        for (source.first(); !source.eof(); source.next()) {
            values[0] = 1;
            for (const Column& c : columns) {
                const LocalField& local = fields_[c.local];
                const QVariant value = source.value(*c.field);
                // Fields taken as display text store the text the grid shows; other values are
                // converted by localValue.
                values[c.local] = local.takesDisplayText ? QVariant(c.field->displayText(value))
                                                         : localValue(local.kind, value);
            }
            tTemp.appendRecord(values);
            // Throws OperationAborted after a cancel, which leaves the walk through the catch
            // below.
            ProgressWindow::instance().step();
        }
    } catch (...) {
        db.commit();
        throw;
    }
    db.commit();
    copied_ = true;
}

// A cancel through the progress window ends the listing silently; any other failure is reported.
void GridSummaryWindow::runListing(void (GridSummaryWindow::*listing)()) {
    try {
        (this->*listing)();
    } catch (const OperationAborted&) {
        // cancelled through the progress window: nothing to say
    } catch (const std::exception& error) {
        GridToolBar::reportError(error);
    }
}

void GridSummaryWindow::sortListing() {
    WaitCursor wait;
    // Copies only on the first listing after prepare or closing; later listings reuse the local
    // table.
    if (!copied_) copyToLocalTable();
    const QString sql = sortedListingSql(groupFields(), sumFields(), tTemp.quotedTableName()).join(u'\n');
    auto result = std::make_unique<GridDataset>(tTemp.database(), sql);
    result->open();
    setupFields(*result, false);
    // The grid moves to the new query before q_ is replaced, so the old query is destroyed only
    // after the grid has let go of it.
    dbgQ->setDataset(result.get());
    q_ = std::move(result);
    dbgQ->loaded();
    tabs->setCurrentIndex(tabSort);
}

void GridSummaryWindow::groupListing() {
    WaitCursor wait;
    if (!copied_) copyToLocalTable();
    const QList<SummaryGroupField> groups = groupFields();
    const QString sql = groupedListingSql(groups, sumFields(), tTemp.quotedTableName()).join(u'\n');
    auto result = std::make_unique<GridDataset>(tTemp.database(), sql);
    result->open();
    setupFields(*result, true);
    dbgQG->setDataset(result.get());
    qG_ = std::move(result);
    dbgQG->loaded();
    // The first columns, one per group field, are painted as captions.
    colourGroupColumns(int(groups.size()));
    tabs->setCurrentIndex(tabGroup);
}

// Sets up only the first result fields, as many as there are group and sum lines, relying on the
// query to give the group fields first and then the sum fields, in list order. Each is looked up
// by name in fields_, which throws for a name not found.
void GridSummaryWindow::setupFields(GridDataset& result, bool grouped) {
    const int groupCount = lbGroup->count();
    const int sumCount = lbSum->count();
    result.disableControls();
    for (int i = 0; i < result.fieldCount() && i < groupCount + sumCount; ++i) {
        GridField* field = result.field(i);
        const LocalField& local = localField(field->name());
        field->setDisplayWidth(std::max(local.width, 1));
        const FieldKind kind = local.kind;
        const QString format = local.format;
        if (i < groupCount) {
            field->setOnGetText([this, kind, format](const GridField& f, const QVariant& value) {
                // Reads the total label when a row is shown, so a change to it shows without a new
                // listing.
                return isTotalRowValue(kind, value) ? eLine->text() : resultText(kind, format, f, value);
            });
            field->setDisplayLabel(local.label);
            // The sorted listing shows group numbers without the field's format.
            if (grouped && isNumericKind(kind)) field->setDisplayFormat(format);
        } else {
            // The sum column's title is its line in the sum list, with the operator when that is
            // shown.
            field->setDisplayLabel(lbSum->item(i - groupCount)->text());
            if (isNumericKind(kind)) field->setDisplayFormat(format);
            if (kind == FieldKind::Date || kind == FieldKind::DateTime)
                field->setOnGetText([kind](const GridField& f, const QVariant& value) {
                    return resultText(kind, QString(), f, value);
                });
        }
        // The counter's column is always 6 characters wide.
        if (field->name().compare(CountField, Qt::CaseInsensitive) == 0) field->setDisplayWidth(6);
    }
    result.enableControls();
}

void GridSummaryWindow::colourGroupColumns(int count) {
    // The delegate class has no meta-object of its own, so findChild would take any item delegate
    // of the grid for it: look for our own by its C++ type.
    GroupColumnDelegate* delegate = nullptr;
    for (QObject* child : dbgQG->children()) {
        if (auto* d = dynamic_cast<GroupColumnDelegate*>(child)) {
            delegate = d;
            break;
        }
    }
    // Made once, with the grid as its parent, and reused on later listings.
    if (!delegate) delegate = new GroupColumnDelegate(dbgQG);
    const int columns = dbgQG->model() ? dbgQG->model()->columnCount() : 0;
    // Columns past the group columns go back to the grid's own delegate.
    for (int c = 0; c < columns; ++c) dbgQG->setItemDelegateForColumn(c, c < count ? delegate : nullptr);
}

void GridSummaryWindow::exportDataset(GridDataset& source) {
    // The formats as listed once; the one chosen last is offered first.
    QStringList filters;
    for (const ExportFormat& f : exportFormats()) filters.append(f.caption);
    QString filter = exportFormat(lastExportFormat_).caption;
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Izvoz"), QString(),
                                                    filters.join(QStringLiteral(";;")), &filter);
    if (fileName.isEmpty()) return;
    // The first format serves when the chosen filter matches no caption.
    const ExportFormat* format = &exportFormats().first();
    for (const ExportFormat& f : exportFormats())
        if (f.caption == filter) format = &f;
    lastExportFormat_ = format->id;
    // The format's extension is added only to a name without a suffix.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += format->extension;
    exportTo(source, fileName, *format);
}

// Writes the visible fields of a dataset, record by record, through the chosen format's writer;
// fields with a text handler are written as their display text in strings of their display width.
// Gives false when the user cancelled, the writer being closed either way.
bool GridSummaryWindow::exportTo(GridDataset& source, const QString& fileName, const ExportFormat& format) {
    WaitCursor wait;
    QList<ExportField> fields;
    QList<const GridField*> sourceFields;
    for (const GridField* f : source.visibleFields()) {
        ExportField e;
        e.name = f->name();
        if (f->onGetText()) {
            e.kind = FieldKind::String;
            e.size = f->displayWidth();
        } else {
            e.kind = f->kind();
            e.size = f->size();
            // Float and Currency fields get the decimals of their display format, kept between 6
            // and 10: "#,##0.00" gives 6.
            if (isFloatKind(e.kind)) e.decimals = std::min(std::max(formatDecimals(f->displayFormat()), 6), 10);
        }
        fields.append(e);
        sourceFields.append(f);
    }
    std::unique_ptr<TableWriter> t = format.makeWriter();
    try {
        // Made inside the try, so the window is hidden and the controls come back before a
        // cancelled writer is closed.
        ProgressShown progress(QStringLiteral("Izvoz"), source.recordCount());
        ControlsOff controls(source);
        t->create(fileName, fields);
        QVariantList values(fields.size());
        for (source.first(); !source.eof(); source.next()) {
            for (int i = 0; i < sourceFields.size(); ++i) {
                const GridField& f = *sourceFields[i];
                const QVariant value = source.value(f);
                values[i] = f.onGetText() ? QVariant(f.displayText(value)) : value;
            }
            t->append(values);
            ProgressWindow::instance().step();
        }
    } catch (const OperationAborted&) {
        t->close();
        return false;
    }
    t->close();
    return true;
}
