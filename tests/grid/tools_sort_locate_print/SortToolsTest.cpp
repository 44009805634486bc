// Sort choices, the sort dialog and the column chooser with the grid's column view tool.

#include "GridTestSupport.h"

#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/GridTools.h"
#include "grid/SortDialog.h"
#include "grid/ToolGrid.h"
#include "grid/ColumnChooser.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns the list widget's lines in order from top to bottom.
QStringList texts(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

// Returns the field names in the order of the lines.
QStringList names(const TFieldLines& lines) {
    QStringList result;
    for (const ColumnChoice& line : lines)
        result.append(line.field->name());
    return result;
}

// Returns the names of the visible fields in the dataset's own order.
QStringList visibleNames(const GridDataset& ds) {
    QStringList result;
    for (const GridField* field : ds.visibleFields())
        result.append(field->name());
    return result;
}

} // namespace

// indexFieldNames joins the column names with ';' and leaves out table names and direction.
// asOrderBy puts "Table." in front when a table name is set and adds " DESC" for a descending
// column. An empty list gives an empty string.
TEST(SortChoices, IndexFieldNamesAndOrderByTerms) {
    TSortInfoItem item;
    item.ColumnInfoList.add();
    item.ColumnInfoList.add();
    TColumnInfo& name = item.ColumnInfoList.items[0];
    name.ColumnName = QStringLiteral("NAME");
    TColumnInfo& datum = item.ColumnInfoList.items[1];
    datum.ColumnName = QStringLiteral("DATUM");
    datum.TableName = QStringLiteral("T");
    datum.IsDescending = true;

    EXPECT_EQ(item.indexFieldNames(), QStringLiteral("NAME;DATUM"));
    EXPECT_EQ(name.asOrderBy(), QStringLiteral("NAME"));
    EXPECT_EQ(datum.asOrderBy(), QStringLiteral("T.DATUM DESC"));
    EXPECT_EQ(TColumnInfoList().indexFieldNames(), QString());

    // Each hook gets the text already built and may rewrite it, so the order-by hook wraps the
    // whole "T.DATUM DESC". The index hook changes only DATUM's entry, which gives "NAME;DATUM_X".
    datum.OnGetAsOrderBy = [](const TColumnInfo&, QString& text) {
        text = QStringLiteral("UPPER(") + text + u')';
    };
    datum.OnGetAsIndexFieldNames = [](const TColumnInfo&, QString& text) { text += QStringLiteral("_X"); };
    EXPECT_EQ(datum.asOrderBy(), QStringLiteral("UPPER(T.DATUM DESC)"));
    EXPECT_EQ(item.indexFieldNames(), QStringLiteral("NAME;DATUM_X"));

    // assign replaces the items rather than adding to them: the "old" item is gone and one item
    // remains. Hooks do not carry over, so the copy's order-by is the plain one. assign(nullptr)
    // empties the list.
    TSortInfo copy;
    TSortInfo source;
    source.add().assign(item);
    copy.add().DisplayText = QStringLiteral("old");
    copy.assign(&source);
    ASSERT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.items[0].ColumnInfoList.items[1].asOrderBy(),
              QStringLiteral("T.DATUM DESC")); // events are not copied
    copy.assign(nullptr);
    EXPECT_EQ(copy.count(), 0);
}

// T has three indexes: IX_ABC, IX_AB on a prefix of its columns, and IX_C. The rows are inserted
// out of order, so each applied index visibly reorders them.
class SortDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10), C VARCHAR(10), D INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO T VALUES (2, 'b', 'z', 1), (1, 'c', 'y', 2), (3, 'a', 'x', 3)"));
        db.exec(QStringLiteral("CREATE INDEX IX_ABC ON T (A, B, C)"));
        db.exec(QStringLiteral("CREATE INDEX IX_AB ON T (A, B)"));
        db.exec(QStringLiteral("CREATE INDEX IX_C ON T (C)"));
        table = GridDataset::forTable(db.db(), QStringLiteral("T"));
        table->open();
    }

    TestDatabase db;
    std::unique_ptr<GridDataset> table;
    SortDialog& dialog = SortDialog::instance();
};

// Each index becomes one line of display labels joined by ", ", and C with the label "*" shows as
// "*C". The sort choices follow the indexes under their DisplayText. inxFields holds the ';' key
// of each line, a choice's key being built from its column names. The current "A;B" preselects
// only the line equal to it, not the longer A;B;C line. An empty index selects nothing.
TEST_F(SortDialogTest, ListsIndexesWithLabelsAndPreselectsTheCurrentOne) {
    table->fieldByName(QStringLiteral("A")).setDisplayLabel(QStringLiteral("Šifra"));
    table->fieldByName(QStringLiteral("C")).setDisplayLabel(QStringLiteral("*"));
    table->setIndexFieldNames(QStringLiteral("A;B"));
    TSortInfo choices;
    choices.add().DisplayText = QStringLiteral("Po D");
    choices.items[0].ColumnInfoList.add().ColumnName = QStringLiteral("D");

    dialog.fill(table.get(), &choices, nullptr);

    EXPECT_EQ(texts(dialog.lbInx), (QStringList{QStringLiteral("Šifra, B, *C"), QStringLiteral("Šifra, B"),
                                                QStringLiteral("*C"), QStringLiteral("Po D")}));
    EXPECT_EQ(dialog.inxFields, (QStringList{QStringLiteral("A;B;C"), QStringLiteral("A;B"),
                                             QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(dialog.lbInx->currentRow(), 1); // A;B, not A;B;C

    table->setIndexFieldNames(QString());
    dialog.fill(table.get(), &choices, nullptr);
    EXPECT_EQ(dialog.lbInx->currentRow(), -1);
}

// A click applies the line's inxFields key as the table's index field names. After "C" the first
// record is the one with C = x, and after the choice's "D" the first record has D = 1.
TEST_F(SortDialogTest, ClickingALineOrdersTheTable) {
    TSortInfo choices;
    choices.add().DisplayText = QStringLiteral("Po D");
    choices.items[0].ColumnInfoList.add().ColumnName = QStringLiteral("D");
    dialog.fill(table.get(), &choices, nullptr);

    dialog.lbInxClick(2); // IX_C
    EXPECT_EQ(table->indexFieldNames(), QStringLiteral("C"));
    EXPECT_EQ(table->value(QStringLiteral("C")).toString(), QStringLiteral("x"));
    dialog.lbInxClick(3); // the sort choice, applied by its index field names
    EXPECT_EQ(table->value(QStringLiteral("D")).toInt(), 1);
    dialog.lbInxClick(-1); // a click beside the lines
    EXPECT_EQ(table->indexFieldNames(), QStringLiteral("D"));
}

// For a query dataset the choices get "SortInfoItem:<n>" keys, and a click passes the item to the
// callback. The callback here sends it to sortChoicePicked, which calls OnCustomSort and records
// the choice's position.
TEST(SortDialog, ChoicesOfAQueryGoToTheGridsCallback) {
    TestDatabase db;
    db.createNumbers(3);
    GridDataset ds(db.db(), QStringLiteral("SELECT * FROM NUMBERS"));
    ds.open();
    ToolGrid grid;
    grid.setDataset(&ds);
    grid.SortInfo.add().DisplayText = QStringLiteral("Po imenu");
    grid.SortInfo.add().DisplayText = QStringLiteral("Po znesku");
    QStringList picked;
    grid.OnCustomSort = [&picked](ToolGrid&, const TSortInfoItem& item) {
        picked.append(item.DisplayText);
    };

    SortDialog& dialog = SortDialog::instance();
    dialog.fill(&ds, &grid.SortInfo, [&grid](const TSortInfoItem* item) { grid.sortChoicePicked(item); });
    EXPECT_EQ(dialog.inxFields,
              (QStringList{QStringLiteral("SortInfoItem:0"), QStringLiteral("SortInfoItem:1")}));
    dialog.lbInxClick(1);
    EXPECT_EQ(picked, QStringList{QStringLiteral("Po znesku")});
    EXPECT_EQ(grid.sortChoiceIndex(), 1);

    // Replacing a key with a plain field name makes the click throw GridInternalError. try and
    // catch are used, rather than EXPECT_THROW, so the message and the unit name can be checked.
    dialog.inxFields[0] = QStringLiteral("NAME");
    try {
        dialog.lbInxClick(0);
        ADD_FAILURE() << "a malformed key was accepted";
    } catch (const GridInternalError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("TfSort.lbInxClick: napačna vsebina elementa v inxFields."));
        EXPECT_EQ(error.unit(), QStringLiteral("UFSort"));
    }
}

/// A shown grid of three numbers without sort choices (NAME hidden), its tool bar up.
struct NumbersGrid {
    // NUMBERS has ID, NAME and AMOUNT. NAME is hidden, so the sort dialog offers only ID and
    // AMOUNT. The grid has no sort choices of its own until a test adds them.
    NumbersGrid() {
        db.createNumbers(3);
        ds = std::make_unique<GridDataset>(db.db(), QStringLiteral("SELECT * FROM NUMBERS"));
        ds->open();
        ds->fieldByName(QStringLiteral("NAME")).setVisible(false);
        grid.setDataset(ds.get());
        grid.resize(400, 200);
        grid.show();
        registerSortLocatePrintTools();
        grid.showToolBar();
    }
    TestDatabase db;
    std::unique_ptr<GridDataset> ds;
    ToolGrid grid;
};

// With no choices there are four lines: each visible column ascending, then descending. End
// reaches row 3 and two presses of Up reach row 1, which is ID descending, so the rows come back
// as 3, 2, 1. On reopening, the current order's line, row 1, is selected, and Escape closes the
// dialog without a change.
TEST(SortDialog, KeysChooseAsTheMouseDoesAndReopeningShowsTheCurrentOrder) {
    NumbersGrid numbers;
    GridDataset& ds = *numbers.ds;
    ToolGrid& grid = numbers.grid;
    SortDialog& dialog = SortDialog::instance();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Razvrščanje"));
    // "ID (padajoče)" chosen with the arrow keys, Enter confirms.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.lbInx->selectedItems().isEmpty()) << "no order applied yet";
        QTest::keyClick(dialog.lbInx, Qt::Key_End);
        QTest::keyClick(dialog.lbInx, Qt::Key_Up);
        QTest::keyClick(dialog.lbInx, Qt::Key_Up);
        QTest::keyClick(dialog.lbInx, Qt::Key_Return);
    });
    QTest::mouseClick(GridToolBar::instance().button(GridTool::Sort), Qt::LeftButton);
    QStringList ids;
    for (ds.first(); !ds.eof(); ds.next()) ids.append(ds.value(QStringLiteral("ID")).toString());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));

    int selected = -1;
    QTimer::singleShot(0, &dialog, [&] {
        if (!dialog.lbInx->selectedItems().isEmpty()) selected = dialog.lbInx->row(dialog.lbInx->selectedItems().first());
        QTest::keyClick(dialog.lbInx, Qt::Key_Escape);
    });
    QTest::mouseClick(GridToolBar::instance().button(GridTool::Sort), Qt::LeftButton);
    EXPECT_EQ(selected, 1) << "the current order selected";

    // A grid's own sort choices: the one it is ordered by.
    grid.SortInfo.add().DisplayText = QStringLiteral("Po imenu");
    grid.SortInfo.add().DisplayText = QStringLiteral("Po znesku");
    grid.sortChoicePicked(&grid.SortInfo.items[1]);
    // The last argument of fill preselects the line at the grid's recorded choice index, here the
    // second choice.
    dialog.fill(&ds, &grid.SortInfo, [&grid](const TSortInfoItem* item) { grid.sortChoicePicked(item); },
                grid.sortChoiceIndex());
    ASSERT_EQ(dialog.lbInx->selectedItems().size(), 1);
    EXPECT_EQ(dialog.lbInx->row(dialog.lbInx->selectedItems().first()), 1);
}

// The hidden NAME gets no lines, and AMOUNT is listed by its display label. Choosing row 3 and OK
// leaves the first record current. The display label and the hidden state survive the reorder.
TEST(SortDialog, AGridWithoutChoicesOffersEveryColumnBothWays) {
    NumbersGrid numbers;
    GridDataset& ds = *numbers.ds;
    ToolGrid& grid = numbers.grid;
    ds.fieldByName(QStringLiteral("AMOUNT")).setDisplayLabel(QStringLiteral("Znesek"));
    SortDialog& dialog = SortDialog::instance();
    QStringList lines;
    QTimer::singleShot(0, &dialog, [&] {
        lines = texts(dialog.lbInx);
        // "Znesek (padajoče)": the rows come back in descending amounts, the first one current.
        QListWidgetItem* item = dialog.lbInx->item(3);
        QTest::mouseClick(dialog.lbInx->viewport(), Qt::LeftButton, {},
                          dialog.lbInx->visualItemRect(item).center());
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(GridToolBar::instance().button(GridTool::Sort), Qt::LeftButton);

    EXPECT_EQ(lines, (QStringList{QStringLiteral("ID (naraščajoče)"), QStringLiteral("ID (padajoče)"),
                                  QStringLiteral("Znesek (naraščajoče)"), QStringLiteral("Znesek (padajoče)")}));
    EXPECT_EQ(ds.recNo(), 0);
    QStringList ids;
    for (ds.first(); !ds.eof(); ds.next()) ids.append(ds.value(QStringLiteral("ID")).toString());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("AMOUNT")).displayLabel(), QStringLiteral("Znesek"));
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("NAME")).visible());

    // A second order replaces the first rather than nesting it.
    dialog.fill(&ds, &grid.SortInfo, nullptr);
    // The new ORDER BY wraps the dataset's original SELECT once, not the SQL of the order applied
    // before.
    dialog.lbInxClick(0);
    EXPECT_EQ(ds.sql(), QStringLiteral("SELECT * FROM (SELECT * FROM NUMBERS) T_SORT ORDER BY \"ID\""));
}

class ColumnChooserTest : public ::testing::Test {
protected:
    // P has five columns, with ZNESEK and DATUM hidden. After rebuildLayout, columnChoiceLines
    // splits the fields into shown ones, in grid order, and available ones. fill loads lbOn and
    // lbOff, makes row 0 of lbOn current and puts its label in the editor.
    void SetUp() override {
        db.exec(
            QStringLiteral("CREATE TABLE P (ID INTEGER, NAZIV VARCHAR(10), ZNESEK FLOAT, DATUM VARCHAR(10), "
                           "KOLICINA INTEGER)"));
        ds = std::make_unique<GridDataset>(db.db(), QStringLiteral("SELECT * FROM P"));
        ds->open();
        grid.setDataset(ds.get());
        ds->fieldByName(QStringLiteral("ZNESEK")).setVisible(false);
        ds->fieldByName(QStringLiteral("DATUM")).setVisible(false);
        grid.rebuildLayout();
        columnChoiceLines(grid, shown, available);
        chooser.fill(shown, available);
    }

    TestDatabase db;
    std::unique_ptr<GridDataset> ds;
    ToolGrid grid;
    TFieldLines shown;
    TFieldLines available;
    ColumnChooser& chooser = ColumnChooser::instance();
};

// Moving out the last shown line inserts KOLICINA into lbOff in name order, and the selection
// drops to the new last row. ZNESEK, moved back, is appended to lbOn. Three presses of Up bring it
// to the top, the third one doing nothing, and Down moves it one step back. Moving all lines right
// empties lbOn and disables the right button and the label editor. Moving all lines left fills
// lbOn with all five fields sorted by name.
TEST_F(ColumnChooserTest, MovesKeepTheListsOrderAndSelection) {
    EXPECT_EQ(names(shown),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NAZIV"), QStringLiteral("KOLICINA")}));
    EXPECT_EQ(texts(chooser.lbOff), (QStringList{QStringLiteral("DATUM"), QStringLiteral("ZNESEK")}));
    EXPECT_EQ(chooser.lbOn->currentRow(), 0);
    EXPECT_EQ(chooser.edDisplayLabel->text(), QStringLiteral("ID"));

    chooser.lbOn->setCurrentRow(2);
    chooser.btnRightClick(); // the last line: the selection moves to the new last line
    EXPECT_EQ(texts(chooser.lbOff),
              (QStringList{QStringLiteral("DATUM"), QStringLiteral("KOLICINA"), QStringLiteral("ZNESEK")}));
    EXPECT_EQ(chooser.lbOn->currentRow(), 1);

    chooser.lbOff->setCurrentRow(2);
    chooser.btnLeftClick(); // appended at the end of the shown list
    EXPECT_EQ(texts(chooser.lbOn),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NAZIV"), QStringLiteral("ZNESEK")}));
    EXPECT_EQ(chooser.lbOff->currentRow(), 1);

    chooser.lbOn->setCurrentRow(2);
    chooser.btnUpClick();
    chooser.btnUpClick();
    chooser.btnUpClick(); // nothing above the top
    EXPECT_EQ(texts(chooser.lbOn),
              (QStringList{QStringLiteral("ZNESEK"), QStringLiteral("ID"), QStringLiteral("NAZIV")}));
    EXPECT_EQ(chooser.lbOn->currentRow(), 0);
    chooser.btnDownClick();
    EXPECT_EQ(texts(chooser.lbOn),
              (QStringList{QStringLiteral("ID"), QStringLiteral("ZNESEK"), QStringLiteral("NAZIV")}));
    EXPECT_EQ(chooser.lbOn->currentRow(), 1);

    chooser.btnAllRightClick();
    EXPECT_EQ(chooser.lbOn->count(), 0);
    EXPECT_EQ(chooser.lbOff->currentRow(), 0);
    EXPECT_FALSE(chooser.btnRight->isEnabled());
    EXPECT_FALSE(chooser.edDisplayLabel->isEnabled());
    chooser.btnAllLeftClick();
    EXPECT_EQ(texts(chooser.lbOn),
              (QStringList{QStringLiteral("DATUM"), QStringLiteral("ID"), QStringLiteral("KOLICINA"),
                           QStringLiteral("NAZIV"), QStringLiteral("ZNESEK")}));
    EXPECT_FALSE(chooser.btnLeft->isEnabled());
}

// A press moves the line once at once and starts tmrBtn. Waiting RepeatDelayMs plus a margin gives
// one more step, to the top. Release stops the timer, and the label editor follows the current
// line.
TEST_F(ColumnChooserTest, HoldingUpRepeatsUntilRelease) {
    chooser.lbOn->setCurrentRow(2);
    QTest::mousePress(chooser.btnUp, Qt::LeftButton);
    EXPECT_EQ(chooser.lbOn->currentRow(), 1); // one step at the press
    EXPECT_TRUE(chooser.tmrBtn->isActive());
    QTest::qWait(ColumnChooser::RepeatDelayMs + 150);
    EXPECT_EQ(chooser.lbOn->currentRow(), 0);
    QTest::mouseRelease(chooser.btnUp, Qt::LeftButton);
    EXPECT_FALSE(chooser.tmrBtn->isActive());
    EXPECT_EQ(texts(chooser.lbOn),
              (QStringList{QStringLiteral("KOLICINA"), QStringLiteral("ID"), QStringLiteral("NAZIV")}));
    EXPECT_EQ(chooser.edDisplayLabel->text(), QStringLiteral("KOLICINA"));
}

// btnDisplayLabelClick writes the label and the width straight to the field, not at OK. The width
// "x1" throws std::invalid_argument after the label has been written, so the width stays 25.
TEST_F(ColumnChooserTest, LabelAndWidthApplyAtOnceAndOutliveCancel) {
    GridField& naziv = ds->fieldByName(QStringLiteral("NAZIV"));
    chooser.lbOn->setCurrentRow(1);
    chooser.refreshControls();
    chooser.edDisplayLabel->setText(QStringLiteral("Naziv papirja"));
    chooser.edDisplayWidth->setText(QStringLiteral("25"));
    chooser.btnDisplayLabelClick();
    EXPECT_EQ(chooser.lbOn->item(1)->text(), QStringLiteral("Naziv papirja"));
    EXPECT_EQ(naziv.displayLabel(), QStringLiteral("Naziv papirja"));
    EXPECT_EQ(naziv.displayWidth(), 25);

    chooser.edDisplayLabel->setText(QStringLiteral("Naziv"));
    chooser.edDisplayWidth->setText(QStringLiteral("x1"));
    EXPECT_THROW(chooser.btnDisplayLabelClick(), std::invalid_argument);
    EXPECT_EQ(naziv.displayLabel(), QStringLiteral("Naziv")); // the label went in before the width failed
    EXPECT_EQ(naziv.displayWidth(), 25);

    // Pressing BitBtn2 after moving all lines right makes run return false and leaves shown
    // unchanged.
    const TFieldLines shownBefore = shown;
    QTimer::singleShot(0, &chooser, [this] {
        chooser.btnAllRightClick();
        chooser.BitBtn2->click();
    });
    EXPECT_FALSE(chooser.run(shown, available));
    EXPECT_EQ(shown, shownBefore);
}

// runColumnViewTool changes the visible fields only when the chooser closes with BitBtn1. After
// BitBtn1, ID is hidden and DATUM is appended as the third visible field, at index 2.
// grid.selected has as many entries as there are visible columns, none once all columns are moved
// out, and the dataset's controls are enabled again.
TEST_F(ColumnChooserTest, ColumnViewToolAppliesTheChoiceOnOkOnly) {
    QTimer::singleShot(0, &chooser, [this] {
        chooser.btnRightClick(); // ID out
        chooser.lbOff->setCurrentRow(0);
        chooser.btnLeftClick(); // DATUM in, last
        chooser.BitBtn2->click();
    });
    runColumnViewTool(grid);
    EXPECT_EQ(visibleNames(*ds),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NAZIV"), QStringLiteral("KOLICINA")}));

    QTimer::singleShot(0, &chooser, [this] {
        chooser.btnRightClick();
        chooser.lbOff->setCurrentRow(0);
        chooser.btnLeftClick();
        chooser.BitBtn1->click();
    });
    runColumnViewTool(grid);
    EXPECT_EQ(visibleNames(*ds),
              (QStringList{QStringLiteral("NAZIV"), QStringLiteral("KOLICINA"), QStringLiteral("DATUM")}));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("DATUM")).index(), 2);
    EXPECT_EQ(grid.selected.size(), 3);
    EXPECT_FALSE(ds->controlsDisabled());

    QTimer::singleShot(0, &chooser, [this] {
        chooser.btnAllRightClick();
        chooser.BitBtn1->click();
    });
    runColumnViewTool(grid);
    EXPECT_TRUE(ds->visibleFields().isEmpty());
    EXPECT_TRUE(grid.selected.isEmpty());
}

// Once the tools are registered, the Sort, View, Locate and Print tools are each available on a
// plain grid. A failure streams the tool's caption.
TEST(GridTools, RegistrationMakesTheToolsAvailable) {
    ToolGrid grid;
    registerSortLocatePrintTools();
    for (GridTool tool : {GridTool::Sort, GridTool::View, GridTool::Locate, GridTool::Print})
        EXPECT_TRUE(GridToolBar::toolAvailable(tool, grid)) << GridToolBar::toolCaption(tool).toStdString();
}
