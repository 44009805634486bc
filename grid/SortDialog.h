#pragma once

// SortDialog: the sort dialog. It lists the indexes of a table dataset and the grid's sort choices (or,
// for a grid without sort choices, every shown column ascending and descending), with the current
// order selected. A click applies its line at once; a line chosen with the keys is applied by OK
// (or Enter), which closes the dialog.

#include "grid/SortComboBox.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <stdexcept>

class GridDataset;
class QListWidget;
class QPushButton;

/// A fault of the framework itself, reported with the unit it was found in.
class GridInternalError : public std::runtime_error {
public:
    GridInternalError(const QString& message, const QString& unit);
    const QString& unit() const { return unit_; }

private:
    QString unit_;
};

/// One index of a table: its name and its fields joined by ";".
struct TableIndexDef {
    QString name;
    QString fields;
};

/// The indexes of a table dataset's table, read afresh, in the order they were created.
QList<TableIndexDef> tableIndexDefs(const GridDataset& table);

// Old name: TfSort.
class SortDialog : public QDialog {
    Q_OBJECT
public:
    /// Called with the sort choice the user clicked.
    using SortChoicePicked = std::function<void(const TSortInfoItem* item)>;

    /// The process-wide dialog, created on first use.
    static SortDialog& instance();

    /// Fills the dialog and shows it modally; true when it was closed with OK. `dataSource` is the
    /// grid's dataset: its indexes are offered when it is a table. `currentChoice` is the position of
    /// the sort choice the grid is ordered by (-1: none).
    bool run(GridDataset* dataSource, TSortInfo* sortInfo, SortChoicePicked picked, int currentChoice = -1);
    /// Fills the list as run() does, without showing the dialog.
    void fill(GridDataset* dataSource, TSortInfo* sortInfo, SortChoicePicked picked, int currentChoice = -1);
    /// OK: applies the selected line when it is not the order applied already, then closes.
    void accept() override;
    /// Applies the line `row` (what clicking it does). Throws GridInternalError for a malformed key.
    void lbInxClick(int row);

    QListWidget* lbInx = nullptr;
    QPushButton* btnOk = nullptr;
    /// One key per listed line: an index's field list, "SortInfoItem:" and the choice's position, or
    /// "Column:A:" / "Column:D:" and a field's name.
    QStringList inxFields;

private:
    explicit SortDialog(QWidget* parent = nullptr);

    GridDataset* table_ = nullptr;
    GridDataset* columnSource_ = nullptr; ///< ordered by column lines (no sort choices)
    TSortInfo* sortInfo_ = nullptr;
    SortChoicePicked picked_;
    int applied_ = -1; ///< the line whose order the dataset has
};
