// Whole-report speed: builds the demo back office at each scale and runs a report on it headless
// (collection, grouping, completion, zero rows, workbook), through SQLite, through ODBC and through
// ODBC to a PostgreSQL server (a private cluster started here, the demo file loaded into it), then
// the review's row completion and the grid over the review's result. Each run is repeated in the
// naive mode (every statement prepared anew, every trace file rewritten) for the speed-up, and the
// workbook's cells are written once more by libxlsxwriter alone for the writer's own speed.
// Every run is a process of its own on a fresh copy of the demo file, so its peak memory is its own.
// Two more drivers: "script", SQLite with the work tables as the installation script
// store/sql/worktables_sqlite.sql makes them (only its indexes) and six earlier reports in them;
// "proxy", the PostgreSQL server behind a loopback proxy (latency-proxy) that holds every message
// 0.5 ms in each direction, as a network would (at the scales of --proxy-scales only).
// With --repeat N every normal run is made N times and the run with the median total is shown.
//
// A driver name ending in "-row" (postgres-row, proxy-row, sqlite-row, ...) runs that driver with the
// bank's per-row statements instead of the set-based ones.
//
//   bench-report [--scales 1,10,100] [--large] [--drivers sqlite,script,odbc,postgres,proxy] [--naive-scales LIST]
//                [--proxy-scales 1,10] [--repeat N] [--keep FOLDER]
//   bench-report --run --scale N --folder FOLDER --driver sqlite|script|odbc|postgres|proxy [--naive]
//                [--connection ODBC] (one run; used by the above)

#include "../QuietOperator.h"
#include "aggregate/ReportSteps.h"
#include "checks/ChecksWorkbook.h"
#include "checks/ReportChecks.h"
#include "collect/DetailRows.h"
#include "demo/DemoBackOffice.h"
#include "demo/ServerLoader.h"
#include "grid/GridDataset.h"
#include "review/ReviewData.h"
#include "rules/ReporterIdentity.h"
#include "run/Context.h"
#include "run/ReferenceData.h"
#include "run/ReportNumber.h"
#include "run/TraceFiles.h"
#include "store/KeptFiles.h"
#include "store/Query.h"
#include "workbook/ReportOutput.h"
#include "workbook/ReportRow.h"
#include "workbook/ReportStatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include "PgCluster.h"

#include <algorithm>
#include <vector>

namespace {

const QDate kToday(2024, 6, 15);

/// Peak resident memory of the process in kB (VmHWM), or -1 when it cannot be read.
long peakMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString demoFile(const QString& folder, int scale) { return folder + QStringLiteral("demo-%1.db").arg(scale); }

/// A driver name with "-row" at its end: that driver with the per-row statements.
bool perRowDriver(const QString& driver) { return driver.endsWith(QLatin1String("-row")); }
QString baseDriver(const QString& driver) { return perRowDriver(driver) ? driver.chopped(4) : driver; }

/// The drivers that run against the PostgreSQL server (directly or through the proxy).
bool serverDriver(const QString& driver) {
    return baseDriver(driver) == QLatin1String("postgres") || baseDriver(driver) == QLatin1String("proxy");
}

/// Runs statements on the benchmark's own connection; false with a message on failure.
bool execAll(store::Database& db, const QStringList& statements, QTextStream& out) {
    for (const QString& statement : statements) {
        QSqlQuery q(db.connection());
        if (!q.exec(statement)) {
            out << statement << ": " << q.lastError().text() << Qt::endl;
            return false;
        }
    }
    return true;
}

/// The report's worksheet cells, ready for the writer (texts already in UTF-8).
struct RawCell {
    bool number = false;
    bool codeFormat = false;
    double value = 0;
    QByteArray text;
};

/// Reads the report rows the workbook step wrote (outside any timing) and converts them as it does.
std::vector<RawCell> reportCells(const ReportRun& run, const Context& ctx) {
    std::vector<RawCell> cells;
    const QString decimalPoint = QLocale().decimalPoint();
    store::Query query(ctx.db);
    query.setSql(reportout::reportRowsByName(run.number));
    for (query.open(); !query.eof(); query.next()) {
        for (const SheetCell& c : worksheetCells(readReportRow(query), run.reference, decimalPoint))
            cells.push_back({c.kind == SheetCell::Kind::Number, c.codeFormat, c.number, c.text.toUtf8()});
    }
    return cells;
}

/// Seconds libxlsxwriter alone takes to write the header and `cells` (in constant-memory mode, as the report does).
double rawWorkbookSeconds(const std::vector<RawCell>& cells, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* code = workbook_add_format(workbook);
    format_set_num_format(code, "000");
    worksheet_set_column(sheet, 0, kReportColumns - 1, 25, nullptr);
    for (int c = 0; c < kReportColumns; ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columnLabels()[c].toUtf8().constData(), nullptr);
    for (size_t i = 0; i < cells.size(); ++i) {
        const RawCell& cell = cells[i];
        const auto row = static_cast<lxw_row_t>(1 + i / kReportColumns);
        const auto col = static_cast<lxw_col_t>(i % kReportColumns);
        lxw_format* format = cell.codeFormat ? code : nullptr;
        if (cell.number) worksheet_write_number(sheet, row, col, cell.value, format);
        else if (!cell.text.isEmpty()) worksheet_write_string(sheet, row, col, cell.text.constData(), format);
        else if (format) worksheet_write_blank(sheet, row, col, format);
    }
    workbook_close(workbook);
    return timer.nsecsElapsed() / 1e9;
}

/// What keeping a run's delivered files in the database adds (not in the total): the files read,
/// hashed and kept as a run keeps them before it records its end ("keep"), read back and checked
/// as Poslano and --files do ("keptRead"), their size delivered and kept, the growth of an SQLite
/// database file, and zlib's default level beside the fast one the program uses.
template <typename Put>
void keepDeliveredFiles(store::Database& db, const QString& databaseFile, qint64 report, const QStringList& paths,
                        Put&& put) {
    store::ensureKeptFiles(db);
    const qint64 sizeBefore = QFileInfo(databaseFile).size();
    QElapsedTimer timer;
    timer.start();
    QList<store::KeptFile> files;
    qint64 delivered = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!QFileInfo(paths[i]).isFile()) return;
        store::KeptFile k = store::readDeliveredFile(paths[i], static_cast<store::KeptRole>(i + 1),
                                                     QFileInfo(paths[i]).fileName());
        delivered += k.bytes.size();
        files.append(std::move(k));
    }
    store::KeptFiles(db).keep(report, files);
    put("keep", timer.nsecsElapsed() / 1e9);
    timer.start();
    const QList<store::KeptFile> read = store::KeptFiles(db).of(report);
    put("keptRead", timer.nsecsElapsed() / 1e9);
    put("delivered", delivered);
    store::Query query(db);
    query.setSql(QStringLiteral("SELECT SUM(LENGTH(CONTENT)) N FROM TEVRA_FILES WHERE IDPOR=") + QString::number(report));
    query.open();
    put("kept", query.bigInteger(QStringLiteral("N")));
    query.close();
    if (db.sqliteEngine()) put("dbGrowth", QFileInfo(databaseFile).size() - sizeBefore);
    timer.start();
    qint64 compressed = 0;
    for (const store::KeptFile& f : files) compressed += qCompress(f.bytes, 6).size();
    put("keptLevel6", compressed);
    put("compressLevel6", timer.nsecsElapsed() / 1e9);
}

/// One run: the report at one scale through one driver, printed as one "RESULT key=value ..." line.
int runOnce(int scale, const QString& folder, const QString& driver, bool naive, const QString& connection) {
    QTextStream out(stdout);
    const QString tag = QStringLiteral("%1-%2-%3").arg(driver).arg(scale).arg(naive ? "naive" : "normal");
    const QString runFolder = folder + tag + u'/';
    const bool scriptTables = baseDriver(driver) == QLatin1String("script");
    QDir().mkpath(runFolder);
    // A fresh copy: every run starts from the same work tables.
    const QString file = runFolder + QStringLiteral("backoffice.db");
    QFile::remove(file);
    if (!serverDriver(driver) && !QFile::copy(demoFile(folder, scale), file)) {
        out << tag << ": cannot copy the demo file" << Qt::endl;
        return 1;
    }

    RunState startUp;
    store::Database db;
    QuietOperator op;
    TraceFiles trace(runFolder);
    Context ctx{db, op, trace};
    store::AliasDefinition alias;
    if (serverDriver(driver)) {
        // A fresh copy of the loaded back office on the server, made by the parent for this run.
        alias.kind = store::AliasDefinition::Kind::Odbc;
        alias.database = connection;
    } else if (baseDriver(driver) == QLatin1String("odbc")) {
        alias.kind = store::AliasDefinition::Kind::Odbc;
        alias.database = QStringLiteral("DRIVER=SQLite3;Database=") + file;
    } else {
        alias.kind = store::AliasDefinition::Kind::Sqlite;
        alias.database = file;
    }
    QString error;
    db.setLoginCallback([](store::LoginParams& login) { login.userName = server::PgCluster::superUser(); });
    if (!db.open(QStringLiteral("LB"), alias, &error)) {
        out << tag << ": " << error << Qt::endl;
        return 1;
    }
    // The work tables as the installation script makes them: the demo's further indexes go.
    if (scriptTables && !execAll(db, {QStringLiteral("DROP INDEX TEMP_TEVRA1_IDPOR_CTRL"),
                                      QStringLiteral("DROP INDEX TEMP_TEVRA_IDPOR_CTRL"),
                                      QStringLiteral("DROP INDEX TEMP_TEVRA_IDPOR_K16")}, out))
        return 1;
    db.setReusePrepared(!naive);
    trace.setAlwaysRewrite(naive);
    startUp.programFolder = runFolder;
    startUp.activityCodes = readActivities(ctx).codes;
    const QDate periodFrom = QDate(kToday.year(), kToday.month(), 1).addMonths(-1);
    const QDate periodTo = periodFrom.addMonths(1).addDays(-1);
    startUp.reference.euroChangeover = readEuroChangeover(ctx);
    const ReporterIdentity reporter = readReporterIdentity(ctx);
    startUp.reference.reporterRegistration = reporter.registration;
    startUp.reference.client = reporter.client;
    startUp.reference.countries = reporter.countries;
    const QList<bool> ticked(5, true);
    const QString activities = buildSfdjvList(startUp.activityCodes, ticked);
    const QString workbook = runFolder + QStringLiteral("report.xlsx");
    if (!naive) {
        // The report of the month before, untimed, for the checks' continuity and comparison.
        ReportRun earlier = reportRun(prepareReportRun(ctx), periodFrom.addMonths(-1), periodFrom.addDays(-1),
                                      activities, workbook, startUp);
        earlier.perRowStatements = perRowDriver(driver);
        collectDetailRows(earlier, ctx);
        groupReportRows(earlier, ctx);
        completeReportRows(earlier, ctx);
        removeZeroRows(earlier, ctx);
        // Five more earlier reports: copies of that one under lower report numbers.
        for (int k = 1; scriptTables && k <= 5; ++k) {
            QStringList copy;
            for (const char* table : {"TEMP_TEVRA1", "TEMP_TEVRA"})
                copy << QStringLiteral("CREATE TEMP TABLE EARLIER AS SELECT * FROM %1 WHERE IDPOR=%2").arg(table).arg(earlier.number)
                     << QStringLiteral("UPDATE EARLIER SET IDPOR=IDPOR-%1").arg(k)
                     << QStringLiteral("INSERT INTO %1 SELECT * FROM EARLIER").arg(table)
                     << QStringLiteral("DROP TABLE EARLIER");
            if (!execAll(db, copy, out)) return 1;
        }
    }
    ReportRun run = reportRun(prepareReportRun(ctx), periodFrom, periodTo, activities, workbook, startUp);
    run.perRowStatements = perRowDriver(driver);

    QMap<QString, QString> result;
    auto put = [&](const char* key, auto value) { result.insert(QLatin1String(key), QVariant(value).toString()); };
    QElapsedTimer timer;
    double total = 0;
    auto step = [&](const char* key, auto&& work) {
        timer.start();
        work();
        const double seconds = timer.nsecsElapsed() / 1e9;
        total += seconds;
        put(key, seconds);
    };
    const store::EngineStats before = db.stats();
    int details = 0;
    int positions = 0;
    step("collect", [&] {
        details = collectDetailRows(run, ctx, &positions);
    });
    step("group", [&] { groupReportRows(run, ctx); });
    step("complete", [&] { completeReportRows(run, ctx); });
    step("zero", [&] { removeZeroRows(run, ctx); });
    int reportRows = 0;
    step("workbook", [&] {
        ReportOutput output(run, ctx);
        output.create();
        reportRows = output.writeRows();
        output.openWorkbook(false);
    });
    const store::EngineStats after = db.stats();
    if (!naive) {
        // The checks and the comparison with the month before, as a run does them (not in the total):
        // the report rows read and checked, then the findings workbook written on its worker thread
        // while the report's workbook step runs again. Added to the run: the reading, how much longer
        // the workbook step took beside the writer than alone (run once more after it), and the wait
        // for the writer after it.
        auto workbookStep = [&](const QString& file) {
            QElapsedTimer t;
            t.start();
            run.workbook = file;
            ReportOutput output(run, ctx);
            output.create();
            output.writeRows();
            output.openWorkbook(false);
            return t.nsecsElapsed() / 1e9;
        };
        timer.start();
        const ReportCheckResult checks = runReportChecks(ctx, run.reference, run.number, std::nullopt, CheckThresholds{});
        const double data = timer.nsecsElapsed() / 1e9;
        double beside = 0, wait = 0, writing = 0;
        QString failure;
        {
            PendingChecksWorkbook pending(runFolder + QStringLiteral("report_checks.xlsx"), checks);
            beside = workbookStep(runFolder + QStringLiteral("report-beside.xlsx"));
            timer.start();
            failure = pending.commit();
            wait = timer.nsecsElapsed() / 1e9;
            writing = pending.writingSeconds();
        }
        const double alone = workbookStep(runFolder + QStringLiteral("report-alone.xlsx"));
        put("checksData", data);
        put("checksBeside", beside - alone);
        put("checksWait", wait);
        put("checks", data + std::max(0.0, beside - alone) + wait);
        put("checksWriting", writing);
        put("findings", int(checks.findings.size()));
        put("compared", checks.rowsCompared());
        if (!failure.isEmpty()) out << tag << ": " << failure << Qt::endl;
        run.workbook = runFolder + QStringLiteral("report.xlsx");
        keepDeliveredFiles(db, file, run.number,
                           {run.workbook, run.traceFile(), runFolder + QStringLiteral("report_checks.xlsx")}, put);
    }
    put("positions", positions);
    put("details", details);
    put("reportRows", reportRows);
    put("total", total);
    put("statements", after.executions - before.executions);
    put("prepares", after.prepares - before.prepares);
    put("engine", (after.engineNanos - before.engineNanos) / 1e9);
    put("peakMb", peakMemoryKb() / 1024.0);

    if (!naive) {
        const std::vector<RawCell> cells = reportCells(run, ctx);
        put("rawWorkbook", rawWorkbookSeconds(cells, runFolder + QStringLiteral("raw.xlsx")));
    }

    // The review of this report and the grid over its result.
    const store::EngineStats reviewBefore = db.stats();
    timer.start();
    ReviewData review(ctx);
    const qint64 reviewNumber = review.lastReportNumber();
    ReportRun reviewed = reportRun(reviewNumber, periodFrom, periodTo, activities, QString(), startUp);
    reviewed.perRowStatements = perRowDriver(driver);
    review.complete(reviewed);
    put("review", timer.nsecsElapsed() / 1e9);
    put("reviewStatements", db.stats().executions - reviewBefore.executions);
    timer.start();
    {
        GridDataset dataset(db.connection(), ReviewData::displayStatement(reviewNumber));
        dataset.open();
        dataset.last();
        if (dataset.recordCount() > 0) (void)dataset.value(*dataset.field(0));
        put("gridRows", dataset.recordCount());
    }
    put("grid", timer.nsecsElapsed() / 1e9);

    out << "RESULT driver=" << driver << " scale=" << scale << " mode=" << (naive ? "naive" : "normal");
    for (auto it = result.cbegin(); it != result.cend(); ++it) out << ' ' << it.key() << '=' << it.value();
    out << Qt::endl;
    return 0;
}

using Run = QMap<QString, QString>;

/// Runs one measurement in a child process and returns its figures (empty when it failed).
Run childRun(const QString& program, int scale, const QString& folder, const QString& driver, bool naive,
             const QString& connection) {
    QStringList args{QStringLiteral("--run"), QStringLiteral("--scale"), QString::number(scale),
                     QStringLiteral("--folder"), folder, QStringLiteral("--driver"), driver};
    if (naive) args << QStringLiteral("--naive");
    if (!connection.isEmpty()) args << QStringLiteral("--connection") << connection;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
    child.waitForFinished(-1);
    Run run;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(QLatin1String("RESULT "))) {
            if (!line.trimmed().isEmpty()) QTextStream(stderr) << line << Qt::endl;
            continue;
        }
        for (const QString& pair : line.mid(7).split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            run.insert(pair.left(eq), pair.mid(eq + 1));
        }
    }
    return run;
}

double num(const Run& r, const char* key) { return r.value(QLatin1String(key)).toDouble(); }

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

QString verdict(bool met) { return met ? QStringLiteral("met") : QStringLiteral("MISSED"); }

/// Loads the demo file of a scale into the database bench_<scale> of the cluster (the runs copy it).
bool loadScale(server::PgCluster& cluster, const QString& file, int scale, QString* error) {
    const QString database = QStringLiteral("bench_%1").arg(scale);
    if (!cluster.createDatabase(database, error)) return false;
    const QString name = QStringLiteral("bench-load");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(cluster.connectionString(database));
        db.setUserName(server::PgCluster::superUser());
        if (!db.open()) *error = db.lastError().text();
        else ok = demo::loadIntoServer(file, db, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char* name, const QString& fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    if (args.contains(QStringLiteral("--run"))) {
        try {
            return runOnce(option("--scale", QStringLiteral("1")).toInt(), option("--folder", {}),
                           option("--driver", QStringLiteral("sqlite")), args.contains(QStringLiteral("--naive")),
                           option("--connection", {}));
        } catch (const std::exception& e) {
            QTextStream(stdout) << "run failed: " << e.what() << Qt::endl;
            return 1;
        }
    }

    QStringList scales = option("--scales", QStringLiteral("1,10,100")).split(u',', Qt::SkipEmptyParts);
    if (args.contains(QStringLiteral("--large"))) scales << QStringLiteral("1000");
    const QStringList drivers =
        option("--drivers", QStringLiteral("sqlite,script,odbc,postgres,proxy,proxy-row")).split(u',', Qt::SkipEmptyParts);
    const QStringList naiveScales = option("--naive-scales", scales.join(u',')).split(u',', Qt::SkipEmptyParts);
    const QStringList proxyScales = option("--proxy-scales", QStringLiteral("1,10")).split(u',', Qt::SkipEmptyParts);
    const int repeat = std::max(1, option("--repeat", QStringLiteral("1")).toInt());
    QTemporaryDir temporary;
    QString folder = option("--keep", temporary.path());
    if (!folder.endsWith(u'/')) folder += u'/';
    QDir().mkpath(folder);

    QTextStream out(stdout);
    for (const QString& scale : std::as_const(scales)) {
        const QString file = demoFile(folder, scale.toInt());
        if (QFile::exists(file)) continue;
        demo::GeneratorOptions options;
        options.scale = scale.toInt();
        options.today = kToday;
        QString error;
        if (!demo::createDemoFile(file, options, nullptr, &error)) {
            out << "scale " << scale << ": " << error << Qt::endl;
            return 1;
        }
    }

    // The server path: a private cluster for the benchmark's life, each scale loaded once.
    server::PgCluster cluster;
    const bool throughProxy = std::any_of(drivers.cbegin(), drivers.cend(),
                                          [](const QString& d) { return baseDriver(d) == QLatin1String("proxy"); });
    if (std::any_of(drivers.cbegin(), drivers.cend(), serverDriver)) {
        QString error;
        if (!cluster.start(&error)) {
            out << "postgres: " << error << Qt::endl;
            return 1;
        }
        for (const QString& scale : std::as_const(scales)) {
            QElapsedTimer load;
            load.start();
            if (!loadScale(cluster, demoFile(folder, scale.toInt()), scale.toInt(), &error)) {
                out << "postgres scale " << scale << ": " << error << Qt::endl;
                return 1;
            }
            out << "postgres: scale " << scale << " loaded in " << fixed(load.nsecsElapsed() / 1e9, 1) << " s"
                << Qt::endl;
        }
    }

    // The loopback proxy in front of the server; it ends when its standard input closes.
    QProcess proxy;
    int proxyPort = 0;
    if (throughProxy) {
        proxy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proxy.start(QCoreApplication::applicationDirPath() + QStringLiteral("/latency-proxy"),
                    {QStringLiteral("--target-port"), QString::number(cluster.port()), QStringLiteral("--delay-us"),
                     QStringLiteral("500")});
        if (proxy.waitForReadyRead(10000)) {
            const QString line = QString::fromLatin1(proxy.readLine()).trimmed();
            if (line.startsWith(QLatin1String("PORT "))) proxyPort = line.mid(5).toInt();
        }
        if (proxyPort <= 0) {
            out << "proxy: latency-proxy did not start" << Qt::endl;
            return 1;
        }
    }

    QMap<QString, Run> runs; // by "driver/scale/mode"
    QMap<QString, QList<double>> totals; // the totals of the repeated runs, by the same key
    auto key = [](const QString& driver, int scale, bool naive) {
        return driver + u'/' + QString::number(scale) + (naive ? QStringLiteral("/naive") : QStringLiteral("/normal"));
    };
    int status = 0;
    for (const QString& driver : drivers) {
        for (const QString& scale : std::as_const(scales)) {
            const bool onlyNormal = baseDriver(driver) == QLatin1String("script") ||
                                    baseDriver(driver) == QLatin1String("proxy") || perRowDriver(driver);
            if (baseDriver(driver) == QLatin1String("proxy") && !proxyScales.contains(scale)) continue;
            for (bool naive : {false, true}) {
                if (naive && (onlyNormal || !naiveScales.contains(scale))) continue;
                QList<Run> made;
                for (int attempt = 0; attempt < (naive ? 1 : repeat); ++attempt) {
                    QString connection;
                    if (serverDriver(driver)) {
                        const QString copy = QStringLiteral("bench_%1_%2_%3")
                                                 .arg(scale, QString(driver).replace(u'-', u'_'), naive ? "naive" : "normal");
                        const QString failure = cluster.exec(
                            QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy),
                                                         QStringLiteral("CREATE DATABASE %1 TEMPLATE bench_%2").arg(copy, scale)});
                        if (!failure.isEmpty()) {
                            out << failure << Qt::endl;
                            status = 1;
                            continue;
                        }
                        connection = cluster.connectionString(copy);
                        if (baseDriver(driver) == QLatin1String("proxy"))
                            connection.replace(QStringLiteral("Port=%1;").arg(cluster.port()),
                                               QStringLiteral("Port=%1;").arg(proxyPort));
                    }
                    const Run run = childRun(app.applicationFilePath(), scale.toInt(), folder, driver, naive, connection);
                    if (run.isEmpty()) {
                        out << driver << " scale " << scale << (naive ? " naive" : "") << ": the run failed" << Qt::endl;
                        status = 1;
                        continue;
                    }
                    made.append(run);
                }
                if (made.isEmpty()) continue;
                std::sort(made.begin(), made.end(), [](const Run& a, const Run& b) { return num(a, "total") < num(b, "total"); });
                runs.insert(key(driver, scale.toInt(), naive), made[made.size() / 2]);
                for (const Run& r : std::as_const(made)) totals[key(driver, scale.toInt(), naive)].append(num(r, "total"));
            }
        }
    }

    if (throughProxy) {
        proxy.closeWriteChannel(); // the proxy ends when its standard input closes
        proxy.waitForFinished(5000);
    }

    out << Qt::endl
        << QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8 %9 %10 %11 | %12 %13 %14 | %15 %16 | %17 %18 | %19")
               .arg(QStringLiteral("driver"), -6)
               .arg(QStringLiteral("scale"), 5)
               .arg(QStringLiteral("positions"), 9)
               .arg(QStringLiteral("details"), 7)
               .arg(QStringLiteral("report"), 6)
               .arg(QStringLiteral("collect"), 7)
               .arg(QStringLiteral("group"), 6)
               .arg(QStringLiteral("complete"), 8)
               .arg(QStringLiteral("zero"), 6)
               .arg(QStringLiteral("wbook"), 6)
               .arg(QStringLiteral("total s"), 7)
               .arg(QStringLiteral("stmts"), 8)
               .arg(QStringLiteral("engine s"), 8)
               .arg(QStringLiteral("tot/eng"), 7)
               .arg(QStringLiteral("peak MB"), 7)
               .arg(QStringLiteral("rows/s"), 8)
               .arg(QStringLiteral("naive s"), 7)
               .arg(QStringLiteral("speed-up"), 8)
               .arg(QStringLiteral("review s (stmts) | grid s (rows)"))
        << Qt::endl;
    for (const QString& driver : drivers) {
        for (const QString& scale : std::as_const(scales)) {
            const Run r = runs.value(key(driver, scale.toInt(), false));
            if (r.isEmpty()) continue;
            const Run n = runs.value(key(driver, scale.toInt(), true));
            out << QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8 %9 %10 %11 | %12 %13 %14 | %15 %16 | %17 %18 | %19 (%20) | %21 (%22)")
                       .arg(driver, -6)
                       .arg(scale, 5)
                       .arg(r.value(QStringLiteral("positions")), 9)
                       .arg(r.value(QStringLiteral("details")), 7)
                       .arg(r.value(QStringLiteral("reportRows")), 6)
                       .arg(fixed(num(r, "collect"), 2), 7)
                       .arg(fixed(num(r, "group"), 3), 6)
                       .arg(fixed(num(r, "complete"), 2), 8)
                       .arg(fixed(num(r, "zero"), 3), 6)
                       .arg(fixed(num(r, "workbook"), 3), 6)
                       .arg(fixed(num(r, "total"), 2), 7)
                       .arg(r.value(QStringLiteral("statements")), 8)
                       .arg(fixed(num(r, "engine"), 2), 8)
                       .arg(fixed(num(r, "total") / num(r, "engine"), 2), 7)
                       .arg(fixed(num(r, "peakMb"), 1), 7)
                       .arg(fixed(num(r, "reportRows") / num(r, "workbook"), 0), 8)
                       .arg(n.isEmpty() ? QStringLiteral("-") : fixed(num(n, "total"), 2), 7)
                       .arg(n.isEmpty() ? QStringLiteral("-") : fixed(num(n, "total") / num(r, "total"), 1) + u'x', 8)
                       .arg(fixed(num(r, "review"), 2))
                       .arg(r.value(QStringLiteral("reviewStatements")))
                       .arg(fixed(num(r, "grid"), 3))
                       .arg(r.value(QStringLiteral("gridRows")))
                << Qt::endl;
        }
    }

    if (repeat > 1) {
        out << Qt::endl << "Totals of the " << repeat << " runs (the table shows the median run):" << Qt::endl;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
            QStringList figures;
            for (const double t : it.value()) figures.append(fixed(t, 2));
            out << "  " << it.key() << ": " << figures.join(QStringLiteral(", ")) << Qt::endl;
        }
    }

    // The work tables as an installation makes them, with history, against the demo's.
    out << Qt::endl;
    for (const int scale : {1000, 100}) {
        const Run script = runs.value(key(QStringLiteral("script"), scale, false));
        const Run demo = runs.value(key(QStringLiteral("sqlite"), scale, false));
        if (script.isEmpty() || demo.isEmpty()) continue;
        const double ratio = num(script, "total") / num(demo, "total");
        out << "script: the script's work tables with six earlier reports / the demo's, at scale " << scale << " = "
            << fixed(ratio, 2) << " (at most 1.1: " << verdict(ratio <= 1.1) << ')' << Qt::endl;
        break;
    }
    const Run scriptSmall = runs.value(key(QStringLiteral("script"), 10, false));
    for (const int scale : {1000, 100}) {
        const Run big = runs.value(key(QStringLiteral("script"), scale, false));
        if (big.isEmpty() || scriptSmall.isEmpty()) continue;
        const double perRow = (num(big, "total") / num(big, "reportRows")) / (num(scriptSmall, "total") / num(scriptSmall, "reportRows"));
        out << "script: time per report row, scale " << scale << " / scale 10 = " << fixed(perRow, 2)
            << " (at most 1.2: " << verdict(perRow <= 1.2) << ')' << Qt::endl;
        break;
    }
    for (const QString& scale : std::as_const(proxyScales)) {
        for (const char* proxied : {"proxy", "proxy-row"}) {
            const Run through = runs.value(key(QLatin1String(proxied), scale.toInt(), false));
            const Run direct = runs.value(key(QStringLiteral("postgres"), scale.toInt(), false));
            if (through.isEmpty()) continue;
            out << proxied << ": PostgreSQL through the 0.5 ms proxy at scale " << scale
                << (perRowDriver(QLatin1String(proxied)) ? " with the per-row statements" : "") << " = "
                << fixed(num(through, "total"), 2) << " s for " << through.value(QStringLiteral("statements"))
                << " statements";
            if (!direct.isEmpty()) out << " (set-based, straight to the server " << fixed(num(direct, "total"), 2) << " s)";
            out << Qt::endl;
        }
    }

    // The targets, for each driver: at scale 100 against scale 10.
    out << Qt::endl;
    for (const QString& driver : drivers) {
        const Run big = runs.value(key(driver, 100, false));
        const Run small = runs.value(key(driver, 10, false));
        const Run naive = runs.value(key(driver, 100, true));
        for (const int scale : {100, 1000}) {
            const Run r = runs.value(key(driver, scale, false));
            if (num(r, "keep") <= 0) continue;
            const double run = num(r, "total") + num(r, "checks");
            const double mb = 1024.0 * 1024.0;
            out << driver << ": keeping the delivered files at scale " << scale << " adds " << fixed(num(r, "keep"), 3)
                << " s, " << fixed(100 * num(r, "keep") / run, 1) << " % of the run (at most 5 %: "
                << verdict(num(r, "keep") <= 0.05 * run) << "); " << fixed(num(r, "delivered") / mb, 1)
                << " MB delivered kept in " << fixed(num(r, "kept") / mb, 2) << " MB";
            if (num(r, "dbGrowth") > 0) out << " (database file +" << fixed(num(r, "dbGrowth") / mb, 2) << " MB)";
            out << "; read back and checked in " << fixed(num(r, "keptRead"), 3) << " s; zlib level 6: "
                << fixed(num(r, "keptLevel6") / mb, 2) << " MB in " << fixed(num(r, "compressLevel6"), 3)
                << " s of compression alone" << Qt::endl;
        }
        if (big.isEmpty()) continue;
        const double overhead = num(big, "total") / num(big, "engine");
        out << driver << ": total / engine time at scale 100 = " << fixed(overhead, 2) << " (at most 1.3: "
            << verdict(overhead <= 1.3) << ')' << Qt::endl;
        if (num(big, "rawWorkbook") > 0)
            out << driver << ":   the same without libxlsxwriter's own time for the workbook's cells = "
                << fixed((num(big, "total") - num(big, "rawWorkbook")) / num(big, "engine"), 2) << Qt::endl;
        if (!naive.isEmpty()) {
            const double speedUp = num(naive, "total") / num(big, "total");
            out << driver << ": speed-up over the naive mode at scale 100 = " << fixed(speedUp, 1)
                << "x (at least 20: " << verdict(speedUp >= 20) << ')' << Qt::endl;
        }
        if (!small.isEmpty()) {
            const double perPosition = (num(big, "total") / num(big, "positions")) /
                                       (num(small, "total") / num(small, "positions"));
            const double memory = num(big, "peakMb") / num(small, "peakMb");
            out << driver << ": time per position, scale 100 / scale 10 = " << fixed(perPosition, 2)
                << " (at most 1.2: " << verdict(perPosition <= 1.2) << "); peak memory 100 / 10 = " << fixed(memory, 2)
                << " (at most 1.5: " << verdict(memory <= 1.5) << ')' << Qt::endl;
        }
        if (num(big, "checks") > 0) {
            const double share = num(big, "checks") / num(big, "total");
            const double sequential = (num(big, "checksData") + num(big, "checksWriting")) / num(big, "total");
            out << driver << ": checks and comparison at scale 100 add " << fixed(num(big, "checks"), 3) << " s (data "
                << fixed(num(big, "checksData"), 3) << " s, workbook step slower beside the writer by "
                << fixed(num(big, "checksBeside"), 3) << " s, wait for the writer " << fixed(num(big, "checksWait"), 3)
                << " s; " << fixed(num(big, "findings"), 0) << " findings, " << fixed(num(big, "compared"), 0)
                << " rows compared), " << fixed(share * 100, 1) << " % of the run (at most 10 %: "
                << verdict(share <= 0.10) << ')' << Qt::endl;
            out << driver << ":   the findings workbook took " << fixed(num(big, "checksWriting"), 3)
                << " s on its thread; data and workbook one after the other would be " << fixed(sequential * 100, 1)
                << " % of the run" << Qt::endl;
        }
        out << driver << ": per position at scale 100 = " << fixed(1000 * num(big, "total") / num(big, "positions"), 2)
            << " ms, " << fixed(num(big, "statements") / num(big, "positions"), 1) << " statements, "
            << fixed(1e6 * num(big, "engine") / num(big, "statements"), 0) << " us inside the driver per statement"
            << Qt::endl;
        if (num(big, "rawWorkbook") > 0) {
            const double ours = num(big, "reportRows") / num(big, "workbook");
            const double raw = num(big, "reportRows") / num(big, "rawWorkbook");
            out << driver << ": workbook rows/s at scale 100 = " << fixed(ours, 0) << ", libxlsxwriter alone "
                << fixed(raw, 0) << ", ratio " << fixed(ours / raw, 2) << " (at least 0.5: " << verdict(ours / raw >= 0.5)
                << ')' << Qt::endl;
        }
    }
    return status;
}
