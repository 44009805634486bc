// The main and review windows as an operator uses them on the demo back office: clicks, keys and
// the windows' own event handling on the offscreen platform.

#include "demo/DemoBackOffice.h"
#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/GridTools.h"
#include "grid/GridToolsSummaryGraph.h"
#include "grid/SummaryWindow.h"
#include "grid/ToolGrid.h"
#include "ui/DateFields.h"
#include "ui/MainWindow.h"
#include "ui/ProgressReading.h"
#include "ui/ReviewWindow.h"
#include "OperatorWindow.h"
#include "WindowRun.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Each case pairs a text that the run shows with the step name and percentage read from it, where
// -1 means no percentage could be read. A counter reads as done over total, so 10 of 40 gives 25
// and 3 of 4 gives 75. The case 96 of 1708 is 5.6 % and is expected as 5, so the fraction is cut
// down rather than rounded. A count with no total ("V temp  283") and a bare "0" give -1.
TEST(ProgressReading, StepNamesAndPercentagesOfTheRunsTexts) {
    const struct {
        const char* text;
        const char* step;
        int percent;
    } cases[] = {
        {"3.4  96 / 1708", "Zbiranje podatkov", 5},
        {"3.1  10-/-40", "Zbiranje podatkov", 25},
        {"V temp  283", "Zbiranje podatkov", -1},
        {"Grupiranje ostalo", "Grupiranje v vrstice poročila", -1},
        {"Polja: 50 / 200", "Dopolnjevanje vrstic poročila", 25},
        {"Excel: 654./.654", "Pisanje delovnega zvezka", 100},
        {"STANJE  3 / 4", "Dopolnjevanje pregleda", 75},
        {"0", "", -1},
    };
    // Each expectation streams the input text, so a failing case names itself.
    for (const auto& c : cases) {
        const ProgressReading r = readProgress(QString::fromUtf8(c.text));
        EXPECT_EQ(r.step, QString::fromUtf8(c.step)) << c.text;
        EXPECT_EQ(r.percent, c.percent) << c.text;
    }
}

// One full run, observed from the step bar's own signal, so that every value the bar takes is seen
// as it happens.
TEST_F(OperatorWindow, RunShowsItsStepsRefusesASecondStartWithoutWaitingAndSaysWhatItMade) {
    auto form = startedForm();
    const QString workbook = folder + "porocilo.xlsx";
    form->outputEdit->setText(workbook);
    // Joining the two label texts checks both at once. The next line checks that they sit side by
    // side without overlapping.
    EXPECT_EQ(form->accessLabel->text() + form->statementsLabel->text(), QStringLiteral("SQLite / ORACLE"));
    EXPECT_LE(form->accessLabel->geometry().right(), form->statementsLabel->x()) << "the two labels overlap";

    bool pressedAgain = false;
    QWidget* modalAtRefusal = nullptr;
    bool noticeShown = false;
    QStringList steps;
    QList<int> values;
    // Records each step label and bar value. On the first value strictly between 0 and 100 it
    // clicks PREPIS once more. pressedAgain keeps that to a single click, and the ends 0 and 100
    // are skipped so the click lands while the run is under way.
    QObject::connect(form->stepBar, &QProgressBar::valueChanged, form.get(), [&](int value) {
        steps.append(form->stepLabel->text());
        values.append(value);
        if (pressedAgain || value <= 0 || value >= 100) return;
        // The operator presses PREPIS again while the run goes on.
        pressedAgain = true;
        QTest::mouseClick(form->runButton, Qt::LeftButton);
        // Read right after the click: a null active modal widget means the refusal opened no
        // blocking dialog, and the notice carries it instead.
        modalAtRefusal = QApplication::activeModalWidget();
        noticeShown = form->notice() && form->notice()->isVisible();
    });
    runAndWait(*form);

    // The run's message is streamed, so a failed run says why before the later checks fail as a
    // result.
    ASSERT_EQ(form->lastRun().status, RunStatus::Written) << form->lastRun().message.toStdString();
    EXPECT_TRUE(pressedAgain);
    EXPECT_EQ(modalAtRefusal, nullptr) << "the refusal waited for the operator";
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(form->notice()->text(), busyMessage());
    EXPECT_TRUE(steps.join(u'|').contains(QStringLiteral("Zbiranje podatkov")));
    EXPECT_TRUE(steps.join(u'|').contains(QStringLiteral("Pisanje delovnega zvezka")));
    // One bar for the whole run: it only moves forward, step after step.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << QDebug::toString(values).toStdString();
    EXPECT_GE(values.size(), 4);
    EXPECT_TRUE(form->progressCodeLabel->text().startsWith(QStringLiteral("Excel: "))) << "the step codes stay";
    // ... in a panel where the longest counter of a large report fits.
    EXPECT_LE(form->progressCodeLabel->fontMetrics().horizontalAdvance(QStringLiteral("Excel: 102580./.102580")),
              form->progressCodeLabel->contentsRect().width());
    EXPECT_EQ(form->stepBar->value(), 100);
    EXPECT_EQ(form->stepLabel->text(), QStringLiteral("Prepis je končan"));
    const QString summary = form->summaryLabel->text();
    const RunResult& run = form->lastRun();
    // Only the start is compared, because the elapsed time after "čas: " differs from run to run.
    // For run number 3 with 120 rows, the start would be "Poročilo št. 3 je narejeno.\nVrstic:
    // 120, čas: ".
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Poročilo št. %1 je narejeno.\nVrstic: %2, čas: ")
                                       .arg(run.run->number)
                                       .arg(run.reportRows)))
        << summary.toStdString();
    EXPECT_GT(run.reportRows, 0);
    EXPECT_TRUE(summary.contains(QStringLiteral("Delovni zvezek: ") + workbook));
    // TEVRA.TXT is expected in the program folder, beside the copied database, not beside the
    // workbook.
    EXPECT_TRUE(summary.contains(QStringLiteral("TEVRA.TXT: ") + folder + QStringLiteral("TEVRA.TXT")));
    EXPECT_TRUE(QFile::exists(workbook));
}

TEST_F(OperatorWindow, ReviewShowsTheLastFinishedReportWithItsOwnPeriodAndGrowsWithTheWindow) {
    auto form = startedForm();
    form->outputEdit->setText(folder + "porocilo.xlsx");
    runAndWait(*form);
    ASSERT_EQ(form->lastRun().status, RunStatus::Written);
    const qint64 number = form->lastRun().run->number;
    // The label already shows the number the next run will get. After run 3 it reads 4.
    EXPECT_EQ(form->reportNumberLabel->text(), QString::number(number + 1)) << "the number the next run gets";
    // The screen now holds another period: the review still completes the report it shows.
    form->dateFromEdit->setText(QStringLiteral("01.06.2024"));
    form->dateToEdit->setText(QStringLiteral("30.06.2024"));

    ReviewWindow* review = form->reviewWindow();
    bool checked = false;
    // The check is armed before the click at the end of this test. The click does not return while
    // the modal review is open, so the check runs inside it, and `checked` proves it ran.
    onModal([&](QWidget* modal) {
        ASSERT_EQ(modal, review);
        EXPECT_EQ(review->reportLabel->text(), QStringLiteral("POROČILO: %1").arg(number));
        EXPECT_TRUE(review->periodLabel->text().startsWith(QStringLiteral("obdobje 01.12.2024 - 31.12.2024, narejeno ")))
            << review->periodLabel->text().toStdString();
        const int rows = review->dataset()->recordCount();
        EXPECT_GT(rows, 0);
        EXPECT_EQ(review->rowCountLabel->text(), QStringLiteral("Vrstic: %1").arg(rows));
        // The review shows 19 columns. Each title must differ from the raw field name and carry a
        // non-empty hint.
        EXPECT_EQ(review->dataset()->fieldCount(), 19);
        // Every column has a readable title and says on hover what it stands for.
        for (const GridField* f : review->dataset()->fields()) {
            EXPECT_NE(f->displayLabel(), f->name());
            EXPECT_FALSE(f->hint().isEmpty()) << f->name().toStdString();
        }
        EXPECT_EQ(review->dataset()->fieldByName(QStringLiteral("ZACETNO_STANJE")).displayLabel(),
                  QStringLiteral("Začetno stanje"));
        EXPECT_EQ(review->dataset()->fieldByName(QStringLiteral("K15")).displayLabel(),
                  QStringLiteral("1.5. Država stranke (šifra)"));
        EXPECT_EQ(review->dataset()->fieldByName(QStringLiteral("DRZAVA")).displayLabel(),
                  QStringLiteral("Država stranke (oznaka)"));
        const QString written = review->dataset()->displayText(review->dataset()->fieldByName(QStringLiteral("DATUM")));
        // DATUM displays as day.month.year followed by the time to the second.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(written).hasMatch())
            << written.toStdString();

        const int gridWidth = review->grid->width();
        const int gridHeight = review->grid->height();
        // The grid must grow by exactly the amount the window grows, in both width and height, so
        // it takes all the extra space.
        review->resize(review->width() + 200, review->height() + 100);
        QApplication::processEvents();
        EXPECT_EQ(review->grid->width(), gridWidth + 200);
        EXPECT_EQ(review->grid->height(), gridHeight + 100);
        checked = true;
        // Closing the review ends the modal loop and lets the click at the end of the test return.
        QTest::mouseClick(review->closeButton, Qt::LeftButton);
    });
    QTest::mouseClick(form->reviewButton, Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->reportToReview().number, number);
}

TEST_F(OperatorWindow, ReviewShowsTheLastFinishedReportAndSaysWhenItsRowsAreUnfinished) {
    auto form = startedForm();
    // Before any run, the report to review is the unfinished one for the period start-up proposes:
    // December, because Today is 15 January.
    const ShownReport report = form->reportToReview();
    EXPECT_FALSE(report.finished);
    EXPECT_EQ(report.from, QDate(2024, 12, 1));
    EXPECT_EQ(report.sfdjvList.left(5), QStringLiteral(" 'W' "));
    onModal([&](QWidget*) {
        // An unfinished report takes its period from the window's dates and has no rows yet.
        EXPECT_EQ(form->reviewWindow()->periodLabel->text(), QStringLiteral("obdobje 01.12.2024 - 31.12.2024 po datumih v oknu"));
        EXPECT_EQ(form->reviewWindow()->rowCountLabel->text(), QStringLiteral("Vrstic: 0"));
        QTest::mouseClick(form->reviewWindow()->closeButton, Qt::LeftButton);
    });
    QTest::mouseClick(form->reviewButton, Qt::LeftButton);

    // A run that fails at its outputs (TEVRA.TXT cannot be written) leaves its detail rows.
    form->outputEdit->setText(folder + "porocilo.xlsx");
    // Accepts any message box the failing run opens, so that runAndWait is not left waiting for an
    // operator.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    // Makes TEVRA.TXT a directory so that writing it fails. Any earlier file of that name is
    // removed first, or mkdir would fail. The directory is removed afterwards so later runs can
    // write the file. An ASSERT inside this lambda returns only from the lambda, not from the
    // test.
    auto runFailingAtItsOutputs = [&] {
        QFile::remove(folder + "TEVRA.TXT");
        ASSERT_TRUE(QDir().mkdir(folder + "TEVRA.TXT"));
        closer.start(20);
        runAndWait(*form);
        closer.stop();
        ASSERT_TRUE(QDir().rmdir(folder + "TEVRA.TXT"));
        ASSERT_EQ(form->lastRun().status, RunStatus::Failed);
    };
    runFailingAtItsOutputs();
    EXPECT_EQ(form->stepLabel->text(), QStringLiteral("Prepis ni uspel"));
    const qint64 failed = form->lastRun().run->number;
    // A failed run's summary is exactly this one sentence, with no row count or time.
    EXPECT_EQ(form->summaryLabel->text(), QStringLiteral("Poročilo št. %1 ni narejeno.").arg(failed));
    onModal([&](QWidget*) {
        // The review now shows the failed run, marked as unfinished.
        EXPECT_EQ(form->reviewWindow()->reportLabel->text(), QStringLiteral("POROČILO: %1").arg(failed));
        EXPECT_TRUE(form->reviewWindow()->periodLabel->text().startsWith(QStringLiteral("NEDOKONČANO (prepis ni uspel)")))
            << form->reviewWindow()->periodLabel->text().toStdString();
        QTest::mouseClick(form->reviewWindow()->closeButton, Qt::LeftButton);
    });
    QTest::mouseClick(form->reviewButton, Qt::LeftButton);

    // A finished run for November, then a failed one for December: the review stays on November's
    // report and completes it with November's period, whatever the window holds now.
    form->dateFromEdit->setText(QStringLiteral("01.11.2024"));
    form->dateToEdit->setText(QStringLiteral("30.11.2024"));
    runAndWait(*form);
    ASSERT_EQ(form->lastRun().status, RunStatus::Written);
    const qint64 finished = form->lastRun().run->number;
    form->dateFromEdit->setText(QStringLiteral("01.12.2024"));
    form->dateToEdit->setText(QStringLiteral("31.12.2024"));
    runFailingAtItsOutputs();
    onModal([&](QWidget*) {
        EXPECT_EQ(form->reviewWindow()->reportLabel->text(), QStringLiteral("POROČILO: %1").arg(finished));
        EXPECT_TRUE(form->reviewWindow()->periodLabel->text().startsWith(QStringLiteral("obdobje 01.11.2024 - 30.11.2024, narejeno ")))
            << form->reviewWindow()->periodLabel->text().toStdString();
        QTest::mouseClick(form->reviewWindow()->closeButton, Qt::LeftButton);
    });
    QTest::mouseClick(form->reviewButton, Qt::LeftButton);
}

TEST_F(OperatorWindow, SummaryOpenedFromTheReviewTakesClicksWhileTheReviewIsOpen) {
    auto form = startedForm();
    form->outputEdit->setText(folder + "porocilo.xlsx");
    runAndWait(*form);
    ASSERT_EQ(form->lastRun().status, RunStatus::Written);
    ReviewWindow* review = form->reviewWindow();
    bool sorted = false;
    onModal([&](QWidget*) {
        ToolGrid* grid = review->grid;
        // The click lands in the middle of the first section, which makes the grid show its tool
        // bar.
        grid->setFocus();
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionSize(0) / 2, header->height() / 2));
        ASSERT_TRUE(grid->toolBarShown());
        // The PrintGroup button opens the summary window. existing() returns it, or null if none
        // is open.
        QTest::mouseClick(GridToolBar::instance().button(GridTool::PrintGroup), Qt::LeftButton);
        GridSummaryWindow* summary = GridSummaryWindow::existing();
        ASSERT_NE(summary, nullptr);
        ASSERT_TRUE(summary->isVisible());
        // A click as the window system delivers it: a window blocked by the modal review drops it.
        QWindow* window = summary->windowHandle();
        ASSERT_NE(window, nullptr);
        // The point is mapped into the summary window's own coordinates, which the window-level
        // click expects.
        const QPoint at = summary->btnSort->mapTo(summary, summary->btnSort->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        // The sort tab becomes current only if the click reached the button.
        sorted = summary->tabs->currentIndex() == GridSummaryWindow::tabSort;
        // The summary is closed before the review, so nothing stays open after the modal loop
        // ends.
        summary->close();
        QTest::mouseClick(review->closeButton, Qt::LeftButton);
    });
    QTest::mouseClick(form->reviewButton, Qt::LeftButton);
    EXPECT_TRUE(sorted) << "the summary window ignored the click";
}

TEST_F(OperatorWindow, DatesAreCheckedOnLeavingTheFieldAndPickedFromACalendar) {
    auto form = startedForm();
    // Waiting for the window to become active lets the typed keys and Tab move focus as they would
    // for the operator.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->dateFromEdit->setFocus();
    form->dateFromEdit->selectAll();
    // "32.13.2026" is an invalid day and an invalid month.
    QTest::keyClicks(form->dateFromEdit, QStringLiteral("32.13.2026"));
    QTest::keyClick(form->dateFromEdit, Qt::Key_Tab);
    // Tab still leaves the field: the check marks it and shows a notice that opens no modal
    // dialog, and does not hold the focus.
    EXPECT_FALSE(form->dateFromEdit->hasFocus());
    EXPECT_TRUE(form->dateFromCheck->marked());
    ASSERT_NE(form->notice(), nullptr);
    EXPECT_TRUE(form->notice()->isVisible());
    EXPECT_EQ(form->notice()->text(), QStringLiteral("'32.13.2026' ni veljaven datum"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Hiding the notice here lets the check on the empty field show that leaving it opens no new
    // notice.
    form->notice()->hide();

    // Empty is allowed (the run says what is missing).
    form->dateFromEdit->setFocus();
    form->dateFromEdit->selectAll();
    QTest::keyClick(form->dateFromEdit, Qt::Key_Delete);
    QTest::keyClick(form->dateFromEdit, Qt::Key_Tab);
    EXPECT_FALSE(form->dateFromCheck->marked());
    EXPECT_FALSE(form->notice()->isVisible());

    // The calendar button of DATUM DO: the month of the field's date, Enter takes the chosen day.
    QToolButton* button = nullptr;
    // Finds the calendar button by its action's object name. If more than one matched, the last
    // would win.
    for (QToolButton* b : form->dateToEdit->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("koledar")) button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCalendarWidget* calendar = form->dateToCheck->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    // The calendar opens on the field's date, the end of the proposed December.
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 12, 31));
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    // Left moves back one day, to the 30th. Return writes that day into the field and closes the
    // calendar.
    QTest::keyClick(days, Qt::Key_Left);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(form->dateToEdit->text(), QStringLiteral("30.12.2024"));
    EXPECT_FALSE(calendar->isVisible());
}

TEST_F(OperatorWindow, OutputChooserSavesIntoTheCurrentFolderAddsXlsxAndAsksBeforeReplacing) {
    auto form = startedForm();
    QDir(folder).mkdir(QStringLiteral("izhod"));
    const QString outFolder = folder + "izhod/";
    write("izhod/star.xlsx", "x");
    form->outputEdit->setText(outFolder + "prejsnji.xlsx");

    // Arms the save dialog before the click that opens it. The dialog must start in the folder of
    // the current output path, and then the name is typed and Enter pressed. `then`, when given,
    // runs before Enter.
    const auto choose = [&](const QString& name, std::function<void()> then) {
        onModal<QFileDialog>([=](QFileDialog* dialog) {
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(outFolder).absolutePath());
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, name);
            if (then) then();
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    // Stores the box's text through the pointer and clicks `which`. The pointer must outlive the
    // box, and question lives for the whole test.
    const auto answer = [](QMessageBox::StandardButton which, QString* text) {
        onModal<QMessageBox>([=](QMessageBox* box) {
            *text = box->text();
            QTest::mouseClick(box->button(which), Qt::LeftButton);
        });
    };

    // ".xlsx" is appended even when the name already has another suffix, so "novo.txt" becomes
    // "novo.txt.xlsx".
    choose(QStringLiteral("novo.txt"), nullptr);
    QTest::mouseClick(form->chooseOutputButton, Qt::LeftButton);
    EXPECT_EQ(form->outputEdit->text(), outFolder + "novo.txt.xlsx");

    QString question;
    // Both handlers are armed before the click. Each waits for its own kind of modal, so the file
    // dialog is answered first and the replace question after it. "star" becomes star.xlsx, which
    // exists, so the question is asked.
    choose(QStringLiteral("star"), nullptr);
    answer(QMessageBox::No, &question);
    QTest::mouseClick(form->chooseOutputButton, Qt::LeftButton);
    EXPECT_EQ(question, QStringLiteral("Datoteka %1 že obstaja.\nJo prepišem?").arg(outFolder + "star.xlsx"));
    // No leaves the previous choice in the field.
    EXPECT_EQ(form->outputEdit->text(), outFolder + "novo.txt.xlsx");

    choose(QStringLiteral("star"), nullptr);
    answer(QMessageBox::Yes, &question);
    QTest::mouseClick(form->chooseOutputButton, Qt::LeftButton);
    EXPECT_EQ(form->outputEdit->text(), outFolder + "star.xlsx");
}

/// Before a run: a typed name of an existing workbook, a name of another month and an unusual period
/// are each asked about; No leaves everything as it was.
TEST_F(OperatorWindow, RunAsksBeforeReplacingAWorkbookAndAboutOtherMonthsAndPeriods) {
    auto form = startedForm();
    const auto answer = [](QMessageBox::StandardButton which, QString* text) {
        onModal<QMessageBox>([=](QMessageBox* box) {
            *text = box->text();
            QTest::mouseClick(box->button(which), Qt::LeftButton);
        });
    };
    // An existing workbook named for December, the month start-up proposes.
    write("TEVRA_202412.xlsx", "the workbook of an earlier run");
    form->outputEdit->clear();
    // The name is typed key by key, as the operator would enter it.
    QTest::keyClicks(form->outputEdit, folder + "TEVRA_202412.xlsx");
    QString question;
    answer(QMessageBox::No, &question);
    QTest::mouseClick(form->runButton, Qt::LeftButton);
    EXPECT_EQ(question,
              QStringLiteral("Datoteka %1 že obstaja.\nJo prepišem?").arg(folder + "TEVRA_202412.xlsx"));
    // Answering No rejects the input, and the earlier workbook's bytes are left untouched.
    EXPECT_EQ(form->lastRun().status, RunStatus::InputRejected);
    QFile kept(folder + "TEVRA_202412.xlsx");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the workbook of an earlier run"));

    // The name holds 202411 while the report is for 202412, so the run asks before starting.
    form->outputEdit->setText(folder + "TEVRA_202411.xlsx");
    answer(QMessageBox::No, &question);
    QTest::mouseClick(form->runButton, Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("vsebuje mesec 202411, poročilo pa je za mesec 202412")))
        << question.toStdString();
    EXPECT_EQ(form->lastRun().status, RunStatus::InputRejected);

    // January 2025 has not ended by Today, 15 January, so the run asks whether to go on. With No,
    // no workbook is created.
    form->outputEdit->setText(folder + "januar.xlsx");
    form->dateFromEdit->setText(QStringLiteral("01.01.2025"));
    form->dateToEdit->setText(QStringLiteral("31.01.2025"));
    answer(QMessageBox::No, &question);
    QTest::mouseClick(form->runButton, Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("se še ni končal"))) << question.toStdString();
    EXPECT_EQ(form->lastRun().status, RunStatus::InputRejected);
    EXPECT_FALSE(QFile::exists(folder + "januar.xlsx"));
}

TEST_F(OperatorWindow, ClosingTheWindowRemembersTheOutputPathAsIzhodDoes) {
    auto form = startedForm();
    form->outputEdit->setText(QStringLiteral("/srv/porocila/dec.xlsx"));
    // close() returns true when the window accepts closing. The path is then expected at the start
    // of TEVRA.INI in the program folder.
    EXPECT_TRUE(form->close());
    QFile ini(folder + "TEVRA.INI");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith("/srv/porocila/dec.xlsx"));
}

TEST_F(OperatorWindow, QuestionsAnswerDaOrNeUnderTheirWholeCaption) {
    auto form = startedForm();
    const QString caption = QStringLiteral("OSEBE BREZ SEKTORIZACIJE");
    bool asked = false;
    onModal<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), caption);
        EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Da"));
        EXPECT_EQ(box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Ne"));
        // The box must be at least 100 pixels wider than the caption as drawn in the sub-window
        // title bar font, so the whole caption shows.
        const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption);
        EXPECT_GE(box->width(), captionWidth + 100);
        asked = true;
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // Calls the question through the Operator base. The armed handler clicks Da, so the answer
    // must be true.
    EXPECT_TRUE(static_cast<Operator&>(*form).askQuestion(caption, QStringLiteral(" 17 Ana\r Ali vseeno nadaljujem?"), false));
    EXPECT_TRUE(asked);
    // Qt's own buttons, choosers and menus speak Slovenian too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Prekliči"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").remove(u'&'), QStringLiteral("Da"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy").remove(u'&'), QStringLiteral("Skopiraj"));
}

} // namespace
