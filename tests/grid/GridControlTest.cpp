/*
 * Drives the tool grid over a dataset on a three-column table T and checks what the user sees and
 * gets. Copies to the clipboard have a title line, a label line and one line per record, each
 * value followed by a tab and lines ended by CR LF. The tests cover cancelling a copy through the
 * progress window, grouped amounts and fitted columns, cut-cell and title tooltips, applied and
 * mouse-rebuilt layouts, fonts from a WIN.INI file, sort choices, and the grid following the
 * dataset's current record. Each fixture test inserts its rows first and then calls open, so the
 * dataset reads them.
 */
#include "GridTestSupport.h"

#include "grid/AmountText.h"
#include "grid/GridDataset.h"
#include "grid/GridDatasetModel.h"
#include "grid/ToolGrid.h"
#include "grid/ProgressWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// A form with one grid over a small table of texts and numbers.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database.exec(QStringLiteral("CREATE TABLE T (A VARCHAR(30), B FLOAT, C INTEGER)"));
        form.resize(600, 400);
        grid = new ToolGrid(&form);
        // The form owns the grid as its Qt parent, so the grid needs no delete of its own.
        grid->setFillsParent(true);
    }

    void open(const QString& sql = QStringLiteral("SELECT A, B, C FROM T")) {
        // Each call builds and opens a fresh dataset for `sql` and points the grid at it; the
        // copy-cleaning test calls it once per case after rewriting the table.
        dataset = std::make_unique<GridDataset>(database.db(), sql);
        dataset->open();
        grid->setDataset(dataset.get());
    }

    TestDatabase database;
    QWidget form;
    ToolGrid* grid = nullptr;
    std::unique_ptr<GridDataset> dataset;
};

} // namespace

TEST_F(GridFixture, CopiesOneRecordWithQuotedTextAndPlainNumbers) {
    database.exec(QStringLiteral("INSERT INTO T VALUES ('say \"hi\"', 12.5, 3)"));
    open(QStringLiteral("SELECT A, B FROM T"));
    dataset->fieldByName(QStringLiteral("A")).setDisplayLabel(QStringLiteral("Naziv"));
    dataset->fieldByName(QStringLiteral("B")).setDisplayLabel(QStringLiteral("Znesek"));

    grid->copyToClipboard(QStringLiteral("Poročilo"));

    // Texts are quoted with inner quotes doubled, so say "hi" becomes "say ""hi""", numbers go
    // unquoted with a point, and every value, labels included, is followed by a tab.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Poročilo\r\nNaziv\tZnesek\t\r\n\"say \"\"hi\"\"\"\t12.5\t\r\n"));
}

TEST(AmountText, GroupedInThousandsTheSlovenianWay) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{9301234.5, "9.301.234,5"}, {-1234567.125, "-1.234.567,125"}, {999, "999"},
                 {0.1234567, "0,123457"}, {-0.0, "0"}, {1e15, "1.000.000.000.000.000"}};
    // Thousands go in dot-separated groups and decimals after a comma; 0.1234567 comes out as
    // 0,123457, negative zero as 0 without a sign, and 1e15 as grouped whole digits.
    for (const auto& c : cases) EXPECT_EQ(groupedAmountText(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST_F(GridFixture, AmountsShowThousandsAndColumnsFitTheRowsReadWhenOpened) {
    database.exec(QStringLiteral("INSERT INTO T VALUES ('Adamič', 9301234.56, 42), ('Žiga', 12.5, 7)"));
    open();
    form.show();
    GridDatasetModel* model = dataset->model();
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("9.301.234,56"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("42")) << "whole numbers are not amounts";
    // Display only: copies, searches and exports keep the field's own text.
    EXPECT_EQ(dataset->fieldByName(QStringLiteral("B")).displayText(9301234.56), QStringLiteral("9301234.56"));
    for (int column = 0; column < 3; ++column) {
        const QString shown = model->data(model->index(0, column)).toString();
        // Each column must be at least as wide as the text its first row shows, measured in the
        // grid's font, so the widths follow the rows read at open.
        EXPECT_GE(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(shown)) << column;
    }
}

TEST_F(GridFixture, AValueItsColumnCutsIsReadWholeOnHoverAndATitleSaysWhatItStandsFor) {
    database.exec(QStringLiteral("INSERT INTO T VALUES ('Adamič', 1280000.5, 42)"));
    open();
    dataset->fieldByName(QStringLiteral("B")).setHint(QStringLiteral("Polje 3.1. Začetno stanje"));
    form.show();
    const QModelIndex amount = grid->model()->index(0, 1);
    EXPECT_TRUE(grid->cutCellText(amount).isEmpty()) << "a fitted column cuts nothing";
    grid->setColumnWidth(1, 30);
    // At 30 pixels the amount no longer fits, and the cut text is the whole shown value, grouped
    // as in the cell.
    EXPECT_EQ(grid->cutCellText(amount), QStringLiteral("1.280.000,5"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Polje 3.1. Začetno stanje"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("A"))
        << "a title without a hint is its own tooltip";
}

TEST_F(GridFixture, CopiedCellsLoseCarriageReturnsAndTabs) {
    struct Case {
        const char* stored; // SQL expression
        const char* copied;
    };
    const Case cases[] = {
        {"'two' || char(13) || char(10) || 'lines'", "\"two\nlines\""},
        {"'a' || char(9) || 'b'", "\"ab\""},
        {"''''", "\"'\""},
        {"''", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        database.exec(QStringLiteral("DELETE FROM T"));
        database.exec(QStringLiteral("INSERT INTO T VALUES (%1, NULL, NULL)").arg(QString::fromLatin1(c.stored)));
        open(QStringLiteral("SELECT A FROM T"));
        grid->copyToClipboard(QString());
        // An empty title still leaves its line, so the text starts with CR LF; CR and tab vanish
        // from the value while LF stays inside the quotes, and an empty string is still quoted.
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QStringLiteral("\r\nA\t\r\n") + QString::fromLatin1(c.copied) + QStringLiteral("\t\r\n"));
    }
}

TEST_F(GridFixture, CopiesEveryRecordAndReturnsToTheFirst) {
    database.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 700) "
                                 "INSERT INTO T SELECT 'r' || x, x, x FROM n"));
    open(QStringLiteral("SELECT C FROM T ORDER BY C"));
    dataset->setRecNo(500);

    grid->copyToClipboard(QStringLiteral("x"));

    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // Title, labels, 700 records and the empty piece after the last CR LF make 703 parts.
    ASSERT_EQ(lines.size(), 2 + 700 + 1);
    EXPECT_EQ(lines[2], QStringLiteral("1\t"));
    EXPECT_EQ(lines[701], QStringLiteral("700\t"));
    // The copy walks every record and leaves the dataset on the first, not on record 500 where it
    // started, with controls enabled again and no progress window left showing.
    EXPECT_EQ(dataset->recNo(), 0);
    EXPECT_FALSE(dataset->controlsDisabled());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
}

TEST_F(GridFixture, CancellingTheCopyLeavesTheClipboardAlone) {
    database.exec(QStringLiteral("INSERT INTO T VALUES ('a', 1, 1), ('b', 2, 2)"));
    open();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The progress window lets window messages run when it starts: the cancel lands before step one.
    QTimer::singleShot(0, [] { ProgressWindow::instance().cancelButton()->click(); });

    grid->copyToClipboard(QStringLiteral("x"));

    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(dataset->controlsDisabled());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    // A cancelled copy must also undo the override cursor, the disabled controls and the progress
    // window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GridFixture, CancellingAtTheLastStepStillLeavesTheClipboardAlone) {
    database.exec(QStringLiteral("INSERT INTO T VALUES ('a', 1, 1), ('b', 2, 2), ('c', 3, 3)"));
    open();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const CancelAtStep cancel(3); // every record read, the bar full

    grid->copyToClipboard(QStringLiteral("x"));

    // Even with every record read, a cancel at the last step discards the text instead of writing
    // it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(dataset->controlsDisabled());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GridFixture, AppliedLayoutSkipsUnknownFieldsAndHidesTheOthers) {
    open();
    // Layout entries are name, width and label separated by tabs; their order becomes the column
    // order, an unknown name is skipped, and a field not listed is hidden.
    grid->selected = {QStringLiteral("C\t5\tcc"), QStringLiteral("MISSING\t3\tx"), QStringLiteral("A\t4\taa")};
    grid->applyLayout();

    const QList<GridField*> visible = dataset->visibleFields();
    ASSERT_EQ(visible.size(), 2);
    EXPECT_EQ(visible[0]->name(), QStringLiteral("C"));
    EXPECT_EQ(visible[1]->name(), QStringLiteral("A"));
    EXPECT_FALSE(dataset->findField(QStringLiteral("B"))->visible());
    EXPECT_EQ(visible[1]->displayLabel(), QStringLiteral("A")) << "labels of the layout are not applied";
    EXPECT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->fieldAt(0)->name(), QStringLiteral("C"));
}

TEST_F(GridFixture, ResizingAColumnByMouseRebuildsTheLayout) {
    open();
    form.show();
    QHeaderView* header = grid->horizontalHeader();
    const int before = dataset->fieldByName(QStringLiteral("A")).displayWidth();

    grid->setColumnWidth(0, 300); // by program: not written back
    EXPECT_EQ(dataset->fieldByName(QStringLiteral("A")).displayWidth(), before);
    EXPECT_TRUE(grid->selected.isEmpty());

    // The last pixel of column 0's section is its resize edge; pressing there and dragging 200
    // pixels to the right widens the column from 300 to 500.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const QPoint from(edge, header->height() / 2);
    const QPoint to(edge + 200, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    // The move is sent as a raw event carrying the held left button, so the header sees a drag in
    // progress.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), header->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);

    const GridField& a = dataset->fieldByName(QStringLiteral("A"));
    // A width set by mouse is written back in characters and rebuilds the whole layout, one entry
    // per field, with A's entry holding its new character width.
    EXPECT_EQ(a.displayWidth(), grid->charactersFor(500));
    ASSERT_EQ(grid->selected.size(), 3);
    EXPECT_EQ(grid->selected[0], QStringLiteral("A\t%1\tA").arg(a.displayWidth()));
    EXPECT_TRUE(grid->selected[1].startsWith(QStringLiteral("B\t")));
}

TEST_F(GridFixture, LoadingTakesFontsAndRowHeightFromTheUserSettings) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("WIN.INI"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // FontSize under [windows] is ignored; the grid reads the [zel] section, whose lower-case
    // fontsize key still counts, and the title takes only TitleFontSize, keeping the default name
    // and no bold.
    file.write("[windows]\r\nFontSize=30\r\n[zel]\r\nFontName=Courier New\r\nfontsize=11\r\nLineHeight=25\r\n"
               "TitleFontSize=9\r\n");
    file.close();
    qputenv("TEVRA_WININI", ini.toLocal8Bit());
    reloadGridFontSettings();
    open();
    grid->loaded();
    qunsetenv("TEVRA_WININI");
    // Reading again without the variable restores the defaults so later tests see the usual fonts.
    reloadGridFontSettings();

    EXPECT_EQ(grid->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(grid->font().pointSize(), 11);
    EXPECT_TRUE(grid->font().bold());
    EXPECT_EQ(grid->titleFont().family(), QStringLiteral("Arial CE"));
    EXPECT_EQ(grid->titleFont().pointSize(), 9);
    EXPECT_FALSE(grid->titleFont().bold());
    EXPECT_EQ(grid->rowHeight(), 25);
}

TEST(GridFontSettings, MissingFileGivesTheDefaults) {
    const GridFontSettings s = GridFontSettings::read(QStringLiteral("no/such/WIN.INI"));
    EXPECT_EQ(s.fontSize, 8);
    EXPECT_EQ(s.fontName, QStringLiteral("Arial CE"));
    EXPECT_EQ(s.lineHeight, 18);
    EXPECT_EQ(s.titleFontSize, 8);
    EXPECT_EQ(s.titleFontName, QStringLiteral("Arial CE"));
}

TEST(GridFontSettings, SizesOutsideTheirRangeKeepTheDefaults) {
    const struct {
        const char* value;
        int fontSize;
        int lineHeight;
    } cases[] = {{"1", 1, 1},         {"144", 144, 144}, {"500", 8, 500},  {"501", 8, 18},
                 {"0", 8, 18},        {"-12", 8, 18},    {"2147483647", 8, 18}, {"99999999999", 8, 18},
                 {" 12 ", 12, 12},    {"12pt", 8, 18}};
    // Font sizes are accepted from 1 to 144 and line heights from 1 to 500; zero, negatives,
    // overflowing numbers and text with a unit keep the defaults 8 and 18, while surrounding
    // spaces are trimmed.
    for (const auto& c : cases) {
        const QString text = QStringLiteral("[ZEL]\nFontSize=%1\nTitleFontSize=%1\nLineHeight=%1\n").arg(c.value);
        const GridFontSettings s = GridFontSettings::parse(text);
        EXPECT_EQ(s.fontSize, c.fontSize) << c.value;
        EXPECT_EQ(s.titleFontSize, c.fontSize) << c.value;
        EXPECT_EQ(s.lineHeight, c.lineHeight) << c.value;
    }
}

TEST_F(GridFixture, SortChoicesGetTextsFromFieldLabelsAndReportThePickedOne) {
    open();
    dataset->fieldByName(QStringLiteral("A")).setDisplayLabel(QStringLiteral("Naziv"));
    grid->SortInfo.add().ColumnInfoList.add().ColumnName = QStringLiteral(" A ");
    grid->SortInfo.items[0].ColumnInfoList.add().ColumnName = QStringLiteral("X");
    grid->SortInfo.add().DisplayText = QStringLiteral("Own");
    grid->loaded();
    // On load an item without its own text gets its column names, trimmed and turned into labels
    // where the dataset has the field (A becomes Naziv, X stays X), joined by commas.
    EXPECT_EQ(grid->SortInfo.items[0].DisplayText, QStringLiteral("Naziv,X"));
    EXPECT_EQ(grid->SortInfo.items[1].DisplayText, QStringLiteral("Own"));

    QString picked;
    grid->OnCustomSort = [&](ToolGrid&, const TSortInfoItem& choice) { picked = choice.DisplayText; };
    grid->sortChoicePicked(&grid->SortInfo.items[1]);
    EXPECT_EQ(grid->sortChoiceIndex(), 1);
    EXPECT_EQ(picked, QStringLiteral("Own"));

    TSortInfoItem stranger;
    picked.clear();
    // An item that is not one of the grid's choices sets the index to -1 and does not call
    // OnCustomSort.
    grid->sortChoicePicked(&stranger);
    EXPECT_EQ(grid->sortChoiceIndex(), -1);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(GridFixture, FollowsTheDatasetOnlyWhileItsControlsAreEnabled) {
    database.exec(QStringLiteral("INSERT INTO T VALUES ('a', 1, 1), ('b', 2, 2), ('c', 3, 3)"));
    open();
    dataset->setRecNo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    dataset->disableControls();
    // While the dataset's controls are disabled the grid stops painting and does not follow the
    // record; enabling them moves it to the dataset's current record, 0 after first().
    EXPECT_FALSE(grid->updatesEnabled());
    dataset->first();
    EXPECT_EQ(grid->currentIndex().row(), 2);
    dataset->enableControls();
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // The link works both ways: choosing a grid row moves the dataset's record.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(dataset->recNo(), 1);
    EXPECT_EQ(dataset->value(QStringLiteral("A")).toString(), QStringLiteral("b"));
}
