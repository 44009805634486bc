// The summary window over a dataset: default grouping, the settings interactions, the copy to the
// local table and the two listings.

#include "grid/SummaryWindow.h"

#include "grid/GridToolBar.h"
#include "grid/GridToolsSummaryGraph.h"

#include "grid/ToolGrid.h"
#include "grid/ProgressWindow.h"

#include "../GridTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SummaryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Local tables are written to the test database's directory, where the closing test checks
        // that the copy's file appears and is removed.
        LocalTable::setPrivateDir(db.path());
        db.exec(QStringLiteral("CREATE TABLE TRADES (PARTNER VARCHAR(20), ID INTEGER, AMOUNT FLOAT, DATUM DATE, "
                               "FLAG BOOLEAN, PRICE FLOAT)"));
        // Four trades with two for Adamič; AMOUNT sums to 10 + 20 + 5 + 1.5 = 36.5 and PRICE
        // averages (2 + 4 + 6 + 8) / 4 = 5, the totals the listing tests expect.
        db.exec(QStringLiteral("INSERT INTO TRADES VALUES "
                               "('Adamič', 1, 10, '2024-01-05', 1, 2), ('Adamič', 2, 20, '2024-02-05', 0, 4), "
                               "('Šuštar', 1, 5, '2024-03-05', 1, 6), ('Žiga', 3, 1.5, '2024-01-31', 0, 8)"));
        source = GridDataset::forTable(db.db(), QStringLiteral("TRADES"));
        source->open();
        const struct {
            const char* name;
            const char* label;
        } labels[] = {{"PARTNER", "Partner"}, {"ID", "Id"}, {"AMOUNT", "Znesek"},
                      {"DATUM", "Datum"},     {"FLAG", "Znak"}, {"PRICE", "cena enote"}};
        for (const auto& l : labels) source->fieldByName(l.name).setDisplayLabel(l.label);
        source->fieldByName("DATUM").setKind(FieldKind::Date);
        source->fieldByName("AMOUNT").setDisplayFormat(QStringLiteral("0.00"));
        // Every test starts from this default grouping; tests that change the source call
        // prepare() and proposeDefaultGrouping() again.
        window.prepare(*source);
        window.proposeDefaultGrouping();
    }
    void TearDown() override { window.close(); }

    /// Display texts of one result column.
    static QStringList column(GridDataset& result, const QString& name) {
        QStringList texts;
        const GridField& field = result.fieldByName(name);
        for (int row = 0; row < result.recordCount(); ++row) texts.append(field.displayText(result.valueAt(row, field)));
        return texts;
    }

    TestDatabase db;
    std::unique_ptr<GridDataset> source;
    // Declared last, the window is destroyed before the source dataset and database it was
    // prepared on.
    GridSummaryWindow window;
};

} // namespace

TEST_F(SummaryWindow, DefaultGroupingTakesLeadingKeysAndSumsFloats) {
    EXPECT_EQ(window.groupTexts(), (QStringList{"Partner", "Id"}));
    EXPECT_EQ(window.sumTexts(), (QStringList{"SUM Znesek", "AVG cena enote", "SUM N"}));
    EXPECT_TRUE(window.noneNames().isEmpty());
    // Summed fields move after the group fields; the date after the first float is left out.
    EXPECT_EQ(window.columnOrder(), (QStringList{"N", "PARTNER", "ID", "AMOUNT", "PRICE", "DATUM", "FLAG"}));
    EXPECT_EQ(window.eLine->text(), QStringLiteral("Skupaj")) << "the total rows are labelled";
}

TEST_F(SummaryWindow, TitleClickGroupsUpToTheColumnAndSumsTheRest) {
    // Index 2 of the column order (N, PARTNER, ID, ...) is ID, so grouping already stops there;
    // the rest is summed, DATUM now with MAX, while FLAG gets no operator and is listed among
    // noneNames().
    window.titleClicked(2); // ID
    EXPECT_EQ(window.groupTexts(), (QStringList{"Partner", "Id"}));
    EXPECT_EQ(window.sumTexts(), (QStringList{"SUM Znesek", "AVG cena enote", "MAX Datum", "SUM N"}));
    EXPECT_EQ(window.noneNames(), QStringList{"FLAG"});
    EXPECT_EQ(window.columnOrder(), (QStringList{"N", "PARTNER", "ID", "AMOUNT", "PRICE", "DATUM", "FLAG"}));
}

TEST_F(SummaryWindow, ListClicksToggleMarksCycleOperatorsAndRelist) {
    // A group field starts marked; toggling unmarks it and prefixes "××" to its text, and a second
    // toggle marks it again.
    window.toggleGroupMark(1);
    EXPECT_EQ(window.groupTexts(), (QStringList{"Partner", "××Id"}));
    EXPECT_FALSE(window.groupFields()[1].marked);
    window.toggleGroupMark(1);
    EXPECT_TRUE(window.groupFields()[1].marked);

    QStringList seen;
    // Each click moves the first sum's operator on by one, SUM to AVG to MIN to MAX, so four
    // clicks return to SUM.
    for (int click = 0; click < 4; ++click) {
        window.cycleOperator(0);
        seen.append(window.sumTexts()[0]);
    }
    EXPECT_EQ(seen, (QStringList{"AVG Znesek", "MIN Znesek", "MAX Znesek", "SUM Znesek"}));
    // Hiding the operator leaves only the display labels, N included.
    window.setShowSumOperator(false);
    EXPECT_EQ(window.sumTexts(), (QStringList{"Znesek", "cena enote", "N"}));
}

TEST_F(SummaryWindow, CountColumnStaysFirst) {
    // Moving another column to position 0, or moving N away from it, leaves N in front.
    window.moveColumn(3, 0);
    EXPECT_EQ(window.columnOrder().first(), QStringLiteral("N"));
    window.moveColumn(0, 4);
    EXPECT_EQ(window.columnOrder().first(), QStringLiteral("N"));
}

TEST_F(SummaryWindow, GroupedListingHasSubtotalsAndGrandTotalLast) {
    window.toggleGroupMark(1); // Id without subtotals: one level per partner
    // groupListing() fills qG() and switches to the group tab; each of the four trades is its own
    // row with count 1, and the last row holds the total label, count 4 and the summed amount. The
    // result's AMOUNT column takes its label from the operator, and N is 6 wide.
    window.groupListing();
    ASSERT_TRUE(window.qG());
    EXPECT_EQ(window.currentPage(), GridSummaryWindow::tabGroup);
    GridDataset& result = *window.qG();
    const QString total = window.totalLabel();
    EXPECT_EQ(column(result, "PARTNER"), (QStringList{"Adamič", "Adamič", "Šuštar", "Žiga", total}));
    EXPECT_EQ(column(result, "N"), (QStringList{"1", "1", "1", "1", "4"}));
    EXPECT_EQ(column(result, "AMOUNT").last(), QStringLiteral("36.50"));
    EXPECT_EQ(result.fieldByName("AMOUNT").displayLabel(), QStringLiteral("SUM Znesek"));
    EXPECT_EQ(result.fieldByName("N").displayWidth(), 6);

    window.toggleGroupMark(1);
    window.groupListing();
    // With Id marked again, the ID column holds the Id values 1, 2, 1, 3 and the total label in
    // four rows, eight rows in all.
    EXPECT_EQ(column(*window.qG(), "ID"), (QStringList{total, "1", "2", total, "1", total, "3", total}));
}

TEST_F(SummaryWindow, SortedListingEndsWithOneTotalRow) {
    // The sort listing has no subtotals: the four trades, then a total row in which PRICE carries
    // the average 5.
    window.sortListing();
    EXPECT_EQ(window.currentPage(), GridSummaryWindow::tabSort);
    GridDataset& result = *window.q();
    EXPECT_EQ(column(result, "PARTNER"), (QStringList{"Adamič", "Adamič", "Šuštar", "Žiga", window.totalLabel()}));
    EXPECT_EQ(column(result, "PRICE").last(), QStringLiteral("5"));
}

TEST_F(SummaryWindow, GroupFieldWithoutTotalValueListsWithEmptyTotals) {
    window.titleClicked(6); // every column up to FLAG (a Boolean) becomes a group field
    ASSERT_EQ(window.groupFields().last().kind, FieldKind::Boolean);
    // A Boolean has no total value, so the total row leaves FLAG empty while N still counts 4; the
    // sort listing gives the four rows plus the total.
    window.groupListing();
    EXPECT_EQ(column(*window.qG(), "N").last(), QStringLiteral("4"));
    EXPECT_EQ(column(*window.qG(), "FLAG").last(), QString());
    window.sortListing();
    EXPECT_EQ(window.q()->recordCount(), 5);
}

TEST_F(SummaryWindow, CancelledCopyIsNotCountedTwice) {
    // Cancel while the progress window starts: the copy stops after its first row.
    QTimer::singleShot(0, [] { ProgressWindow::instance().cancelButton()->click(); });
    // The aborted copy is not marked done and must give back the progress window and the source's
    // controls; the next listing copies again, and the local table then holds four rows, not five.
    EXPECT_THROW(window.sortListing(), OperationAborted);
    EXPECT_FALSE(window.copied());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    EXPECT_FALSE(source->controlsDisabled());

    window.sortListing();
    EXPECT_TRUE(window.copied());
    EXPECT_EQ(window.tTemp.recordCount(), 4);
    EXPECT_EQ(column(*window.q(), "N").last(), QStringLiteral("4"));
}

TEST_F(SummaryWindow, CopyCancelledAtItsLastRowIsNotCountedTwice) {
    {
        // The CancelAtStep lives in this block only, so the retry below runs without it.
        // Cancelling after the fourth row still marks the copy as not done, and the next listing
        // copies afresh.
        const CancelAtStep cancel(4); // all four rows are in the local table when cancel comes
        EXPECT_THROW(window.sortListing(), OperationAborted);
    }
    EXPECT_FALSE(window.copied());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    EXPECT_FALSE(source->controlsDisabled());

    window.sortListing();
    EXPECT_EQ(window.tTemp.recordCount(), 4);
    EXPECT_EQ(column(*window.q(), "N").last(), QStringLiteral("4"));
}

TEST_F(SummaryWindow, ClosingDeletesTheLocalTableAndTheNextPrepareCopiesAgain) {
    // close() removes the local table's file and clears the copied flag, so prepare() and a
    // listing copy the source again.
    window.sortListing();
    const QString file = window.tTemp.fileName();
    ASSERT_TRUE(QFile::exists(file));
    window.close();
    EXPECT_FALSE(window.copied());
    EXPECT_FALSE(QFile::exists(file));

    window.prepare(*source);
    window.proposeDefaultGrouping();
    window.groupListing();
    EXPECT_TRUE(window.copied());
    EXPECT_EQ(column(*window.qG(), "N").last(), QStringLiteral("4"));
}

TEST_F(SummaryWindow, SummariesToolPreparesTheSharedWindowForTheGrid) {
    // Registering makes the three tools available on this grid; PrintGroup opens the one shared
    // summary window with the grid's label as title and as the listing's label. Deleting it clears
    // existing().
    registerSummaryGraphTools();
    QWidget form;
    auto* grid = new ToolGrid(&form);
    grid->setDataset(source.get());
    grid->setLabelText(QStringLiteral("Posli"));
    for (GridTool tool : {GridTool::PrintGroup, GridTool::Export, GridTool::Graph})
        EXPECT_TRUE(GridToolBar::toolAvailable(tool, *grid));
    grid->runTool(GridTool::PrintGroup);
    GridSummaryWindow* shared = GridSummaryWindow::existing();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->isVisible());
    EXPECT_EQ(shared->title->toPlainText(), QStringLiteral("Posli"));
    EXPECT_EQ(shared->groupTexts(), (QStringList{"Partner", "Id"}));
    shared->groupListing();
    EXPECT_EQ(shared->dbgQG->labelText(), QStringLiteral("Posli"));
    delete shared;
    EXPECT_FALSE(GridSummaryWindow::existing());
}

TEST_F(SummaryWindow, AFilteredGridIsSummedOverTheRowsItShows) {
    // The filter value is lower case yet matches "Adamič", and only the two rows the filter lets
    // through are copied and listed.
    source->setFilter(GridFilter::containing(QStringLiteral("PARTNER"), QStringLiteral("adamič")));
    window.prepare(*source);
    window.proposeDefaultGrouping();
    window.sortListing();
    EXPECT_EQ(window.tTemp.recordCount(), 2);
    EXPECT_EQ(column(*window.q(), "PARTNER"), (QStringList{"Adamič", "Adamič", "Skupaj"}));
}

TEST_F(SummaryWindow, TheColumnStripShowsEveryTitleWhole) {
    source->fieldByName("PRICE").setDisplayLabel(QStringLiteral("Cena enote v valuti nominale"));
    window.prepare(*source);
    // The column strip over the local table shows all seven columns; each section must be at least
    // as wide as its title's text, here including a long PRICE label.
    QHeaderView* header = window.dbgTemp->horizontalHeader();
    ASSERT_EQ(header->count(), 7);
    for (int i = 0; i < header->count(); ++i) {
        const QString title = window.dbgTemp->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(i), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
}
