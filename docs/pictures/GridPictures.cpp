// Makes the documentation's pictures of the grid tools on the offscreen platform: the summary
// window's grouped listing (summary-grouped.png) and the graph window (graph.png).
//
//   cmake --build build --target docs-pictures      (writes them into docs/)
//   build/docs/tevra-doc-pictures FOLDER            (writes them into FOLDER)

#include "grid/DatasetChart.h"
#include "grid/Graph.h"
#include "grid/GridDataset.h"
#include "grid/LocalTable.h"
#include "grid/SummaryWindow.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Prints the failing statement and the driver's error to standard error. It returns false so
// callers can chain steps with || and stop at the first failure.
bool exec(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

bool summaryPicture(const QSqlDatabase& db, const QString& folder) {
    // The recursive CTE yields x from 1 to 36. The sector cycles with x % 3, the country with x %
    // 4, and the rate uses 100.0 so the division is not truncated to an integer. For example, x =
    // 7 gives 'S.122', 'HR', 8753.5 and 1.07.
    if (!exec(db, QStringLiteral("CREATE TABLE HOLDINGS (SEKTOR VARCHAR(6), DRZAVA VARCHAR(3), ZNESEK FLOAT, TECAJ FLOAT)")) ||
        !exec(db, QStringLiteral(
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 36) "
                      "INSERT INTO HOLDINGS SELECT CASE x % 3 WHEN 0 THEN 'S.11' WHEN 1 THEN 'S.122' ELSE 'S.14' END, "
                      "CASE x % 4 WHEN 0 THEN 'SI' WHEN 1 THEN 'AT' WHEN 2 THEN 'DE' ELSE 'HR' END, x * 1250.5, "
                      "1 + x / 100.0 FROM c")))
        return false;
    auto source = GridDataset::forTable(db, QStringLiteral("HOLDINGS"));
    source->open();
    // Labels, formats and widths are set on the opened dataset before the window is prepared from
    // it, so the listing shows them.
    source->fieldByName("SEKTOR").setDisplayLabel(QStringLiteral("Sektor"));
    source->fieldByName("DRZAVA").setDisplayLabel(QStringLiteral("Država"));
    source->fieldByName("ZNESEK").setDisplayLabel(QStringLiteral("Znesek"));
    source->fieldByName("ZNESEK").setDisplayFormat(QStringLiteral("#,##0.00"));
    source->fieldByName("ZNESEK").setDisplayWidth(14);
    source->fieldByName("TECAJ").setDisplayLabel(QStringLiteral("Tečaj"));
    source->fieldByName("TECAJ").setDisplayFormat(QStringLiteral("0.0000"));
    source->fieldByName("TECAJ").setDisplayWidth(10);
    GridSummaryWindow window;
    window.resize(700, 395);
    window.prepare(*source);
    window.setTitle(QStringLiteral("Stanje po sektorjih in državah"));
    // The default grouping is proposed first and the listing is then grouped by it, which gives
    // the grouped view the picture shows.
    window.proposeDefaultGrouping();
    window.groupListing();
    window.show();
    // Lets pending layout and paint events run so that grab captures a drawn window.
    QApplication::processEvents();
    const bool saved = window.grab().save(QDir(folder).filePath(QStringLiteral("summary-grouped.png")));
    // The window is closed whether or not saving succeeded, and the result of the save is
    // returned.
    window.close();
    return saved;
}

bool graphPicture(const QSqlDatabase& db, const QString& folder) {
    QStringList rows;
    const char* towns[] = {"Ljubljana", "Maribor", "Celje", "Kranj", "Koper", "Novo mesto", "Velenje", "Ptuj"};
    for (int n = 0; n < 8; ++n)
        for (int g = 0; g < 2; ++g)
            rows.append(QStringLiteral("('%1', '%2', %3, 1)").arg(towns[n]).arg(g ? "2024" : "2023").arg(20 + (n * 37 + g * 23) % 70));
    if (!exec(db, QStringLiteral("CREATE TABLE SALES (KRAJ VARCHAR(10), SKUPINA VARCHAR(10), ZNESEK FLOAT, KOLICINA FLOAT)")) ||
        !exec(db, QStringLiteral("INSERT INTO SALES VALUES ") + rows.join(u',')))
        return false;
    auto dataset = GridDataset::forTable(db, QStringLiteral("SALES"));
    dataset->open();
    dataset->fieldByName("ZNESEK").setDisplayLabel(QStringLiteral("Znesek"));
    dataset->fieldByName("KOLICINA").setDisplayLabel(QStringLiteral("Količina"));
    GraphWindow form;
    form.resize(1000, 600);
    form.chart->setDataSource(dataset.get());
    // The group, category and value field names are set before loadData, which reads the dataset
    // with them.
    form.chart->gFieldName = QStringLiteral("SKUPINA");
    form.chart->setXLegPeriod(2);
    form.chart->xFieldName = QStringLiteral("KRAJ");
    form.chart->yFieldName = QStringList{QStringLiteral("ZNESEK")};
    form.chart->setCaption(ChartControl::CategoryAxisCaption, QStringLiteral("Kraj"));
    form.chart->setCaption(ChartControl::ValueAxisCaption, QStringLiteral("Znesek"));
    form.chart->loadData();
    form.show();
    QApplication::processEvents();
    // An event pass, a forced redraw and a second pass, so the grabbed image holds the finished
    // chart.
    form.chart->redrawNow();
    QApplication::processEvents();
    return form.grab().save(QDir(folder).filePath(QStringLiteral("graph.png")));
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when the caller has set none, so the tool runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: tevra-doc-pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The temporary folder, with the SQLite file and LocalTable's private files, is deleted when
    // work goes out of scope at the end of main.
    QTemporaryDir work;
    LocalTable::setPrivateDir(work.path());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pictures"));
        db.setDatabaseName(work.filePath(QStringLiteral("pictures.db")));
        // The && chain runs the graph only after the database opened and the summary picture was
        // saved.
        ok = db.open() && summaryPicture(db, folder) && graphPicture(db, folder);
        db.close();
    }
    // Runs after the block has destroyed the last handle of the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("pictures"));
    std::printf("%s: %s\n", ok ? "pictures written to" : "pictures failed in", qPrintable(folder));
    return ok ? 0 : 1;
}
