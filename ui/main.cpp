#include "engine/BatchMode.h"
#include "run/ConfigFiles.h"
#include "ui/MainWindow.h"
#include "grid/GridTools.h"
#include "grid/GridToolsSummaryGraph.h"
#include "grid/ToolGrid.h"
#include "ui/ReviewWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

/// With TEVRA_SCREENSHOTS set to a folder, the program pictures its windows there after start-up
/// (the main window, then the review with the grid's tool bar shown) and ends.
void takeScreenshots(MainWindow& form, const QString& folder) {
    QDir().mkpath(folder);
    QTimer::singleShot(300, &form, [&form, folder] {
        form.grab().save(folder + QStringLiteral("/main-window.png"));
        QTimer::singleShot(300, &form, [&form, folder] {
            ReviewWindow* review = form.Form2();
            review->FwwDBGrid1->setFocus();
            review->FwwDBGrid1->showToolBar();
            QApplication::processEvents();
            review->grab().save(folder + QStringLiteral("/review-window.png"));
            review->accept();
        });
        form.btnPregledClick();
        QApplication::quit();
    });
}

} // namespace

int main(int argc, char* argv[]) {
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--batch" || a == "--help" || a == "-h") batch = true;
    }
    if (batch) {
        QCoreApplication app(argc, argv);
        return runBatch(app.arguments().mid(1), QCoreApplication::applicationFilePath());
    }
    QApplication app(argc, argv);
    registerSortLocatePrintTools();
    registerSummaryGraphTools();
    MainWindow form(programFolder(QCoreApplication::applicationFilePath()), app.arguments().mid(1));
    form.show();
    const QString screenshots = qEnvironmentVariable("TEVRA_SCREENSHOTS");
    if (!screenshots.isEmpty()) takeScreenshots(form, screenshots);
    return app.exec();
}
