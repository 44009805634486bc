/*
 * Edits a GridDataset's filter, either a text a column must contain or a from/to value range.
 * prepare must run before the dialog is shown: it fills the column list from the dataset's visible
 * fields and loads the dataset's current filter. filter reads the choice back as a GridFilter.
 * accept keeps the dialog open with a message under the fields until the filter passes its checks,
 * so an accepted dialog holds a filter whose field exists in the dataset.
 */
#include "grid/FilterDialog.h"

#include "grid/GridDataset.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FilterDialog::FilterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fFilter"));
    setWindowTitle(QStringLiteral("Filter"));

    auto* columnLabel = new QLabel(QStringLiteral("Stolpec:"), this);
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbField->setAccessibleName(QStringLiteral("Stolpec"));
    columnLabel->setBuddy(cbField);

    rbText = new QRadioButton(QStringLiteral("Vsebuje besedilo:"), this);
    rbText->setObjectName(QStringLiteral("rbText"));
    edText = new QLineEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setAccessibleName(QStringLiteral("Besedilo"));
    rbRange = new QRadioButton(QStringLiteral("Vrednost od:"), this);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    edFrom = new QLineEdit(this);
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edFrom->setAccessibleName(QStringLiteral("Vrednost od"));
    auto* toLabel = new QLabel(QStringLiteral("do:"), this);
    edTo = new QLineEdit(this);
    edTo->setObjectName(QStringLiteral("edTo"));
    edTo->setAccessibleName(QStringLiteral("Vrednost do"));
    toLabel->setBuddy(edTo);
    for (QLineEdit* bound : {edFrom, edTo}) bound->setPlaceholderText(QStringLiteral("prazno: brez meje"));
    rbText->setChecked(true);

    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setStyleSheet(QStringLiteral("color: #a00000"));
    lblProblem->setWordWrap(true);

    btnOk = new QPushButton(QStringLiteral("Filtriraj"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Prekliči"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(columnLabel, 0, 0);
    grid->addWidget(cbField, 0, 1, 1, 3);
    grid->addWidget(rbText, 1, 0);
    grid->addWidget(edText, 1, 1, 1, 3);
    grid->addWidget(rbRange, 2, 0);
    grid->addWidget(edFrom, 2, 1);
    grid->addWidget(toLabel, 2, 2);
    grid->addWidget(edTo, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblProblem);
    layout->addLayout(buttons);

    // Typing into a box chooses its kind of filter.
    connect(edText, &QLineEdit::textEdited, rbText, [this] { rbText->setChecked(true); });
    for (QLineEdit* bound : {edFrom, edTo})
        connect(bound, &QLineEdit::textEdited, rbRange, [this] { rbRange->setChecked(true); });
    // Editing any box clears the problem message, so a stale message never stays next to changed
    // input.
    for (QLineEdit* edit : {edText, edFrom, edTo}) connect(edit, &QLineEdit::textEdited, lblProblem, &QLabel::clear);
    connect(btnOk, &QPushButton::clicked, this, &FilterDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dataset is only pointed to and must outlive accept. The preselected column is the active
// filter's field when the dataset is filtered, else the column passed in; when neither matches a
// visible field the combo stays on the first item, which QComboBox selects as it is filled. The
// range button is chosen only for an active range filter.
void FilterDialog::prepare(const GridDataset& dataset, const GridField* column) {
    dataset_ = &dataset;
    const GridFilter& current = dataset.filter();
    const GridField* chosen = dataset.isFiltered() ? dataset.findField(current.fieldName) : column;
    cbField->clear();
    for (const GridField* field : dataset.visibleFields()) {
        cbField->addItem(field->displayLabel(), field->name());
        if (field == chosen) cbField->setCurrentIndex(cbField->count() - 1);
    }
    edText->setText(current.text);
    edFrom->setText(current.from);
    edTo->setText(current.to);
    (dataset.isFiltered() && current.isRange() ? rbRange : rbText)->setChecked(true);
    lblProblem->clear();
    edText->setFocus();
}

// Only the checked kind is filled in, trimmed, and the other stays empty, so texts left in the
// unchosen boxes never reach the result. The field comes from the combo item's data, the field
// name, not its label.
GridFilter FilterDialog::filter() const {
    GridFilter f;
    f.fieldName = cbField->currentData().toString();
    if (rbText->isChecked()) f.text = edText->text().trimmed();
    else {
        f.from = edFrom->text().trimmed();
        f.to = edTo->text().trimmed();
    }
    return f;
}

// Checks in order: a known field (there is none when prepare was never called), a non-empty filter
// with a message for the checked kind, then filterProblem for that field. Any problem is shown
// under the fields and the dialog stays open.
void FilterDialog::accept() {
    const GridFilter f = filter();
    const GridField* field = dataset_ ? dataset_->findField(f.fieldName) : nullptr;
    QString problem;
    if (!field) problem = QStringLiteral("Izberite stolpec.");
    else if (f.isEmpty())
        problem = rbText->isChecked() ? QStringLiteral("Vpišite besedilo.") : QStringLiteral("Vpišite vsaj eno mejo.");
    else problem = filterProblem(*field, f);
    if (!problem.isEmpty()) {
        lblProblem->setText(problem);
        return;
    }
    QDialog::accept();
}
