#pragma once

// The filter tool's dialog: a column of the grid, and either a text the column's values contain or a
// range "od"–"do" their values lie in. OK (and Enter) takes the filter when it makes sense for the
// column; otherwise the dialog says why and stays open.

#include "grid/GridFilter.h"

#include <QDialog>

class GridDataset;
class GridField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilterDialog(QWidget* parent = nullptr);

    /// Lists the dataset's visible columns with `column` chosen, and shows the dataset's own filter
    /// when it has one.
    void prepare(const GridDataset& dataset, const GridField* column);
    /// The filter as the dialog stands.
    GridFilter filter() const;
    /// Closes with OK when the filter is complete and fits the column, else says why in lblProblem.
    void accept() override;

    QComboBox* cbField = nullptr;
    QRadioButton* rbText = nullptr;
    QLineEdit* edText = nullptr;
    QRadioButton* rbRange = nullptr;
    QLineEdit* edFrom = nullptr;
    QLineEdit* edTo = nullptr;
    QLabel* lblProblem = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    const GridDataset* dataset_ = nullptr;
};
