#include "../checks/DemoHome.h"
#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/ToolGrid.h"
#include "ui/MainWindow.h"
#include "ui/ReportBrowserWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Level = ReportBrowserWindow::Level;

/// Copies the grid through its tool bar (a click on a column title shows it); the clipboard's text.
QString copiedThroughToolBar(ToolGrid* grid) {
    QHeaderView* header = grid->horizontalHeader();
    const int column = header->logicalIndexAt(5);
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QApplication::clipboard()->clear();
    // A second click on a title hides the bar again: the bar may still be up from the step before.
    if (!grid->toolBarShown()) QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(grid->toolBarShown());
    GridToolBar::instance().button(GridTool::CopyToClip)->click();
    return QApplication::clipboard()->text();
}

/// Keeps a picture of the browser for the README when TEVRA_DOCS_DIR names a folder.
void keepPicture(QWidget* window, const char* name) {
    const QString folder = qEnvironmentVariable("TEVRA_DOCS_DIR");
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    window->grab().save(folder + u'/' + QLatin1String(name));
}

void doubleClickRow(ToolGrid* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->horizontalHeader()->logicalIndexAt(5)));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

TEST(ReportBrowser, DrillsFromTheReportsToTheBackOfficeAndBackByKeysAndClicks) {
    DemoHome home;
    ASSERT_EQ(home.report("2024-04-01", "2024-04-30", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    MainWindow form(home.folder() + u'/', {QStringLiteral("LB")});
    form.show();
    QApplication::processEvents();
    form.startUpOnActivation();

    QTest::mouseClick(form.reportsButton, Qt::LeftButton);
    ReportBrowserWindow* browser = form.reportBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->level(), Level::Reports);
    ASSERT_EQ(browser->dataset()->recordCount(), 2);
    keepPicture(browser, "browser-reports.png");
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("IDPOR")).toInt(), 2) << "the newest report first";
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("RUN_STATE")).toString(), QStringLiteral("finished"));
    EXPECT_TRUE(copiedThroughToolBar(browser->grid).contains(QStringLiteral("Stanje")));

    // Choose the report: its rows with the workbook's labels.
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    const int reportRows = browser->dataset()->recordCount();
    EXPECT_GT(reportRows, 10);
    EXPECT_EQ(browser->dataset()->fieldByName(QStringLiteral("K37")).displayLabel(), QStringLiteral("3.7."));
    EXPECT_FALSE(browser->dataset()->fieldByName(QStringLiteral("SFOSB")).visible());
    const QString rowsCopy = copiedThroughToolBar(browser->grid);
    EXPECT_TRUE(rowsCopy.contains(QStringLiteral("3.10."))) << rowsCopy.left(200).toStdString();

    // Down to the detail rows of the third report row by a double click, and to the back office by Enter.
    doubleClickRow(browser->grid, 2);
    ASSERT_EQ(browser->level(), Level::DetailRows);
    keepPicture(browser, "browser-detail-rows.png");
    EXPECT_GT(browser->dataset()->recordCount(), 0);
    EXPECT_FALSE(copiedThroughToolBar(browser->grid).isEmpty());
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Enter);
    ASSERT_EQ(browser->level(), Level::BackOffice);
    EXPECT_EQ(browser->depth(), 3);
    EXPECT_TRUE(copiedThroughToolBar(browser->grid).contains(QStringLiteral("VRSTA")));

    // Backspace one step back, the path bar to the start.
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Backspace);
    EXPECT_EQ(browser->level(), Level::DetailRows);
    auto* first = browser->pathBar->findChild<QPushButton*>(QStringLiteral("path0"));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(browser->level(), Level::Reports);
    EXPECT_EQ(browser->depth(), 0);
}

TEST(ReportBrowser, FindingsLeadToTheirRowsAndTheComparisonToBothReports) {
    DemoHome home;
    ASSERT_EQ(home.report("2024-04-01", "2024-04-30", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    ASSERT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA.xlsx")), {QStringLiteral("--no-checks")}), 0);
    MainWindow form(home.folder() + u'/', {QStringLiteral("LB")});
    form.show();
    QApplication::processEvents();
    form.startUpOnActivation();
    QTest::mouseClick(form.reportsButton, Qt::LeftButton);
    ReportBrowserWindow* browser = form.reportBrowser();
    ASSERT_NE(browser, nullptr);
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);

    // The findings beside the rows; Enter on E01 (the wrong check digit) goes to its row, marked.
    ASSERT_TRUE(browser->lstFindings->isVisible());
    int e01 = -1;
    for (int i = 0; i < browser->lstFindings->count() && e01 < 0; ++i)
        if (browser->lstFindings->item(i)->text().startsWith(QStringLiteral("E01"))) e01 = i;
    ASSERT_GE(e01, 0);
    browser->lstFindings->setFocus();
    browser->lstFindings->setCurrentRow(e01);
    QTest::keyClick(browser->lstFindings, Qt::Key_Return);
    EXPECT_EQ(browser->focusWidget(), browser->grid);
    EXPECT_TRUE(browser->dataset()->value(QStringLiteral("UGOTOVITVE")).toString().contains(QStringLiteral("E01")));
    EXPECT_EQ(browser->dataset()->fieldByName(QStringLiteral("UGOTOVITVE")).displayLabel(), QStringLiteral("Ugotovitve"));
    keepPicture(browser, "browser-report-rows.png");

    // The comparison with April: largest change first, drillable into either report.
    QTest::mouseClick(browser->btnPrimerjava, Qt::LeftButton);
    ASSERT_EQ(browser->level(), Level::Comparison);
    GridDataset* rows = browser->dataset();
    ASSERT_GT(rows->recordCount(), 10);
    rows->setRecNo(0);
    const double first = rows->value(QStringLiteral("SPREMEMBA")).toDouble();
    rows->setRecNo(1);
    EXPECT_GE(first, rows->value(QStringLiteral("SPREMEMBA")).toDouble());
    EXPECT_TRUE(copiedThroughToolBar(browser->grid).contains(QStringLiteral("3.7. razlika")));
    keepPicture(browser, "browser-comparison.png");
    int both = -1;
    for (int i = 0; i < rows->recordCount() && both < 0; ++i) {
        rows->setRecNo(i);
        if (rows->value(QStringLiteral("PRISOTNOST")).toString() == QLatin1String("oba")) both = i;
    }
    ASSERT_GE(both, 0);
    const QString isin = rows->value(QStringLiteral("K25")).toString();
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    ASSERT_GE(browser->dataset()->recordCount(), 1);
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("IDPOR")).toInt(), 2);
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("K25")).toString().trimmed(), isin);
    QTest::keyClick(browser->grid, Qt::Key_Backspace);
    ASSERT_EQ(browser->level(), Level::Comparison);
    browser->dataset()->setRecNo(both);
    QTest::keyClick(browser->grid, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    ASSERT_GE(browser->dataset()->recordCount(), 1);
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("IDPOR")).toInt(), 1) << "the report compared with";
    QTest::keyClick(browser->grid, Qt::Key_Return);
    EXPECT_EQ(browser->level(), Level::DetailRows);
    EXPECT_GT(browser->dataset()->recordCount(), 0);
}

} // namespace
