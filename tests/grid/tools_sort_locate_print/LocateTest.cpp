// The locate dialog: matching rules, masks, find first and find next.

#include "GridTestSupport.h"

#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/GridTools.h"
#include "grid/LocateDialog.h"
#include "grid/ToolGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Each case gives locateMatches a cell text, a typed value and the exact flag. A search that is
// not exact is a prefix test that ignores case for every letter, Č and Ž included. An exact search
// needs the whole text to be equal, case and all. For example, "XABC" fails against "ab" because
// the prefix must start at the first character, and "abc" fails an exact "ab" because it is
// longer.
TEST(LocateMatching, ExactAndPrefixRules) {
    struct Case {
        const char* text;
        const char* value;
        bool exact;
        bool matches;
    };
    const Case cases[] = {
        {"ABC", "ab", false, true},                                      // a to z fold
        {"XABC", "ab", false, false},                                    // only at the beginning
        {"abc", "AB", false, true},     {"Čebula", "čeb", false, true},  // every letter folds
        {"Žagar", "žagar", false, true}, {"šola", "ŠO", false, true},
        {"čebula", "čEB", false, true}, {"AB", "ab", true, false},       // exact keeps case
        {"ab", "ab", true, true},       {"abc", "ab", true, false},      {"", "", false, true},
    };
    // The streamed text names the failing case, since a failure in the loop would otherwise point
    // only at the single EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(locateMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.value), c.exact), c.matches)
            << c.text << " / " << c.value << " exact " << c.exact;
}

// The expectations show how a field edit mask in the form "mask;save literals;blank" is rewritten
// for QLineEdit. In "00.00.0000;1;_" each 0 becomes 9 and the middle section is dropped. In
// "!>LL-999;0; " the "!" goes, L becomes A and 9 becomes 0. A mask with no blank section ends with
// ";_". An empty mask stays empty.
TEST(LocateMatching, EditMasksInTheLineEditsNotation) {
    EXPECT_EQ(inputMaskOf(QString()), QString());
    EXPECT_EQ(inputMaskOf(QStringLiteral("00.00.0000;1;_")), QStringLiteral("99.99.9999;_"));
    EXPECT_EQ(inputMaskOf(QStringLiteral("!>LL-999;0; ")), QStringLiteral(">AA-000; "));
    EXPECT_EQ(inputMaskOf(QStringLiteral("\\AaC;1")), QStringLiteral("\\AnX;_"));
}

// L holds five rows whose NAME values test prefix position, letter case and folding of Č. The
// fixture keeps the open dataset and a reference to the shared LocateDialog singleton.
class LocateTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral("CREATE TABLE L (ID INTEGER, NAME VARCHAR(20), DATUM VARCHAR(10))"));
        db.exec(
            QStringLiteral("INSERT INTO L VALUES (1, 'XABC', '01.02.2024'), (2, 'ABC', '05.03.2024'), "
                           "(3, 'Čebula', '05.03.2024'), (4, 'abd', '07.03.2024'), (5, 'AB', '09.03.2024')"));
        ds = std::make_unique<GridDataset>(db.db(), QStringLiteral("SELECT * FROM L"));
        ds->open();
        ds->fieldByName(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Naziv"));
        // Preparing without a dataset first drops any field and value the singleton kept from an
        // earlier test, which preparing for the same dataset would otherwise keep.
        dialog.prepare(nullptr);
        dialog.prepare(ds.get());
    }

    // The dialog's field-change handler runs before the value is typed, so the value lands in an
    // editor already set up for that field, mask included. The exact box is set last.
    void choose(int field, const QString& value, bool exact = false) {
        dialog.cbFields->setCurrentIndex(field);
        dialog.cbFieldsChange();
        dialog.meValue->setText(value);
        dialog.cbExact->setChecked(exact);
    }

    // Each search result is checked through the ID of the dataset's current record.
    int currentId() const { return ds->value(QStringLiteral("ID")).toInt(); }

    TestDatabase db;
    std::unique_ptr<GridDataset> ds;
    LocateDialog& dialog = LocateDialog::instance();
};

// The combo lists all three columns, NAME under its display label, and none is chosen at first.
TEST_F(LocateTest, FindFirstAndNextUntilTheEnd) {
    EXPECT_EQ(dialog.cbFields->count(), 3);
    EXPECT_EQ(dialog.cbFields->itemText(1), QStringLiteral("Naziv"));
    EXPECT_EQ(dialog.cbFields->currentIndex(), -1);

    // With "ab" on NAME, find(true) starts at the top and skips XABC to stop on ID 2. Each
    // find(false) then goes on after the current record, to 4 (abd) and then 5 (AB).
    choose(1, QStringLiteral("ab"));
    EXPECT_FALSE(dialog.btnFindFirst->isEnabled());
    EXPECT_EQ(dialog.find(true), QString());
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(dialog.find(false), QString());
    EXPECT_EQ(currentId(), 4);
    EXPECT_EQ(dialog.find(false), QString());
    EXPECT_EQ(currentId(), 5);

    // Past the last match, find returns the not-found text, where the "..." marks a prefix search.
    // The dataset is left at eof with its controls enabled, and the same thing happens on a
    // repeat.
    EXPECT_EQ(dialog.find(false), QStringLiteral("Ne najdem \"ab...\""));
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(dialog.find(false), QStringLiteral("Ne najdem \"ab...\""));
    EXPECT_TRUE(ds->eof());
    EXPECT_FALSE(ds->controlsDisabled());

    EXPECT_EQ(dialog.find(true), QString()); // from the top again
    EXPECT_EQ(currentId(), 2);
}

// An exact "ab" finds nothing, and an exact "AB" finds only ID 5, not "ABC". A prefix "čeb" finds
// "Čebula" through case folding. An exact "Čeb" fails because the text is longer, and its
// not-found text has no "...".
TEST_F(LocateTest, ExactAndCaseOfEveryLetter) {
    choose(1, QStringLiteral("ab"), true);
    EXPECT_EQ(dialog.find(true), QStringLiteral("Ne najdem \"ab\""));

    choose(1, QStringLiteral("AB"), true);
    EXPECT_EQ(dialog.find(true), QString());
    EXPECT_EQ(currentId(), 5);

    choose(1, QStringLiteral("čeb"));
    EXPECT_EQ(dialog.find(true), QString());
    EXPECT_EQ(currentId(), 3);
    choose(1, QStringLiteral("Čeb"), true);
    EXPECT_EQ(dialog.find(true), QStringLiteral("Ne najdem \"Čeb\""));
}

// Once DATUM has an edit mask, the value editor takes it, so typing "05032024" shows "05.03.2024"
// and the first match is ID 2.
TEST_F(LocateTest, MaskedValuesMustBeComplete) {
    ds->fieldByName(QStringLiteral("DATUM")).setEditMask(QStringLiteral("00.00.0000;1;_"));
    choose(2, QString());
    dialog.meValue->setText(QStringLiteral("05032024"));
    EXPECT_EQ(dialog.meValue->text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(dialog.find(true), QString());
    EXPECT_EQ(currentId(), 2);

    // The dataset is moved back to ID 1 first, so that the unchanged ID after the LocateMaskError
    // shows that an incomplete value stops the search before the dataset moves.
    ds->setRecNo(0);
    dialog.meValue->setText(QStringLiteral("0503"));
    EXPECT_THROW(dialog.find(true), LocateMaskError);
    EXPECT_EQ(currentId(), 1); // nothing was searched
}

// Preparing again with the same dataset keeps the field and the value. Another dataset, here with
// one column, clears the choice and hides the value editor. With no field chosen, find returns an
// empty message and does nothing.
TEST_F(LocateTest, ReopeningKeepsTheChoiceOnlyForTheSameDataset) {
    choose(1, QStringLiteral("ab"));
    dialog.prepare(ds.get());
    EXPECT_EQ(dialog.cbFields->currentIndex(), 1);
    EXPECT_EQ(dialog.meValue->text(), QStringLiteral("ab"));

    GridDataset other(db.db(), QStringLiteral("SELECT NAME FROM L"));
    other.open();
    dialog.prepare(&other);
    EXPECT_EQ(dialog.cbFields->count(), 1);
    EXPECT_EQ(dialog.cbFields->currentIndex(), -1);
    EXPECT_TRUE(dialog.meValue->isHidden());
    EXPECT_EQ(dialog.find(true), QString()); // no field chosen: nothing to search
}

/// The locate tool over a grid of twelve wide columns and names in the last one.
struct WideGridForm {
    // Twelve text columns C0 to C11 put NAZIV at column 12 of a 300x200 form, so the names start
    // off-screen to the right. The grid gets focus before its tool bar is shown, and the tests
    // click the shared tool bar's Locate button.
    WideGridForm() {
        QStringList columns, values;
        for (int c = 0; c < 12; ++c) {
            columns.append(QStringLiteral("C%1 VARCHAR(30)").arg(c));
            values.append(QStringLiteral("'vrednost %1'").arg(c));
        }
        db.exec(QStringLiteral("CREATE TABLE W (%1, NAZIV VARCHAR(30))").arg(columns.join(u',')));
        db.exec(QStringLiteral("INSERT INTO W VALUES (%1, 'Adamič'), (%1, 'Žagar'), (%1, 'Zupan')").arg(values.join(u',')));
        ds = std::make_unique<GridDataset>(db.db(), QStringLiteral("SELECT * FROM W"));
        ds->open();
        grid = new ToolGrid(&form);
        grid->setFillsParent(true);
        grid->setDataset(ds.get());
        form.resize(300, 200);
        form.show();
        registerSortLocatePrintTools();
        grid->setFocus();
        grid->showToolBar();
    }
    TestDatabase db;
    std::unique_ptr<GridDataset> ds;
    QWidget form;
    ToolGrid* grid = nullptr;
};

// The Locate button's click returns only after the dialog has closed, so the typing is queued on a
// zero timer that runs inside the dialog's own event loop.
TEST(LocateTool, OkAndEnterSearchAndTheButtonsSayWhatTheyDo) {
    WideGridForm f;
    LocateDialog& dialog = LocateDialog::instance();
    EXPECT_FALSE(dialog.btnFindFirst->toolTip().isEmpty());
    EXPECT_FALSE(dialog.btnFindNext->toolTip().isEmpty());
    struct Case {
        const char* typed;
        bool byEnter;
        int row;
    };
    // recNo counts from zero. "žagar" confirmed with OK lands on Žagar (1), and "zup" confirmed
    // with Enter lands on Zupan (2). Both leave the grid's current column on NAZIV (12).
    for (const Case& c : {Case{"žagar", false, 1}, Case{"zup", true, 2}}) {
        QTimer::singleShot(0, [&] {
            dialog.cbFields->setFocus();
            QTest::keyClick(dialog.cbFields, Qt::Key_End); // NAZIV
            dialog.meValue->setFocus();
            // The dialog keeps the value for the same dataset, so selecting it all lets the second
            // case's typing replace the first case's value.
            dialog.meValue->selectAll();
            for (QChar ch : QString::fromUtf8(c.typed)) // key by key, ž included
                QTest::sendKeyEvent(QTest::Click, dialog.meValue, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            if (c.byEnter) QTest::keyClick(dialog.meValue, Qt::Key_Return);
            else QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(GridToolBar::instance().button(GridTool::Locate), Qt::LeftButton);
        EXPECT_EQ(f.ds->recNo(), c.row) << c.typed;
        EXPECT_EQ(f.grid->currentIndex().column(), 12) << c.typed;
        EXPECT_FALSE(dialog.isVisible());
    }
}

// A lower-case "žag" with Find First, then OK, makes Žagar current. The grid scrolls right until
// the NAZIV cell meets the viewport.
TEST(LocateTool, FindsAnyLetterCaseAndBringsTheFoundCellIntoViewSideways) {
    WideGridForm f;
    GridDataset& ds = *f.ds;
    ToolGrid* grid = f.grid;
    LocateDialog& dialog = LocateDialog::instance();
    QTimer::singleShot(0, [&] {
        dialog.cbFields->setFocus();
        QTest::keyClick(dialog.cbFields, Qt::Key_End); // the last field, NAZIV
        for (QChar c : QStringLiteral("žag")) // typed key by key, ž included
            QTest::sendKeyEvent(QTest::Click, dialog.meValue, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(dialog.btnFindFirst, Qt::LeftButton);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(GridToolBar::instance().button(GridTool::Locate), Qt::LeftButton);

    EXPECT_EQ(ds.recNo(), 1);
    const QModelIndex current = grid->currentIndex();
    EXPECT_EQ(current.row(), 1);
    EXPECT_EQ(current.column(), 12);
    EXPECT_GT(grid->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(current)));
}
