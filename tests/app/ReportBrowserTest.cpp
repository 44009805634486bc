#include "BrowserSession.h"
#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/ToolGrid.h"
#include "ModalWindows.h"
#include "WindowRun.h"
#include "ui/MainWindow.h"
#include "ui/ReportBrowserWindow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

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

/// The title of a column as the grid shows it, and its tooltip.
QString titleOf(ReportBrowserWindow* browser, const char* column) {
    return browser->dataset()->fieldByName(QLatin1String(column)).displayLabel();
}
QString hintOf(ReportBrowserWindow* browser, const char* column) {
    const GridField& field = browser->dataset()->fieldByName(QLatin1String(column));
    for (int c = 0; browser->grid->fieldAt(c); ++c)
        if (browser->grid->fieldAt(c) == &field)
            return browser->grid->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
    return {};
}

void doubleClickRow(ToolGrid* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->horizontalHeader()->logicalIndexAt(5)));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

TEST(ReportBrowser, DrillsFromTheReportsToTheBackOfficeAndBackByKeysAndClicks) {
    BrowserSession session({{"2024-04-01", "2024-04-30"}, {"2024-05-01", "2024-05-31"}});
    ReportBrowserWindow* browser = session.browser;
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->level(), Level::Reports);
    ASSERT_EQ(browser->dataset()->recordCount(), 2);
    keepPicture(browser, "browser-reports.png");
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("IDPOR")).toInt(), 2) << "the newest report first";
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("RUN_STATE")).toString(), QStringLiteral("finished"));
    EXPECT_EQ(browser->dataset()->displayText(browser->dataset()->fieldByName(QStringLiteral("RUN_STATE"))),
              QStringLiteral("končano")) << "the state as the operator reads it";
    EXPECT_TRUE(copiedThroughToolBar(browser->grid).contains(QStringLiteral("Stanje")));
    // At the window's own size the list shows its last column whole.
    QHeaderView* titles = browser->grid->horizontalHeader();
    const int last = titles->logicalIndex(titles->count() - 1);
    EXPECT_LE(titles->sectionViewportPosition(last) + titles->sectionSize(last), browser->grid->viewport()->width());
    for (const QString& word : browser->grid->fieldAt(last)->displayLabel().split(u' ')) // titles in lines
        EXPECT_GE(titles->sectionSize(last), QFontMetrics(browser->grid->titleFont()).horizontalAdvance(word));

    // Choose the report: its rows with the workbook's labels.
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    const int reportRows = browser->dataset()->recordCount();
    EXPECT_GT(reportRows, 10);
    // Readable titles with the workbook's numbers, what each stands for on hover and in the legend.
    EXPECT_EQ(titleOf(browser, "K37"), QStringLiteral("3.7. Končno stanje"));
    EXPECT_EQ(titleOf(browser, "K15"), QStringLiteral("1.5. Država stranke (oznaka)")) << "report rows hold SVN";
    EXPECT_TRUE(hintOf(browser, "K15").contains(QStringLiteral("stolpec K15"))) << hintOf(browser, "K15").toStdString();
    EXPECT_FALSE(browser->dataset()->fieldByName(QStringLiteral("SFOSB")).visible());
    const QString rowsCopy = copiedThroughToolBar(browser->grid);
    EXPECT_TRUE(rowsCopy.contains(QStringLiteral("3.10. Natečene obresti"))) << rowsCopy.left(200).toStdString();
    QTest::mouseClick(browser->btnLegend, Qt::LeftButton);
    ASSERT_TRUE(browser->legendWindow->isVisible());
    QStringList legend;
    for (int row = 0; row < browser->legendTable->rowCount(); ++row)
        legend.append(browser->legendTable->item(row, 0)->text() + u'=' + browser->legendTable->item(row, 1)->text());
    EXPECT_EQ(legend.size(), 33) << "the 32 report fields and the findings";
    EXPECT_TRUE(legend.contains(QStringLiteral("3.1. Začetno stanje=Polje 3.1. Začetno stanje (stolpec K31)")))
        << legend.join(u'\n').toStdString();

    // Down to the detail rows of the third report row by a double click, and back to that row.
    doubleClickRow(browser->grid, 2);
    ASSERT_EQ(browser->level(), Level::DetailRows);
    QTest::keyClick(browser->grid, Qt::Key_Backspace);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    EXPECT_EQ(browser->dataset()->recNo(), 2) << "back to the row drilled from";
    doubleClickRow(browser->grid, 2);
    ASSERT_EQ(browser->level(), Level::DetailRows);
    keepPicture(browser, "browser-detail-rows.png");
    EXPECT_EQ(titleOf(browser, "K15"), QStringLiteral("1.5. Država stranke (šifra)")) << "detail rows hold S";
    EXPECT_TRUE(browser->legendTable->findItems(QStringLiteral("1.5. Država stranke (šifra)"), Qt::MatchExactly).size() == 1)
        << "the legend shown follows the view";
    browser->legendWindow->close();
    EXPECT_GT(browser->dataset()->recordCount(), 0);
    EXPECT_FALSE(copiedThroughToolBar(browser->grid).isEmpty());

    // The trades by Enter and the holdings by their button, each list with its own titles and days as days.
    const QRegularExpression day(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
    for (const auto& [level, title, button] : {std::tuple{Level::Trades, "Datum poravnave", browser->btnTrades},
                                               std::tuple{Level::Holdings, "Dan", browser->btnHoldings}}) {
        ASSERT_EQ(browser->level(), Level::DetailRows);
        if (level == Level::Trades) {
            browser->grid->setFocus();
            QTest::keyClick(browser->grid, Qt::Key_Enter);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_EQ(browser->level(), level);
        EXPECT_EQ(browser->depth(), 3);
        const QString copy = copiedThroughToolBar(browser->grid);
        EXPECT_TRUE(copy.contains(QLatin1String(title))) << copy.left(300).toStdString();
        EXPECT_FALSE(copy.contains(QStringLiteral("00:00:00"))) << copy.left(300).toStdString();
        if (level == Level::Holdings) {
            ASSERT_GT(browser->dataset()->recordCount(), 0);
            const GridField& dan = browser->dataset()->fieldByName(QStringLiteral("DAN"));
            EXPECT_TRUE(day.match(dan.displayText(browser->dataset()->value(QStringLiteral("DAN")))).hasMatch());
            EXPECT_EQ(browser->dataset()->fieldByName(QStringLiteral("LOT0")).displayLabel(), QStringLiteral("Količina"));
        }
        browser->grid->setFocus();
        QTest::keyClick(browser->grid, Qt::Key_Backspace);
    }
    EXPECT_EQ(browser->level(), Level::DetailRows);
    auto* first = browser->pathBar->findChild<QPushButton*>(QStringLiteral("path0"));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(browser->level(), Level::Reports);
    EXPECT_EQ(browser->depth(), 0);
}

TEST(ReportBrowser, FindingsLeadToTheirRowsAndTheComparisonToBothReports) {
    BrowserSession session({{"2024-04-01", "2024-04-30"}, {"2024-05-01", "2024-05-31"}});
    ReportBrowserWindow* browser = session.browser;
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

    // A client without a sector (1.7. empty as well) is marked W06 on its row, and Enter on the
    // finding goes there.
    auto findingOf = [&](const char* rule) {
        for (int i = 0; i < browser->lstFindings->count(); ++i)
            if (browser->lstFindings->item(i)->text().startsWith(QLatin1String(rule))) return i;
        return -1;
    };
    const int w06 = findingOf("W06");
    ASSERT_GE(w06, 0);
    EXPECT_FALSE(browser->lstFindings->item(w06)->toolTip().isEmpty());
    copiedThroughToolBar(browser->grid);
    browser->lstFindings->setFocus();
    EXPECT_TRUE(browser->grid->toolBarShown()) << "the tool bar stays with the grid while the findings have the focus";
    browser->lstFindings->setCurrentRow(w06);
    QTest::keyClick(browser->lstFindings, Qt::Key_Return);
    EXPECT_EQ(browser->focusWidget(), browser->grid);
    EXPECT_TRUE(browser->dataset()->value(QStringLiteral("UGOTOVITVE")).toString().contains(QStringLiteral("W06")));

    // A holding that left the report (W04): Enter opens the previous report's row of its key.
    const int w04 = findingOf("W04");
    ASSERT_GE(w04, 0);
    browser->lstFindings->setFocus();
    browser->lstFindings->setCurrentRow(w04);
    QTest::keyClick(browser->lstFindings, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    ASSERT_EQ(browser->depth(), 2);
    ASSERT_GE(browser->dataset()->recordCount(), 1);
    EXPECT_EQ(browser->dataset()->value(QStringLiteral("IDPOR")).toInt(), 1) << "the report before";
    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Backspace);
    ASSERT_EQ(browser->depth(), 1);

    // The comparison with April: largest change first, drillable into either report.
    QTest::mouseClick(browser->btnComparison, Qt::LeftButton);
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

/// The text of the next message box, closed with its button `which`.
void answer(QString* text, QMessageBox::StandardButton which = QMessageBox::Ok) {
    onModal<QMessageBox>([=](QMessageBox* box) {
        *text = box->text();
        QAbstractButton* button = box->button(which);
        if (!button) button = box->buttons().first();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

/// Types `text` into the next text dialog and presses Enter.
void typeInto(const QString& text) {
    onModal<QInputDialog>([=](QInputDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

/// The text dialogs of a confirmation and a void take no more than the database keeps, and say so.
TEST(ReportBrowser, TextDialogsTakeNoMoreThanTheDatabaseKeeps) {
    BrowserSession session({{"2024-05-01", "2024-05-31"}});
    ReportBrowserWindow* browser = session.browser;
    ASSERT_NE(browser, nullptr);
    // What the next text dialog holds after 2500 characters are pasted into it; it is cancelled.
    auto pasteInto = [](QString* label, qsizetype* kept) {
        onModal<QInputDialog>([=](QInputDialog* dialog) {
            *label = dialog->labelText();
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->insert(QString(2500, u'č'));
            *kept = edit->text().size();
            dialog->reject();
        });
    };
    QString label;
    qsizetype kept = -1;
    ASSERT_EQ(browser->level(), Level::Reports);
    pasteInto(&label, &kept);
    QTest::mouseClick(browser->btnVoid, Qt::LeftButton);
    EXPECT_EQ(kept, 2000);
    EXPECT_TRUE(label.contains(QStringLiteral("največ 2000 znakov"))) << label.toStdString();

    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    int warning = -1;
    for (int i = 0; i < browser->lstFindings->count() && warning < 0; ++i)
        if (browser->lstFindings->item(i)->text().startsWith(u'W')) warning = i;
    ASSERT_GE(warning, 0);
    browser->lstFindings->setFocus();
    browser->lstFindings->setCurrentRow(warning);
    kept = -1;
    pasteInto(&label, &kept);
    QTest::mouseClick(browser->btnConfirm, Qt::LeftButton);
    EXPECT_EQ(kept, 2000);
    EXPECT_TRUE(label.contains(QStringLiteral("največ 2000 znakov"))) << label.toStdString();
}

/// The month-end of a report as the operator does it: approval refused while a warning is
/// unconfirmed, the warnings confirmed with a comment, approved, marked sent, and a new run of the
/// period asks whether it is the report's revision.
TEST(ReportBrowser, MonthEndOfAReportByClicksAndKeys) {
    BrowserSession session({{"2024-05-01", "2024-05-31"}});
    ReportBrowserWindow* browser = session.browser;
    ASSERT_NE(browser, nullptr);
    // The demo's errors go, so that approval waits for the warnings alone.
    {
        QSqlQuery remove(session.form->engine().database().connection());
        const auto findings = session.form->engine().reportFindings(1); // the findings live as long as it
        for (const Finding& f : findings.result->findings) {
            if (f.severity != Severity::Error) continue;
            ASSERT_TRUE(remove.exec(
                QStringLiteral("DELETE FROM TEMP_TEVRA WHERE IDPOR=1 AND K25='%1'").arg(f.key.isin)));
        }
    }
    ASSERT_EQ(browser->level(), Level::Reports);
    EXPECT_FALSE(browser->btnConfirm->isEnabled());
    QString told;
    answer(&told);
    QTest::mouseClick(browser->btnApprove, Qt::LeftButton);
    EXPECT_TRUE(told.contains(QStringLiteral("ni mogoče odobriti"))) << told.toStdString();

    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    EXPECT_FALSE(browser->btnApprove->isEnabled());
    int confirmed = 0;
    for (int i = 0; i < browser->lstFindings->count(); ++i) {
        if (!browser->lstFindings->item(i)->text().startsWith(u'W')) continue;
        browser->lstFindings->setFocus();
        browser->lstFindings->setCurrentRow(i);
        typeInto(QStringLiteral("preverjeno s skrbnikom"));
        answer(&told);
        if (confirmed == 0)
            QTest::mouseClick(browser->btnConfirm, Qt::LeftButton);
        else
            QTest::keyClick(browser->lstFindings, Qt::Key_Space);
        EXPECT_TRUE(told.contains(QStringLiteral("je potrjena"))) << told.toStdString();
        EXPECT_TRUE(browser->lstFindings->item(i)->text().contains(QStringLiteral("[potrdil "))) << i;
        EXPECT_EQ(browser->lstFindings->item(i)->checkState(), Qt::Checked) << i;
        EXPECT_TRUE(
            browser->lstFindings->item(i)->toolTip().contains(QStringLiteral("preverjeno s skrbnikom")));
        ++confirmed;
    }
    EXPECT_GT(confirmed, 1);
    keepPicture(browser, "browser-confirmed.png");

    QTest::keyClick(browser->grid, Qt::Key_Backspace);
    ASSERT_EQ(browser->level(), Level::Reports);
    answer(&told);
    QTest::mouseClick(browser->btnApprove, Qt::LeftButton);
    EXPECT_TRUE(told.contains(QStringLiteral("je odobreno"))) << told.toStdString();
    GridDataset* reports = browser->dataset();
    EXPECT_EQ(reports->displayText(reports->fieldByName(QStringLiteral("RUN_STATE"))),
              QStringLiteral("odobreno"));
    EXPECT_EQ(reports->value(QStringLiteral("MOVED_BY")).toString(), session.form->engine().operatorName());
    EXPECT_EQ(reports->fieldByName(QStringLiteral("MOVED_BY")).displayLabel(),
              QStringLiteral("Stanje spremenil"));
    answer(&told);
    QTest::mouseClick(browser->btnSent, Qt::LeftButton);
    EXPECT_TRUE(told.contains(QStringLiteral("označeno kot poslano"))) << told.toStdString();
    EXPECT_EQ(browser->dataset()->displayText(browser->dataset()->fieldByName(QStringLiteral("RUN_STATE"))),
              QStringLiteral("poslano"));
    keepPicture(browser, "browser-sent.png");

    // A new run of May: the window asks whether it is the sent report's revision; No leaves it unstarted.
    browser->close();
    MainWindow& form = *session.form;
    form.dateFromEdit->setText(QStringLiteral("01.05.2024"));
    form.dateToEdit->setText(QStringLiteral("31.05.2024"));
    form.outputEdit->setText(session.home.path(QStringLiteral("TEVRA_202405_popravek.xlsx")));
    answer(&told, QMessageBox::No);
    runAndWait(form);
    EXPECT_TRUE(told.contains(QStringLiteral("popravek poročila št. 1"))) << told.toStdString();
    EXPECT_EQ(form.lastRun().status, RunStatus::InputRejected);
    EXPECT_FALSE(QFile::exists(session.home.path(QStringLiteral("TEVRA_202405_popravek.xlsx"))));
    EXPECT_EQ(form.engine().reportNumber(), 2) << "no number used";
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Shrani datoteke poročila writes the chosen report's delivered files, as the database keeps
/// them, into the folder the operator chooses; a folder that holds one of their names is refused
/// with a warning, and a cancelled choice does nothing.
TEST(ReportBrowser, SavesTheChosenReportsDeliveredFilesIntoAFolder) {
    BrowserSession session({{"2024-05-01", "2024-05-31"}});
    ReportBrowserWindow* browser = session.browser;
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->level(), Level::Reports);
    const QByteArray workbook = bytesOf(session.home.path(QStringLiteral("TEVRA.xlsx")));
    const QByteArray trace = bytesOf(session.home.path(QStringLiteral("TEVRA.TXT")));
    ASSERT_FALSE(trace.isEmpty());
    // A later hand on the files in place changes nothing of what was delivered.
    QFile::remove(session.home.path(QStringLiteral("TEVRA.TXT")));
    QTemporaryDir target;
    QString asked, chosen = target.path();
    browser->setFolderChooser([&](const QString& title) {
        asked = title;
        return chosen;
    });
    EXPECT_TRUE(browser->btnSaveFiles->isEnabled());
    QString told;
    answer(&told);
    QTest::mouseClick(browser->btnSaveFiles, Qt::LeftButton);
    EXPECT_TRUE(asked.contains(QStringLiteral("št. 1"))) << asked.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("so zapisane"))) << told.toStdString();
    EXPECT_EQ(bytesOf(target.filePath(QStringLiteral("TEVRA.xlsx"))), workbook);
    EXPECT_EQ(bytesOf(target.filePath(QStringLiteral("TEVRA.TXT"))), trace);

    answer(&told);
    QTest::mouseClick(browser->btnSaveFiles, Qt::LeftButton);
    EXPECT_TRUE(told.contains(QStringLiteral("že je datoteka"))) << told.toStdString();
    EXPECT_TRUE(browser->lblStatus->text().contains(QStringLiteral("niso zapisane")))
        << browser->lblStatus->text().toStdString();

    chosen.clear(); // the folder dialog cancelled
    EXPECT_FALSE(browser->saveReportFiles());

    browser->grid->setFocus();
    QTest::keyClick(browser->grid, Qt::Key_Return);
    ASSERT_EQ(browser->level(), Level::ReportRows);
    EXPECT_FALSE(browser->btnSaveFiles->isEnabled()) << "a report is chosen in the list of reports";
}

} // namespace
