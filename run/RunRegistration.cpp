/*
 * Registers one report run in the shared run register and records how it ends. claim() settles
 * runs whose process on this host is gone. It refuses while a live run is not taken over, then
 * reserves a number and withdraws if a lower-numbered live run got in concurrently.
 * removeLeftovers() then clears files of ended runs, using settled_ from claim(). delivering()
 * records output hashes after re-checking the delivery terms, and finished() or failed() closes
 * the record; these three do nothing unless a number was reserved.
 */
#include "run/RunRegistration.h"

#include "base/platform/Platform.h"
#include "run/Dates.h"
#include "run/OutputFiles.h"
#include "run/PrintableText.h"
#include "run/ProtectedFiles.h"

#include <QFileInfo>
#include <limits>
#include <stdexcept>

RunIdentity thisProcess() {
    RunIdentity id;
    id.user = QString::fromStdString(platform::userName());
    id.host = QString::fromStdString(platform::computerName());
    id.process = platform::currentProcessId();
    return id;
}

bool runProcessGone(const store::RunRecord& run, const RunIdentity& self) {
    // A process on another host cannot be checked from here, so such runs are never called gone.
    if (run.host != self.host) return false;
    if (run.process == self.process) return true;
    return !platform::processRunning(run.process);
}

QString runInProgressMessage(const store::RunRecord& other) {
    return QStringLiteral("Poročilo št. %1 že izdeluje %2 na računalniku %3 (proces %4) od %5; počakajte, da se "
                          "konča.")
        .arg(other.number)
        .arg(printableText(other.user), printableText(other.host))
        .arg(other.process)
        .arg(other.started.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

bool outputsDelivered(const store::RunRecord& run) {
    // Hashes are stored space-separated in the order workbook, trace file, findings workbook. Any
    // count other than three means not delivered.
    const QStringList hashes = run.outputHashes.split(u' ', Qt::SkipEmptyParts);
    const QStringList paths{run.workbook, run.traceFile, run.checksWorkbook};
    if (hashes.size() != paths.size()) return false;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Only the third place may hold "-" for no findings workbook. A "-" elsewhere is compared
        // as a hash.
        if (hashes[i] == QLatin1String("-") && i == 2) continue;
        if (paths[i].isEmpty() || fileSha256(paths[i]) != hashes[i]) return false;
    }
    return true;
}

std::optional<QString> RunRegistration::settle(const store::RunRecord& run, const QString& why) {
    // Only a delivering run whose outputs all still match is finished. Any other run, including a
    // delivering one with a changed file, goes to abandon(), whose result is passed back.
    if (run.state == store::runstate::delivering() && outputsDelivered(run)) {
        register_.markFinished(run.number, run.detailRows, run.reportRows,
                               QStringLiteral("outputs found in place by a later run (%1)").arg(why));
        return std::nullopt;
    }
    return register_.abandon(run.number, why);
}

bool RunRegistration::delivered(qint64 number) {
    const auto run = register_.find(number);
    if (!run) return false;
    // A delivering run counts only while its files still hash as recorded.
    return store::runstate::complete(run->state) || run->state == store::runstate::voided() ||
           (run->state == store::runstate::delivering() && outputsDelivered(*run));
}

std::optional<QString> RunRegistration::claim(store::RunRecord record, const TakeOver& takeOver) {
    // The register table is ensured before it is read.
    store::ensureRunRegister(ctx_.db);
    // settled_ is rebuilt on every claim, so removeLeftovers() sees only the runs this claim
    // ended.
    settled_.clear();
    for (const store::RunRecord& other : register_.running()) {
        if (runProcessGone(other, self_)) {
            // nullopt means settle() finished or abandoned the run here, so its files become
            // cleanup candidates. A run whose state changed meanwhile is left out.
            if (!settle(other, QStringLiteral("the process ended without finishing the run")))
                settled_.append(other);
        } else if (other.host == self_.host) {
            // Its process lives: it is in progress, whatever the operator would answer.
            return runInProgressMessage(other);
        } else if (takeOver && takeOver(other)) {
            // If the taken-over run already ended on its own, the operator is told. It is not
            // added to settled_, so its files are not cleared.
            if (const auto now = settle(other, QStringLiteral("taken over by %1 on %2").arg(self_.user, self_.host)))
                ctx_.op.showMessage(QStringLiteral("Izdelava poročila št. %1 se je medtem končala (%2): ni prevzeta, "
                                                   "njene vrstice ostanejo.")
                                        .arg(other.number)
                                        .arg(printableText(*now)));
            else
                settled_.append(other);
        } else {
            return runInProgressMessage(other);
        }
    }
    record.user = self_.user;
    record.host = self_.host;
    record.process = self_.process;
    record.started = QDateTime::currentDateTime();
    // User, host, process and start time are set before reserving, so later claims can judge
    // whether this run is alive.
    const qint64 number = register_.reserve(record);
    // Two runs that both found the way free: the one with the lower number goes on, the other
    // withdraws before it has written anything.
    for (const store::RunRecord& other : register_.running()) {
        // Only runs numbered below this one are considered. The break at the first one not below
        // relies on running() listing in ascending number order.
        if (other.number >= number) break;
        if (runProcessGone(other, self_)) continue;
        // The reservation is given back before anything is written. Runs found dead are skipped,
        // as they cannot go on.
        register_.release(number);
        return runInProgressMessage(other);
    }
    number_ = number;
    return std::nullopt;
}

void RunRegistration::removeLeftovers(const QStringList& folders) {
    QStringList where;
    // A dead run's files are where it wrote, whatever folder the new run writes to.
    for (const store::RunRecord& run : std::as_const(settled_))
        for (const QString& path : {run.workbook, run.traceFile, run.checksWorkbook})
            if (!path.isEmpty()) where.append(QFileInfo(path).absolutePath());
    where.append(folders);
    GoneOwners gone;
    // A number counts as ended only when the register holds it and it is no longer unfinished. An
    // unknown number, or a failed read, keeps its files.
    gone.runEnded = [this](qint64 number) {
        try {
            const auto run = register_.find(number);
            // A number the register does not know is not known to be dead.
            return run && !run->unfinished();
        } catch (const std::exception&) {
            return false; // the register cannot say: the files stay for a later run
        }
    };
    gone.processes = claimed();
    removeStaleTemporaries(
        where, [this](qint64 number) { return delivered(number); }, gone);
}

void RunRegistration::delivering(const QString& outputHashes, const QString& checksWorkbook) {
    if (!claimed()) return;
    const DeliveryTerms& terms = terms_;
    // decide runs inside markDelivering, so the checks and the state change read the same register
    // contents. It yields either a refusal or the sent report a revision revises.
    auto decide = [&]() -> store::DeliveryDecision {
        store::DeliveryDecision decision;
        const QList<store::RunRecord> runs = register_.list(std::numeric_limits<int>::max());
        for (const QString& output : terms.outputs)
            if (const auto owner = reportProtecting(runs, output, number_)) {
                decision.refusal = protectedFileMessage(output, *owner) +
                                   QStringLiteral(": izdelava poročila št. %1 ni predana, prejšnje datoteke ostanejo.")
                                       .arg(number_);
                return decision;
            }
        // Without a period start, the check against sent reports is skipped.
        if (!terms.from.isValid()) return decision;
        // The newest report of the period marked sent while this run worked.
        for (const store::RunRecord& run : runs) {
            // Skips this run, the report it already revises, and any report not sent for exactly
            // the same period. The first remaining match decides, and the loop stops.
            if (run.number == number_ || run.number == terms.revises || run.state != store::runstate::sent() ||
                run.periodFrom != terms.from || run.periodTo != terms.to)
                continue;
            if (terms.revision) {
                decision.revises = run.number;
            } else {
                decision.refusal =
                    QStringLiteral("Poročilo za obdobje %1 - %2 je bilo med izdelavo označeno kot poslano: št. %3 "
                                   "(%4, %5). Izdelava poročila št. %6 ni predana, prejšnje datoteke ostanejo; "
                                   "nova izdelava je popravek poslanega poročila (v paketnem načinu z --revision).")
                        .arg(shortDateText(terms.from), shortDateText(terms.to))
                        .arg(run.number)
                        .arg(printableText(run.sentBy), run.sentAt.toString(QStringLiteral("d.M.yyyy HH:mm:ss")))
                        .arg(number_);
            }
            break;
        }
        return decision;
    };
    QString refusal;
    if (!register_.markDelivering(number_, outputHashes, checksWorkbook, decide, &refusal)) {
        // A refusal from decide becomes the exception text. An empty one means the register no
        // longer shows the run as running.
        if (!refusal.isEmpty()) throw std::runtime_error(refusal.toStdString());
        throw std::runtime_error(QStringLiteral("Izdelave poročila št. %1 register ne kaže več kot tekoče (prevzeta?): "
                                                "datoteke poročila niso zamenjane.")
                                     .arg(number_)
                                     .toStdString());
    }
}

void RunRegistration::finished(qint64 detailRows, qint64 reportRows) {
    if (!claimed()) return;
    // false means the record was not updated. The state is then read again before giving up.
    if (register_.markFinished(number_, detailRows, reportRows)) return;
    // Another run that took this one over may have found its outputs in place and finished it already.
    if (const auto now = register_.find(number_); now && now->state == store::runstate::finished()) return;
    throw std::runtime_error(
        QStringLiteral("Izdelave poročila št. %1 register ne kaže več kot tekoče (prevzeta?).").arg(number_).toStdString());
}

void RunRegistration::failed(const QString& message, qint64 detailRows) {
    if (!claimed()) return;
    try {
        // Errors here are swallowed, so the caller keeps the run's own failure rather than a
        // register error.
        register_.markFailed(number_, message, detailRows, -1);
    } catch (const std::exception&) {
        // The register cannot be written now (connection lost, database read-only).
    }
}
