// The same report through the main window and in the batch mode's way, over one demo back office:
//   batch   an engine of its own (its own connection, as a batch process has) on the program's thread
//           with an operator that shows nothing, timed from the run's start to its end (the batch mode);
//   window  PREPIS in the main window: the run on its own thread and connection, the window showing
//           its progress a few times a second, timed from the press to the end summary;
//   inline  the window's engine run on the window's own thread, showing every progress text and
//           letting the window's events run at each (how the window ran a report before).
// The runs alternate; each is made --repeat times and the medians are shown with their ratios.
//
//   bench-window [--scale 100] [--repeat 3] [--keep FOLDER]   (QT_QPA_PLATFORM=offscreen by default)

#include "../QuietOperator.h"
#include "demo/DemoBackOffice.h"
#include "engine/Engine.h"
#include "grid/GridTools.h"
#include "grid/GridToolsSummaryGraph.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

const QDate kToday(2024, 6, 15); // the report of May 2024

RunInput mayInput(const QString& out) {
    RunInput input;
    input.from = QDate(2024, 5, 1);
    input.to = QDate(2024, 5, 31);
    input.outputPath = out;
    input.ticked = {true, true, true, true, true};
    return input;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerSortLocatePrintTools();
    registerSummaryGraphTools();
    const QStringList args = app.arguments();
    const auto option = [&](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int scale = option("--scale", QStringLiteral("100")).toInt();
    const int repeat = std::max(1, option("--repeat", QStringLiteral("3")).toInt());
    QTemporaryDir temporary;
    const QString keep = option("--keep", QString());
    const QString folder = (keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath()) + u'/';
    QDir().mkpath(folder);
    QTextStream out(stdout);

    demo::GeneratorOptions options;
    options.today = kToday;
    options.scale = scale;
    QString error;
    QFile::remove(folder + QStringLiteral("bo.db"));
    if (!demo::createDemoFile(folder + QStringLiteral("bo.db"), options, nullptr, &error)) {
        out << "demo: " << error << Qt::endl;
        return 1;
    }
    QFile aliases(folder + QStringLiteral("ALIASES.INI"));
    if (!aliases.open(QIODevice::WriteOnly)) return 1;
    aliases.write("[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\n");
    aliases.close();

    QuietOperator quiet;
    MainWindow form(folder, {});
    form.setToday(kToday);
    form.setFileOpener([](const QUrl&) { return true; });
    form.show();
    form.startUpOnActivation();
    form.dateFromEdit->setText(QStringLiteral("01.05.2024"));
    form.dateToEdit->setText(QStringLiteral("31.05.2024"));
    form.outputEdit->setText(folder + QStringLiteral("okno.xlsx"));

    std::vector<double> batchSeconds, windowSeconds, inlineSeconds, ratios;
    int reportRows = 0;
    for (int i = 0; i < repeat; ++i) {
        Engine batch(quiet, folder);
        batch.startUp({}, kToday);
        QElapsedTimer timer;
        timer.start();
        const RunResult b = batch.runReport(mayInput(folder + QStringLiteral("batch.xlsx")), false);
        batchSeconds.push_back(timer.elapsed() / 1000.0);
        if (b.status != RunStatus::Written) {
            out << "batch run failed: " << b.message << Qt::endl;
            return 1;
        }
        reportRows = b.reportRows;

        QEventLoop loop;
        QObject::connect(&form, &MainWindow::runEnded, &loop, &QEventLoop::quit);
        timer.start();
        form.runButton->click();
        if (form.runInProgress()) loop.exec();
        windowSeconds.push_back(timer.elapsed() / 1000.0);
        ratios.push_back(windowSeconds.back() / batchSeconds.back());
        if (form.lastRun().status != RunStatus::Written) {
            out << "window run failed: " << form.lastRun().message << Qt::endl;
            return 1;
        }

        timer.start();
        const RunResult w = form.engine().runReport(mayInput(folder + QStringLiteral("inline.xlsx")), false);
        inlineSeconds.push_back(timer.elapsed() / 1000.0);
        if (w.status != RunStatus::Written) {
            out << "inline run failed: " << w.message << Qt::endl;
            return 1;
        }
        out << "run " << i + 1 << ": batch " << batchSeconds.back() << " s, window " << windowSeconds.back()
            << " s, inline " << inlineSeconds.back() << " s" << Qt::endl;
    }
    const double b = median(batchSeconds), w = median(windowSeconds), n = median(inlineSeconds);
    out << QStringLiteral("scale %1, %2 report rows, medians of %3 runs: batch %4 s, window %5 s (%6 x batch), "
                          "window's thread inline %7 s (%8 x batch); window / batch of the same round: median %9, %10 to %11")
               .arg(scale)
               .arg(reportRows)
               .arg(repeat)
               .arg(b, 0, 'f', 2)
               .arg(w, 0, 'f', 2)
               .arg(w / b, 0, 'f', 2)
               .arg(n, 0, 'f', 2)
               .arg(n / b, 0, 'f', 2)
               .arg(median(ratios), 0, 'f', 2)
               .arg(*std::min_element(ratios.begin(), ratios.end()), 0, 'f', 2)
               .arg(*std::max_element(ratios.begin(), ratios.end()), 0, 'f', 2)
        << Qt::endl;
    return 0;
}
