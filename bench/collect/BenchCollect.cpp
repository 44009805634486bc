// Collection speed: builds the demo back office at each scale and runs the detail-row collection
// on it, printing positions and statements per second and the peak memory of the process.
//
//   bench-collect [--scales 1,10,100] [--keep FOLDER] [--always-rewrite-trace]

#include "../QuietOperator.h"
#include "rules/ReporterIdentity.h"
#include "run/Context.h"
#include "run/TraceFiles.h"
#include "collect/DetailRows.h"
#include "run/ReferenceData.h"
#include "demo/DemoBackOffice.h"
#include "run/ReportNumber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

/// Peak resident memory of the process in kB (VmHWM), or -1 when it cannot be read.
long peakMemoryKb() {
    // /proc/self/status exists only on Linux. Elsewhere the open fails and -1 is returned, which
    // the report shows as -0.0 MB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmHWM:   123456 kB", mid(6) and trimmed give "123456 kB", and the first word gives
        // 123456. toLong yields 0 when that word is not a number.
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int runScale(int scale, const QString& folder, bool alwaysRewrite, QTextStream& out) {
    // A fixed date makes every run build and collect the same demo data.
    const QDate today(2024, 6, 15);
    const QString file = folder + QStringLiteral("demo-%1.db").arg(scale);
    QElapsedTimer timer;
    timer.start();
    demo::GeneratorOptions options;
    options.scale = scale;
    options.today = today;
    demo::GeneratorStats stats;
    QString error;
    // An existing file, such as one left by an earlier run with --keep, is reused. In that case
    // buildSeconds measures only the existence check.
    if (!QFile::exists(file) && !demo::createDemoFile(file, options, &stats, &error)) {
        out << "scale " << scale << ": " << error << Qt::endl;
        return 1;
    }
    const double buildSeconds = timer.nsecsElapsed() / 1e9;

    RunState startUp;
    store::Database db;
    QuietOperator op;
    TraceFiles trace(folder);
    trace.setAlwaysRewrite(alwaysRewrite);
    Context ctx{db, op, trace};
    store::AliasDefinition alias;
    alias.kind = store::AliasDefinition::Kind::Sqlite;
    alias.database = file;
    if (!db.open(QStringLiteral("LB"), alias, &error)) {
        out << "scale " << scale << ": " << error << Qt::endl;
        return 1;
    }
    startUp.programFolder = folder;
    // The activity codes and the reference values are read from the opened demo database into
    // startUp before the report run is prepared from it.
    startUp.activityCodes = readActivities(ctx).codes;
    const QDate from(today.year(), today.month(), 1);
    // With today at 2024-06-15, from is 2024-06-01, and the period runs from 2024-05-01 to
    // from.addDays(-1), which is 2024-05-31: the whole previous month.
    const QDate periodFrom = from.addMonths(-1);
    startUp.reference.euroChangeover = readEuroChangeover(ctx);
    const ReporterIdentity reporter = readReporterIdentity(ctx);
    startUp.reference.reporterRegistration = reporter.registration;
    startUp.reference.client = reporter.client;
    startUp.reference.countries = reporter.countries;
    const ReportRun run = reportRun(prepareReportRun(ctx), periodFrom, from.addDays(-1),
                                    buildSfdjvList(startUp.activityCodes, QList<bool>(5, true)), QString(), startUp);

    // The engine counters are taken before and after, so the reported statements and engine time
    // cover only the collection. Opening the database and reading reference data are left out.
    const store::EngineStats before = db.stats();
    timer.restart();
    int positions = 0;
    // The positions count comes back through the pointer; the return value is the number of detail
    // rows written.
    const int written = collectDetailRows(run, ctx, &positions);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 statements = db.stats().executions - before.executions;
    const double engineSeconds = (db.stats().engineNanos - before.engineNanos) / 1e9;

    // The per-second rates divide by the wall time of the collection; engineSeconds shows how much
    // of that time was spent inside the engine.
    out << QStringLiteral("scale %1: demo built in %2 s; %3 positions, %4 detail rows in %5 s: %6 positions/s, "
                          "%7 statements (%8 prepared), %9 statements/s, %10 s inside the engine; peak memory %11 MB")
               .arg(scale)
               .arg(buildSeconds, 0, 'f', 1)
               .arg(positions)
               .arg(written)
               .arg(seconds, 0, 'f', 2)
               .arg(positions / seconds, 0, 'f', 0)
               .arg(statements)
               .arg(db.stats().prepares - before.prepares)
               .arg(statements / seconds, 0, 'f', 0)
               .arg(engineSeconds, 0, 'f', 2)
               .arg(peakMemoryKb() / 1024.0, 0, 'f', 1)
        << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList scales = {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100")};
    QString keep;
    bool alwaysRewrite = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // A flag without a value, or any unknown argument, falls to the usage message and exit
        // code 2.
        if (args[i] == QLatin1String("--scales") && i + 1 < args.size()) scales = args[++i].split(u',');
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) keep = args[++i];
        else if (args[i] == QLatin1String("--always-rewrite-trace")) alwaysRewrite = true;
        else {
            QTextStream(stderr) << "usage: bench-collect [--scales 1,10,100] [--keep FOLDER] [--always-rewrite-trace]"
                                << Qt::endl;
            return 2;
        }
    }
    QTemporaryDir temporary;
    // The trailing slash lets runScale append file names directly. Without --keep, the temporary
    // folder and its demo files are removed when temporary is destroyed at the end of main.
    const QString folder = (keep.isEmpty() ? temporary.path() : keep) + u'/';
    QTextStream out(stdout);
    for (const QString& s : std::as_const(scales)) {
        try {
            // The first scale that fails stops the loop, so later scales do not run. A scale that
            // is not a number becomes 0 through toInt.
            if (runScale(s.toInt(), folder, alwaysRewrite, out) != 0) return 1;
        } catch (const std::exception& e) {
            out << "scale " << s << ": " << e.what() << Qt::endl;
            return 1;
        }
    }
    return 0;
}
