#pragma once

#include "engine/Engine.h"
#include "engine/RunThread.h"
#include "ui/RunProgress.h"
#include "ui/ReportBrowserWindow.h"
#include "review/ShownReport.h"
#include "run/Operator.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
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
    /// PREPIS: starts a report run with the period, boxes and workbook of the window, on a thread of
    /// its own; the window shows its progress and, at its end (runEnded), what it made.
    // Old name: btnPrepisClick.
    void runReportClicked();
    /// Prekini: asks the run in progress to stop at its next safe point.
    void stopClicked();
    /// Whether a report run is in progress.
    bool runInProgress() const { return runThread_ && runThread_->running(); }
    /// The end summary's buttons: the workbook, its folder, the findings in the report browser.
    void openWorkbookClicked();
    void openFolderClicked();
    void findingsClicked();
    /// How the window opens a file or folder in the desktop's program for it (tests replace it);
    /// false when it cannot.
    void setFileOpener(std::function<bool(const QUrl&)> opener) { openFile_ = std::move(opener); }
    /// Izhod: remembers the output path and ends the program.
    // Old name: btnIzhodClick.
    void exitClicked();
    /// Pregled: the review of the last finished report.
    // Old name: btnPregledClick.
    void reviewClicked();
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
    QLabel* timeLeftLabel;            ///< the time a run has left, once it can be told
    QPushButton* stopButton;          ///< Prekini, while a run works
    QLabel* summaryLabel;             // Old name: lblPovzetek.
    QLabel* checksLabel;              ///< the checks' errors and warnings and the findings workbook
    QPushButton* openWorkbookButton;  ///< Odpri delovni zvezek
    QPushButton* openFolderButton;    ///< Odpri mapo
    QPushButton* findingsButton;      ///< Ugotovitve: the report browser on the report's findings
    QLabel* openFailureLabel;         ///< says when a file or folder could not be opened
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
    void stepStarted(RunStep step) override;

    /// The result of the last report run.
    const RunResult& lastRun() const { return lastRun_; }
    /// The checks of the last report run.
    const ChecksOutcome& lastChecks() const { return lastChecks_; }
    /// How far the run in progress is (or the last one was).
    const RunProgress& runProgress() const { return progress_; }

    /// The report Pregled shows: the last report made in this window, else the latest report the
    /// register shows finished, else the highest report number in the work table with the period and
    /// boxes on the screen.
    ShownReport reportToReview();
    /// The last notice shown (it does not block), or nullptr.
    QMessageBox* notice() const { return notice_; }
    /// The report browser (created by the first Poročila).
    ReportBrowserWindow* reportBrowser() const { return browser_; }

Q_SIGNALS:
    /// A report run started by PREPIS has ended (also when it was refused or stopped).
    void runEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// The window manager's close box does what Izhod does; during a run it asks whether to stop it.
    void closeEvent(QCloseEvent* event) override;

private:
    /// Whether the window may end now: during a run the operator is asked whether to stop it; on Da the
    /// window ends once the run has stopped.
    bool mayEnd();
    /// Empties what the last run left: its step, summary, checks and their buttons.
    void clearRunSummary();
    /// Shows what the run reported last (a few times a second while it works).
    void showRunProgress();
    /// The end of a run: its summary, the next report number, the window ready for the next run.
    void runFinished();
    /// Tells the end summary of a written report.
    void showWrittenSummary(const ReportRun& run, int reportRows, qint64 elapsedMs);
    /// The report browser, made to show what `show` asks (refused while a run or review works).
    void openBrowser(const std::function<void(ReportBrowserWindow&)>& show);
    /// Opens `path` with the desktop's program; says so in the window when it cannot.
    void openPath(const QString& path, const QString& what);

    std::unique_ptr<Engine> engine_;
    QStringList arguments_;
    QDate today_;
    /// Workbooks the operator agreed to replace (in the chooser) or that a run of this window wrote.
    QStringList agreedOutputs_;
    RunResult lastRun_;
    ChecksOutcome lastChecks_;
    std::unique_ptr<RunThread> runThread_;
    RunProgress progress_;
    QElapsedTimer runClock_;
    QTimer progressTimer_; ///< shows the run's progress a few times a second
    bool endAfterRun_ = false; ///< the operator asked to end the program once the run has stopped
    std::function<bool(const QUrl&)> openFile_;
    ShownReport lastFinished_;   ///< the last report made in this window
    qint64 lastFailedNumber_ = 0; ///< report number of the last run that failed after fixing it
    QPointer<QMessageBox> notice_;
    ReportBrowserWindow* browser_ = nullptr;
    ReviewWindow* review_;
};
