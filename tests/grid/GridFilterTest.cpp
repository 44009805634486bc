/*
 * Checks row filtering on the grid dataset and the filter tool around it. A filter names a field
 * and either a text looked for in the value as the grid shows it or a from and to range read by
 * the field's kind: numbers and dd.mm.yyyy days the Slovenian way, texts in Slovenian order. The
 * dataset tests cover matching, refusal with a message that leaves the old filter, keeping the
 * filter through refresh and reordering, an aborted walk, and chunks evicted from the cache. The
 * window tests drive the filter dialog from the tool bar and check the band, the print title and
 * the copy of the rows shown.
 */
#include "GridTestSupport.h"

#include "grid/FilterDialog.h"
#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/GridTools.h"
#include "grid/ProgressWindow.h"
#include "grid/ToolGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// Clients with names, amounts and days, among them a NULL of each kind.
class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database.exec(QStringLiteral("CREATE TABLE C (NAZIV VARCHAR(30), ZNESEK FLOAT, DAN DATE)"));
        // The last row has no name or amount but a day, and Babič has no day; these NULLs show
        // which cases a range lets pass.
        database.exec(QStringLiteral(
            "INSERT INTO C VALUES ('Žagar Ana', 1280000.5, '2024-05-31 00:00:00'), ('Cankar d.o.o.', -3.5, "
            "'2024-06-01 00:00:00'), ('Čeh Marko', 999.99, '2023-12-31 00:00:00'), ('Babič', 0, NULL), "
            "(NULL, NULL, '2024-01-15 00:00:00')"));
        dataset = std::make_unique<GridDataset>(database.db(), QStringLiteral("SELECT * FROM C"));
        dataset->open();
        // Kinds are set after open and decide how range ends are read; NAZIV is left as opened.
        dataset->fieldByName(QStringLiteral("DAN")).setKind(FieldKind::Date);
        dataset->fieldByName(QStringLiteral("ZNESEK")).setKind(FieldKind::Float);
    }

    /// NAZIV of the rows shown, in order.
    QStringList names() const {
        QStringList list;
        // The walk uses first, eof and next, so only the filtered rows appear, a NULL name as an
        // empty string.
        for (dataset->first(); !dataset->eof(); dataset->next())
            list.append(dataset->value(QStringLiteral("NAZIV")).toString());
        return list;
    }

    TestDatabase database;
    std::unique_ptr<GridDataset> dataset;
};

struct FilterCase {
    const char* what;
    GridFilter filter;
    QStringList names;
};

} // namespace

TEST_F(FilterFixture, RowsPassTheirColumnsTextOrRange) {
    // Ranges keep both ends: -3,5 to 1.000 passes -3.5, 999.99 and 0, while NULL amounts never
    // pass; the NULL-named row passes the day range and shows as an empty name, and C as an upper
    // end stands for every text starting with C, so Čeh, after C, stays out.
    const FilterCase cases[] = {
        {"text regardless of case, č finds Č", {"NAZIV", "čeh"}, {"Čeh Marko"}},
        {"text anywhere in the value", {"NAZIV", "AR"}, {"Žagar Ana", "Cankar d.o.o.", "Čeh Marko"}},
        {"an amount's text as the grid shows it", {"ZNESEK", "1.280.000"}, {"Žagar Ana"}},
        {"numbers typed the Slovenian way", {"ZNESEK", "", "-3,5", "1.000"}, {"Cankar d.o.o.", "Čeh Marko", "Babič"}},
        {"numbers typed with a point", {"ZNESEK", "", "999.99", ""}, {"Žagar Ana", "Čeh Marko"}},
        {"an open lower end", {"ZNESEK", "", "", "0"}, {"Cankar d.o.o.", "Babič"}},
        {"days as dd.mm.yyyy, both ends kept", {"DAN", "", "31.12.2023", "31.5.2024"}, {"Žagar Ana", "Čeh Marko", ""}},
        {"texts in Slovenian order, the upper end as a beginning", {"NAZIV", "", "B", "C"}, {"Cankar d.o.o.", "Babič"}},
        {"Č after C", {"NAZIV", "", "Č", "Č"}, {"Čeh Marko"}},
    };
    for (const FilterCase& c : cases) {
        dataset->setFilter(c.filter);
        EXPECT_EQ(names(), c.names) << c.what;
        EXPECT_EQ(dataset->recordCount(), c.names.size()) << c.what;
        // The count follows the filter while the unfiltered count stays at all five rows.
        EXPECT_EQ(dataset->unfilteredCount(), 5) << c.what;
    }
    dataset->clearFilter();
    EXPECT_EQ(dataset->recordCount(), 5);
    EXPECT_FALSE(dataset->isFiltered());
}

TEST_F(FilterFixture, AFilterThatDoesNotFitItsColumnIsRefusedAndTheRowsStay) {
    dataset->setFilter({"NAZIV", "a"});
    const struct {
        GridFilter filter;
        QString problem;
    } cases[] = {
        {{"ZNESEK", "", "abc", ""}, QStringLiteral("»abc« ni število.")},
        {{"DAN", "", "", "32.1.2024"}, QStringLiteral("»32.1.2024« ni datum (dd.mm.llll).")},
        {{"ZNESEK", "", "10", "1"}, QStringLiteral("Začetek obsega je za njegovim koncem.")},
        {{"NAZIV", "", "Ž", "A"}, QStringLiteral("Začetek obsega je za njegovim koncem.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filterProblem(dataset->fieldByName(c.filter.fieldName), c.filter), c.problem);
        EXPECT_THROW(dataset->setFilter(c.filter), GridDatasetError) << c.problem.toStdString();
        // A refused filter throws GridDatasetError and leaves the filter set before it, NAZIV
        // containing a, in force; Ž to A is refused because Ž sorts after A.
        EXPECT_EQ(dataset->filter(), (GridFilter{"NAZIV", "a"}));
    }
    EXPECT_THROW(dataset->setFilter({"NO_SUCH", "a"}), GridDatasetError);
    // The NULL-named row contains no a, so four rows stay.
    EXPECT_EQ(names(), (QStringList{"Žagar Ana", "Cankar d.o.o.", "Čeh Marko", "Babič"}));
}

TEST_F(FilterFixture, TheFilterStaysThroughRefreshAndReorderingAndGoesWithANewStatement) {
    auto table = GridDataset::forTable(database.db(), QStringLiteral("C"));
    table->open();
    table->setFilter({"NAZIV", "", "A", "Cz"});
    table->setIndexFieldNames(QStringLiteral("ZNESEK"));
    QStringList ordered;
    for (table->first(); !table->eof(); table->next()) ordered.append(table->value(QStringLiteral("NAZIV")).toString());
    // A to Cz takes Cankar and Babič but not Čeh, and ordering by ZNESEK puts -3.5 before 0.
    EXPECT_EQ(ordered, (QStringList{"Cankar d.o.o.", "Babič"}));

    database.exec(QStringLiteral("INSERT INTO C VALUES ('Bizjak', 7, NULL)"));
    table->refresh();
    EXPECT_EQ(table->recordCount(), 3);
    // After refresh the filter still applies: Bizjak falls in A to Cz, so 3 of 6 rows pass.
    EXPECT_EQ(table->unfilteredCount(), 6);

    table->setSql(QStringLiteral("SELECT NAZIV FROM C"));
    // Opening a new statement drops the filter, so all six rows show.
    table->open();
    EXPECT_FALSE(table->isFiltered());
    EXPECT_EQ(table->recordCount(), 6);
}

TEST_F(FilterFixture, AStoppedWalkLeavesTheRowsAsTheyWere) {
    dataset->setFilter({"NAZIV", "an"});
    dataset->setRecNo(1);
    int steps = 0;
    EXPECT_THROW(dataset->setFilter({"NAZIV", "Čeh"}, [&] {
        // The step callback runs during the walk that applies the new filter; throwing on the
        // third step stops it part way.
        if (++steps == 3) throw OperationAborted();
    }),
                 OperationAborted);
    EXPECT_EQ(dataset->filter(), (GridFilter{"NAZIV", "an"}));
    EXPECT_EQ(dataset->recordCount(), 2);
    // The old filter, its two rows and the current record, Cankar at record 1, are all as before
    // the attempt.
    EXPECT_EQ(dataset->value(QStringLiteral("NAZIV")).toString(), QStringLiteral("Cankar d.o.o."));
}

TEST(GridFilterRows, FilteredRowsOfAResultLargerThanTheCacheAreReadInOrder) {
    TestDatabase database;
    database.createNumbers(2000);
    GridDataset dataset(database.db(), QStringLiteral("SELECT ID, NAME FROM NUMBERS"));
    // A limit of two chunks forces the backward walk to read again chunks evicted earlier.
    dataset.setCacheLimit(2);
    dataset.open();
    dataset.setFilter({"NAME", "7"}); // name7, name17, ..., name1997 and the 70s, 700s
    int expected = 0;
    // Counts ids 1 to 2000 with a digit 7, the rows whose names the filter keeps.
    for (int id = 1; id <= 2000; ++id)
        if (QString::number(id).contains(u'7')) ++expected;
    ASSERT_EQ(dataset.recordCount(), expected);
    int previous = 0;
    for (int row = dataset.recordCount() - 1; row >= 0; row -= 37) { // backwards, across evicted chunks
        const int id = dataset.valueAt(row, dataset.fieldByName(QStringLiteral("ID"))).toInt();
        EXPECT_TRUE(QString::number(id).contains(u'7')) << id;
        if (previous) {
            // Ids falling strictly on the way back show the filtered rows keep the statement's
            // order across chunks read again.
            EXPECT_LT(id, previous);
        }
        previous = id;
    }
    EXPECT_EQ(dataset.valueAt(0, dataset.fieldByName(QStringLiteral("ID"))).toInt(), 7);
}

namespace {

/// The filter tool in a window: a grid over the clients, driven through its tool bar.
class FilterToolFixture : public FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        dataset->fieldByName(QStringLiteral("NAZIV")).setDisplayLabel(QStringLiteral("Naziv"));
        form.resize(700, 300);
        panel = new QWidget(&form);
        panel->setGeometry(0, 0, 700, 300);
        grid = new ToolGrid(panel);
        grid->setFillsParent(true);
        grid->setLabelText(QStringLiteral("Stranke"));
        grid->setDataset(dataset.get());
        form.show();
        // The window must be active so the modal filter dialog and the mouse clicks reach their
        // widgets.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void clickTitle(int column) {
        QHeaderView* header = grid->horizontalHeader();
        // Five pixels into the title: clicking a title shows the grid's tool bar, and clicking it
        // again hides it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    /// Clicks the filter button and runs `fill` on the dialog once it is shown.
    void filterBy(const std::function<void(FilterDialog&)>& fill) {
        bool seen = false;
        // The click blocks in the dialog's own loop until the dialog closes, so the zero-time shot
        // runs inside that loop and finds the dialog as the active modal widget; seen proves it
        // ran.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            fill(*dialog);
        });
        QTest::mouseClick(GridToolBar::instance().button(GridTool::Filter), Qt::LeftButton);
        EXPECT_TRUE(seen);
    }

    QWidget form;
    QWidget* panel = nullptr;
    ToolGrid* grid = nullptr;
};

} // namespace

TEST_F(FilterToolFixture, TheFilterIsChosenByKeysShownInTheBandAndClearedInOneClick) {
    clickTitle(0);
    ASSERT_TRUE(grid->toolBarShown());
    EXPECT_EQ(GridToolBar::instance().button(GridTool::Filter)->accessibleName(), QStringLiteral("Filter"));
    QString columnOffered;
    filterBy([&](FilterDialog& dialog) {
        columnOffered = dialog.cbField->currentText();
        // Each character goes as text with no key code, so ž reaches the line edit as typed.
        for (const QChar c : QStringLiteral("žagar"))
            QTest::sendKeyEvent(QTest::Click, dialog.edText, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(dialog.edText, Qt::Key_Return);
    });
    EXPECT_EQ(columnOffered, QStringLiteral("Naziv")) << "the column clicked is offered";
    EXPECT_EQ(names(), QStringList{QStringLiteral("Žagar Ana")});

    // The band says so also once the tool bar is gone, and the grid stays below it.
    clickTitle(0);
    ASSERT_FALSE(grid->toolBarShown());
    ASSERT_TRUE(grid->filterLabel()->isVisible());
    // The band names the column label and the text, and gives the rows shown out of the total.
    EXPECT_EQ(grid->filterLabel()->text(), QStringLiteral("Filter: Naziv vsebuje »žagar« – 1 od 5 vrstic"));
    // The grid is moved below the band so the band covers no row.
    EXPECT_GE(grid->y(), grid->filterLabel()->geometry().bottom());
    EXPECT_EQ(grid->filterClearButton()->accessibleName(), QStringLiteral("Počisti filter"));

    EXPECT_TRUE(printTitle(*grid).endsWith(QStringLiteral("Stranke – Filter: Naziv vsebuje »žagar«")))
        << printTitle(*grid).toStdString() << ": a print of the rows shown says which they are";

    // Copying takes the rows shown.
    grid->runTool(GridTool::CopyToClip);
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Title, label line and the one row shown.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"Žagar Ana\""))) << lines[2].toStdString();

    QTest::mouseClick(grid->filterClearButton(), Qt::LeftButton);
    EXPECT_EQ(dataset->recordCount(), 5);
    EXPECT_FALSE(grid->filterLabel()->isVisible());
    EXPECT_FALSE(grid->filterClearButton()->isVisible());
    // With no filter the band and its button hide and the grid returns to the top of its panel.
    EXPECT_EQ(grid->y(), 0);
}

TEST_F(FilterToolFixture, ARangeThatIsNotOneSaysWhyAndTheDialogStaysOpen) {
    clickTitle(1);
    QString problem;
    bool stillOpen = false;
    filterBy([&](FilterDialog& dialog) {
        QTest::keyClicks(dialog.edFrom, QStringLiteral("1.000"));
        QTest::keyClicks(dialog.edTo, QStringLiteral("sto"));
        // Return with to set to sto is refused: the problem shows in the dialog, which stays open;
        // emptying to and pressing OK then applies from 1.000 alone.
        QTest::keyClick(dialog.edTo, Qt::Key_Return);
        problem = dialog.lblProblem->text();
        stillOpen = dialog.isVisible();
        dialog.edTo->clear();
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(problem, QStringLiteral("»sto« ni število."));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Žagar Ana")});
    // ZNESEK has no display label, so the caption uses the field name.
    EXPECT_EQ(grid->filterCaption(), QStringLiteral("Filter: ZNESEK od 1.000"));
    EXPECT_EQ(dataset->recNo(), 0);

    // Opened again, the dialog shows the filter in force; cancelling keeps it.
    GridFilter shown;
    filterBy([&](FilterDialog& dialog) {
        // The dialog opens with the filter in force, its empty text and empty to kept.
        shown = dialog.filter();
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(shown, (GridFilter{"ZNESEK", "", "1.000", ""}));
    EXPECT_EQ(dataset->recordCount(), 1);
}
