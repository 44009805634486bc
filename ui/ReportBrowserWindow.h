#pragma once

#include "browse/ReportBrowse.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <memory>

class Engine;
class GridDataset;
class ToolGrid;
class QHBoxLayout;

/// The report browser (Poročila): the reports of the register, the report rows of one, the detail
/// rows of a report row and the back office's records of a detail row, each in the framework's
/// grid. Enter or a double click goes one step down, Backspace or the path bar back.
class ReportBrowserWindow : public QDialog {
    Q_OBJECT
public:
    /// The steps of the path, from the top.
    enum class Level { Reports, ReportRows, DetailRows, BackOffice };

    explicit ReportBrowserWindow(Engine& engine, QWidget* parent = nullptr);
    ~ReportBrowserWindow() override;

    /// Shows the list of reports (the path's first step).
    void showReports();
    /// Goes one step down from the grid's current row; false at the last step or on an empty grid.
    bool drillDown();
    /// Goes back to step `depth` of the path (0 the reports); false when already there or above.
    bool goBack(int depth);

    Level level() const { return steps_.back().level; }
    int depth() const { return static_cast<int>(steps_.size()) - 1; }
    GridDataset* dataset() const { return dataset_.get(); }

    QWidget* pathBar;       ///< one button per step of the path
    QLabel* lblStatus;      ///< what the step shows and how many rows
    ToolGrid* grid;
    QPushButton* btnZapri;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Step {
        Level level = Level::Reports;
        QString title;
        browse::BoundStatement statement;
        qint64 report = 0;
        QDate from;
        QDate to;
    };
    void push(Step step);
    void openStep();
    void rebuildPath();
    void labelFields();

    Engine& engine_;
    std::vector<Step> steps_;
    std::unique_ptr<GridDataset> dataset_;
    QHBoxLayout* pathLayout_;
    QList<QPushButton*> pathButtons_;
};
