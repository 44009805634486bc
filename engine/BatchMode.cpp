/*
 * Runs the program without a window. It parses the command line and hands off to a report run, a
 * listing of the run register, the checks of an existing report, or a single change to a report.
 * Each path starts an Engine with a BatchOperator, which answers questions from a preset list and
 * writes messages and throttled progress to standard error. Results go to standard output. The
 * exit status comes from the run's status or from the checks. Only during a report run,
 * StopSignals routes stop signals through a global atomic pointer to the engine's StopRequest.
 */
#include "engine/BatchMode.h"

#include "base/CountedText.h"
#include "base/platform/Platform.h"
#include "engine/Engine.h"
#include "engine/ProgramOptions.h"
#include "run/ConfigFiles.h"
#include "run/MonthEnd.h"
#include "run/PrintableText.h"
#include "store/RunRegister.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

/// The operator of a batch run: messages on standard error, progress on a terminal, answers from the options.
class BatchOperator : public Operator {
public:
    // Whether standard error is a terminal is decided once here. When it is not, progress texts
    // are dropped entirely.
    explicit BatchOperator(QList<bool> answers) : answers_(std::move(answers)), terminal_(platform::isTerminal(stderr)) {}

    void showMessage(const QString& text) override {
        // A progress line on screen is erased first, so the message starts on a clean line.
        clearProgress();
        QString t = text;
        // Carriage returns become line feeds, so a message cannot send the cursor back and
        // overwrite its own start.
        t.replace(QChar(13), QChar(10));
        err() << printableText(t, true) << Qt::endl;
    }

    bool askYesNo(const QString& text) override {
        // Answers are used in order. Once the list is empty, every further question is answered
        // no; an empty list answers no from the start.
        const bool answer = answers_.isEmpty() ? false : answers_.takeFirst();
        showMessage(text + QStringLiteral(" -> ") + (answer ? QStringLiteral("Da") : QStringLiteral("Ne")));
        return answer;
    }
    void setProgressText(const QString& text) override {
        if (!terminal_) return;
        // A terminal is written a few times a second: the steps set their text several times per row.
        pending_ = text;
        // At most one write every kProgressIntervalMs, and only the latest held text survives.
        // With texts at 0, 50, 120 and 210 ms, the first is shown, the one at 120 replaces the one
        // at 50, and the text at 210 is shown because 200 ms have passed.
        if (!shownAt_.isValid() || shownAt_.elapsed() >= kProgressIntervalMs) showPending();
    }
    void processEvents() override {}
    void requestTermination() override { terminate_ = true; }
    void showFailedStatement(const QString&) override {}

    void clearProgress() {
        // "\r\x1b[K" moves the cursor to the line start and erases the line. The held text is
        // discarded too, so it never appears after a message.
        if (progressShown_) err() << QStringLiteral("\r\x1b[K") << Qt::flush;
        progressShown_ = false;
        pending_.clear();
    }

    /// Shows the last progress text if it was held back (the end of a step stays readable).
    void showPending() {
        // A null pending_ means nothing is held; QString::clear and QString() both leave it null.
        if (pending_.isNull()) return;
        err() << '\r' << pending_ << QStringLiteral("\x1b[K") << Qt::flush;
        pending_ = QString();
        progressShown_ = true;
        shownAt_.start();
    }

private:
    // A single stream for every instance keeps buffered output to standard error in order.
    static QTextStream& err() {
        static QTextStream stream(stderr);
        return stream;
    }
    QList<bool> answers_;
    bool terminal_;
    static constexpr qint64 kProgressIntervalMs = 200;
    bool progressShown_ = false;
    bool terminate_ = false;
    QString pending_;      ///< the progress text not yet on the terminal (null when shown)
    QElapsedTimer shownAt_; ///< when a progress text was last written
};

// A single stdout stream. Callers flush it with endl or flush before the process ends.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Usage errors always exit with 2, which the help text documents.
int usageError(const QString& message) {
    QTextStream(stderr) << message << Qt::endl << QStringLiteral("Pomoč: tevra --help") << Qt::endl;
    return 2;
}

// Hours are not wrapped at 24: 3725 s gives "1:02:05". An end before the start shows 0:00:00, and
// a missing time shows "-".
QString durationText(const store::RunRecord& run) {
    if (!run.started.isValid() || !run.ended.isValid()) return QStringLiteral("-");
    const qint64 s = std::max<qint64>(0, run.started.secsTo(run.ended));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

// Negative counts mean unknown and are shown as "-".
QString countText(qint64 n) { return n < 0 ? QStringLiteral("-") : QString::number(n); }

/// The stop request of the engine whose run the signals stop (null while none runs).
std::atomic<StopRequest*> stopOnSignal{nullptr};

// When no run is watched the pointer is null, and the signal does nothing here. The pointer is
// loaded atomically because the handler can run on a different thread or in a signal context.
void onStopSignal(platform::StopRequest request) noexcept {
    if (StopRequest* stop = stopOnSignal.load()) stop->requestBySignal(platform::stopSignalNumber(request));
}

/// SIGTERM, SIGINT and SIGHUP (on Windows the console's Ctrl+C, Ctrl+Break and close) ask the
/// engine's run to stop at its next safe point for as long as this object lives; a second one ends
/// the process as usual.
class StopSignals {
public:
    explicit StopSignals(StopRequest& stop) {
        // The pointer is set before watching begins, so a signal that arrives at once already
        // finds the request.
        stopOnSignal = &stop;
        platform::watchStopRequests(onStopSignal);
    }
    // Watching stops before the pointer is cleared, so no handler runs with a pointer to a
    // StopRequest that is being destroyed.
    ~StopSignals() {
        platform::stopHandled(); // a closing console waits for the run to have stopped
        platform::unwatchStopRequests();
        stopOnSignal = nullptr;
    }
    // Copies are disabled because each destructor unwatches and clears the single global pointer.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

/// The last runs of the register, newest first, as a table on standard output.
int listRuns(Engine& engine, int limit) {
    QList<store::RunRecord> runs;
    try {
        // Any exception from the register becomes one line on standard error and exit status 1.
        store::RunRegister reg(engine.database());
        store::ensureRunRegister(engine.database());
        runs = reg.list(limit);
    } catch (const std::exception& e) {
        QTextStream(stderr) << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
    // A positive width aligns right and a negative one aligns left, matching the data rows below.
    // Only user@host is cut to its width, so other long values can push later columns right.
    out() << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                 .arg(QStringLiteral("Number"), 8)
                 .arg(QStringLiteral("State"), -10)
                 .arg(QStringLiteral("Period"), -23)
                 .arg(QStringLiteral("User"), -20)
                 .arg(QStringLiteral("Start"), -19)
                 .arg(QStringLiteral("Duration"), 8)
                 .arg(QStringLiteral("Rows (detail/report)"), -20)
                 .arg(QStringLiteral("Moved by"));
    for (const store::RunRecord& r : std::as_const(runs)) {
        out() << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                     .arg(r.number, 8)
                     .arg(printableText(r.state), -10)
                     .arg(r.periodFrom.toString(Qt::ISODate) + QStringLiteral(" - ") +
                              r.periodTo.toString(Qt::ISODate),
                          -23)
                     .arg(printableText(r.user + u'@' + r.host).left(20), -20)
                     .arg(r.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), -19)
                     .arg(durationText(r), 8)
                     .arg(countText(r.detailRows) + u'/' + countText(r.reportRows), -20)
                     .arg(printableText(r.movedBy()) + QStringLiteral(" ") +
                          r.movedAt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Extra indented lines follow a run only for a revision, an approval, or the voided, sent
        // and delivering states.
        if (r.revises > 0) out() << QStringLiteral("          revises report %1\n").arg(r.revises);
        if (!r.approvalPolicy.isEmpty())
            out() << QStringLiteral("          approved by %1 %2 under %3\n")
                         .arg(printableText(r.approvedBy),
                              r.approvedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              printableText(r.approvalPolicy));
        if (r.state == store::runstate::voided())
            out() << QStringLiteral("          void: %1\n").arg(printableText(r.voidReason));
        if (r.state == store::runstate::sent())
            out() << QStringLiteral("          sent (SHA-256 of the workbook and TEVRA.TXT): %1\n")
                         .arg(printableText(r.sentHashes));
        if (r.state == store::runstate::delivering())
            out() << QStringLiteral("          outputs (SHA-256): %1\n").arg(printableText(r.outputHashes));
    }
    out().flush();
    return 0;
}

/// Exit status of a report whose checks found errors under --strict.
constexpr int kStatusCheckErrors = 5;

/// The checks' summary on standard error, the findings workbook on standard output; the exit
/// status the checks ask for (0, kStatusCheckErrors under --strict, 1 when they could not run).
int reportChecks(const ChecksOutcome& checks, bool strict) {
    QTextStream err(stderr);
    // Without a result there is nothing to summarise. The status is 1 only under --strict with a
    // failure text, and 0 otherwise.
    if (!checks.result) return strict && !checks.failure.isEmpty() ? 1 : 0; // none for an empty report
    const ReportCheckResult& r = *checks.result;
    err << QStringLiteral("Kontrole poročila %1: %2, %3")
               .arg(r.identity.idPor)
               .arg(countedText(r.errors(), count_forms::errors), countedText(r.warnings(), count_forms::warnings));
    if (r.comparison)
        err << QStringLiteral("; primerjava s poročilom %1: %2")
                   .arg(r.comparison->other)
                   .arg(countedText(r.rowsCompared(), count_forms::rows));
    else
        err << QStringLiteral(" (ni dokončanega poročila prejšnjega meseca za primerjavo)");
    err << Qt::endl;
    if (!checks.workbook.isEmpty()) out() << QStringLiteral("Checks workbook: ") << checks.workbook << Qt::endl;
    // Checks that ran but failed to complete rank before counted errors under --strict.
    if (strict && !checks.failure.isEmpty()) return 1;
    return strict && r.errors() > 0 ? kStatusCheckErrors : 0;
}

} // namespace

// The option help from programOptionsHelp, followed by the batch behaviour and the exit statuses
// in the program's own language.
QString batchUsage() {
    return programOptionsHelp() + QStringLiteral(
        "\n"
        "Vsaka možnost požene program brez okna (tudi pod razporejevalnikom ali prek SSH, brez\n"
        "zaslona); le tevra [ALIAS [UPORABNIK [GESLO]]] odpre glavno okno.\n"
        "Po vsakem poročilu tečejo kontrole, zapišejo DATOTEKA_checks.xlsx poleg delovnega zvezka in\n"
        "izpišejo povzetek (napake, opozorila, primerjane vrstice) na standardni izhod za napake.\n"
        "Za obdobje, ki ni en cel koledarski mesec, je v prihodnosti ali katerega mesec se še ni\n"
        "končal, izpiše opozorilo in izdelava teče naprej.\n"
        "\n"
        "Sporočila gredo na standardni izhod za napake; na terminalu se napredek kaže sproti.\n"
        "Datumi so natanko oblike LLLL-MM-DD. Izhodna pot se preveri pred vsakim delom z bazo:\n"
        "njena mapa mora obstajati in biti zapisljiva, pot pa ne sme imenovati mape ali datoteke,\n"
        "ki jo uporablja program sam (baza lokalnega vzdevka, TEVRA.TXT, sledi in nastavitve).\n"
        "Delovni zvezek, TEVRA.TXT in DATOTEKA_checks.xlsx se postavijo na mesto skupaj ali pa\n"
        "nobeden, in izdelava je končana natanko takrat, ko so.\n"
        "SIGTERM, SIGINT ali SIGHUP ustavijo izdelavo na naslednjem varnem mestu: prejšnji izhodi\n"
        "ostanejo, register zapiše izdelavo kot neuspelo z imenom signala, status je 128 + signal.\n"
        "Izhodni status: 0 delovni zvezek zapisan; 1 vsaka druga napaka (z neuspelim stavkom), tudi\n"
        "ko teče druga izdelava iste baze (sporočilo pove, kdo jo izvaja in od kdaj), vrstica\n"
        "poročila, ki je baza ne sprejme, neuspelo iskanje, znesek, ki ga izhodi ne morejo hraniti,\n"
        "ali številka poročila v IDPOR, ki ni celo število;\n"
        "2 neuspelo preverjanje vnosa ali napačna uporaba (tudi neprimerna izhodna pot; številka\n"
        "poročila ni porabljena); 3 ni podatkov za obdobje; 4 ustavljeno pri vprašanju o strankah\n"
        "brez sektorja; 5 z --strict: kontrole so našle napake v poročilu.\n"
        "--confirm, --approve, --sent in --void končajo s statusom 0, ko je storjeno, 1 ob zavrnitvi\n"
        "(razlog na standardnem izhodu za napake) in 2 ob napačni uporabi, tudi predolgem besedilu:\n"
        "takrat ne zapišejo ničesar.\n");
}

namespace {

/// --check N [--compare-with M]: start-up, then the checks of an existing report.
int runChecksOnly(const CommandLine& line, const QString& programFilePath) {
    const qint64 idPor = line.number(QStringLiteral("--check"));
    std::optional<qint64> compareWith;
    if (line.has(QStringLiteral("--compare-with"))) compareWith = line.number(QStringLiteral("--compare-with"));
    const QString output = line.value(QStringLiteral("--out"));
    // No preset answers, so any question during start-up or the checks is answered no.
    BatchOperator op({});
    Engine engine(op, programFolder(programFilePath));
    const StartUpResult start = engine.startUp(line.positional, QDate::currentDate());
    // Start-up reports its own messages through the operator; here only the status 1 is left to
    // return.
    if (!start.connected || !start.completed) return 1;
    // The output path is checked after start-up but before any checks run. A bad path is a usage
    // error with status 2.
    if (const auto problem = engine.checksOutputProblem(output)) {
        op.clearProgress();
        return usageError(QStringLiteral("--out: ") + output + QStringLiteral(": ") + *problem);
    }
    const ChecksOutcome checks =
        engine.checkReport(idPor, compareWith, output, line.has(QStringLiteral("--include-unfinished")));
    op.clearProgress();
    // Unlike a report run, a missing result or a failure gives 1 even without --strict, so
    // reportChecks only ever sees a complete result here.
    if (!checks.result || !checks.failure.isEmpty()) return 1;
    return reportChecks(checks, line.has(QStringLiteral("--strict")));
}

/// --runs [--last N]: start-up, then the last runs of the register.
int runsOnly(const CommandLine& line, const QString& programFilePath) {
    // Without --last, the 20 newest runs are listed.
    const int limit = line.has(QStringLiteral("--last")) ? int(line.number(QStringLiteral("--last"))) : 20;
    BatchOperator op({});
    Engine engine(op, programFolder(programFilePath));
    const StartUpResult start = engine.startUp(line.positional, QDate::currentDate());
    if (!start.connected || !start.completed) return 1;
    return listRuns(engine, limit);
}

/// --confirm, --approve, --sent, --void: start-up, then the one change of report `option`'s value;
/// 0 done, 1 refused or failed (also a change recorded whose findings workbook could not be written
/// again).
int changeReport(const CommandLine& line, const QString& option,
                 const std::function<ReportChange(Engine&, qint64)>& change, const QString& programFilePath) {
    BatchOperator op({});
    Engine engine(op, programFolder(programFilePath));
    const StartUpResult start = engine.startUp(line.positional, QDate::currentDate());
    if (!start.connected || !start.completed) return 1;
    // The option's value is the report number the change applies to.
    const ReportChange result = change(engine, line.number(option));
    op.showMessage(result.message);
    // A change that was done but left incomplete still exits with 1.
    return result.done && !result.incomplete ? 0 : 1;
}

/// --batch: start-up and one report run.
int runReport(const CommandLine& line, const QString& programFilePath) {
    // The dates are parsed before the engine starts.
    const QDate fromDate = strictDate(line.value(QStringLiteral("--from")));
    const QDate toDate = strictDate(line.value(QStringLiteral("--to")));
    const bool haveActivities = line.has(QStringLiteral("--activities"));
    const bool noChecks = line.has(QStringLiteral("--no-checks"));
    const bool strict = line.has(QStringLiteral("--strict"));
    const bool proceed = line.value(QStringLiteral("--unsectored")) == QLatin1String("continue");

    // With --unsectored continue, the first question is answered yes. Otherwise the first two are
    // answered no, and any later question is answered no because the list is empty.
    BatchOperator op(proceed ? QList<bool>{true} : QList<bool>{false, false});
    Engine engine(op, programFolder(programFilePath));
    // Lives until runReport returns, so stop signals are routed during both start-up and the run.
    const StopSignals stopSignals(engine.stopRequest());
    const StartUpResult start = engine.startUp(line.positional, QDate::currentDate());
    if (!start.connected || !start.completed) return 1;

    RunInput input;
    input.from = fromDate;
    input.to = toDate;
    input.outputPath = line.value(QStringLiteral("--out"));
    input.takeOver = line.has(QStringLiteral("--take-over"));
    input.revision = line.has(QStringLiteral("--revision"));
    // Period notices only warn; the run goes on whatever they say.
    for (const QString& notice : periodNotices(fromDate, toDate, QDate::currentDate()))
        op.showMessage(QStringLiteral("Opozorilo: ") + notice);

    const QStringList& codes = engine.state().activityCodes;
    QStringList wanted;
    if (haveActivities) {
        for (const QString& c : line.value(QStringLiteral("--activities")).split(u',', Qt::SkipEmptyParts))
            wanted.append(c.trimmed());
        for (const QString& c : std::as_const(wanted)) {
            // "W" is always accepted. Every other code must be one of the first five activity
            // codes the database knows.
            if (c != QLatin1String("W") && !codes.mid(0, 5).contains(c))
                return usageError(QStringLiteral("--activities: baza ne pozna dejavnosti ") + c);
        }
    }
    // Exactly five flags, one per position. When the database has three codes, positions 3 and 4
    // are false. Without --activities, every present code is ticked.
    for (int i = 0; i < 5; ++i) input.ticked.append(i < codes.size() && (!haveActivities || wanted.contains(codes[i])));

    input.runChecks = !noChecks;
    input.perRowStatements = line.has(QStringLiteral("--per-row"));
    const RunResult result = engine.runReport(input, false);
    op.clearProgress();
    if (result.status == RunStatus::Failed && !result.unshown.isEmpty())
        QTextStream(stderr) << printableText(result.unshown, true) << Qt::endl;
    // A stop by signal exits with 128 plus the signal number: SIGTERM, number 15 on POSIX, gives
    // 143.
    if (result.status == RunStatus::Stopped && engine.stopRequest().signalNumber() != 0)
        return 128 + engine.stopRequest().signalNumber();
    if (result.status == RunStatus::Written) {
        out() << QStringLiteral("Workbook: ") << result.run->workbook << Qt::endl;
        out() << QStringLiteral("Trace file: ") << result.run->traceFile() << Qt::endl;
        out() << QStringLiteral("Report number: ") << result.run->number << Qt::endl;
        // A written report with checks takes its status from the checks. Every other outcome
        // returns its RunStatus enumerator value as the exit code.
        if (!noChecks) return reportChecks(engine.lastChecks(), strict);
    }
    return static_cast<int>(result.status);
}

} // namespace

int runBatch(const QStringList& arguments, const QString& programFilePath) {
    CommandLine line = parseCommandLine(arguments);
    // Called without any option, the batch mode is asked for a report run all the same.
    if (line.command == ProgramCommand::Window) line = parseCommandLine(QStringList{QStringLiteral("--batch")} + arguments);
    // A parse error stops here, before any engine is started.
    if (!line.error.isEmpty()) return usageError(line.error);
    switch (line.command) {
    // Both the window command and the help command print the batch usage and exit with 0.
    case ProgramCommand::Window:
    case ProgramCommand::Help:
        out() << batchUsage();
        out().flush();
        return 0;
    case ProgramCommand::Report:
        return runReport(line, programFilePath);
    case ProgramCommand::Runs:
        return runsOnly(line, programFilePath);
    case ProgramCommand::Check:
        return runChecksOnly(line, programFilePath);
    case ProgramCommand::Confirm:
        return changeReport(
            line, QStringLiteral("--confirm"),
            [&](Engine& e, qint64 n) {
                // The lambda captures line by reference; changeReport calls it while line is still
                // alive.
                return e.confirmFinding(n, line.value(QStringLiteral("--finding")), line.value(QStringLiteral("--comment")));
            },
            programFilePath);
    case ProgramCommand::Approve:
        return changeReport(
            line, QStringLiteral("--approve"), [](Engine& e, qint64 n) { return e.approveReport(n); }, programFilePath);
    case ProgramCommand::Sent:
        return changeReport(
            line, QStringLiteral("--sent"), [](Engine& e, qint64 n) { return e.markSent(n); }, programFilePath);
    case ProgramCommand::Void:
        return changeReport(
            line, QStringLiteral("--void"),
            [&](Engine& e, qint64 n) { return e.voidReport(n, line.value(QStringLiteral("--reason"))); },
            programFilePath);
    case ProgramCommand::Files:
        return changeReport(
            line, QStringLiteral("--files"),
            [&](Engine& e, qint64 n) { return e.writeReportFiles(n, line.value(QStringLiteral("--to"))); },
            programFilePath);
    }
    // Reached only when the command is none of the enumerators handled above.
    return usageError(QStringLiteral("neznan ukaz"));
}
