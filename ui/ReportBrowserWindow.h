#pragma once

#include "browse/ReportBrowse.h"
#include "checks/ReportChecks.h"
#include "engine/Engine.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

class GridDataset;
class ToolGrid;
class LocalTable;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;

/// The report browser (Poročila): the reports of the register, the report rows of one, the detail
/// rows of a report row and the back office's records of a detail row, each in the framework's
/// grid. Enter or a double click goes one step down, Backspace or the path bar back.
class ReportBrowserWindow : public QDialog {
    Q_OBJECT
public:
    /// The steps of the path, from the top.
    enum class Level { Reports, ReportRows, DetailRows, Trades, Holdings, Comparison };

    explicit ReportBrowserWindow(Engine& engine, QWidget* parent = nullptr);
    ~ReportBrowserWindow() override;

    /// Shows the list of reports (the path's first step).
    void showReports();
    /// Shows the rows of report `report` (period from..to) below the list of reports, with the
    /// findings of its checks listed and the first one chosen.
    void showReportFindings(qint64 report, const QDate& from, const QDate& to);
    /// Goes one step down from the grid's current row; false at the last step or on an empty grid.
    /// On a comparison row `otherSide` chooses the report compared with instead of the chosen one; on
    /// a detail row the holdings instead of the trades.
    bool drillDown(bool otherSide = false);
    /// The comparison of the shown report with the report before it (Primerjava); false without one.
    bool showComparison();
    /// Goes to the report row of finding `index` of the list; a finding of a holding that has no row
    /// in this report (W04) opens the previous report's row of its key. False when there is no row
    /// to go to: the status line says why.
    bool goToFinding(int index);
    /// Goes back to step `depth` of the path (0 the reports); false when already there or above.
    bool goBack(int depth);

    /// The month-end of the chosen report (the list of reports) and of the chosen finding. Each
    /// asks what it needs (a comment, a reason), tells the outcome in a message and shows the
    /// report's new state; false when nothing changed.
    bool confirmFinding();
    bool approveReport();
    bool markSent();
    bool voidReport();
    /// Writes the files the chosen report delivered, as the database keeps them, into a folder the
    /// operator chooses (Shrani datoteke poročila); false when nothing was written.
    bool saveReportFiles();
    /// Asks for the folder saveReportFiles writes into (empty: cancelled); by default the system's
    /// folder dialog.
    void setFolderChooser(std::function<QString(const QString& title)> chooser) {
        folderChooser_ = std::move(chooser);
    }

    Level level() const { return steps_.back().level; }
    int depth() const { return static_cast<int>(steps_.size()) - 1; }
    GridDataset* dataset() const { return dataset_.get(); }

    QWidget* pathBar;       ///< one button per step of the path
    QLabel* lblStatus;      ///< what the step shows and how many rows
    ToolGrid* grid;
    QPushButton* btnZapri;
    QListWidget* lstFindings;  ///< the findings of the shown report, beside its rows
    // Old name: btnPrimerjava.
    QPushButton* btnComparison; ///< Primerjava: the comparison with the report before
    QPushButton* btnTrades;     ///< Posli of the detail row
    QPushButton* btnHoldings;   ///< Stanja of the detail row
    QPushButton* btnLegend;     ///< Legenda: what each column of the view stands for
    /// The legend of the view's columns (title and what it stands for), kept up to date while shown.
    QDialog* legendWindow = nullptr;
    QTableWidget* legendTable = nullptr;
    /// Shows the legend of the columns shown now.
    void showLegend();
    QPushButton* btnConfirm;    ///< Potrdi: confirms the chosen warning with a comment (also the space key in
                                ///< the findings)
    QPushButton* btnApprove;    ///< Odobri the chosen report
    QPushButton* btnSent;       ///< Poslano: the chosen report went to the central bank
    QPushButton* btnVoid;       ///< Razveljavi the chosen report, with a reason
    QPushButton* btnSaveFiles;  ///< Shrani datoteke poročila: the chosen report's delivered files into a folder

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Step {
        Level level = Level::Reports;
        QString title;
        BrowseView view; ///< what the grid shows, as the engine gave it (the comparison: its local table)
        qint64 report = 0;
        QDate from;
        QDate to;
        std::shared_ptr<const ReportCheckResult> checks; ///< of the report, once its rows are shown
        qint64 otherReport = 0; ///< the report compared with (comparison)
        QList<QList<int>> findingRows; ///< CTRLs of the report rows of each listed finding
        QList<int> shownRows;          ///< CTRLs of the report rows shown, in their order
        int currentRow = -1;           ///< the row drilled from, restored on the way back
    };
    void pushReportRows(qint64 report, const QDate& from, const QDate& to, const browse::RowKeyText* key);
    QHash<int, QString> findingMarks(Step& step, const browse::RowKeyText* key);
    void showFindings();
    void push(Step step);
    void openStep();
    void rebuildPath();
    void labelFields();
    /// The chosen report of the list of reports (0 when none).
    qint64 chosenReport() const;
    /// Tells the outcome of a month-end change (a change done only in part as a failure) and, when
    /// done, shows the list again on the same report; true when done in full.
    bool afterChange(const ReportChange& change);
    /// Asks for a text (a comment, a reason) of at most `maxLength` characters; nothing when cancelled.
    std::optional<QString> askText(const QString& title, const QString& label, int maxLength);

    Engine& engine_;
    std::vector<Step> steps_;
    std::unique_ptr<GridDataset> dataset_;
    QHBoxLayout* pathLayout_;
    QList<QPushButton*> pathButtons_;
    std::unique_ptr<LocalTable> comparison_;
    std::function<QString(const QString&)> folderChooser_;
};
