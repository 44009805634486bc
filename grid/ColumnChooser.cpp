/*
 * Modal two-list dialog for picking a grid's columns, kept as one process-wide instance built on
 * demand and deleted at application shutdown. Each list item holds its line's text and the
 * GridField pointer, stored as an integer in the item's user role, so lines move between lists
 * without touching the fields; only the Apply button writes to a field. run() fills both lists,
 * runs the dialog and, on OK, reads both lists back. Each move handler reselects a line and then
 * calls refreshControls.
 */
#include "grid/ColumnChooser.h"

#include "grid/GridDataset.h"
#include "grid/GridScopeGuard.h"
#include "grid/GridToolBar.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

constexpr int FieldRole = Qt::UserRole;

// A QPointer turns null if the dialog is deleted by another route, so instance() then builds a new
// one instead of returning a dangling reference.
QPointer<ColumnChooser>& theChooser() {
    static QPointer<ColumnChooser> dialog;
    return dialog;
}

// Registered as a Qt post routine, so it runs while the application object is destroyed; deleting
// a null pointer does nothing.
void freeChooser() {
    delete theChooser().data();
}

// The item does not own the field; the pointer is only stored and handed back, and is null for
// lines made without a field.
GridField* fieldOf(const QListWidgetItem* item) {
    return reinterpret_cast<GridField*>(item->data(FieldRole).value<quintptr>());
}

QListWidgetItem* makeItem(const ColumnChoice& line) {
    auto* item = new QListWidgetItem(line.text);
    item->setData(FieldRole, QVariant::fromValue(reinterpret_cast<quintptr>(line.field)));
    return item;
}

ColumnChoice lineOf(const QListWidgetItem* item) {
    return {item->text(), fieldOf(item)};
}

TFieldLines linesOf(const QListWidget* list) {
    TFieldLines lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(lineOf(list->item(i)));
    return lines;
}

/// After the line at `row` left `list`: the same position stays selected, or the new last line.
void selectAfterRemoval(QListWidget* list, int row) {
    // Example: with five lines, removing row 4 leaves four and selects row 3; removing row 1
    // selects the line that moved up into row 1.
    if (list->count() == 0) return;
    list->setCurrentRow(std::min(row, list->count() - 1));
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Not auto-default, so Enter triggers only the OK button, which is made the default below.
    button->setAutoDefault(false);
    return button;
}

} // namespace

ColumnChooser& ColumnChooser::instance() {
    if (!theChooser()) {
        theChooser() = new ColumnChooser();
        qAddPostRoutine(freeChooser);
    }
    return *theChooser();
}

ColumnChooser::ColumnChooser(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sortSelect"));
    setWindowTitle(QStringLiteral("Stolpci"));
    setFixedSize(566, 248);
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, shade.color(QPalette::Highlight));
    setPalette(shade);

    QFont listFont(QStringLiteral("Arial CE"), 8);
    listFont.setBold(true);
    lbOn = new QListWidget(this);
    lbOn->setObjectName(QStringLiteral("lbOn"));
    lbOff = new QListWidget(this);
    lbOff->setObjectName(QStringLiteral("lbOff"));
    lbOn->setAccessibleName(QStringLiteral("Prikazani stolpci"));
    lbOff->setAccessibleName(QStringLiteral("Skriti stolpci"));
    for (QListWidget* list : {lbOn, lbOff})
        list->setFont(listFont);

    btnAllLeft = makeButton(QStringLiteral("btnAllLeft"), QStringLiteral("<<"), this);
    btnLeft = makeButton(QStringLiteral("btnLeft"), QStringLiteral("<"), this);
    btnRight = makeButton(QStringLiteral("btnRight"), QStringLiteral(">"), this);
    btnAllRight = makeButton(QStringLiteral("btnAllRight"), QStringLiteral(">>"), this);
    btnUp = makeButton(QStringLiteral("btnUp"), QStringLiteral("\u2191"), this);
    btnDown = makeButton(QStringLiteral("btnDown"), QStringLiteral("\u2193"), this);
    edDisplayWidth = new QLineEdit(this);
    edDisplayWidth->setObjectName(QStringLiteral("edDisplayWidth"));
    edDisplayWidth->setMaxLength(3);
    edDisplayWidth->setFixedWidth(40);
    edDisplayWidth->setAccessibleName(QStringLiteral("Širina stolpca"));
    edDisplayLabel = new QLineEdit(this);
    edDisplayLabel->setObjectName(QStringLiteral("edDisplayLabel"));
    edDisplayLabel->setAccessibleName(QStringLiteral("Naslov stolpca"));
    btnDisplayLabel = makeButton(QStringLiteral("btnDisplayLabel"), QStringLiteral("Uporabi"), this);
    BitBtn2 = makeButton(QStringLiteral("BitBtn2"), QStringLiteral("Prekliči"), this);
    BitBtn1 = makeButton(QStringLiteral("BitBtn1"), QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    tmrBtn = new QTimer(this);
    tmrBtn->setObjectName(QStringLiteral("tmrBtn"));

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {btnAllLeft, btnLeft, btnRight, btnAllRight})
        moves->addWidget(b);
    moves->addStretch();
    auto* upDown = new QHBoxLayout;
    upDown->addWidget(btnUp);
    upDown->addWidget(btnDown);
    upDown->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(edDisplayWidth);
    bottom->addWidget(edDisplayLabel, 1);
    bottom->addWidget(btnDisplayLabel);
    bottom->addSpacing(12);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lbOn, 0, 0);
    grid->addLayout(moves, 0, 1);
    grid->addWidget(lbOff, 0, 2);
    grid->addLayout(upDown, 1, 0);
    grid->addLayout(bottom, 2, 0, 1, 3);

    // Wraps a handler so a std::exception it throws is reported through GridToolBar instead of
    // propagating out of a Qt slot into the event loop.
    const auto guarded = [](auto action) {
        return [action] {
            try {
                action();
            } catch (const std::exception& error) {
                GridToolBar::reportError(error);
            }
        };
    };
    connect(btnAllLeft, &QPushButton::clicked, this, guarded([this] { btnAllLeftClick(); }));
    connect(btnLeft, &QPushButton::clicked, this, guarded([this] { btnLeftClick(); }));
    connect(btnRight, &QPushButton::clicked, this, guarded([this] { btnRightClick(); }));
    connect(btnAllRight, &QPushButton::clicked, this, guarded([this] { btnAllRightClick(); }));
    connect(btnDisplayLabel, &QPushButton::clicked, this, guarded([this] { btnDisplayLabelClick(); }));
    // Up and down react to press and release rather than click: a press moves one step at once and
    // starts the timer, and release stops it.
    connect(btnUp, &QPushButton::pressed, this, [this] { startRepeat(-1); });
    connect(btnDown, &QPushButton::pressed, this, [this] { startRepeat(1); });
    connect(btnUp, &QPushButton::released, this, [this] { stopRepeat(); });
    connect(btnDown, &QPushButton::released, this, [this] { stopRepeat(); });
    // The first timeout comes after RepeatDelayMs; switching the interval here makes each later
    // step follow RepeatIntervalMs apart while the button is held.
    connect(tmrBtn, &QTimer::timeout, this, [this] {
        tmrBtn->setInterval(RepeatIntervalMs);
        swapShown(repeatStep_);
    });
    // The edits are reloaded when a shown line is clicked; the move handlers reload them through
    // refreshControls.
    connect(lbOn, &QListWidget::itemClicked, this, [this] { refreshControls(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void ColumnChooser::fill(const TFieldLines& shown, const TFieldLines& available) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every exit, including an exception thrown while adding
    // items.
    GridScopeGuard restore([] { QApplication::restoreOverrideCursor(); });
    lbOn->clear();
    lbOff->clear();
    for (const ColumnChoice& line : shown)
        lbOn->addItem(makeItem(line));
    // Available lines go through addAvailable, so they end up alphabetical whatever order the
    // caller passes.
    for (const ColumnChoice& line : available)
        addAvailable(line);
    if (lbOn->count() > 0) lbOn->setCurrentRow(0);
    if (lbOff->count() > 0) lbOff->setCurrentRow(0);
    refreshControls();
}

bool ColumnChooser::run(TFieldLines& shown, TFieldLines& available) {
    fill(shown, available);
    // On Cancel or close the caller's lists stay untouched, though the dialog's lists may have
    // changed.
    if (exec() != QDialog::Accepted) return false;
    shown = shownLines();
    available = availableLines();
    return true;
}

TFieldLines ColumnChooser::shownLines() const {
    return linesOf(lbOn);
}

TFieldLines ColumnChooser::availableLines() const {
    return linesOf(lbOff);
}

int ColumnChooser::addAvailable(const ColumnChoice& line) {
    int row = 0;
    // Skips every line that sorts before or equal to the new text, ignoring case, so equal names
    // keep their arrival order. Example: with "Ana" and "Cena", inserting "bor" stops at row 1.
    while (row < lbOff->count() &&
           QString::compare(lbOff->item(row)->text(), line.text, Qt::CaseInsensitive) <= 0)
        ++row;
    lbOff->insertItem(row, makeItem(line));
    return row;
}

void ColumnChooser::refreshControls() {
    // With no selected shown line the edits are disabled but keep their last text.
    const QListWidgetItem* current = lbOn->currentRow() >= 0 ? lbOn->currentItem() : nullptr;
    edDisplayLabel->setEnabled(current != nullptr);
    edDisplayWidth->setEnabled(current != nullptr);
    if (current) {
        edDisplayLabel->setText(current->text());
        const GridField* field = fieldOf(current);
        // A line without a field shows an empty width.
        edDisplayWidth->setText(field ? QString::number(field->displayWidth()) : QString());
    }
    const bool anyShown = lbOn->count() > 0;
    const bool anyAvailable = lbOff->count() > 0;
    btnUp->setEnabled(anyShown);
    btnDown->setEnabled(anyShown);
    btnRight->setEnabled(anyShown);
    btnAllRight->setEnabled(anyShown);
    btnLeft->setEnabled(anyAvailable);
    btnAllLeft->setEnabled(anyAvailable);
}

void ColumnChooser::btnRightClick() {
    const int row = lbOn->currentRow();
    if (row < 0) return;
    // takeItem hands ownership to the caller; the unique_ptr deletes the old item after
    // addAvailable has copied its text and field into a new, sorted item.
    std::unique_ptr<QListWidgetItem> item(lbOn->takeItem(row));
    addAvailable(lineOf(item.get()));
    selectAfterRemoval(lbOn, row);
    // When the shown list became empty, the selection passes to the first available line.
    if (lbOn->count() == 0 && lbOff->count() > 0) lbOff->setCurrentRow(0);
    refreshControls();
}

void ColumnChooser::btnAllRightClick() {
    while (lbOn->count() > 0) {
        std::unique_ptr<QListWidgetItem> item(lbOn->takeItem(0));
        addAvailable(lineOf(item.get()));
    }
    if (lbOff->count() > 0) lbOff->setCurrentRow(0);
    refreshControls();
}

void ColumnChooser::btnLeftClick() {
    const int row = lbOff->currentRow();
    if (row < 0) return;
    // The same item object moves, appended at the end of the shown order; ownership passes back to
    // lbOn.
    lbOn->addItem(lbOff->takeItem(row));
    selectAfterRemoval(lbOff, row);
    // The shown list holds at least the moved line here, so row 0 exists.
    if (lbOff->count() == 0) lbOn->setCurrentRow(0);
    refreshControls();
}

void ColumnChooser::btnAllLeftClick() {
    while (lbOff->count() > 0)
        lbOn->addItem(lbOff->takeItem(0));
    if (lbOn->count() > 0) lbOn->setCurrentRow(0);
    refreshControls();
}

void ColumnChooser::btnUpClick() {
    swapShown(-1);
    refreshControls();
}

void ColumnChooser::btnDownClick() {
    swapShown(1);
    refreshControls();
}

void ColumnChooser::swapShown(int step) {
    const int row = lbOn->currentRow();
    const int other = row + step;
    // Does nothing at either end: row 0 with step -1 gives other -1, and the last row with step 1
    // gives other equal to count.
    if (row < 0 || other < 0 || other >= lbOn->count()) return;
    QListWidgetItem* item = lbOn->takeItem(row);
    lbOn->insertItem(other, item);
    // The moved line is made current again so a held button keeps moving the same line.
    lbOn->setCurrentRow(other);
}

void ColumnChooser::startRepeat(int step) {
    repeatStep_ = step;
    swapShown(step);
    tmrBtn->start(RepeatDelayMs);
}

void ColumnChooser::stopRepeat() {
    tmrBtn->stop();
    // Timer steps do not refresh the controls, so they are refreshed once when the button is let
    // go.
    refreshControls();
}

void ColumnChooser::btnDisplayLabelClick() {
    QListWidgetItem* current = lbOn->currentRow() >= 0 ? lbOn->currentItem() : nullptr;
    if (!current) return;
    const QString label = edDisplayLabel->text();
    // The label reaches the line and its field before the width is checked, so a bad width still
    // leaves the new label in place.
    current->setText(label);
    GridField* field = fieldOf(current);
    if (field) field->setDisplayLabel(label);
    bool number = false;
    // Surrounding spaces are ignored; empty or non-numeric text such as "abc" fails, and the
    // thrown error reaches the user through the guarded connection.
    const int width = edDisplayWidth->text().trimmed().toInt(&number);
    if (!number)
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(edDisplayWidth->text()).toStdString());
    if (field) field->setDisplayWidth(width);
}
