/*
 * Fills the sort dialog's list and applies a chosen line to the grid's dataset. fill adds up to
 * three kinds of lines, each with a key at the same row of inxFields: the indexes of a table
 * dataset, column lines (ascending and descending for each visible field) when the grid has no
 * sort choices, and the sort choices. lbInxClick reads the key back: a column key sorts by that
 * column, a table takes the key as its index field names, and otherwise the "SortInfoItem:"
 * position picks the choice handed to the callback. run clears the dataset pointers and the
 * callback once the dialog closes.
 */
#include "grid/SortDialog.h"

#include "grid/ColumnSort.h"
#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Followed by the choice's decimal position, as in "SortInfoItem:2".
const QString SortChoicePrefix = QStringLiteral("SortInfoItem:");
/// Key of a column line: "Column:" + ("A" or "D") + ":" + the field's name.
const QString ColumnPrefix = QStringLiteral("Column:");

// The QPointer turns null if the dialog is deleted, and instance() then makes a new one.
QPointer<SortDialog>& theSort() {
    static QPointer<SortDialog> dialog;
    return dialog;
}

void freeSort() {
    delete theSort().data();
}

// Splits before trimming, so "A; B;;C" gives A, B and C; a part of blanks only stays as an empty
// name.
QStringList splitFieldList(const QString& fields) {
    QStringList names;
    for (const QString& name : fields.split(u';', Qt::SkipEmptyParts))
        names.append(name.trimmed());
    return names;
}

/// The sort dialog's line for an index: each field's display label ("*" labels show the field's
/// name after the star), or the name itself for a field the table lacks.
QString indexLine(const GridDataset& table, const QStringList& names) {
    // For fields ID and NAME, where NAME has the label "*" and ID has "Id", the line reads "Id,
    // *NAME".
    QStringList parts;
    for (const QString& name : names) {
        const GridField* field = table.findField(name);
        if (!field)
            parts.append(name);
        else if (field->displayLabel() == QLatin1String("*"))
            parts.append(u'*' + field->name());
        else
            parts.append(field->displayLabel());
    }
    return parts.join(QStringLiteral(", "));
}

// Same names in the same order, with case ignored; "a;b" and "B;A" differ.
bool sameFields(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

} // namespace

// The message is converted for what(); the unit is kept apart for the report.
GridInternalError::GridInternalError(const QString& message, const QString& unit)
    : std::runtime_error(message.toStdString()), unit_(unit) {}

QList<TableIndexDef> tableIndexDefs(const GridDataset& table) {
    QList<TableIndexDef> defs;
    const QSqlDatabase db = table.database();
    if (db.driverName() != QLatin1String("QSQLITE")) {
        const QSqlIndex primary = db.primaryIndex(table.tableName());
        QStringList names;
        for (int i = 0; i < primary.count(); ++i)
            names.append(primary.fieldName(i));
        // A primary index without fields (or no primary index at all) gives no entry.
        if (!names.isEmpty()) defs.append({primary.name(), names.join(u';')});
        return defs;
    }
    QSqlQuery list(db);
    // rowid order keeps the indexes in the order sqlite_master holds them.
    list.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = :T "
                                "ORDER BY rowid"));
    list.bindValue(QStringLiteral(":T"), table.tableName());
    if (!list.exec()) return defs;
    while (list.next()) {
        const QString name = list.value(0).toString();
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA index_info(%1)")
                           .arg(db.driver()->escapeIdentifier(name, QSqlDriver::TableName))))
            continue;
        QStringList fields;
        bool expression = false;
        while (info.next()) {
            // Column 2 of index_info is the column name, null for an expression.
            if (info.value(2).isNull())
                expression = true; // an index on an expression has no field
            else
                fields.append(info.value(2).toString());
        }
        // An index on any expression is left out as a whole, even when it also has plain columns.
        if (!expression && !fields.isEmpty()) defs.append({name, fields.join(u';')});
    }
    return defs;
}

SortDialog& SortDialog::instance() {
    if (!theSort()) {
        theSort() = new SortDialog();
        qAddPostRoutine(freeSort);
    }
    return *theSort();
}

SortDialog::SortDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fSort"));
    setWindowTitle(QStringLiteral("Razvrščanje"));
    setFixedSize(537, 161);

    lbInx = new QListWidget(this);
    lbInx->setObjectName(QStringLiteral("lbInx"));
    QFont listFont(QStringLiteral("Arial CE"), 8);
    listFont.setItalic(true);
    lbInx->setFont(listFont);
    lbInx->setFixedSize(534, 129);
    lbInx->setAccessibleName(QStringLiteral("Vrstni redi"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(lbInx);
    layout->addLayout(buttons);

    connect(lbInx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        try {
            lbInxClick(lbInx->row(item));
        } catch (const std::exception& error) {
            GridToolBar::reportError(error);
        }
    });
}

void SortDialog::fill(GridDataset* dataSource, TSortInfo* sortInfo, SortChoicePicked picked, int currentChoice) {
    // Index lines and index keys are used only for a dataset that is a table.
    table_ = dataSource && dataSource->isTable() ? dataSource : nullptr;
    sortInfo_ = sortInfo;
    picked_ = std::move(picked);

    lbInx->clear();
    lbInx->setCurrentRow(-1);
    inxFields.clear();
    int selected = -1; // the line of the order the dataset has

    if (table_ && table_->isOpen()) {
        const QStringList current = splitFieldList(table_->indexFieldNames());
        for (const TableIndexDef& def : tableIndexDefs(*table_)) {
            const QStringList names = splitFieldList(def.fields);
            lbInx->addItem(indexLine(*table_, names));
            inxFields.append(def.fields);
            // Only the first index whose fields equal the current order is selected; a later index
            // with the same fields is not.
            if (selected < 0 && !current.isEmpty() && sameFields(names, current))
                selected = lbInx->count() - 1;
        }
    }
    // A grid without sort choices of its own can still be ordered by any of its columns.
    columnSource_ = dataSource;
    // Column lines appear only when the sort choices are missing or empty.
    if (dataSource && dataSource->isOpen() && (!sortInfo_ || sortInfo_->count() == 0)) {
        // Compared with "A:" or "D:" and the field's name, the form built for the keys below; a
        // match here overrides an index line chosen above.
        const QString current = currentColumnOrder(*dataSource);
        for (const GridField* field : dataSource->visibleFields()) {
            for (const QString& way : {QStringLiteral("A:"), QStringLiteral("D:")}) {
                lbInx->addItem(field->displayLabel() +
                               (way == QLatin1String("A:") ? QStringLiteral(" (naraščajoče)") : QStringLiteral(" (padajoče)")));
                inxFields.append(ColumnPrefix + way + field->name());
                if (current == way + field->name()) selected = lbInx->count() - 1;
            }
        }
    }
    if (sortInfo_) {
        for (int i = 0; i < sortInfo_->count(); ++i) {
            const TSortInfoItem& item = sortInfo_->items[size_t(i)];
            lbInx->addItem(item.DisplayText);
            // A table applies the choice's own index field names; without a table the choice is
            // found by position when there is a callback, and an empty key makes the click do
            // nothing.
            if (table_)
                inxFields.append(item.indexFieldNames());
            else if (picked_)
                inxFields.append(SortChoicePrefix + QString::number(i));
            else
                inxFields.append(QString());
            // A table's choices are not selected by currentChoice, since the table's selection
            // comes from its index fields.
            if (!table_ && i == currentChoice) selected = lbInx->count() - 1;
        }
    }
    if (selected >= 0) lbInx->setCurrentRow(selected);
    // Records the order already in force, so that OK on the same line applies nothing.
    applied_ = selected;
}

bool SortDialog::run(GridDataset* dataSource, TSortInfo* sortInfo, SortChoicePicked picked, int currentChoice) {
    fill(dataSource, sortInfo, std::move(picked), currentChoice);
    lbInx->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // Cleared so that a later call to lbInxClick, which is public, finds no dataset and does
    // nothing.
    table_ = nullptr;
    columnSource_ = nullptr;
    sortInfo_ = nullptr;
    picked_ = nullptr;
    return ok;
}

void SortDialog::accept() {
    // The selected line (the list makes its first line current on focus without selecting it).
    const QList<QListWidgetItem*> chosen = lbInx->selectedItems();
    // Only a selected line counts; the current row alone, set by focus, is ignored and OK just
    // closes.
    const int row = chosen.isEmpty() ? -1 : lbInx->row(chosen.first());
    if (row >= 0 && row != applied_) {
        try {
            lbInxClick(row);
        } catch (const std::exception& error) {
            GridToolBar::reportError(error);
        }
    }
    // Closes even when applying failed; the error was reported above.
    QDialog::accept();
}

void SortDialog::lbInxClick(int row) {
    // A row outside the keys, such as -1, is ignored.
    if (row < 0 || row >= inxFields.size()) return;
    // Marked as applied before applying, so a line that threw is not applied again by OK.
    applied_ = row;
    const QString& key = inxFields[row];
    if (key.startsWith(ColumnPrefix) && columnSource_) {
        // In "Column:D:PRICE" the character after the prefix is the direction and the name starts
        // two characters later, here "PRICE".
        const QString name = key.mid(ColumnPrefix.size() + 2);
        // A field the dataset no longer has leaves the order as it was.
        if (const GridField* field = columnSource_->findField(name))
            sortDatasetByColumn(*columnSource_, *field, key.at(ColumnPrefix.size()) == u'D');
        return;
    }
    if (table_) {
        table_->setIndexFieldNames(key);
        return;
    }
    if (!sortInfo_ || !picked_) return;
    bool number = false;
    // Anything but a whole number after the prefix leaves number false and throws below.
    const int position =
        key.startsWith(SortChoicePrefix) ? key.mid(SortChoicePrefix.size()).toInt(&number) : -1;
    if (!number || position < 0 || position >= sortInfo_->count())
        throw GridInternalError(QStringLiteral("TfSort.lbInxClick: napačna vsebina elementa v inxFields."),
                                QStringLiteral("UFSort"));
    // The callback gets a pointer into sortInfo_, which stays valid only while the choice list is
    // unchanged.
    picked_(&sortInfo_->items[size_t(position)]);
}
