// Every control of every window has a name a screen reader (and any automation) can say.

#include "BrowserSession.h"
#include "grid/ColumnChooser.h"
#include "grid/FilterDialog.h"
#include "grid/Graph.h"
#include "grid/GraphSettings.h"
#include "grid/PrintProgress.h"
#include "grid/GridToolBar.h"
#include "grid/LocateDialog.h"
#include "grid/ProgressWindow.h"
#include "grid/SortDialog.h"
#include "grid/SummaryWindow.h"
#include "grid/ToolGrid.h"
#include "ui/MainWindow.h"
#include "ui/OperatorGuide.h"
#include "ui/ReportBrowserWindow.h"
#include "ui/ReviewWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

/// The controls of `window` an operator works with that have no accessible name, as
/// "window/objectName (class)".
QStringList nameless(QWidget* window) {
    QStringList found;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        // The parts Qt builds inside its own controls (a combo box's list, a spin box's edit) are named by them.
        if (!control || (w->parentWidget() && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                               qobject_cast<QAbstractSpinBox*>(w->parentWidget()))))
            continue;
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;
        // The button of a tool bar's action that is not shown.
        if (auto* tool = qobject_cast<QToolButton*>(w);
            tool && tool->defaultAction() && (!tool->defaultAction()->isVisible() || tool->defaultAction()->isSeparator()))
            continue;
        // A table's titles and corner and a line edit's icon belong to the table or edit named.
        if (qobject_cast<QHeaderView*>(w) || QLatin1String(w->metaObject()->className()) == QLatin1String("QTableCornerButton") ||
            QLatin1String(w->metaObject()->className()) == QLatin1String("QLineEditIconButton"))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            found.append(window->objectName() + u'/' + w->objectName() + QStringLiteral(" (") +
                         QLatin1String(w->metaObject()->className()) + u')');
    }
    return found;
}

TEST(Accessibility, EveryControlOfEveryWindowHasAName) {
    BrowserSession session({{"2024-05-01", "2024-05-31"}});
    MainWindow& form = *session.form;
    ReportBrowserWindow* browser = session.browser;
    ASSERT_NE(browser, nullptr);
    // The tool bar's buttons where a grid shows them.
    browser->grid->setFocus();
    browser->grid->showToolBar();

    GraphWindow graph;
    GraphSettingsDialog graphSettings;
    PrintProgressDialog printProgress;
    FilterDialog filter;
    QStringList missing;
    QList<QWidget*> windows{&form, browser, form.reviewWindow(), &SortDialog::instance(), &LocateDialog::instance(),
                            &ColumnChooser::instance(), &GridSummaryWindow::instance(), &ProgressWindow::instance(),
                            &graph, &graphSettings, &printProgress, &filter};
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        missing += nameless(window);
    }
    for (int i = 0; i < GridToolCount; ++i)
        if (GridToolBar::instance().button(GridTool(i))->accessibleName().isEmpty()) missing.append(QStringLiteral("tool %1").arg(i));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    browser->close();
}

TEST(OperatorGuide, F1InEveryWindowOpensTheGuideWithThePicturesTheProgramRenders) {
    BrowserSession session({{"2024-05-01", "2024-05-31"}});
    MainWindow& form = *session.form;
    ReportBrowserWindow* browser = session.browser;
    ASSERT_NE(browser, nullptr);
    SortDialog::instance().show();
    const QList<QWidget*> windows{static_cast<QWidget*>(form.outputEdit), browser->grid, SortDialog::instance().lbInx};
    for (QWidget* w : windows) {
        SCOPED_TRACE(w->window()->objectName().toStdString());
        QTest::keyClick(w, Qt::Key_F1);
        QDialog* guide = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("operatorGuide") && top->isVisible()) guide = qobject_cast<QDialog*>(top);
        ASSERT_NE(guide, nullptr) << "F1 opens the guide";
        auto* text = guide->findChild<QTextBrowser*>(QStringLiteral("guideText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Vodnik za operaterja")));
        // Every picture the guide shows is there (the window test and the program render them).
        const QStringList pictures{"main-window.png", "review-window.png", "browser-reports.png", "sort-dialog.png",
                                   "printed-page.png", "graph.png"};
        for (const QString& picture : pictures) {
            const QVariant image = text->document()->resource(QTextDocument::ImageResource, QUrl(picture));
            EXPECT_TRUE(image.isValid() && !image.value<QImage>().isNull()) << picture.toStdString();
        }
        guide->close();
        QApplication::processEvents();
    }
    SortDialog::instance().hide();
    browser->close();
}

} // namespace
