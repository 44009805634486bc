// A report run through the main window as the operator sees it: on its own thread, stopped with
// Prekini or the close box, its progress, its end summary, and what Pregled and "Nova št.poročila"
// show afterwards.

#include "engine/BatchMode.h"
#include "store/RunRegister.h"
#include "ui/MainWindow.h"
#include "ui/ReportBrowserWindow.h"
#include "ui/ReviewWindow.h"
#include "ui/RunProgress.h"
#include "OperatorWindow.h"
#include "WindowRun.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// The step weights in kRunSteps must add up to 1000, so the bar's per-mille value is exactly 1000
// when the run finishes. Everything before Collecting weighs 10, Collecting weighs 540, and
// Grouping begins at 550.
TEST(RunProgress, OneValueForTheWholeRunThatOnlyMovesForward) {
    EXPECT_EQ(std::accumulate(kRunSteps.begin(), kRunSteps.end(), 0,
                              [](int sum, const RunStepInfo& s) { return sum + s.weight; }),
              1000);
    RunProgress p;
    p.start(0);
    p.enterStep(RunStep::Collecting);
    p.update(0, 3589);
    EXPECT_EQ(p.permille(), 10) << "the preparation is done";
    p.update(1240, 3589);
    // Progress inside a step is scaled by integer division: 540 * 1240 / 3589 = 186, so the bar
    // reads 196.
    EXPECT_EQ(p.permille(), 10 + 540 * 1240 / 3589);
    EXPECT_EQ(p.stepText(), QStringLiteral("Zbiranje podatkov: 1.240 od 3.589 pozicij"));
    p.update(3589, 3589);
    EXPECT_EQ(p.permille(), 550);
    p.enterStep(RunStep::Grouping);
    // Entering Grouping adds nothing by itself. Grouping sends no counts, so the bar stays at 550,
    // where Collecting ended.
    EXPECT_EQ(p.permille(), 550);
    EXPECT_EQ(p.stepText(), QStringLiteral("Grupiranje v vrstice poročila"));
    p.enterStep(RunStep::Completing);
    p.update(30, 100);
    // Completing begins at 650, so Grouping weighs 100. Thirty of 100 rows give 63 of Completing's
    // 210 per mille.
    EXPECT_EQ(p.permille(), 650 + 63);
    p.update(10, 100); // a counter that goes back does not take the bar with it
    EXPECT_EQ(p.permille(), 713);
    p.update(1, 1);
    EXPECT_EQ(p.stepText(), QStringLiteral("Dopolnjevanje vrstic poročila: 1 od 1 vrstice"));
    p.enterStep(RunStep::Writing); // a step left out (the checks) counts as done
    // Jumping from Completing to Writing credits both the rest of Completing and the whole skipped
    // checks step. 650 + 210 = 860, and the checks' 30 bring the bar to 890.
    EXPECT_EQ(p.permille(), 890);
    p.enterStep(RunStep::Completing); // never back
    EXPECT_EQ(p.permille(), 890);
    // finish() fills the bar to 1000 whatever step the run was in.
    p.finish();
    EXPECT_EQ(p.permille(), 1000);
}

TEST(RunProgress, TimeLeftOnlyOnceTheRunIsFarAndLongEnough) {
    RunProgress p;
    p.start(0);
    p.enterStep(RunStep::Collecting);
    // At 100 of 3589 positions the bar is at 10 + 15 = 25 per mille. That is below the share
    // needed before any time estimate is shown.
    p.update(100, 3589);
    EXPECT_EQ(p.timeLeftText(5000), QString()) << "too little of the run is done";
    p.update(1795, 3589); // 280 per mille
    EXPECT_EQ(p.timeLeftText(1000), QString()) << "too early";
    // 280 per mille took 10 s, so the remaining 720 take about 720 / 280 * 10 = 25.7 s. This is
    // returned as 26 and shown as 30 s.
    EXPECT_EQ(p.secondsLeft(10000), 26);
    EXPECT_EQ(p.timeLeftText(10000), QStringLiteral("še približno 30 s"));
    // With 200 s elapsed the estimate is about 514 s, which the text gives in minutes as 9.
    EXPECT_EQ(p.timeLeftText(200000), QStringLiteral("še približno 9 min"));
}

TEST(RunProgress, NumbersAndCountedWordsAsSlovenianWritesThem) {
    // The forms are indexed by the count's ending: one, two, three or four, and all else.
    static const char* const forms[4] = {"napaka", "napaki", "napake", "napak"};
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {{0, "0 napak"},         {1, "1 napaka"},         {2, "2 napaki"},     {3, "3 napake"},
                 {4, "4 napake"},        {5, "5 napak"},          {11, "11 napak"},    {12, "12 napak"},
                 {101, "101 napaka"},    {102, "102 napaki"},     {1240, "1.240 napak"}, {1234567, "1.234.567 napak"}};
    for (const auto& c : cases) EXPECT_EQ(countedWord(c.count, forms), QString::fromUtf8(c.text)) << c.count;
    EXPECT_EQ(groupedNumber(999), QStringLiteral("999"));
    // A negative number keeps its sign in front of the grouped digits.
    EXPECT_EQ(groupedNumber(-1234), QStringLiteral("-1.234"));
}

/// The main window whose operator acts (Prekini, the close box) when the run enters a chosen step:
/// the run waits at the start of each step until the window has taken note, so the action comes
/// during that very step.
class StepWatchingWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // The base handler runs first, so the window's own reaction to the step is in place before the
    // test acts.
    void stepStarted(RunStep step) override {
        MainWindow::stepStarted(step);
        if (step != actAt || !action) return;
        // The action is moved out and cleared before it is called. It therefore fires once per
        // assignment, even if stepStarted is entered again while the action runs, for example
        // inside a modal dialog's event loop.
        const auto act = std::move(action);
        action = nullptr;
        act(*this);
    }
    // RunStep::Count matches no real step, so it works as the value meaning "act at no step".
    RunStep actAt = RunStep::Count;
    // Called with the window. It is empty after it has fired.
    std::function<void(StepWatchingWindow&)> action;
};

/// The main window's fixture, for the runs through the window.
class RunWindow : public OperatorWindow {};

// A missing file reads as a fixed marker, so before/after comparisons still run and report a
// difference instead of stopping.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

/// Rows of report `number` in work table `table`.
int rowsOf(MainWindow& form, const char* table, qint64 number) {
    // Queries on the window engine's own connection, so rows written by the run in this process
    // are visible. A failed query or an empty result returns -1, which can never match an expected
    // count.
    QSqlQuery q(form.engine().database().connection());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDPOR = %2").arg(QLatin1String(table)).arg(number)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Looks the run up in the run register on that same database. It is empty when the number was
// never registered.
std::optional<store::RunRecord> registered(MainWindow& form, qint64 number) {
    return store::RunRegister(form.engine().database()).find(number);
}

// A first full run produces the outputs. Each later run is then stopped in one step, and the test
// checks that nothing the first run produced has changed.
TEST_F(RunWindow, PrekiniDuringEachStepKeepsThePreviousOutputsRecordsTheRunFailedAndTakesANewRun) {
    auto form = startedForm<StepWatchingWindow>();
    const QString workbook = folder + "porocilo.xlsx";
    form->outputEdit->setText(workbook);
    EXPECT_FALSE(form->stopButton->isVisible());
    runAndWait(*form);
    ASSERT_EQ(form->lastRun().status, RunStatus::Written) << form->lastRun().message.toStdString();
    const QStringList outputs{workbook, folder + "TEVRA.TXT", folder + "porocilo_checks.xlsx"};
    QList<QByteArray> previous;
    // The contents and the folder's file list, hidden and system files included, are snapshotted
    // once. Every stopped run is compared against this snapshot.
    for (const QString& path : outputs) previous.append(contents(path));
    const QDir::Filters all = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList files = QDir(folder).entryList(all);

    for (const RunStep step : {RunStep::Collecting, RunStep::Grouping, RunStep::Completing, RunStep::Writing}) {
        SCOPED_TRACE(runStepInfo(step).name);
        form->actAt = step;
        bool stopShown = false;
        form->action = [&](StepWatchingWindow& f) {
            // The Stop button must be visible and enabled at the moment the step starts. Only then
            // is it clicked.
            stopShown = f.stopButton->isVisible() && f.stopButton->isEnabled();
            QTest::mouseClick(f.stopButton, Qt::LeftButton);
        };
        runAndWait(*form);
        EXPECT_TRUE(stopShown);
        ASSERT_EQ(form->lastRun().status, RunStatus::Stopped) << form->lastRun().message.toStdString();
        // Even a stopped run has a run record with its own number. This is the number looked up in
        // the register and the tables.
        ASSERT_TRUE(form->lastRun().run);
        const qint64 number = form->lastRun().run->number;
        const auto record = registered(*form, number);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->state, store::runstate::failed());
        EXPECT_EQ(record->message, QStringLiteral("prekinjeno"));
        // The stop comes within the step, at its first progress: the step wrote nothing.
        const char* untouched = step == RunStep::Collecting ? "TEMP_TEVRA1" : step == RunStep::Grouping ? "TEMP_TEVRA" : nullptr;
        if (untouched) {
            EXPECT_EQ(rowsOf(*form, untouched, number), 0) << untouched;
        }
        for (qsizetype i = 0; i < outputs.size(); ++i)
            EXPECT_EQ(contents(outputs[i]), previous[i]) << outputs[i].toStdString();
        EXPECT_EQ(QDir(folder).entryList(all), files) << "temporaries left behind";
        EXPECT_EQ(form->stepLabel->text(), QStringLiteral("Prepis je prekinjen"));
        EXPECT_FALSE(form->stopButton->isVisible());
        EXPECT_FALSE(form->engine().busy());
        // A stopped run still uses up its number, so the window shows the next one.
        EXPECT_EQ(form->reportNumberLabel->text(), QString::number(number + 1));
    }
    // Without resetting actAt the last action would no longer fire, but the window would still be
    // set to watch Writing. Count makes the final run go through untouched.
    form->actAt = RunStep::Count;
    runAndWait(*form);
    EXPECT_EQ(form->lastRun().status, RunStatus::Written) << form->lastRun().message.toStdString();
}

TEST_F(RunWindow, TheCloseBoxDuringARunAsksAndNeverHidesTheRun) {
    auto form = startedForm<StepWatchingWindow>();
    form->outputEdit->setText(folder + "porocilo.xlsx");
    // Builds an action that answers the confirmation box with `answer` and records its text. The
    // box is armed before close() is called, because close() shows it modally.
    const auto closeAnswering = [&](QMessageBox::StandardButton answer, QString* asked) {
        return [=](StepWatchingWindow& f) {
            onModal<QMessageBox>([=](QMessageBox* box) {
                *asked = box->text();
                QTest::mouseClick(box->button(answer), Qt::LeftButton);
            });
            // close() refuses while the run is going, whatever the answer. With Yes the run is
            // stopped first, and the window hides only once the stop has finished.
            EXPECT_FALSE(f.close());
            EXPECT_TRUE(f.isVisible()) << "the window hid a running run";
        };
    };
    QString asked;
    form->actAt = RunStep::Grouping;
    form->action = closeAnswering(QMessageBox::No, &asked);
    runAndWait(*form);
    EXPECT_EQ(asked, QStringLiteral("Prepis poročila še poteka. Ga prekinem?\nPrejšnje datoteke poročila ostanejo."));
    EXPECT_EQ(form->lastRun().status, RunStatus::Written) << "Ne lets the run go on";
    EXPECT_TRUE(form->isVisible());

    asked.clear();
    form->actAt = RunStep::Completing;
    form->action = closeAnswering(QMessageBox::Yes, &asked);
    runAndWait(*form);
    EXPECT_FALSE(asked.isEmpty());
    ASSERT_EQ(form->lastRun().status, RunStatus::Stopped);
    EXPECT_EQ(registered(*form, form->lastRun().run->number)->message, QStringLiteral("prekinjeno"));
    EXPECT_FALSE(form->isVisible()) << "Da ends the program once the run has stopped";
    // The settings file starts with the entered output path, so closing during a run still saved
    // the window's settings.
    EXPECT_TRUE(contents(folder + "TEVRA.INI").startsWith((folder + "porocilo.xlsx").toUtf8()));
}

TEST_F(RunWindow, TheEndSummaryShowsTheChecksErrorsAndOpensTheWorkbookItsFolderAndTheFindings) {
    auto form = startedForm();
    QList<QUrl> opened;
    bool opens = true;
    // Every URL the window asks to open is recorded instead of launched. Setting `opens` to false
    // makes the next open fail.
    form->setFileOpener([&](const QUrl& url) {
        opened.append(url);
        return opens;
    });
    const QString workbook = folder + "porocilo.xlsx";
    form->outputEdit->setText(workbook);
    runAndWait(*form);
    ASSERT_EQ(form->lastRun().status, RunStatus::Written) << form->lastRun().message.toStdString();
    // A successful run opens its workbook once, on its own.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(workbook)}) << "the run shows its workbook";

    // The demo's showcase client trips an error (E01): the summary says so where nobody misses it.
    const ChecksOutcome& checks = form->lastChecks();
    ASSERT_TRUE(checks.result);
    const int errors = checks.result->errors();
    ASSERT_GT(errors, 0);
    static const char* const errorForms[4] = {"napaka", "napaki", "napake", "napak"};
    const QString text = form->checksLabel->text();
    EXPECT_TRUE(form->checksLabel->isVisible());
    EXPECT_TRUE(text.startsWith(QStringLiteral("POZOR, poročilo ima napake! Kontrole: ") + countedWord(errors, errorForms)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ugotovitve: ") + folder + "porocilo_checks.xlsx")) << text.toStdString();
    // The errors line is bold on a red background.
    EXPECT_EQ(form->checksLabel->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_TRUE(form->checksLabel->font().bold());

    opened.clear();
    QTest::mouseClick(form->openWorkbookButton, Qt::LeftButton);
    QTest::mouseClick(form->openFolderButton, Qt::LeftButton);
    // The folder button opens the absolute path of the workbook's folder, not the workbook.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(workbook), QUrl::fromLocalFile(QDir(folder).absolutePath())}));
    EXPECT_EQ(form->openFailureLabel->text(), QString());
    opens = false;
    QTest::mouseClick(form->openWorkbookButton, Qt::LeftButton);
    // A failed open is reported in the label together with the path.
    EXPECT_EQ(form->openFailureLabel->text(), QStringLiteral("Delovnega zvezka ni mogoče odpreti: ") + workbook);

    QTest::mouseClick(form->findingsButton, Qt::LeftButton);
    ReportBrowserWindow* browser = form->reportBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->level(), ReportBrowserWindow::Level::ReportRows);
    EXPECT_GE(browser->lstFindings->count(), errors);
    // The browser opens at the report rows with the first finding selected. It lists at least one
    // finding per checks error.
    EXPECT_EQ(browser->lstFindings->currentRow(), 0);
    browser->close();
}

TEST_F(RunWindow, PregledShowsTheReportMadeInTheWindowElseTheLatestFinishedAndSaysWhich) {
    auto form = startedForm();
    form->outputEdit->setText(folder + "porocilo.xlsx");
    runAndWait(*form); // December
    ASSERT_EQ(form->lastRun().status, RunStatus::Written) << form->lastRun().message.toStdString();
    const qint64 made = form->lastRun().run->number;
    EXPECT_EQ(form->reportNumberLabel->text(), QString::number(made + 1));

    // Meanwhile the batch mode (an engine and connection of its own) makes November's report.
    ASSERT_EQ(runBatch({QStringLiteral("--batch"), QStringLiteral("--from"), QStringLiteral("2024-11-01"),
                        QStringLiteral("--to"), QStringLiteral("2024-11-30"), QStringLiteral("--out"), folder + "nov.xlsx",
                        QStringLiteral("--unsectored"), QStringLiteral("continue")},
                       folder + "tevra"),
              0);
    // The handler is armed before the click because the review window is modal. It reads both
    // labels and closes the window from inside its event loop.
    const auto review = [](MainWindow& f, QString* report, QString* band) {
        onModal([&f, report, band](QWidget*) {
            *report = f.reviewWindow()->reportLabel->text();
            *band = f.reviewWindow()->periodLabel->text();
            QTest::mouseClick(f.reviewWindow()->closeButton, Qt::LeftButton);
        });
        QTest::mouseClick(f.reviewButton, Qt::LeftButton);
    };
    QString report, band;
    review(*form, &report, &band);
    EXPECT_EQ(report, QStringLiteral("POROČILO: %1").arg(made));
    EXPECT_TRUE(band.startsWith(QStringLiteral("obdobje 01.12.2024 - 31.12.2024, narejeno ")) && band.endsWith(" v tem oknu"))
        << band.toStdString();

    // A refused run reads the next number again: the batch took one.
    form->outputEdit->clear();
    // The empty output path is refused with a message box, which is accepted so the run returns.
    onModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
    runAndWait(*form);
    EXPECT_EQ(form->lastRun().status, RunStatus::InputRejected);
    // The label shows made + 2 because the batch run took made + 1. The refused run therefore read
    // the number anew from the database.
    EXPECT_EQ(form->reportNumberLabel->text(), QString::number(made + 2));

    // A window that has made nothing shows the latest finished report and says why.
    form.reset();
    auto fresh = startedForm();
    review(*fresh, &report, &band);
    EXPECT_EQ(report, QStringLiteral("POROČILO: %1").arg(made + 1));
    EXPECT_TRUE(band.startsWith(QStringLiteral("obdobje 01.11.2024 - 30.11.2024, narejeno ")) &&
                band.endsWith(QStringLiteral(" (zadnje končano poročilo v bazi: v tem oknu še ni narejeno nobeno)")))
        << band.toStdString();
}

} // namespace
