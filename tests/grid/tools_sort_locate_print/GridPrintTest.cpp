// Grid printing checked on real PDF output: pages are counted with pdfinfo and read with pdftotext.

#include "GridTestSupport.h"

#include "grid/GridDataset.h"
#include "grid/GridPrint.h"
#include "grid/GridToolBar.h"
#include "grid/GridTools.h"
#include "grid/PrintProgress.h"
#include "grid/ToolGrid.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs an external tool and returns its standard output. If the tool runs past 30 seconds or exits
// with a nonzero code, a test failure is recorded and an empty string is returned, so the caller
// finds no match instead of the test stopping here.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count from pdfinfo's Pages line. It returns -1 when that line is missing, for
// example after run failed, so page-count checks fail instead of misreading.
int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// The text of one page, line by line as laid out.
QStringList pdfPageLines(const QString& pdf, int page) {
    // Setting -f and -l to the same page extracts just that page; -layout keeps text in its
    // printed line positions, and "-" sends the text to standard output.
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    QStringList lines;
    // Lines are trimmed, and blank lines and form feeds are dropped, so index 0 is the page
    // header.
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty() && line.trimmed() != QStringLiteral("\f")) lines.append(line.trimmed());
    return lines;
}

/// The NAME values "name<n>" printed on a page.
QList<int> printedNumbers(const QStringList& lines) {
    QList<int> numbers;
    // Collects every number that follows "name", across all lines in reading order; for example,
    // "name7 name8" gives 7, 8.
    const QRegularExpression name(QStringLiteral("name(\\d+)\\b"));
    for (const QString& line : lines)
        for (auto it = name.globalMatch(line); it.hasNext();)
            numbers.append(it.next().captured(1).toInt());
    return numbers;
}

} // namespace

class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GridPrint is a singleton whose settings the tests change, such as the margins. They are
        // saved here, and TearDown restores them and ends any print that a failed assertion left
        // open.
        savedSettings = engine.settings;
        pdf = dir.filePath(QStringLiteral("grid.pdf"));
        // Output goes to a PDF file at 300 dpi on A4, so no printer device is needed and the
        // layout depends only on these values.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override {
        if (engine.printing()) engine.endPrinting();
        engine.settings = savedSettings;
    }

    // Creates NUMBERS with the given number of rows and opens SELECT * over it. NAME is relabelled
    // Naziv, which the tests look for in the column titles.
    std::unique_ptr<GridDataset> numbers(int rows) {
        db.createNumbers(rows);
        auto ds = std::make_unique<GridDataset>(db.db(), QStringLiteral("SELECT * FROM NUMBERS"));
        ds->open();
        ds->fieldByName(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Naziv"));
        return ds;
    }

    /// Prints the dataset as the print tool does, pages first..last (0: all).
    bool print(GridDataset& ds, int first = 1, int last = 0) {
        // Uses the overload with a page range; the tests that call beginPrinting without one
        // answer a print dialog first.
        if (!engine.beginPrinting(printer, QStringLiteral("Pregled stanja"),
                                  QFont(QStringLiteral("Arial"), 8), first, last))
            return false;
        const bool printed = engine.printDataset(QStringLiteral("Pregled stanja"), ds);
        // endPrinting runs even when printDataset fails, so the PDF is closed before it is read.
        engine.endPrinting();
        return printed;
    }

    GridPrint& engine = GridPrint::instance();
    GridPrintSettings savedSettings;
    TestDatabase db;
    QTemporaryDir dir;
    QString pdf;
    QPrinter printer{QPrinter::HighResolution};
};

TEST_F(GridPrintTest, EmptyDatasetPrintsHeaderTitleAndColumnTitles) {
    // With no rows, the single page holds only the page header ending ", Stran 1", the title and
    // the column-title line.
    auto ds = numbers(0);
    ASSERT_TRUE(print(*ds));
    ASSERT_EQ(pdfPages(pdf), 1);
    const QStringList lines = pdfPageLines(pdf, 1);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", Stran 1"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Pregled stanja"));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Naziv"))) << lines[2].toStdString();
    EXPECT_EQ(lines.size(), 3);
}

TEST_F(GridPrintTest, RecordThatDoesNotFitMovesToTheNextPageAfterAContinuationMark) {
    auto ds = numbers(120);
    // Record 7 is made current to check that the print walks every record, then returns the
    // dataset to record 7 with its controls enabled again.
    ds->setRecNo(7);
    ASSERT_TRUE(print(*ds));
    EXPECT_EQ(ds->recNo(), 7);
    EXPECT_FALSE(ds->controlsDisabled());
    ASSERT_EQ(pdfPages(pdf), 2);

    const QStringList first = pdfPageLines(pdf, 1);
    const QStringList second = pdfPageLines(pdf, 2);
    EXPECT_EQ(QString(first.last()).remove(u' '), QStringLiteral(">>>")); // pdftotext drops the gaps
    ASSERT_GE(second.size(), 4);
    EXPECT_TRUE(second[0].endsWith(QStringLiteral(", Stran 2")));
    EXPECT_EQ(second[1], QStringLiteral("Pregled stanja"));
    EXPECT_TRUE(second[2].contains(QStringLiteral("Naziv")));
    const QList<int> onFirst = printedNumbers(first);
    const QList<int> onSecond = printedNumbers(second);
    ASSERT_FALSE(onFirst.isEmpty());
    ASSERT_FALSE(onSecond.isEmpty());
    // The first record on page 2 must follow the last one on page 1, so none was lost or repeated
    // across the page break.
    EXPECT_EQ(printedNumbers({second[3]}), QList<int>{onFirst.last() + 1}); // right below the titles
    QList<int> all = onFirst + onSecond;
    QList<int> expected;
    for (int i = 1; i <= 120; ++i)
        expected.append(i);
    EXPECT_EQ(all, expected); // every record once, in order
}

TEST_F(GridPrintTest, PageRangeOutputsOnlyThoseLayoutPages) {
    auto ds = numbers(600);
    // Layout pages 3..5 are written, so the PDF has 3 sheets headed Stran 3, 4 and 5; sheet n
    // shows layout page n + 2.
    ASSERT_TRUE(print(*ds, 3, 5));
    ASSERT_EQ(pdfPages(pdf), 3);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        const QStringList lines = pdfPageLines(pdf, sheet);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", Stran %1").arg(sheet + 2))) << lines[0].toStdString();
    }
    EXPECT_GT(printedNumbers(pdfPageLines(pdf, 1)).first(), 100); // pages 1 and 2 were laid out, not printed
}

TEST_F(GridPrintTest, ColumnCrossingTheRightMarginIsCutAndLaterOnesLeftOut) {
    auto ds = numbers(3);
    // A 400-character NAME column cannot fit. ID is kept whole, NAME is cut at the right margin
    // and AMOUNT is left out, so only two widths come back.
    ds->fieldByName(QStringLiteral("NAME")).setDisplayWidth(400);
    ds->fieldByName(QStringLiteral("AMOUNT")).setDisplayLabel(QStringLiteral("Znesek"));
    ASSERT_TRUE(
        engine.beginPrinting(printer, QStringLiteral("Široko"), QFont(QStringLiteral("Arial"), 8), 1, 0));
    const QList<int> widths = engine.columnWidths(*ds);
    ASSERT_EQ(widths.size(), 2);
    // A column's width is the average character width times its display width, plus the gap
    // between columns.
    EXPECT_EQ(widths[0], engine.averageCharWidth() * ds->fieldByName(QStringLiteral("ID")).displayWidth() +
                             engine.columnGap());
    const int right = engine.pageWidth() - engine.settings.rightMargin;
    // ID's width, NAME's width and the fixed amounts in this sum reach exactly the right margin,
    // so NAME was cut down to the space left rather than dropped.
    EXPECT_EQ(engine.settings.leftMargin + widths[0] + 3 + widths[1] + 1, right);
    ASSERT_TRUE(engine.printDataset(QStringLiteral("Široko"), *ds));
    engine.endPrinting();

    const QString text = pdfPageLines(pdf, 1).join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Naziv")));
    EXPECT_TRUE(text.contains(QStringLiteral("name3")));
    // Neither AMOUNT's title nor its value for record 3 (3 × 1.5 = 4.5) is printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Znesek")));
    EXPECT_FALSE(text.contains(QStringLiteral("4.5")));
}

TEST_F(GridPrintTest, RowNumberColumnCountsRecords) {
    db.createNumbers(40);
    // The "#" column holds the literal 'x' in every row, yet the printout shows the record number
    // there; each line's first word must equal the n of its name<n>.
    GridDataset ds(db.db(), QStringLiteral("SELECT 'x' AS \"#\", NAME, AMOUNT FROM NUMBERS"));
    ds.open();
    ds.fieldByName(QStringLiteral("#")).setDisplayWidth(4);
    ASSERT_TRUE(print(ds));
    const QStringList lines = pdfPageLines(pdf, 1);
    // Captures a line's first word and the number after "name"; lines without a name, such as the
    // headers, do not match and are skipped.
    const QRegularExpression row(QStringLiteral("^(\\S+?)\\s*name(\\d+)\\b"));
    int rows = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch()) continue;
        ++rows;
        EXPECT_EQ(m.captured(1), m.captured(2)) << line.toStdString();
    }
    EXPECT_EQ(rows, 40);

    // With TEVRA_DOCS_DIR set, page 1 of this print becomes the documentation's picture.
    const QString docs = qEnvironmentVariable("TEVRA_DOCS_DIR");
    // Only when the variable is set: pdftoppm renders page 1 at 60 dpi into a single file,
    // printed-page.png.
    if (!docs.isEmpty()) {
        QDir().mkpath(docs);
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
             pdf, QDir(docs).filePath(QStringLiteral("printed-page"))});
        EXPECT_TRUE(QFile::exists(QDir(docs).filePath(QStringLiteral("printed-page.png"))));
    }
}

TEST_F(GridPrintTest, RecordTooTallForAnyPageIsPrintedCutInsteadOfEndlessPages) {
    auto ds = numbers(3);
    ASSERT_TRUE(engine.beginPrinting(printer, QStringLiteral("Kratka stran"),
                                     QFont(QStringLiteral("Arial"), 8), 1, 0));
    // The usable part of a page ends above where the header ends: nothing fits anywhere.
    engine.settings.bottomMargin = engine.pageHeight() - engine.settings.topMargin - 10;
    // Even when no record fits, each record still goes on a page of its own, cut short, so 3
    // records give 3 pages and the print ends.
    ASSERT_TRUE(engine.printDataset(QStringLiteral("Kratka stran"), *ds));
    EXPECT_EQ(engine.page(), 3); // one page per record
    engine.endPrinting();
    ASSERT_EQ(pdfPages(pdf), 3);
    EXPECT_EQ(printedNumbers(pdfPageLines(pdf, 2)), QList<int>{2});
}

TEST_F(GridPrintTest, WholeDocumentIsNotCutOffAfterPage999) {
    auto ds = numbers(1001);
    ASSERT_TRUE(
        engine.beginPrinting(printer, QStringLiteral("Dolgo"), QFont(QStringLiteral("Arial"), 8), 1, 0));
    // Room for exactly one record below the titles: one page per record.
    engine.printPageHeader();
    // titlesEnd and recordHeight repeat, from the engine's own values, the space taken by the
    // title line and by one record line.
    const int titlesEnd = engine.y() + engine.lineHeight() + 1 + engine.settings.lineGap + 1;
    const int recordHeight = engine.lineHeight() + engine.settings.lineGap + 2;
    // The bottom margin leaves one and a half record heights below the titles. One record fits and
    // a second does not, so 1001 records need 1001 pages.
    engine.settings.bottomMargin = engine.pageHeight() - titlesEnd - recordHeight - recordHeight / 2;
    ASSERT_TRUE(engine.printDataset(QStringLiteral("Dolgo"), *ds));
    EXPECT_EQ(engine.page(), 1001);
    engine.endPrinting();
    ASSERT_EQ(pdfPages(pdf), 1001);
    // The last page must hold the last record, which shows that page numbers past 999 did not end
    // the print early.
    EXPECT_TRUE(pdfPageLines(pdf, 1001).join(u' ').contains(QStringLiteral("name1001")));
}

TEST_F(GridPrintTest, CancelAbortsAndReturnsToTheRecord) {
    auto ds = numbers(300);
    ds->setRecNo(42);
    ASSERT_TRUE(
        engine.beginPrinting(printer, QStringLiteral("Preklic"), QFont(QStringLiteral("Arial"), 8), 1, 0));
    // The click is queued and runs while printDataset processes events, so the cancel arrives in
    // the middle of the print.
    QTimer::singleShot(0, [this] { engine.progress()->btnCancel->click(); });
    EXPECT_FALSE(engine.printDataset(QStringLiteral("Preklic"), *ds));
    EXPECT_TRUE(engine.aborted());
    // A cancel is not an error: aborted is set but lastError stays empty, the dataset goes back to
    // record 42, and no PDF is left behind.
    EXPECT_TRUE(engine.lastError().isEmpty());
    EXPECT_EQ(ds->recNo(), 42);
    EXPECT_FALSE(ds->controlsDisabled());
    engine.endPrinting();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(GridPrintTest, CancelWithTheGaugeFullAbortsTheJob) {
    auto ds = numbers(300);
    ds->setRecNo(7);
    ASSERT_TRUE(
        engine.beginPrinting(printer, QStringLiteral("Preklic"), QFont(QStringLiteral("Arial"), 8), 1, 0));
    bool watched = false;
    std::unique_ptr<CancelAtStep> cancel;
    // The print progress window is made when the dataset's print starts: watch it from its first show.
    QTimer::singleShot(0, [&] {
        // The gauge is watched for the value 300, which with 300 records means the gauge is full.
        cancel = std::make_unique<CancelAtStep>(engine.progress()->gauge, engine.progress()->btnCancel, 300);
        watched = true;
    });
    EXPECT_FALSE(engine.printDataset(QStringLiteral("Preklic"), *ds));
    EXPECT_TRUE(watched);
    EXPECT_TRUE(engine.aborted());
    EXPECT_TRUE(engine.lastError().isEmpty());
    EXPECT_EQ(ds->recNo(), 7);
    EXPECT_FALSE(ds->controlsDisabled());
    engine.endPrinting();
    // Even a cancel at the last step aborts the job and leaves no PDF file.
    EXPECT_FALSE(QFile::exists(pdf));
}

namespace {
/// Closes the print dialog once it is shown, accepting or cancelling it.
void closePrintDialog(bool accept, int fromPage = 0, int toPage = 0) {
    // Runs on the next turn of the event loop, when beginPrinting's modal dialog is the active
    // modal widget. The range is set through the dialog's own child widgets, found by object name.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QAbstractPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (fromPage > 0) { // as the user would: the range button and the two page numbers
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            ASSERT_TRUE(range && from && to);
            range->setChecked(true);
            to->setValue(toPage);
            from->setValue(fromPage);
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}
} // namespace

TEST_F(GridPrintTest, PrintDialogCancelPrintsNothing) {
    closePrintDialog(false);
    // Cancelling the dialog makes beginPrinting return false without starting a job, creating a
    // progress window or writing a file.
    EXPECT_FALSE(engine.beginPrinting(printer, QStringLiteral("Nič"), QFont(QStringLiteral("Arial"), 8)));
    EXPECT_FALSE(engine.printing());
    EXPECT_EQ(engine.progress(), nullptr);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(GridPrintTest, PrintDialogChoosesThePageRange) {
    auto ds = numbers(300);
    closePrintDialog(true, 2, 3);
    ASSERT_TRUE(engine.beginPrinting(printer, QStringLiteral("Obseg"), QFont(QStringLiteral("Arial"), 8)));
    // When the dialog is used, the document name is the application's path followed by " : ".
    EXPECT_EQ(printer.docName(), QCoreApplication::applicationFilePath() + QStringLiteral(" : "));
    ASSERT_TRUE(engine.printDataset(QStringLiteral("Obseg"), *ds));
    engine.endPrinting();
    // Range 2..3 chosen in the dialog gives two sheets, the first headed Stran 2.
    ASSERT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(pdfPageLines(pdf, 1).first().endsWith(QStringLiteral(", Stran 2")));
}

TEST_F(GridPrintTest, WideGridsPrintLandscapeWithGapsAndSlovenianDates) {
    auto ds = numbers(3);
    for (GridField* field : ds->fields()) field->setDisplayWidth(14);
    // Nineteen columns, as in the review: portrait has room for about half of them.
    QStringList more;
    for (int c = 0; c < 16; ++c) more.append(QStringLiteral("AMOUNT AS A%1").arg(c));
    // ID, NAME and AMOUNT plus 16 aliases of AMOUNT make 19 columns, each given display width 5.
    GridDataset wide(db.db(), QStringLiteral("SELECT ID, NAME, AMOUNT, %1 FROM NUMBERS").arg(more.join(u',')));
    wide.open();
    for (GridField* field : wide.fields()) field->setDisplayWidth(5);
    closePrintDialog(true);
    // Given the dataset, beginPrinting turns the page to landscape because portrait is too narrow
    // for its columns; ds, with three columns of width 14, stays portrait below.
    ASSERT_TRUE(engine.beginPrinting(printer, QStringLiteral("Široko"), QFont(QStringLiteral("Arial"), 8), &wide));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(engine.columnWidths(wide).size(), 19) << "every column fits across the page";
    ASSERT_TRUE(engine.printDataset(QStringLiteral("Široko"), wide));
    engine.endPrinting();

    const QStringList lines = pdfPageLines(pdf, 1);
    ASSERT_FALSE(lines.isEmpty());
    // The header starts with the date and time in dd.mm.yyyy hh:mm:ss form, followed by ", Stran
    // 1".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d, Stran 1$"))
                    .match(lines.first())
                    .hasMatch())
        << lines.first().toStdString();
    // Neighbouring amounts stay apart: "1,5" of one column and "1,5" of the next never touch
    // (amounts as the grid shows them).
    bool row = false;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("1 ")) && line.contains(QStringLiteral("name1"))) {
            row = true;
            EXPECT_FALSE(line.contains(QStringLiteral("1,51,5"))) << line.toStdString();
            // Row 1 has the amount 1.5 in 17 columns (AMOUNT and A0..A15), shown with a decimal
            // comma, and each one is counted separately.
            EXPECT_EQ(line.count(QStringLiteral("1,5")), 17) << line.toStdString();
        }
    EXPECT_TRUE(row);

    // A grid that fits stays portrait.
    QPrinter narrow(QPrinter::HighResolution);
    narrow.setOutputFormat(QPrinter::PdfFormat);
    narrow.setOutputFileName(dir.filePath(QStringLiteral("narrow.pdf")));
    closePrintDialog(true);
    ASSERT_TRUE(engine.beginPrinting(narrow, QStringLiteral("Ozko"), QFont(QStringLiteral("Arial"), 8), ds.get()));
    EXPECT_EQ(narrow.pageLayout().orientation(), QPageLayout::Portrait);
    engine.endPrinting();
}

/// The print tool of a window's grid too wide for a page: a preview first, then every column
/// printed, the type shrunk to its minimum and the rest continued on pages to the right, under a
/// heading with the window's title and the report; amounts as the grid shows them.
TEST(PrintTool, PrintsEveryColumnOnPagesToTheRightUnderTheWindowsHeading) {
    TestDatabase db;
    QStringList columns, rows;
    // Column names run P01..P40, padded to two digits with a leading zero.
    for (int c = 1; c <= 40; ++c) columns.append(QStringLiteral("P%1 FLOAT").arg(c, 2, 10, QLatin1Char('0')));
    db.exec(QStringLiteral("CREATE TABLE W (NAZIV VARCHAR(30), %1)").arg(columns.join(u',')));
    for (int r = 1; r <= 3; ++r) {
        QStringList values{QStringLiteral("'Stranka %1'").arg(r)};
        // Row r, column c holds 1234567.5 + r × 1000000 + c × 10; for example, row 1, column 1 is
        // 2234577.5, so every cell is different.
        for (int c = 1; c <= 40; ++c) values.append(QString::number(1234567.5 + r * 1000000 + c * 10, 'f', 1));
        db.exec(QStringLiteral("INSERT INTO W VALUES (%1)").arg(values.join(u',')));
    }
    GridDataset ds(db.db(), QStringLiteral("SELECT * FROM W"));
    ds.open();
    for (GridField* field : ds.fields()) {
        // Each label becomes Polje plus the name without its first letter, so P07 becomes Polje07;
        // NAZIV keeps its own label.
        if (field->name() != QLatin1String("NAZIV")) field->setDisplayLabel(QStringLiteral("Polje") + field->name().mid(1));
        field->setDisplayWidth(14);
    }
    QWidget form;
    form.setWindowTitle(QStringLiteral("Pregled poročila"));
    auto* grid = new ToolGrid(&form);
    grid->setFillsParent(true);
    grid->setDataset(&ds);
    grid->setPrintHeading(QStringLiteral("POROČILO: 5, obdobje 01.05.2024 - 31.05.2024"));
    form.resize(600, 300);
    form.show();
    // Registers the handlers the Print button needs. The bar is then shown directly instead of by
    // a title click.
    registerSortLocatePrintTools();
    grid->setFocus();
    grid->showToolBar();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    int previewPages = 0;
    bool previewed = false;
    QTimer poll; // the preview shows once it has laid out its pages
    poll.setInterval(50);
    // The preview is modal, so the click below does not return until the preview closes; the
    // checks therefore run from this timer inside the preview's event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = form.findChild<QPrintPreviewDialog*>();
        if (!preview || !preview->isVisible()) return;
        poll.stop();
        previewed = true;
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        previewPages = pages->pageCount();
        // The preview's printer is switched to a PDF file before printing, so its pages can be
        // read back and counted against the preview.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        pages->print(); // what the preview's print button does once a printer is chosen
        preview->reject();
    });
    poll.start();
    QTest::mouseClick(GridToolBar::instance().button(GridTool::Print), Qt::LeftButton);
    ASSERT_TRUE(previewed) << "a print preview before printing";

    const int pageCount = pdfPages(pdf);
    ASSERT_GT(pageCount, 1);
    // The PDF must have as many pages as the preview laid out.
    EXPECT_EQ(previewPages, pageCount);
    QString text;
    for (int page = 1; page <= pageCount; ++page) text += pdfPageLines(pdf, page).join(u'\n') + u'\n';
    // The heading joins the window title and the print heading with an en dash.
    EXPECT_TRUE(text.contains(QStringLiteral("Pregled poročila – POROČILO: 5, obdobje 01.05.2024 - 31.05.2024")))
        << text.left(400).toStdString();
    // Each page header gives the page number out of the total and the range of columns the page
    // holds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("stran 1/\\d – stolpci 1–\\d+")).match(text).hasMatch()) << text.toStdString();
    for (const GridField* field : ds.fields())
        EXPECT_TRUE(text.contains(field->displayLabel())) << "the title of " << field->name().toStdString();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(text.contains(QStringLiteral("Stranka %1").arg(r)));
        for (int c = 1; c <= 40; ++c) {
            // Expected amounts are formatted in the Slovenian locale with one decimal, as the grid
            // shows them, and all 120 cells must appear somewhere in the text.
            const QString amount = QLocale(QLocale::Slovenian, QLocale::Slovenia).toString(1234567.5 + r * 1000000 + c * 10, 'f', 1);
            EXPECT_TRUE(text.contains(amount)) << "row " << r << " column " << c << ": " << amount.toStdString();
        }
    }
}
