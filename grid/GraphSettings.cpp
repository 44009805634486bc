/*
 * Lets the user choose the graph's category (x) field, one or more value (y) fields and an
 * optional grouping field from a dataset's visible columns. settings() is the entry point: it
 * builds a dialog, calls setup() to fill the lists and preselect the caller's choices, and runs
 * the dialog modally. On OK it writes xChoice(), yChoices() and groupChoice() back through the
 * caller's references. Each list item shows the field's display label but carries the field name
 * as its data, so every choice is a field name. accept() will not close the dialog without an x
 * field and at least one y field; it reports the problem through a process-wide handler or a
 * message box.
 */
#include "grid/GraphSettings.h"

#include "grid/GridDataset.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The handler is a function-local static, so one handler serves every dialog in the process. It
// stays empty until setMessageHandler is called.
std::function<void(const QString&)>& messageHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

// Text, small and normal integer, date and date-time columns can be categories. They are offered
// in both the x list and the grouping list.
bool offeredAsCategory(FieldKind kind) {
    return kind == FieldKind::String || kind == FieldKind::SmallInt || kind == FieldKind::Integer ||
           kind == FieldKind::Date || kind == FieldKind::DateTime;
}

// Matching is case-insensitive against each item's data (the field name), and the last match wins.
// With no match the index becomes -1, so the box shows nothing chosen, as when the name is no
// longer in the dataset.
void selectByName(QComboBox* box, const QString& name) {
    int index = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString().compare(name, Qt::CaseInsensitive) == 0) index = i;
    box->setCurrentIndex(index);
}

} // namespace

GraphSettingsDialog::GraphSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Nastavitve grafa"));
    resize(313, 281);
    QPalette pal = palette();
    // The background is the active highlight colour, lightened to 170 percent.
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight).lighter(170));
    setPalette(pal);
    setAutoFillBackground(true);

    cbX = new QComboBox(this);
    lbY = new QListWidget(this);
    // In MultiSelection mode each click toggles one y item without a modifier key, so several
    // value fields can be chosen.
    lbY->setSelectionMode(QAbstractItemView::MultiSelection);
    cbG = new QComboBox(this);
    cbX->setAccessibleName(QStringLiteral("x - os"));
    lbY->setAccessibleName(QStringLiteral("y - os"));
    cbG->setAccessibleName(QStringLiteral("Grupiranje"));
    // The X button sets the grouping box to index -1, which groupChoice() reads as no grouping.
    btnClear = new QPushButton(QStringLiteral("X"), this);
    btnClear->setFixedWidth(24);
    btnClear->setToolTip(QStringLiteral("Brez grupiranja"));
    btnClear->setAccessibleName(QStringLiteral("Brez grupiranja"));
    BitBtn1 = new QPushButton(tr("OK"), this);
    // As the default button, OK is triggered by Enter, which also goes through the check in
    // accept().
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Prekliči"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("x - os "), this), 0, 0, 1, 2);
    grid->addWidget(cbX, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("y - os "), this), 2, 0, 1, 2);
    grid->addWidget(lbY, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Grupiranje"), this), 4, 0, 1, 2);
    grid->addWidget(cbG, 5, 0);
    grid->addWidget(btnClear, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    grid->addLayout(buttons, 6, 0, 1, 2);

    connect(btnClear, &QPushButton::clicked, this, [this] { cbG->setCurrentIndex(-1); });
    // Clicks go to the overridden accept(), so the choices are checked before the dialog closes.
    connect(BitBtn1, &QPushButton::clicked, this, &GraphSettingsDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &GraphSettingsDialog::reject);
}

void GraphSettingsDialog::setMessageHandler(std::function<void(const QString&)> handler) {
    messageHandler() = std::move(handler);
}

void GraphSettingsDialog::setup(GridDataset& dataset, const QString& xName, const QStringList& yNames,
                        const QString& groupName) {
    // All three lists are emptied first, so setup can run more than once on the same dialog.
    cbX->clear();
    cbG->clear();
    lbY->clear();
    for (GridField* field : dataset.visibleFields()) {
        if (offeredAsCategory(field->kind())) {
            cbX->addItem(field->displayLabel(), field->name());
            cbG->addItem(field->displayLabel(), field->name());
        } else if (field->kind() == FieldKind::Float) {
            auto* item = new QListWidgetItem(field->displayLabel(), lbY);
            item->setData(Qt::UserRole, field->name());
            // A y item is preselected when its name matches any given name, ignoring case. Given
            // names that are not in the dataset are dropped without notice.
            for (const QString& y : yNames)
                if (y.compare(field->name(), Qt::CaseInsensitive) == 0) item->setSelected(true);
        }
    }
    selectByName(cbX, xName);
    selectByName(cbG, groupName);
}

// An empty string means no x field is chosen.
QString GraphSettingsDialog::xChoice() const { return cbX->currentIndex() < 0 ? QString() : cbX->currentData().toString(); }

QStringList GraphSettingsDialog::yChoices() const {
    QStringList names;
    for (int i = 0; i < lbY->count(); ++i)
        if (lbY->item(i)->isSelected()) names.append(lbY->item(i)->data(Qt::UserRole).toString());
    return names;
}

// An empty string means no grouping, either after the X button or when groupName matched no item.
QString GraphSettingsDialog::groupChoice() const {
    return cbG->currentIndex() < 0 ? QString() : cbG->currentData().toString();
}

void GraphSettingsDialog::accept() {
    // The check uses the field names, so an x field and at least one selected y item are both
    // required.
    if (xChoice().isEmpty() || yChoices().isEmpty()) {
        const QString message = QStringLiteral("Izberite os X in vsaj eno os Y.");
        // When a handler is registered it receives the message instead of the message box. In both
        // cases the dialog stays open.
        if (messageHandler()) messageHandler()(message);
        else QMessageBox::information(this, windowTitle(), message);
        return;
    }
    QDialog::accept();
}

bool GraphSettingsDialog::settings(GridDataset& dataset, QString& xName, QStringList& yNames, QString& groupName) {
    // Each call makes a fresh dialog without a parent, which is destroyed on return.
    GraphSettingsDialog dialog;
    dialog.setup(dataset, xName, yNames, groupName);
    // On cancel the caller's references are left unchanged.
    if (dialog.exec() != QDialog::Accepted) return false;
    xName = dialog.xChoice();
    yNames = dialog.yChoices();
    groupName = dialog.groupChoice();
    return true;
}
