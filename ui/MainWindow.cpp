/*
 * The program's main window: a fixed-size form with the period fields, up to five activity boxes,
 * the output workbook path, and buttons to run a report, review it, browse reports and exit. The
 * engine and each RunThread are built with a reference to this window. A run goes like this:
 * runReportClicked checks the form and asks the pre-run questions, marks the engine busy and
 * starts a RunThread. A 200 ms timer then polls the thread's progress. The thread's ended signal
 * leads to runFinished, which keeps the result, leaves the busy state and fills the summary
 * panels. Start-up waits for the first activation or show. Exit during a run asks to stop and
 * closes once the run ends.
 */
#include "ui/MainWindow.h"

#include "ui/DateFields.h"
#include "ui/OperatorGuide.h"
#include "ui/FormStyle.h"
#include "ui/ProgressReading.h"
#include "ui/RunForm.h"
#include "run/Dates.h"
#include "run/StepErrors.h"
#include "grid/GridDataset.h"
#include "ui/ReviewWindow.h"

#include <initializer_list>
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>

namespace {
QLabel* label(QWidget* parent, const QString& text, int x, int y, bool bold = false) {
    // White text at a fixed position. adjustSize sizes the label to its text, since the form uses
    // no layout.
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->adjustSize();
    return l;
}

/// A white label of several lines at `geometry` whose text the operator can select and copy.
QLabel* textPanel(QWidget* parent, const char* name, const QRect& geometry) {
    QLabel* l = label(parent, QString(), geometry.x(), geometry.y());
    l->setObjectName(QLatin1String(name));
    // The fixed geometry replaces the size that label() adjusted to the empty text.
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

/// A button named `name` at `geometry`.
QPushButton* button(QWidget* parent, const QString& text, const char* name, const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    return b;
}

/// The Yes/No buttons of a question say Da and Ne, with or without Qt's own translations.
void answersDaNe(QMessageBox& box) {
    // The button may be absent, so each one is renamed only when it exists.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("&Da"));
    if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("&Ne"));
}

/// A message box as wide as its caption, so that the title bar shows the whole caption.
void fitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // Only a box with a grid layout is widened; any other box is left as it is.
    if (!grid) return;
    // The caption is measured in the title-bar font, since that is where it is drawn.
    const int width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
    // Room for the title bar's own icon and buttons beside the caption.
    grid->addItem(new QSpacerItem(width + 140, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}
} // namespace

// today_ is fixed here, so start-up and the pre-run questions use the date the window was opened.
MainWindow::MainWindow(QString programFolder, QStringList arguments, QWidget* parent)
    : QWidget(parent), engine_(std::make_unique<Engine>(*this, std::move(programFolder))),
      arguments_(std::move(arguments)), today_(QDate::currentDate()), review_(new ReviewWindow(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    OperatorGuide::install(); // F1 in every window
    setWindowTitle(QStringLiteral("TEVRA"));
    // Only a title is asked for, which leaves out the title bar's default buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(536, 516);
    move(160, 109);
    applyFormStyle(this);

    dateFromCaption = label(this, QStringLiteral("DATUM OD"), 10, 9, true);
    dateFromEdit = new QLineEdit(this);
    dateFromEdit->setGeometry(10, 26, 99, 21);
    dateFromEdit->setPlaceholderText(QStringLiteral("dd.mm.llll"));
    dateFromEdit->setAccessibleName(QStringLiteral("DATUM OD"));
    dateToCaption = label(this, QStringLiteral("DATUM DO"), 147, 8, true);
    dateToEdit = new QLineEdit(this);
    dateToEdit->setGeometry(145, 26, 99, 21);
    dateToEdit->setPlaceholderText(QStringLiteral("dd.mm.llll"));
    dateToEdit->setAccessibleName(QStringLiteral("DATUM DO"));
    // Each box starts hidden with a placeholder text beginning "W". stateChanged fills a box only
    // while it is hidden and still starts with "W", so each box is set up once.
    const int tops[5] = {8, 30, 53, 74, 96};
    for (int i = 0; i < 5; ++i) {
        activityBoxes[i] = new QCheckBox(i == 1 ? QStringLiteral("W- ") : QStringLiteral("W - "), this);
        activityBoxes[i]->setObjectName(QStringLiteral("activityBox%1").arg(i + 1));
        activityBoxes[i]->setGeometry(256, tops[i], 265, 17);
        QPalette p = activityBoxes[i]->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        activityBoxes[i]->setPalette(p);
        activityBoxes[i]->hide();
    }
    reportNumberCaption = label(this, QStringLiteral("Nova št.poročila"), 10, 56);
    reportNumberCaption->setWordWrap(true);
    reportNumberCaption->setFixedSize(70, 28);
    reportNumberLabel = label(this, QStringLiteral("---------"), 10, 88);
    reportNumberLabel->setAlignment(Qt::AlignRight);
    reportNumberLabel->setFixedWidth(49);
    // Stays hidden until showFailedStatement puts a statement in it.
    failedStatementMemo = new QPlainTextEdit(this);
    failedStatementMemo->setGeometry(80, 56, 161, 49);
    failedStatementMemo->setAccessibleName(QStringLiteral("Stavek, ki ni uspel"));
    failedStatementMemo->hide();
    outputCaption = label(this, QStringLiteral("IZHODNA DATOTEKA"), 10, 124, true);
    outputEdit = new QLineEdit(this);
    outputEdit->setGeometry(144, 119, 320, 21);
    // The filter turns a double click in the field into the file dialog.
    outputEdit->installEventFilter(this);
    outputEdit->setAccessibleName(QStringLiteral("IZHODNA DATOTEKA"));
    chooseOutputButton = new QPushButton(QStringLiteral("..."), this);
    chooseOutputButton->setGeometry(469, 120, 28, 21);
    runButton = new QPushButton(QStringLiteral("PREPIS"), this);
    runButton->setGeometry(10, 148, 135, 51);
    // Shows the step codes as text; showRunProgress and setProgressText overwrite it.
    progressCodeLabel = new QLabel(QStringLiteral("0"), this);
    progressCodeLabel->setGeometry(204, 160, 125, 26);
    progressCodeLabel->setAlignment(Qt::AlignCenter);
    progressCodeLabel->setFrameShape(QFrame::Panel);
    progressCodeLabel->setFrameShadow(QFrame::Raised);
    progressCodeLabel->setAutoFillBackground(true);
    QPalette sp = progressCodeLabel->palette();
    sp.setColor(QPalette::Window, QColor(0, 0, 128));
    sp.setColor(QPalette::WindowText, Qt::yellow);
    progressCodeLabel->setPalette(sp);
    {
        // The step codes stay for those who know them, small enough for the longest counter.
        QFont f = progressCodeLabel->font();
        f.setPixelSize(10);
        progressCodeLabel->setFont(f);
    }
    // Shown only during a run.
    stopButton = button(this, QStringLiteral("Prekini"), "stopButton", QRect(204, 190, 125, 24));
    stopButton->setToolTip(QStringLiteral("Prekini prepis: prejšnje datoteke poročila ostanejo"));
    stopButton->hide();
    exitButton = new QPushButton(QStringLiteral("&Izhod"), this);
    exitButton->setGeometry(391, 159, 75, 25);
    reviewButton = new QPushButton(QStringLiteral("Pregled"), this);
    reviewButton->setGeometry(8, 216, 137, 25);
    reviewButton->setToolTip(QStringLiteral("Pregled zadnjega narejenega prepisa"));
    reportsButton = new QPushButton(QStringLiteral("Poročila"), this);
    reportsButton->setObjectName(QStringLiteral("reportsButton"));
    reportsButton->setGeometry(150, 216, 90, 25);
    reportsButton->setToolTip(QStringLiteral("Vsa poročila: vrstice, podrobne vrstice in posli za njimi"));
    // Shown by setBusy(true) and hidden by setBusy(false) or after a review.
    busyBanner = label(this, QStringLiteral("TRENUTEK, POTEKA BRANJE IZ  BAZE ..."), 155, 219, true);
    {
        QFont f = busyBanner->font();
        f.setPixelSize(16);
        busyBanner->setFont(f);
        QPalette p = busyBanner->palette();
        p.setColor(QPalette::WindowText, Qt::yellow);
        busyBanner->setPalette(p);
        busyBanner->setGeometry(245, 219, 266, 20);
        busyBanner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        busyBanner->hide();
    }
    // Placeholders until stateChanged fills them from the open database.
    versionLabel = label(this, QStringLiteral("Verzija 3.10.0.52"), 33, 265);
    clientLabel = label(this, QStringLiteral("------"), 38, 281);
    accessLabel = label(this, QStringLiteral("BDE /    "), 396, 249);
    statementsLabel = label(this, QStringLiteral("..."), 428, 249);
    userLabel = label(this, QStringLiteral("baza/User"), 396, 265);

    stepLabel = label(this, QString(), 10, 304);
    stepLabel->setObjectName(QStringLiteral("stepLabel"));
    stepLabel->setGeometry(10, 304, 376, 16);
    timeLeftLabel = label(this, QString(), 390, 304);
    timeLeftLabel->setObjectName(QStringLiteral("timeLeftLabel"));
    timeLeftLabel->setGeometry(390, 304, 136, 16);
    timeLeftLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stepBar = new QProgressBar(this);
    stepBar->setObjectName(QStringLiteral("stepBar"));
    stepBar->setGeometry(10, 322, 516, 18);
    stepBar->setRange(0, 100);
    stepBar->setValue(0);
    stepBar->setFormat(QStringLiteral("%p %"));
    // Fixed panels for the last run's summary and checks. They are empty and hidden until a run
    // finishes.
    summaryLabel = textPanel(this, "summaryLabel", QRect(10, 346, 516, 64));
    checksLabel = textPanel(this, "checksLabel", QRect(10, 412, 516, 46));
    checksLabel->setAutoFillBackground(true);
    openWorkbookButton = button(this, QStringLiteral("Odpri delovni zvezek"), "openWorkbookButton", QRect(10, 464, 150, 25));
    openFolderButton = button(this, QStringLiteral("Odpri mapo"), "openFolderButton", QRect(166, 464, 100, 25));
    findingsButton = button(this, QStringLiteral("Ugotovitve"), "findingsButton", QRect(272, 464, 100, 25));
    findingsButton->setToolTip(QStringLiteral("Ugotovitve kontrol poročila v pregledovalniku poročil"));
    openFailureLabel = label(this, QString(), 10, 494);
    openFailureLabel->setObjectName(QStringLiteral("openFailureLabel"));
    openFailureLabel->setGeometry(10, 494, 516, 18);
    {
        QPalette p = openFailureLabel->palette();
        p.setColor(QPalette::WindowText, Qt::yellow);
        openFailureLabel->setPalette(p);
    }
    // Hides the check panel and the open buttons before any run.
    clearRunSummary();
    // Kept as a function so openPath calls whatever opener is set. It returns whether the desktop
    // accepted the URL.
    openFile_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Polling every 200 ms keeps the run's progress on screen without a signal per row.
    progressTimer_.setInterval(200);
    connect(&progressTimer_, &QTimer::timeout, this, &MainWindow::showRunProgress);
    dateFromCheck = new DateFieldCheck(dateFromEdit);
    // Parented to their edits, so they go with them.
    dateToCheck = new DateFieldCheck(dateToEdit);
    for (DateFieldCheck* check : {dateFromCheck, dateToCheck})
        connect(check, &DateFieldCheck::rejected, this, &MainWindow::showNotice);
    // A proposed workbook name follows the period; a name of the operator's own stays.
    auto followPeriod = [this] {
        const std::optional<QDate> from = parseShortDate(dateFromEdit->text());
        if (from && isProposedOutputName(outputEdit->text()))
            outputEdit->setText(proposedOutputPath(outputEdit->text(), *from));
    };
    connect(dateFromEdit, &QLineEdit::editingFinished, this, followPeriod);
    // A date picked in the calendar counts like editing the field by hand.
    connect(dateFromCheck, &DateFieldCheck::picked, this, followPeriod);

    connect(runButton, &QPushButton::clicked, this, &MainWindow::runReportClicked);
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::exitClicked);
    connect(reviewButton, &QPushButton::clicked, this, &MainWindow::reviewClicked);
    connect(reportsButton, &QPushButton::clicked, this, &MainWindow::reportsClicked);
    connect(chooseOutputButton, &QPushButton::clicked, this, &MainWindow::chooseOutputFile);
    connect(stopButton, &QPushButton::clicked, this, &MainWindow::stopClicked);
    connect(openWorkbookButton, &QPushButton::clicked, this, &MainWindow::openWorkbookClicked);
    connect(openFolderButton, &QPushButton::clicked, this, &MainWindow::openFolderClicked);
    connect(findingsButton, &QPushButton::clicked, this, &MainWindow::findingsClicked);
    // The application-wide filter is what lets eventFilter see ApplicationActivate.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // At program end the application object may already be gone.
    if (qApp) qApp->removeEventFilter(this);
    // The date fields lose their focus while the window's widgets go and then say they were edited:
    // nothing of this window may answer them any more.
    for (QObject* sender : std::initializer_list<QObject*>{dateFromEdit, dateToEdit, dateFromCheck, dateToCheck})
        sender->disconnect(this);
    // A run still going (the program ends without its window's close) stops without asking anyone.
    runThread_.reset();
    // The review's and the browser's grids read through the engine's connection: they go first.
    delete review_;
    // Deleted in the body, so both windows go before the engine_ member is destroyed.
    delete browser_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Start-up is queued so it runs after the event is delivered. startUpOnActivation checks
    // again, so repeated activations and showEvent start up only once.
    if (event->type() == QEvent::ApplicationActivate && engine_->startUpPending())
        QTimer::singleShot(0, this, &MainWindow::startUpOnActivation);
    if (watched == outputEdit && event->type() == QEvent::MouseButtonDblClick) {
        chooseOutputFile();
        // The double click is consumed, so the field does not also select a word.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::mayEnd() {
    if (!runInProgress()) return true;
    if (askYesNo(QStringLiteral("Prepis poročila še poteka. Ga prekinem?\nPrejšnje datoteke poročila ostanejo."))) {
        // The stop is only requested. Returning false keeps the window, and runFinished closes it
        // once the thread has ended.
        endAfterRun_ = true;
        stopClicked();
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running run is never hidden: the window stays until it has stopped.
    if (!mayEnd()) {
        event->ignore();
        return;
    }
    // The output path in the field goes to the engine on close, as it does on Izhod.
    engine_->exit(outputEdit->text());
    QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Platforms without activation events (offscreen) start up once the window is shown.
    if (engine_->startUpPending()) QTimer::singleShot(0, this, &MainWindow::startUpOnActivation);
}

void MainWindow::startUpOnActivation() {
    // Several queued calls may arrive; only the first one does the start-up.
    if (!engine_->startUpPending()) return;
    const StartUpResult r = engine_->startUp(arguments_, today_);
    if (r.outputPath) outputEdit->setText(*r.outputPath);
    if (r.dateFrom.isValid()) {
        dateFromEdit->setText(shortDateText(r.dateFrom));
        dateToEdit->setText(shortDateText(r.dateTo));
        // The workbook of the proposed period, in the folder of the last one.
        if (r.outputPath && !r.outputPath->trimmed().isEmpty())
            outputEdit->setText(proposedOutputPath(*r.outputPath, r.dateFrom));
    }
    // Fills the labels, the activity boxes and the report number now that the engine has started
    // up.
    stateChanged();
}

void MainWindow::runReportClicked() {
    // Covers both a run of this window and the engine busy with a review or browser.
    if (engine_->busy() || runInProgress()) {
        // Refused at once, without a word in the window of the run going on.
        showNotice(busyMessage());
        return;
    }
    RunForm form{dateFromEdit->text(), dateToEdit->text(), outputEdit->text(), {}};
    for (QCheckBox* box : activityBoxes) form.ticked.append(box->isChecked());
    // Cleared before the form is checked, so even a rejected input leaves no old summary on
    // screen.
    clearRunSummary();
    lastChecks_ = {};
    const std::variant<RunInput, QString> input = runInputFrom(form);
    if (const QString* rejected = std::get_if<QString>(&input)) {
        // A rejected form goes through runFinished like any run, which refreshes the report number
        // and emits runEnded.
        showMessage(*rejected);
        lastRun_ = {RunStatus::InputRejected, *rejected};
        runFinished();
        return;
    }
    // The questions before a run starts: an unusual period, another month's name, a workbook replaced.
    if (!askBeforeRun(*this, std::get<RunInput>(input), today_, agreedOutputs_)) {
        lastRun_ = {RunStatus::InputRejected, QString()};
        runFinished();
        return;
    }
    // The review and the browser wait while the run works; the window only shows its progress.
    engine_->enterBusy();
    // runClock_ feeds both the time-left estimate and the elapsed time in the summary.
    runClock_.start();
    progress_.start(0);
    runThread_ = std::make_unique<RunThread>(*engine_, *this, this); // the window deletes it at the latest
    connect(runThread_.get(), &RunThread::ended, this, &MainWindow::runFinished);
    // Enabled again here because stopClicked disables it.
    stopButton->setEnabled(true);
    stopButton->show();
    progressTimer_.start();
    runThread_->start(std::get<RunInput>(input), true);
}

void MainWindow::clearRunSummary() {
    for (QLabel* l : {stepLabel, timeLeftLabel, summaryLabel, checksLabel, openFailureLabel}) l->clear();
    for (QWidget* w : {static_cast<QWidget*>(checksLabel), static_cast<QWidget*>(openWorkbookButton),
                       static_cast<QWidget*>(openFolderButton), static_cast<QWidget*>(findingsButton)})
        w->hide();
    stepBar->setValue(0);
}

void MainWindow::stopClicked() {
    if (!runInProgress()) return;
    // Only a request. The window keeps polling until the thread emits ended.
    runThread_->stop(QStringLiteral("prekinjeno"));
    // A disabled Stop button also keeps showRunProgress from overwriting the "prekinjam" text.
    stopButton->setEnabled(false);
    stepLabel->setText(progress_.stepText() + QStringLiteral(" – prekinjam ..."));
}

void MainWindow::stepStarted(RunStep step) {
    progress_.enterStep(step);
    showRunProgress();
}

void MainWindow::showRunProgress() {
    if (!runThread_ || !runInProgress()) return;
    const RunProgressState state = runThread_->progress();
    // Counts are taken only for the step the window has entered. A poll that reaches a new step
    // before stepStarted does not move the old step's bar.
    if (state.step == progress_.step()) progress_.update(state.done, state.total);
    if (!state.text.isEmpty()) progressCodeLabel->setText(state.text);
    if (stopButton->isEnabled()) stepLabel->setText(progress_.stepText());
    // Converts per mille to percent, so 537 shows as 53.
    stepBar->setValue(progress_.permille() / 10);
    timeLeftLabel->setText(progress_.timeLeftText(runClock_.elapsed()));
}

void MainWindow::runFinished() {
    progressTimer_.stop();
    stopButton->hide();
    timeLeftLabel->clear();
    // runClock_ is invalid when no run was started, as after a rejected form, so the elapsed time
    // is 0.
    const qint64 elapsedMs = runClock_.isValid() ? runClock_.elapsed() : 0;
    // The result is taken only from a thread that has stopped. Otherwise lastRun_ is whatever
    // runReportClicked set.
    if (runThread_ && !runThread_->running()) {
        // The step codes as the run left them.
        if (const QString codes = runThread_->progress().text; !codes.isEmpty()) progressCodeLabel->setText(codes);
        lastRun_ = runThread_->result();
        lastChecks_ = runThread_->checks();
        // Deleted once this signal's handlers are done (or with the window).
        runThread_.release()->deleteLater();
        // This is the only place a run's busy state ends.
        engine_->leaveBusy();
    }
    const RunResult& result = lastRun_;
    const qint64 number = result.run ? result.run->number : 0;
    switch (result.status) {
    case RunStatus::Written: {
        const ReportRun& run = *result.run;
        // lastFinished_ makes reportToReview show this run even if another process finishes a
        // report later.
        lastFinished_ = {run.number,  run.period.from, run.period.to, run.activities, QDateTime::currentDateTime(),
                         true,        ShownReport::Origin::MadeHere};
        // A workbook just written counts as agreed for the next run's questions.
        agreedOutputs_.append(run.workbook);
        progress_.finish();
        stepBar->setValue(100);
        stepLabel->setText(QStringLiteral("Prepis je končan"));
        showWrittenSummary(run, result.reportRows, elapsedMs);
        break;
    }
    case RunStatus::Stopped:
        // reviewClicked uses lastFailedNumber_ to show that report as unfinished.
        if (number > 0) lastFailedNumber_ = number;
        stepLabel->setText(QStringLiteral("Prepis je prekinjen"));
        summaryLabel->setText((number > 0 ? QStringLiteral("Poročilo št. %1 ni narejeno: prepis je prekinjen.").arg(number)
                                          : QStringLiteral("Prepis je prekinjen.")) +
                              QStringLiteral("\nPrejšnje datoteke poročila so ostale nespremenjene."));
        break;
    case RunStatus::Failed:
        // A failure comes from the database work, after the run has fixed its report number.
        if (number > 0) lastFailedNumber_ = number;
        stepLabel->setText(QStringLiteral("Prepis ni uspel"));
        summaryLabel->setText(number > 0 ? QStringLiteral("Poročilo št. %1 ni narejeno.").arg(number)
                                         : QStringLiteral("Poročilo ni narejeno."));
        // What the steps showed already is not shown again.
        if (!result.unshown.isEmpty()) showMessage(result.unshown);
        break;
    case RunStatus::Refused:
        // A refused run leaves the labels as they are.
        break;
    default:
        stepLabel->setText(QStringLiteral("Prepis ni narejen"));
        break;
    }
    // Whatever became of the run, the window shows the number the next one will get.
    engine_->refreshReportNumber();
    stateChanged();
    Q_EMIT runEnded();
    // Set by mayEnd when the operator agreed to stop. close() runs closeEvent again, now with no
    // run in progress.
    if (endAfterRun_) {
        endAfterRun_ = false;
        close();
    }
}

void MainWindow::showWrittenSummary(const ReportRun& run, int reportRows, qint64 elapsedMs) {
    summaryLabel->setText(
        QStringLiteral("Poročilo št. %1 je narejeno.\nVrstic: %2, čas: %3 s\nDelovni zvezek: %4\nTEVRA.TXT: %5")
            .arg(run.number)
            .arg(reportRows)
            .arg(QLocale(QLocale::Slovenian).toString(elapsedMs / 1000.0, 'f', 1))
            .arg(QFileInfo(run.workbook).absoluteFilePath(), QFileInfo(run.traceFile()).absoluteFilePath()));
    openWorkbookButton->show();
    openFolderButton->show();
    const ChecksOutcome& checks = lastChecks_;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    QFont font = checksLabel->font();
    font.setBold(false);
    QString text;
    // Without a check result the check counts and the Ugotovitve button are left out. A check
    // failure text may still be shown.
    if (checks.result) {
        const int errors = checks.result->errors();
        text = QStringLiteral("Kontrole: ") + countedWord(errors, count_forms::errors) + QStringLiteral(", ") +
               countedWord(checks.result->warnings(), count_forms::warnings);
        if (errors > 0) {
            // Errors make the report unfit to send: they are shown so that nobody misses them.
            text = QStringLiteral("POZOR, poročilo ima napake! ") + text + QStringLiteral(". Poročilo ni primerno za pošiljanje.");
            palette.setColor(QPalette::Window, Qt::red);
            font.setBold(true);
        }
        if (!checks.workbook.isEmpty())
            text += QStringLiteral("\nUgotovitve: ") + QFileInfo(checks.workbook).absoluteFilePath();
        findingsButton->show();
    }
    if (!checks.failure.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + checks.failure;
    checksLabel->setPalette(palette);
    checksLabel->setFont(font);
    checksLabel->setText(text);
    // The panel appears only when there is something to say.
    checksLabel->setVisible(!text.isEmpty());
}

void MainWindow::openPath(const QString& path, const QString& what) {
    openFailureLabel->clear();
    // A missing path is reported without calling the opener. The message shows the path with
    // native separators.
    if (!QFileInfo::exists(path) || !openFile_(QUrl::fromLocalFile(path)))
        openFailureLabel->setText(what + QStringLiteral(" ni mogoče odpreti: ") + QDir::toNativeSeparators(path));
}

void MainWindow::openWorkbookClicked() {
    // Only a written run has a workbook to open.
    if (lastRun_.status == RunStatus::Written && lastRun_.run)
        openPath(QFileInfo(lastRun_.run->workbook).absoluteFilePath(), QStringLiteral("Delovnega zvezka"));
}

void MainWindow::openFolderClicked() {
    if (lastRun_.status == RunStatus::Written && lastRun_.run)
        openPath(QFileInfo(lastRun_.run->workbook).absolutePath(), QStringLiteral("Mape"));
}

void MainWindow::findingsClicked() {
    if (lastRun_.status != RunStatus::Written || !lastRun_.run) return;
    const ReportRun run = *lastRun_.run;
    // The lambda captures the copy by reference. It is called inside openBrowser, before the copy
    // goes out of scope.
    openBrowser([&](ReportBrowserWindow& browser) { browser.showReportFindings(run.number, run.period.from, run.period.to); });
}

void MainWindow::exitClicked() {
    if (!mayEnd()) return;
    engine_->exit(outputEdit->text());
    // Quits directly. closeEvent is not involved, so the output path goes to the engine here as
    // well.
    qApp->quit();
}

ShownReport MainWindow::reportToReview() {
    // Dates that are not dates stay invalid: a finished run is shown all the same, the newest rows are not
    // (their report's dates stay invalid).
    const QDate from = parseShortDate(dateFromEdit->text()).value_or(QDate());
    const QDate to = parseShortDate(dateToEdit->text()).value_or(QDate());
    QList<bool> ticked;
    for (QCheckBox* box : activityBoxes) ticked.append(box->isChecked());
    // The report made here is the one the operator just made, even when another process finished a
    // report since.
    if (lastFinished_.finished) return lastFinished_;
    return engine_->reportToReview(from, to, ticked);
}

void MainWindow::reportsClicked() {
    openBrowser([](ReportBrowserWindow& browser) { browser.showReports(); });
}

void MainWindow::openBrowser(const std::function<void(ReportBrowserWindow&)>& show) {
    if (engine_->busy()) {
        showNotice(busyMessage());
        return;
    }
    // Built on first use and reused, parented to this window and deleted in the destructor.
    if (!browser_) browser_ = new ReportBrowserWindow(*engine_, this);
    try {
        show(*browser_);
    } catch (const std::exception& e) {
        // When showing fails, the error is reported and the browser is not shown.
        showMessage(QString::fromStdString(e.what()));
        return;
    }
    browser_->show();
    browser_->raise();
}

void MainWindow::reviewClicked() {
    // The guard makes the engine busy for the review. If the engine is already busy, nothing is
    // acquired.
    Engine::BusyGuard busy(*engine_);
    if (!busy.acquired()) {
        showNotice(busyMessage());
        return;
    }
    try {
        const ShownReport report = reportToReview();
        if (!report.from.isValid() || !report.to.isValid()) {
            // Released before the modal message box, so the engine is not left busy while it
            // waits.
            busy.release();
            showMessage(QStringLiteral("Neveljavni datum!"));
            return;
        }
        const ReviewRows rows = engine_->completeReview(report);
        // A report counts as unfinished if it is not finished and is either this window's last
        // failed run or one the engine reports as unfinished.
        const bool unfinished =
            !report.finished && ((lastFailedNumber_ > 0 && report.number == lastFailedNumber_) ||
                                 engine_->unfinishedRun(report.number));
        review_->showReport(rows.connection, rows.statement, report, unfinished);
    } catch (const store::SqlError& e) {
        busy.release();
        // Hides the busy banner if it was shown, since a failure skips the hiding after exec.
        setBusy(false);
        showMessage(e.reason());
        return;
    } catch (const GridDatasetError& e) {
        busy.release();
        setBusy(false);
        showMessage(e.sql());
        showMessage(QString::fromStdString(e.what()));
        return;
    }
    // Released before the modal review, so the engine is not held busy while the operator reads.
    busy.release();
    review_->exec();
    busyBanner->hide();
}

void MainWindow::chooseOutputFile() {
    QFileDialog dialog(this, QStringLiteral("Izberi izhodno Excel datoteko"));
    dialog.setObjectName(QStringLiteral("outputFileDialog"));
    dialog.setNameFilters({QStringLiteral("Excel datoteke (*.xlsx)"), QStringLiteral("Vse datoteke (*.*)")});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The question about an existing file comes once the name has its .xlsx ending.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString current = outputEdit->text().trimmed();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        // The current path gives the folder and file name; an empty field starts in the program
        // folder.
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(engine_->state().programFolder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString path = dialog.selectedFiles().first();
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path)) {
        if (!askYesNo(replaceQuestion(path))) return;
        // An agreed replacement is remembered, so askBeforeRun can take it into account.
        agreedOutputs_.append(path);
    }
    outputEdit->setText(path);
}

void MainWindow::showMessage(const QString& text) {
    // A modal box: the caller waits for OK.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TEVRA"), text, QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::showNotice(const QString& text) {
    // One non-modal box is reused, so a second notice replaces the text of the first.
    if (!notice_) {
        notice_ = new QMessageBox(QMessageBox::Information, QStringLiteral("TEVRA"), QString(), QMessageBox::Ok, this);
        notice_->setObjectName(QStringLiteral("notice"));
        notice_->setWindowModality(Qt::NonModal);
    }
    notice_->setText(text);
    notice_->show();
    notice_->raise();
}

bool MainWindow::askQuestion(const QString& caption, const QString& text, bool questionIcon) {
    QMessageBox box(questionIcon ? QMessageBox::Question : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so Enter never agrees by accident.
    box.setDefaultButton(QMessageBox::No);
    answersDaNe(box);
    fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("TEVRA"), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    answersDaNe(box);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::setProgressText(const QString& text) {
    progressCodeLabel->setText(text);
    // readProgress splits the code text into a step name and a percent; a negative percent means
    // there is none.
    const ProgressReading reading = readProgress(text);
    if (!reading.step.isEmpty()) {
        stepLabel->setText(reading.percent >= 0 ? reading.step + QStringLiteral("  ") +
                                                     QString::number(reading.percent) + QStringLiteral(" %")
                                               : reading.step);
        if (reading.percent >= 0) stepBar->setValue(reading.percent);
    }
    // Lets the labels repaint while the caller keeps the event loop busy.
    processEvents();
}

void MainWindow::processEvents() { QCoreApplication::processEvents(); }

// The quit is queued, so it happens once the current event is done.
void MainWindow::requestTermination() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

void MainWindow::showFailedStatement(const QString& statement) {
    failedStatementMemo->setPlainText(statement);
    failedStatementMemo->show();
}

void MainWindow::setBusy(bool busy) {
    busyBanner->setVisible(busy);
    // Paints the banner at once, before the work that follows blocks the event loop.
    processEvents();
}

void MainWindow::showFile(const QString& path) { openPath(path, QStringLiteral("Delovnega zvezka")); }

void MainWindow::stateChanged() {
    const RunState& s = engine_->state();
    // Without an open database the connection labels keep their last text.
    if (engine_->database().isOpen()) {
        // How the database is reached, then which statements it gets: "SQLite / ORACLE".
        accessLabel->setText(engine_->accessPath() + QStringLiteral(" / "));
        accessLabel->adjustSize();
        statementsLabel->setText(s.reference.oracle ? QStringLiteral("ORACLE") : QStringLiteral("DB2"));
        statementsLabel->adjustSize();
        // The statements label is placed right after the access label, whatever width that one
        // took.
        statementsLabel->move(accessLabel->x() + accessLabel->width(), statementsLabel->y());
        userLabel->setText(s.dbAlias + u'/' + s.dbUser);
        userLabel->adjustSize();
    }
    for (int i = 0; i < 5; ++i) {
        // Fills only a box still hidden with its "W" placeholder, so boxes already shown keep the
        // operator's ticks. A new box starts ticked.
        if (i < s.activityCodes.size() && !activityBoxes[i]->isVisible() && activityBoxes[i]->text().startsWith(u'W')) {
            activityBoxes[i]->setText(s.activityCodes[i] + QStringLiteral(" - ") + s.activityNames.value(i));
            activityBoxes[i]->setChecked(true);
            activityBoxes[i]->show();
        }
    }
    // A null institution name leaves the previous title.
    if (!s.reference.institutionName.isNull())
        setWindowTitle(QStringLiteral("TEVRA - ") + s.reference.institutionName);
    clientLabel->setText(s.reference.client.id);
    clientLabel->adjustSize();
    // During a run the label shows the thread's report number.
    const qint64 number = runInProgress() ? runThread_->reportNumber() : engine_->reportNumber();
    // A number of 0 or less leaves the label as it was.
    if (number > 0) reportNumberLabel->setText(QString::number(number));
}
