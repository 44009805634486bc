/*
 * Checks the shared grid tool bar. A click on a grid's column title shows the bar over that grid,
 * and moving focus away or clicking again hides it. A second grid can take the bar over. The
 * fixture builds a form with two ToolGrids, each filling its own panel over one opened dataset,
 * plus a line edit that can take focus away. The tests then check button placement, which buttons
 * are enabled by gridButtons and registered handlers, the zoom, word-wrap, copy and refresh tools,
 * and how tool images contrast on a dark form.
 */
#include "GridTestSupport.h"

#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/ToolGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A form with two grids side by side over one dataset, each in a panel of its own, and an edit.
class ToolBarFixture : public ::testing::Test {
protected:
    // The three rows exist before the dataset opens, so both grids read IDs 1..3. The wait for an
    // active window is needed because Qt delivers focus changes, which hide the bar, only to an
    // active window.
    void SetUp() override {
        database.createNumbers(3);
        dataset = std::make_unique<GridDataset>(database.db(), QStringLiteral("SELECT ID, NAME FROM NUMBERS"));
        dataset->open();
        form.resize(800, 300);
        for (int i = 0; i < 2; ++i) {
            panels[i] = new QWidget(&form);
            panels[i]->setGeometry(i * 400, 0, 390, 250);
            grids[i] = new ToolGrid(panels[i]);
            grids[i]->setFillsParent(true);
            grids[i]->setDataset(dataset.get());
        }
        edit = new QLineEdit(&form);
        edit->setGeometry(0, 260, 100, 20);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Clicks the middle of a column's header section, found from the section's viewport position
    // and size, so the click lands on that column's title whatever the widths are.
    static void clickTitle(ToolGrid* grid, int column = 0) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

    static TStdBtn* button(GridTool tool) { return GridToolBar::instance().button(tool); }

    TestDatabase database;
    std::unique_ptr<GridDataset> dataset;
    QWidget form;
    QWidget* panels[2] = {};
    ToolGrid* grids[2] = {};
    QLineEdit* edit = nullptr;
};

} // namespace

TEST_F(ToolBarFixture, TitleClickShowsTheBarAndLeavingTheGridHidesIt) {
    ToolGrid* grid = grids[0];
    clickTitle(grid);

    ASSERT_TRUE(grid->toolBarShown());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(GridToolBar::instance().owner(), grid);
    for (int i = 0; i < GridToolCount; ++i) {
        TStdBtn* b = button(GridTool(i));
        EXPECT_EQ(b->parentWidget(), panels[0]);
        EXPECT_TRUE(b->isVisible());
        // Buttons sit in one row starting at x = 8, 18 pixels apart and one pixel above the label;
        // for example, button 2 is at x = 8 + 36 = 44.
        EXPECT_EQ(b->pos(), QPoint(8 + 18 * i, grid->label()->y() - 1));
        EXPECT_EQ(b->size(), QSize(18, 18));
    }
    // The grid moves down by the label's height plus the spacing to make room for the bar and
    // label, and shrinks by the same amount so it stays inside the 250-pixel panel.
    const int band = grid->label()->height() + grid->labelSpacing();
    EXPECT_EQ(grid->geometry(), QRect(0, band, 390, 250 - band));
    // The label starts 5 pixels after the last button, at 8 + count × 18 + 5.
    EXPECT_EQ(grid->label()->x(), 8 + GridToolCount * 18 + 5);
    EXPECT_EQ(grid->titleFontColor(), QColor(Qt::darkBlue));

    edit->setFocus(Qt::TabFocusReason);

    EXPECT_FALSE(grid->toolBarShown());
    EXPECT_EQ(GridToolBar::instance().owner(), nullptr);
    EXPECT_EQ(button(GridTool::Zoom)->parentWidget(), nullptr);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 390, 250));
}

TEST_F(ToolBarFixture, ASecondTitleClickHidesTheBar) {
    clickTitle(grids[0]);
    // A click on another column of the same grid's title still counts as a second title click and
    // hides the bar.
    clickTitle(grids[0], 1);
    EXPECT_FALSE(grids[0]->toolBarShown());
    EXPECT_EQ(button(GridTool::Zoom)->parentWidget(), nullptr);
}

TEST_F(ToolBarFixture, ButtonsFollowGridButtonsAndUnbuiltToolsStayDisabled) {
    grids[0]->setGridButtons({gbZoom, gbRefresh, gbCopyToClip, gbSort});
    clickTitle(grids[0]);

    EXPECT_TRUE(button(GridTool::Zoom)->isEnabled());
    EXPECT_TRUE(button(GridTool::Refresh)->isEnabled());
    EXPECT_TRUE(button(GridTool::CopyToClip)->isEnabled());
    EXPECT_FALSE(button(GridTool::TitleWordWrap)->isEnabled()) << "not in gridButtons";
    // Sort is listed in gridButtons but has no handler registered, so its button stays disabled
    // and its tooltip differs from that of a working tool.
    EXPECT_FALSE(button(GridTool::Sort)->isEnabled()) << "in gridButtons but not built";
    EXPECT_EQ(button(GridTool::Sort)->toolTip(), QStringLiteral("Razvrščanje: ni na voljo"));
    EXPECT_EQ(button(GridTool::Refresh)->toolTip(), QStringLiteral("Osveži"));

    int sorted = 0;
    // Registering a handler is enough to enable the button on the shown bar. Clearing it with
    // nullptr disables the button again and leaves no Sort handler behind for later tests.
    GridToolBar::setToolHandler(GridTool::Sort, [&](ToolGrid&) { ++sorted; });
    EXPECT_TRUE(button(GridTool::Sort)->isEnabled());
    button(GridTool::Sort)->click();
    GridToolBar::setToolHandler(GridTool::Sort, nullptr);
    EXPECT_EQ(sorted, 1);
    EXPECT_FALSE(button(GridTool::Sort)->isEnabled());
}

TEST_F(ToolBarFixture, AGridWithoutToolsShowsEveryButtonDisabledAndIgnoresEnterAndDoubleClick) {
    ToolGrid* grid = grids[0];
    grid->setGridButtons(GridButtons());
    int zooms = 0;
    grid->OnZoom = [&](ToolGrid&) { ++zooms; };
    clickTitle(grid);

    for (int i = 0; i < GridToolCount; ++i) {
        EXPECT_EQ(button(GridTool(i))->parentWidget(), panels[0]);
        EXPECT_FALSE(button(GridTool(i))->isEnabled()) << i;
    }
    // With no tools enabled, neither Return nor a double-click on a cell reaches OnZoom. Once
    // every tool is enabled, a single Enter triggers it exactly once.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(zooms, 0);

    grid->setGridButtons(GridButtons::all());
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(zooms, 1);
}

TEST_F(ToolBarFixture, TheSecondGridTakesTheBarOverAndItsToolsActOnIt) {
    clickTitle(grids[0]);
    clickTitle(grids[1]);

    EXPECT_FALSE(grids[0]->toolBarShown());
    EXPECT_TRUE(grids[1]->toolBarShown());
    EXPECT_EQ(GridToolBar::instance().owner(), grids[1]);
    EXPECT_EQ(button(GridTool::TitleWordWrap)->parentWidget(), panels[1]);

    // The tool acts only on the bar's owner, so grid 0 keeps its old setting; with a wrapped title
    // the header is 45 pixels tall.
    button(GridTool::TitleWordWrap)->click();
    EXPECT_TRUE(grids[1]->TitleWordwrap());
    EXPECT_FALSE(grids[0]->TitleWordwrap());
    EXPECT_EQ(grids[1]->horizontalHeader()->height(), 45);
}

TEST_F(ToolBarFixture, ZoomWithoutAHandlerDoesNothingAndCopyUsesTheCaption) {
    ToolGrid* grid = grids[0];
    grid->setLabelText(QStringLiteral("Stanje"));
    clickTitle(grid);
    EXPECT_EQ(grid->label()->text(), QStringLiteral("Stanje"));
    EXPECT_EQ(grid->label()->toolTip(), QStringLiteral("Stanje"));

    // With no OnZoom set, Zoom must leave the dataset's controls enabled.
    button(GridTool::Zoom)->click();
    EXPECT_FALSE(dataset->controlsDisabled());

    button(GridTool::CopyToClip)->click();
    // The copied text starts with the caption, followed by tab-separated titles and rows with CRLF
    // line endings. Text values are quoted and each line ends with a trailing tab.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Stanje\r\nID\tNAME\t\r\n1\t\"name1\"\t\r\n")));
}

TEST_F(ToolBarFixture, RefreshReadsTheStatementAgain) {
    clickTitle(grids[0]);
    // The insert goes straight to the database, so the open dataset still shows 3 rows until
    // Refresh re-reads the statement. Both grids then show 4 rows because they share the dataset.
    database.exec(QStringLiteral("INSERT INTO NUMBERS VALUES (4, 'name4', 6)"));
    EXPECT_EQ(grids[0]->model()->rowCount(), 3);
    button(GridTool::Refresh)->click();
    EXPECT_EQ(grids[0]->model()->rowCount(), 4);
    EXPECT_EQ(grids[1]->model()->rowCount(), 4);
}

TEST_F(ToolBarFixture, DestroyingTheGridThatShowsTheBarKeepsTheButtons) {
    clickTitle(grids[1]);
    // Deleting the panel also deletes the grid that owns the bar. The bar must drop that owner and
    // keep its buttons usable, because the next title click moves them to panel 0.
    delete panels[1];
    EXPECT_EQ(GridToolBar::instance().owner(), nullptr);
    clickTitle(grids[0]);
    EXPECT_EQ(button(GridTool::Zoom)->parentWidget(), panels[0]);
}

TEST_F(ToolBarFixture, ToolImagesStandOutOnANavyForm) {
    QPalette navy = form.palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    form.setAutoFillBackground(true);
    form.setPalette(navy);
    clickTitle(grids[0]);
    // Σ and the title word-wrap image are black strokes: the button's face behind them is light.
    for (GridTool tool : {GridTool::PrintGroup, GridTool::TitleWordWrap}) {
        // Grabs each button and compares the face colour at (1, 1) with the darkest pixel. A
        // grey-level gap over 120 means the black strokes stand out against a light face.
        const QImage image = button(tool)->grab().toImage();
        const QColor face = image.pixelColor(1, 1);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        EXPECT_GT(qGray(face.rgb()) - darkest, 120) << GridToolBar::toolCaption(tool).toStdString();
    }
}
