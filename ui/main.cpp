#include "engine/BatchMode.h"
#include "run/ConfigFiles.h"
#include "ui/MainWindow.h"
#include "ui/QtTranslations.h"
#include "grid/GridTools.h"
#include "grid/GridToolBar.h"
#include "grid/GridToolsSummaryGraph.h"
#include "grid/SummaryWindow.h"
#include "grid/ToolGrid.h"
#include "ui/ReviewWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

/// The review with the grid's tool bar, its sort dialog and the summary window, then the program ends.
void reviewPictures(MainWindow& form, const std::function<void(QWidget*, const char*)>& save) {
    // The review lets events run while it completes its rows: wait for its window.
    auto* shown = new QTimer(&form);
    QObject::connect(shown, &QTimer::timeout, &form, [&form, save, shown] {
        ReviewWindow* review = form.reviewWindow();
        if (!review->isVisible()) return;
        shown->stop();
        ToolGrid* grid = review->grid;
        grid->setFocus();
        grid->showToolBar();
        QApplication::processEvents();
        save(review, "review-window.png");
        QTimer::singleShot(0, [save] {
            if (QWidget* sort = QApplication::activeModalWidget()) {
                save(sort, "sort-dialog.png");
                if (auto* dialog = qobject_cast<QDialog*>(sort)) dialog->accept();
            }
        });
        GridToolBar::instance().button(GridTool::Sort)->click();
        grid->setFocus();
        grid->showToolBar();
        GridToolBar::instance().button(GridTool::PrintGroup)->click();
        if (GridSummaryWindow* summary = GridSummaryWindow::existing()) {
            QApplication::processEvents();
            save(summary, "summary-from-review.png");
            summary->close();
        }
        review->accept();
    });
    shown->start(50);
    form.reviewClicked();
    QApplication::quit();
}

/// With TEVRA_SCREENSHOTS set to a folder, the program pictures its windows there after start-up
/// and ends: the main window, the same during and after a report run, the review with the grid's
/// tool bar and its row count, the sort dialog and the summary window opened from the review.
void takeScreenshots(MainWindow& form, const QString& folder) {
    QDir().mkpath(folder);
    const auto save = [folder](QWidget* window, const char* name) {
        window->grab().save(folder + u'/' + QLatin1String(name));
    };
    QTimer::singleShot(300, &form, [&form, folder, save] {
        save(&form, "main-window.png");
        // The pictures show what an operator sees on a desktop that opens the workbook.
        form.setFileOpener([](const QUrl&) { return true; });
        if (form.outputEdit->text().trimmed().isEmpty())
            form.outputEdit->setText(QDir::temp().filePath(QStringLiteral("TEVRA_slike.xlsx")));
        // The run works on its own thread: the picture during the run once its bar is well under way,
        // the one after it once it has ended.
        auto running = std::make_shared<bool>(false);
        QObject::connect(form.stepBar, &QProgressBar::valueChanged, &form, [&form, running, save](int value) {
            if (*running || value < 30 || value >= 100) return;
            *running = true;
            save(&form, "main-window-running.png");
        });
        QObject::connect(&form, &MainWindow::runEnded, &form, [&form, save] {
            save(&form, "main-window-done.png");
            reviewPictures(form, save);
        });
        form.runButton->click();
    });
}

} // namespace

int main(int argc, char* argv[]) {
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--batch" || a == "--check" || a == "--help" || a == "-h" || a == "--runs" || a == "--files") batch = true;
    }
    if (batch) {
        QCoreApplication app(argc, argv);
        return runBatch(app.arguments().mid(1), QCoreApplication::applicationFilePath());
    }
    QApplication app(argc, argv);
    installQtTranslations(app);
    registerSortLocatePrintTools();
    registerSummaryGraphTools();
    MainWindow form(programFolder(QCoreApplication::applicationFilePath()), app.arguments().mid(1));
    form.show();
    const QString screenshots = qEnvironmentVariable("TEVRA_SCREENSHOTS");
    if (!screenshots.isEmpty()) takeScreenshots(form, screenshots);
    return app.exec();
}
