#pragma once

#include "engine/Engine.h"
#include "ui/ReportBrowserWindow.h"
#include "review/ShownReport.h"
#include "run/Operator.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class DateFieldCheck;
class ReviewWindow;

/// The main window: period, activity boxes, output workbook, PREPIS, Pregled and Izhod.
// Old name: TForm1.
class MainWindow : public QWidget, public Operator {
    Q_OBJECT
public:
    MainWindow(QString programFolder, QStringList arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The start-up sequence (on the first activation of the application).
    // Old name: AppActivate.
    void startUpOnActivation();
    /// PREPIS: a report run with the period, boxes and workbook of the window.
    // Old name: btnPrepisClick.
    void runReportClicked();
    /// Izhod: remembers the output path and ends the program.
    // Old name: btnIzhodClick.
    void exitClicked();
    /// Pregled: the review of the last finished report.
    // Old name: btnPregledClick.
    void reviewClicked();
    /// Opens the report browser on the findings of report `report` (the end of a run leads there);
    /// false when the browser cannot show it.
    bool openFindings(qint64 report);
    /// Poročila: the report browser over the reports of the database.
    // Old name: btnPorocilaClick.
    void reportsClicked();
    /// "...": the save chooser of the output workbook.
    // Old name: Button2Click.
    void chooseOutputFile();

    /// The review window (created with the main window, shown modally by Pregled).
    // Old name: Form2.
    ReviewWindow* reviewWindow() const { return review_; }

    Engine& engine() { return *engine_; }
    /// The date the start-up sequence takes as today (tests pin it).
    void setToday(const QDate& today) { today_ = today; }

    // Controls, with the names the operators' layout gave them.
    QLabel* dateFromCaption;          // Old name: Label1 ("DATUM OD").
    QLineEdit* dateFromEdit;          // Old name: eDatumOd.
    QLabel* dateToCaption;            // Old name: Label4 ("DATUM DO").
    QLineEdit* dateToEdit;            // Old name: eDatumDo.
    std::array<QCheckBox*, 5> activityBoxes; // Old name: cbD1..cbD5.
    QLabel* reportNumberCaption;      // Old name: Label6.
    QLabel* reportNumberLabel;        // Old name: lblidpor.
    QPlainTextEdit* failedStatementMemo; // Old name: Memo1.
    QLabel* outputCaption;            // Old name: Label2 ("IZHODNA DATOTEKA").
    QLineEdit* outputEdit;            // Old name: eIzhod.
    QPushButton* chooseOutputButton;  // Old name: Button2.
    QPushButton* runButton;           // Old name: btnPrepis.
    QLabel* progressCodeLabel;        // Old name: pStevilo.
    QPushButton* exitButton;          // Old name: btnIzhod.
    QPushButton* reviewButton;        // Old name: btnPregled.
    QPushButton* reportsButton;       // Old name: btnPorocila.
    QLabel* busyBanner;               // Old name: lblOpozorilo.
    QLabel* versionLabel;             // Old name: Label7.
    QLabel* clientLabel;              // Old name: lblFirma.
    QLabel* accessLabel;              // Old name: Label5.
    QLabel* statementsLabel;          // Old name: lblDB.
    QLabel* userLabel;                // Old name: lblUser.
    // Beyond the operators' layout: the step of a run with its percentage, and what the last run made.
    QLabel* stepLabel;                // Old name: lblKorak.
    QProgressBar* stepBar;            // Old name: pbKorak.
    QLabel* summaryLabel;             // Old name: lblPovzetek.
    DateFieldCheck* dateFromCheck;
    DateFieldCheck* dateToCheck;

    // Operator
    void showMessage(const QString& text) override;
    void showNotice(const QString& text) override;
    bool askYesNo(const QString& text) override;
    bool askQuestion(const QString& caption, const QString& text, bool questionIcon) override;
    void setProgressText(const QString& text) override;
    void processEvents() override;
    void requestTermination() override;
    void showFailedStatement(const QString& statement) override;
    void setBusy(bool busy) override;
    void stateChanged() override;
    void showFile(const QString& path) override;

    /// The result of the last report run.
    const RunResult& lastRun() const { return lastRun_; }

    /// The report Pregled shows: the last report finished in this session, else the highest
    /// report number in the work table with the period and boxes on the screen.
    ShownReport reportToReview();
    /// The last notice shown (it does not block), or nullptr.
    QMessageBox* notice() const { return notice_; }
    /// The report browser (created by the first Poročila).
    ReportBrowserWindow* reportBrowser() const { return browser_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// The window manager's close box does what Izhod does.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Engine> engine_;
    QStringList arguments_;
    QDate today_;
    /// Workbooks the operator agreed to replace (in the chooser) or that a run of this window wrote.
    QStringList agreedOutputs_;
    RunResult lastRun_;
    ShownReport lastFinished_;   ///< the last report written in this session
    qint64 lastFailedNumber_ = 0; ///< report number of the last run that failed after fixing it
    QPointer<QMessageBox> notice_;
    ReportBrowserWindow* browser_ = nullptr;
    ReviewWindow* review_;
};
