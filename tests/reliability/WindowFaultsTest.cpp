#include "ReliabilitySupport.h"

#include "ui/MainWindow.h"
#include "ui/ReviewWindow.h"
#include "../app/WindowRun.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace reliability;

namespace {

/// The main window with its message boxes recorded instead of shown, and the operator's
/// impatience: at the start of a chosen step of a run, or at a chosen progress text of the review,
/// presses buttons the way a click handled while the window lets pending events run would.
class ImpatientForm : public MainWindow {
public:
    using MainWindow::MainWindow;

    void showMessage(const QString& text) override { messages.append(text); }
    void showNotice(const QString& text) override { notices.append(text); }
    bool askYesNo(const QString& text) override {
        messages.append(text);
        return false;
    }
    void showFile(const QString&) override {}
    void setProgressText(const QString& text) override {
        MainWindow::setProgressText(text);
        if (!pressAt.isEmpty() && text.startsWith(pressAt)) {
            pressAt.clear();
            press();
        }
    }
    void stepStarted(RunStep step) override {
        MainWindow::stepStarted(step);
        if (step != pressAtStep) return;
        pressAtStep = RunStep::Count;
        press();
    }
    void press() {
        for (const auto& p : presses) p(*this);
    }

    QStringList messages;
    QStringList notices; ///< what was said without stopping the work
    QString pressAt;             ///< a progress text of the review
    RunStep pressAtStep = RunStep::Count; ///< a step of a run
    QList<std::function<void(ImpatientForm&)>> presses;
};

/// Closes the review whenever it is shown modally.
void closeReviewWhenShown(MainWindow& form) {
    auto* timer = new QTimer(&form);
    QObject::connect(timer, &QTimer::timeout, &form, [&form] {
        if (form.reviewWindow()->isVisible()) form.reviewWindow()->closeClicked();
    });
    timer->start(20);
}

TEST(WindowFaults, PrepisAndPregledPressedAgainDuringARun) {
    ProgramHome home;
    ImpatientForm form(home.folder(), {});
    form.setToday(demoToday());
    form.startUpOnActivation();
    ASSERT_TRUE(form.engine().reportNumber() > 0) << form.messages.join(u'\n').toStdString();
    form.dateFromEdit->setText("01.05.2024");
    form.dateToEdit->setText("31.05.2024");
    form.outputEdit->setText(home.output());
    closeReviewWhenShown(form);

    for (const RunStep step : {RunStep::Preparing, RunStep::Collecting, RunStep::Grouping, RunStep::Completing,
                               RunStep::Writing, RunStep::Delivering}) {
        SCOPED_TRACE(runStepInfo(step).name);
        form.messages.clear();
        form.notices.clear();
        form.pressAtStep = step;
        form.presses = {[](ImpatientForm& f) { f.runButton->click(); }, [](ImpatientForm& f) { f.reviewButton->click(); }};
        runAndWait(form, false);
        EXPECT_EQ(form.pressAtStep, RunStep::Count) << "the step never came";
        EXPECT_EQ(form.lastRun().status, RunStatus::Written) << form.messages.join(u'\n').toStdString();
        // The refusals are notices: nothing waits for the operator while the run goes on.
        EXPECT_EQ(form.notices, (QStringList{busyMessage(), busyMessage()}));
        EXPECT_TRUE(form.messages.isEmpty()) << form.messages.join(u'\n').toStdString();
        EXPECT_FALSE(form.engine().busy());
        EXPECT_FALSE(form.reviewWindow()->isVisible());
    }

    // The review, closed while it completes its rows and with PREPIS pressed meanwhile.
    form.messages.clear();
    form.notices.clear();
    form.pressAt = QStringLiteral("STANJE");
    form.presses = {[](ImpatientForm& f) { f.reviewWindow()->closeClicked(); },
                    [](ImpatientForm& f) { f.runButton->click(); }, [](ImpatientForm& f) { f.reviewButton->click(); }};
    form.reviewButton->click();
    EXPECT_TRUE(form.pressAt.isEmpty()) << "the review completed no row";
    EXPECT_EQ(form.notices, (QStringList{busyMessage(), busyMessage()}));
    EXPECT_TRUE(form.messages.isEmpty()) << form.messages.join(u'\n').toStdString();
    EXPECT_FALSE(form.engine().busy());
    EXPECT_FALSE(form.busyBanner->isVisible());
    EXPECT_FALSE(form.reviewWindow()->isVisible());

    // Afterwards the window works as before.
    form.messages.clear();
    runAndWait(form, false);
    EXPECT_EQ(form.lastRun().status, RunStatus::Written) << form.messages.join(u'\n').toStdString();
}

/// A failed run and a failed review leave the window ready for the next press.
TEST(WindowFaults, WindowStaysUsableAfterFailures) {
    ProgramHome home;
    ImpatientForm form(home.folder(), {});
    form.setToday(demoToday());
    form.show();
    form.startUpOnActivation();
    form.dateFromEdit->setText("01.05.2024");
    form.dateToEdit->setText("31.05.2024");
    form.outputEdit->setText(home.output());
    closeReviewWhenShown(form);
    runAndWait(form, false); // a report for the review to show
    ASSERT_EQ(form.lastRun().status, RunStatus::Written) << form.messages.join(u'\n').toStdString();
    ASSERT_EQ(home.exec({"ALTER TABLE VPSHST RENAME TO SKRITA"}), QString());
    runAndWait(form, false);
    EXPECT_EQ(form.lastRun().status, RunStatus::Failed);
    EXPECT_TRUE(form.failedStatementMemo->isVisible());
    EXPECT_TRUE(form.failedStatementMemo->toPlainText().contains(QLatin1String("VPSHST")));
    // The review fails while it completes its rows (the busy banner is up by then).
    ASSERT_EQ(home.exec({"ALTER TABLE SKRITA RENAME TO VPSHST", "ALTER TABLE OSB RENAME TO SKRITA"}), QString());

    form.messages.clear();
    form.reviewButton->click();
    EXPECT_FALSE(form.messages.isEmpty());
    for (QWidget* w : {static_cast<QWidget*>(form.runButton), static_cast<QWidget*>(form.reviewButton),
                       static_cast<QWidget*>(form.exitButton)}) {
        EXPECT_TRUE(w->isEnabled());
    }
    EXPECT_FALSE(form.busyBanner->isVisible());
    EXPECT_FALSE(form.engine().busy());

    ASSERT_EQ(home.exec({"ALTER TABLE SKRITA RENAME TO OSB"}), QString());
    form.messages.clear();
    runAndWait(form, false);
    EXPECT_EQ(form.lastRun().status, RunStatus::Written) << form.messages.join(u'\n').toStdString();
    form.reviewButton->click();
    EXPECT_FALSE(form.busyBanner->isVisible());
    EXPECT_FALSE(form.engine().busy());
}

} // namespace
