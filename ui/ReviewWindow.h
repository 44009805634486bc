#pragma once

#include "review/ShownReport.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <memory>

class GridDataset;
class ToolGrid;

/// The review window: the completed detail rows of the last report in the framework's grid.
// Old name: TForm2.
class ReviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReviewWindow(QWidget* parent = nullptr);
    ~ReviewWindow() override;

    /// Shows the rows of `statement` (opened read-only over `db`) under the label of report `reportNumber`.
    /// Throws GridDatasetError when the statement cannot be opened.
    void showReport(const QSqlDatabase& db, const QString& statement, qint64 reportNumber);
    /// The same for a known report: the window also says which report it is (period, when it was
    /// made, or that its run did not finish) and how many rows it shows.
    void showReport(const QSqlDatabase& db, const QString& statement, const ShownReport& report, bool unfinished);

    /// Zapri: closes the window.
    // Old name: btnZapriClick.
    void closeClicked();

    QLabel* reportLabel;      ///< "POROČILO: " and the report number. Old name: lblPorocilo1.
    QLabel* periodLabel;      ///< which report: period and time, or that it is not finished. Old name: lblObdobje.
    QLabel* rowCountLabel;    ///< "Vrstic: " and the number of rows shown. Old name: lblVrstice.
    QWidget* gridPanel;       ///< Old name: Panel1.
    ToolGrid* grid;           ///< Old name: FwwDBGrid1.
    QPushButton* closeButton; ///< Old name: btnZapri.
    GridDataset* dataset() const { return dataset_.get(); }

private:
    std::unique_ptr<GridDataset> dataset_;
};
