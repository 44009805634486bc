// The report browser over a report of one million detail rows (offscreen): opens the report rows,
// drills into the largest report row and into a small one, and prints how long each took and how
// many chunks the grid read (the rows it does not show are never read).

#include "browse/ReportBrowse.h"
#include "grid/GridDataset.h"
#include "grid/ToolGrid.h"
#include "run/Operator.h"
#include "run/TraceFiles.h"
#include "store/Database.h"
#include "store/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int DetailRows = 1000000;

// Every callback does nothing and every question is answered yes, so the browse code never waits
// for a person and prints nothing.
class QuietOperator : public Operator {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&) override { return true; }
    void setProgressText(const QString&) override {}
    void processEvents() override {}
    void requestTermination() override {}
    void showFailedStatement(const QString&) override {}
    void showFile(const QString&) override {}
};

// Prints the failing SQL together with the driver's error on standard error; callers stop at the
// first false.
bool exec(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (query.exec(sql)) return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

/// Opens `statement` in a grid, paints it once; milliseconds, with the records and chunks read.
void openInGrid(const char* what, const QSqlDatabase& db, const browse::BoundStatement& statement) {
    // The form is the grid's parent and owns it, so both go away when the function returns.
    QWidget form;
    form.resize(1000, 700);
    auto* grid = new ToolGrid(&form);
    grid->setFillsParent(true);
    QElapsedTimer timer;
    timer.start();
    // The timer covers opening the dataset, attaching it, showing the form and one forced paint
    // through grab. The time therefore includes the chunks read for the visible rows.
    GridDataset dataset(db, statement.sql, statement.params);
    dataset.open();
    grid->setDataset(&dataset);
    form.show();
    (void)form.grab();
    std::printf("%-28s %6lld ms, %7d records, %d chunks read\n", what, timer.elapsed(), dataset.recordCount(),
                dataset.chunkLoads());
    // The dataset was declared after the form, so it is destroyed first. Detaching it here keeps
    // the grid from pointing at a destroyed dataset while the form is torn down.
    grid->setDataset(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen rendering lets the benchmark run without a display, while a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        QFile empty(path); // the connection opens only a file that is there
        if (!empty.open(QIODevice::WriteOnly)) return 1;
    }
    store::Database db;
    store::AliasDefinition def;
    def.database = path;
    QString reason;
    if (!db.open(QStringLiteral("LB"), def, &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    QFile script(QStringLiteral(TEVRA_SOURCE_DIR "/store/sql/worktables_sqlite.sql"));
    if (!script.open(QIODevice::ReadOnly)) return 1;
    QString sql = QString::fromUtf8(script.readAll());
    // Line comments are removed before the split on ';', so a ';' inside a comment cannot cut a
    // statement. Pieces that hold only whitespace are skipped.
    sql.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& piece : sql.split(u';', Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty() && !exec(db.connection(), piece)) return 1;

    // One million detail rows of report 1: 20,000 clients of one security each, a client of every
    // 2,000 rows; every hundredth client a household (grouped per sector, the largest report row).
    QElapsedTimer fill;
    // x runs from 0 to 999,999, the client is 1000 + x % 20000 and the security is x % 50. Because
    // 20,000 is a multiple of 50, each client keeps one security. Because x % 100 equals the
    // client's remainder by 100, each client's 50 rows are either all households or none.
    fill.start();
    // The grouping gives every 'S.14' row the key 0, and those rows also share OBLIKA, K15, K16,
    // K313 and K25, since x % 100 = 0 implies x % 50 = 0. All 10,000 household rows therefore
    // collapse into one report row, while each other client's 50 rows form one report row of their
    // own.
    if (!exec(db.connection(),
              QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                             "INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, SFOSB, SFVP, OBLIKA, K14, K15, K16, K25, K313, "
                             "SEKTORIZACIJA, K31, K37, K311) SELECT 1, x + 1, 1000 + x % 20000, x % 50, 'TRR', 'TRR', 'S', "
                             "CASE WHEN x % 100 = 0 THEN 'S.14' ELSE 'Client ' || (x % 20000) END, "
                             "'SI00' || printf('%08d', x % 50), 'S', CASE WHEN x % 100 = 0 THEN 'S.14' ELSE 'S.11' END, "
                             "x % 1000, x % 997, 1 FROM n")
                  .arg(DetailRows - 1)) ||
        !exec(db.connection(),
              QStringLiteral("INSERT INTO TEMP_TEVRA (IDPOR, CTRL, SFOSB, SFVP, OBLIKA, K14, K15, K16, K25, K313, "
                             "SEKTORIZACIJA, K31, K37, K311) SELECT 1, MIN(CTRL), MAX(SFOSB), MAX(SFVP), OBLIKA, MAX(K14), "
                             "'SVN', K16, K25, K313, SEKTORIZACIJA, SUM(K31), SUM(K37), SUM(K311) FROM TEMP_TEVRA1 "
                             "GROUP BY CASE WHEN SEKTORIZACIJA='S.14' THEN 0 ELSE SFOSB END, SEKTORIZACIJA, OBLIKA, K15, "
                             "K16, K313, K25")))
        return 1;
    std::printf("detail rows generated: %d in %lld ms\n", DetailRows, fill.elapsed());

    ReferenceValues reference;
    // This pair matches the 'S' written into the detail rows' K15 with the 'SVN' that the grouping
    // writes into the report rows' K15.
    reference.countries = {{QStringLiteral("S"), QStringLiteral("SVN")}};
    QuietOperator op;
    TraceFiles trace;
    Context ctx{db, op, trace};

    openInGrid("report rows", db.connection(), browse::reportRowsStatement(1));
    for (const auto& [what, where] : {std::pair<const char*, const char*>{"largest report row", "SEKTORIZACIJA='S.14'"},
                                      {"a client's report row", "SEKTORIZACIJA='S.11'"}}) {
        store::Query q(db);
        // Ordering by CTRL makes the first 'S.11' row the one with the lowest CTRL. Since CTRL is
        // the group's MIN, that is x = 1: client 1001 with CTRL 2, a report row of 50 detail rows.
        // The 'S.14' query finds the single household row.
        q.setSql(QStringLiteral("SELECT * FROM TEMP_TEVRA WHERE ") + QLatin1String(where) + QStringLiteral(" ORDER BY CTRL"));
        q.open();
        // The report row's key columns are read by name before the query is closed.
        browse::ReportRowRef ref{q.integer(QStringLiteral("SFOSB")), q.text(QStringLiteral("SEKTORIZACIJA")),
                                 q.text(QStringLiteral("OBLIKA")), q.text(QStringLiteral("K15")), q.text(QStringLiteral("K16")),
                                 q.text(QStringLiteral("K313")), q.text(QStringLiteral("K25"))};
        q.close();
        QElapsedTimer timer;
        timer.start();
        // The group lookup is timed on its own, so its cost shows apart from the grid's.
        const std::optional<browse::DetailGroup> group = browse::detailGroupOf(ctx, reference, 1, ref);
        std::printf("%-28s %6lld ms to find its group\n", what, timer.elapsed());
        // A report row whose group is not found ends the program with 1, and the remaining cases
        // are skipped.
        if (!group) return 1;
        openInGrid(what, db.connection(), browse::detailRowsStatement(1, *group));
    }
    return 0;
}
