/*
 * Moves a report through its month-end in the run register: confirming its warnings, approving it,
 * marking it sent and voiding it. It also reads the approval policy, carries earlier confirmations
 * onto a new run and checks a new run against reports already sent for its period. Each change
 * runs inside guarded, which turns a thrown error into a refusal. Each change reads the report,
 * refuses when its state is not the one the change starts from, and then calls moveState with the
 * allowed prior states. When moveState fails because another operator moved the report first,
 * movedMeanwhile reads the report again to explain why. The order is finished, then approved, then
 * sent; void is allowed from any of these three states.
 */
#include "engine/Engine.h"

#include "base/CountedText.h"
#include "checks/ChecksWorkbook.h"
#include "engine/TextLimits.h"
#include "run/Dates.h"
#include "run/MonthEnd.h"
#include "run/OutputFiles.h"
#include "run/PrintableText.h"
#include "run/ProtectedFiles.h"
#include "run/TextFile.h"
#include "store/Confirmations.h"
#include "store/KeptFiles.h"
#include "store/Settings.h"
#include "store/SqlError.h"

#include <algorithm>
#include <limits>
#include <QFileInfo>
#include <QSet>

// The month-end of a report: confirmations of its warnings, approval, the sent mark, void, and the
// revision of a sent period.

namespace {

/// "1 opozorilo ni potrjeno", "2 opozorili nista potrjeni", "3 opozorila niso potrjena", "5 opozoril ni potrjenih".
constexpr CountForms unconfirmedWarnings{"opozorilo ni potrjeno", "opozorili nista potrjeni", "opozorila niso potrjena",
                                         "opozoril ni potrjenih"};

QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("d.M.yyyy HH:mm:ss"));
}

/// How a report stands now, for a refusal: "je poslano (ana, 3.6.2024 10:00:00)".
QString standing(const store::RunRecord& run) {
    // With no recorded mover, the text is only "je " and the state caption, with no name or time
    // in brackets.
    const QString by = run.movedBy();
    return QStringLiteral("je %1").arg(store::runStateCaption(run.state)) +
           (by.isEmpty() ? QString()
                         : QStringLiteral(" (%1, %2)").arg(printableText(by), timeText(run.movedAt())));
}

QString notRegistered(qint64 report) {
    return QStringLiteral("Poročila št. %1 ni v registru izdelav.").arg(report);
}

/// The refusal of a change that found the report in another state than it needs.
ReportChange refused(const QString& what, const store::RunRecord& run) {
    // For example, approving report 7 when it is already sent gives "Poročila št. 7 ni mogoče
    // odobriti: je poslano (…)".
    return {false,
            QStringLiteral("Poročila št. %1 ni mogoče %2: %3.").arg(run.number).arg(what, standing(run))};
}

/// The refusal of a change another operator made impossible meanwhile (the report read again).
ReportChange movedMeanwhile(const QString& what, qint64 report, store::RunRegister& reg) {
    // The report is read again after moveState failed, so the message shows the state that won. If
    // the row is gone by now, the refusal is the not-registered text instead.
    const auto now = reg.find(report);
    if (!now) return {false, notRegistered(report)};
    return {false,
            QStringLiteral("Poročila št. %1 ni mogoče %2: medtem %3.").arg(report).arg(what, standing(*now))};
}

/// Runs a month-end change; a failing statement becomes the refusal's message.
template <typename Change> ReportChange guarded(Change&& change) {
    // The narrower catches come first, so an SQL failure reports its reason and statement and a
    // kept-file failure reports its own message. Any other std::exception gives its what().
    // Exceptions of other types are not caught here.
    try {
        return change();
    } catch (const store::SqlError& e) {
        return {false, e.reason() + u'\n' + e.statement()};
    } catch (const store::KeptFileError& e) {
        return {false, e.message()};
    } catch (const std::exception& e) {
        return {false, QString::fromStdString(e.what())};
    }
}

/// Why the kept files of a report are not the ones its run delivered: the workbook or TEVRA.TXT is
/// missing, or a file's SHA-256 is not the one the register recorded (OUTPUT_HASHES). Each file's
/// bytes were checked against its own SHA-256 when read.
std::optional<QString> keptFilesProblem(qint64 report, const QList<store::KeptFile>& kept,
                                        const QStringList& delivered) {
    const QString start = QStringLiteral("Poročila št. %1 ni mogoče označiti kot poslanega: ").arg(report);
    // The first two kept files must be the workbook and then the trace file, in that order. Fewer
    // than two files, or either role out of place, refuses before any hash is compared.
    if (kept.size() < 2 || kept[0].role != store::KeptRole::Workbook || kept[1].role != store::KeptRole::TraceFile)
        return start + QStringLiteral("v bazi ni shranjen njegov delovni zvezek in TEVRA.TXT.");
    for (const store::KeptFile& f : kept) {
        // A role's numeric value minus one is its position in the space-separated OUTPUT_HASHES.
        // For example, with two recorded hashes, a kept file whose role value is 3 gives position
        // 2. That is past the list, so it is refused like a differing hash.
        const qsizetype i = static_cast<int>(f.role) - 1;
        if (i >= delivered.size() || delivered[i] != f.sha256)
            return start + QStringLiteral("shranjena datoteka %1 ni tista, katere SHA-256 je izdelava zapisala v "
                                          "register.")
                               .arg(f.name);
    }
    return std::nullopt;
}

} // namespace

// When the settings read throws, values stays empty and failure holds the reason, so
// approvalPolicyOf can refuse.
ApprovalPolicy Engine::approvalPolicy() {
    std::optional<QStringList> values;
    QString failure;
    try {
        values = store::settingValues(db_, QLatin1String(kFourEyesSetting));
    } catch (const store::SqlError& e) {
        failure = e.reason();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    ApprovalFileLine file;
    // The file in the program folder is consulted only when the setting read succeeded but
    // returned no values. A database failure never falls back to the file.
    if (values && values->isEmpty()) {
        QString text;
        switch (readConfigFile(state_.programFolder + QLatin1String(kApprovalSettingsFile), &text)) {
        case ReadResult::Ok:
            file.fourEyes = fourEyesFileValue(text);
            break;
        // A missing file leaves the file line at its defaults. Only an unreadable file or a path
        // that is not a regular file marks it unreadable.
        case ReadResult::Missing:
            break;
        case ReadResult::Unreadable:
        case ReadResult::NotRegular:
            file.unreadable = true;
            break;
        }
    }
    return approvalPolicyOf(values, failure, file);
}

std::optional<store::RunRecord> Engine::sentReportOfPeriod(const QDate& from, const QDate& to) {
    return store::RunRegister(db_).latestOfPeriod(from, to, {store::runstate::sent()});
}

ReportFindings Engine::reportFindings(qint64 report) {
    ReportFindings findings;
    const ChecksOutcome checks = checkReport(report, std::nullopt, QString());
    // The result is copied into a shared const object, so whoever holds the findings cannot change
    // the check result.
    if (checks.result) findings.result = std::make_shared<const ReportCheckResult>(*checks.result);
    findings.failure = checks.failure;
    try {
        // The workbook path comes from the register and is empty when the report is not
        // registered.
        if (const auto run = store::RunRegister(db_).find(report)) findings.workbook = run->checksWorkbook;
    } catch (const std::exception&) {
        // The register cannot say where the workbook went: the findings stand without it.
    }
    return findings;
}

void Engine::carryConfirmations(const ReportRun& run, ReportCheckResult& result) {
    const QList<store::Confirmation> earlier =
        store::Confirmations(db_).earlierOfPeriod(run.period.from, run.period.to, run.number);
    QList<store::Confirmation> carried;
    QSet<QString> taken;
    // Only warnings carry over, because errors are never confirmed. The taken set keeps two
    // findings with the same id from producing two carried rows.
    for (const Finding& f : result.findings) {
        if (f.severity != Severity::Warning) continue;
        const QString id = findingId(f);
        if (taken.contains(id)) continue;
        // The newest earlier report's confirmation of the same finding: same row key, same values.
        for (const store::Confirmation& c : earlier) {
            if (c.findingId != id) continue;
            store::Confirmation copy = c;
            // The copy belongs to the new run, and carriedFrom keeps the report that was
            // originally confirmed.
            copy.report = run.number;
            copy.carriedFrom = c.report;
            carried.append(copy);
            taken.insert(id);
            break;
        }
    }
    // The carried rows are stored before they are attached to the result. If storing throws, the
    // result shows no confirmations that the database lacks.
    store::Confirmations(db_).addCarried(carried);
    result.attach(carried);
}

std::optional<RunResult> Engine::checkAgainstSentReports(const RunInput& input, const QString& checksPath,
                                                         store::RunRecord& record) {
    store::RunRegister reg(db_);
    // A report kept as delivered (approved, sent, void after it was sent) is never changed by the
    // program: its workbook and findings workbook are not outputs of another run.
    const QList<store::RunRecord> runs = reg.list(std::numeric_limits<int>::max());
    // The findings workbook path is only tested when checks will run; otherwise an empty path is
    // tested in its place.
    for (const QString& path : {input.outputPath, input.runChecks ? checksPath : QString()}) {
        if (const auto owner = reportProtecting(runs, path)) {
            const QString message = protectedFileMessage(path, *owner) + QStringLiteral("; izberite drugo ime.");
            op_.showMessage(message);
            return RunResult{RunStatus::InputRejected, message};
        }
    }
    const auto sent = reg.latestOfPeriod(input.from, input.to, {store::runstate::sent()});
    if (!sent) return std::nullopt;
    const QString about = QStringLiteral("Poročilo za obdobje %1 - %2 je bilo poslano: št. %3 (%4, %5).")
                              .arg(shortDateText(input.from), shortDateText(input.to))
                              .arg(sent->number)
                              .arg(printableText(sent->sentBy), timeText(sent->sentAt));
    // There are three outcomes. An explicit false refuses and names --revision. No value asks the
    // operator, with yes as the default, and a No rejects with an empty message. A true value goes
    // straight on.
    if (input.revision == false) {
        const QString message =
            about + QStringLiteral(" Nova izdelava je njegov popravek: ponovite z --revision.");
        op_.showMessage(message);
        return RunResult{RunStatus::InputRejected, message};
    }
    if (!input.revision &&
        !op_.askQuestion(
            QStringLiteral("Popravek poročila"),
            about + QChar(13) +
                QStringLiteral("Naj bo nova izdelava popravek poročila št. %1?").arg(sent->number),
            true))
        return RunResult{RunStatus::InputRejected, QString()};
    // Returning nullopt lets the run continue, now linked in the register as the revision of the
    // sent report.
    record.revises = sent->number;
    return std::nullopt;
}

ReportChange Engine::confirmFinding(qint64 report, const QString& findingId, const QString& comment) {
    return guarded([&]() -> ReportChange {
        // A comment of spaces alone counts as empty. The stored comment is the trimmed text.
        if (comment.trimmed().isEmpty())
            return {false, QStringLiteral("Potrditev opozorila potrebuje komentar.")};
        if (const QString tooLong = lengthProblem(comment, kConfirmationCommentLimit); !tooLong.isEmpty())
            return {false, QStringLiteral("Komentar potrditve je predolg: %1.").arg(tooLong)};
        store::RunRegister reg(db_);
        const auto run = reg.find(report);
        if (!run) return {false, notRegistered(report)};
        // Confirmations are only taken on finished reports. Approved, sent or void reports are
        // refused.
        if (run->state != store::runstate::finished()) return refused(QStringLiteral("spreminjati"), *run);
        // The checks run again now, so the finding is looked up in the report's current findings
        // and not in a stored list.
        ChecksOutcome checks = checkReport(report, std::nullopt, QString());
        if (!checks.result) return {false, checks.failure};
        const auto found =
            std::find_if(checks.result->findings.begin(), checks.result->findings.end(),
                         [&](const Finding& f) { return ::findingId(f) == findingId.trimmed(); });
        if (found == checks.result->findings.end())
            return {false, QStringLiteral("Poročilo št. %1 nima ugotovitve %2.")
                               .arg(report)
                               .arg(printableText(findingId))};
        if (found->severity != Severity::Warning)
            return {false,
                    QStringLiteral(
                        "Ugotovitev %1 ni opozorilo: potrdijo se le opozorila (napake je treba popraviti).")
                        .arg(findingId)};
        store::Confirmation c;
        c.report = report;
        // The id is taken from the finding itself, not from the operator's text, so stray spaces
        // never reach the database.
        c.findingId = ::findingId(*found);
        c.ruleId = found->ruleId;
        c.rowKey = found->key.text();
        c.field = found->field;
        c.value = findingValueText(*found);
        c.by = operatorName_;
        c.at = QDateTime::currentDateTime();
        c.comment = comment.trimmed();
        // add checks the report's state and earlier confirmations itself. ReportNotFinished means
        // the report moved after it was read above.
        switch (store::Confirmations(db_).add(c)) {
        case store::Confirmations::Added::ReportNotFinished:
            return movedMeanwhile(QStringLiteral("spreminjati"), report, reg);
        case store::Confirmations::Added::AlreadyConfirmed:
            return {
                false,
                QStringLiteral("Ugotovitev %1 poročila št. %2 je že potrjena.").arg(c.findingId).arg(report)};
        case store::Confirmations::Added::Done:
            break;
        }
        QString message =
            QStringLiteral("Ugotovitev %1 poročila št. %2 je potrjena.").arg(c.findingId).arg(report);
        // From here on the confirmation is stored and every outcome reports success. Only the
        // rewrite of the findings workbook can still fail.
        if (run->checksWorkbook.isEmpty()) return {true, message};
        // The findings workbook is written again to show the confirmation, unless the same file is
        // one a report kept as delivered recorded (an earlier run with the same output path).
        std::optional<store::RunRecord> owner;
        try {
            owner = reportProtecting(reg, run->checksWorkbook, report);
        } catch (const std::exception& e) {
            return {true,
                    message + QStringLiteral(" Delovni zvezek kontrol %1 ni zapisan znova: registra izdelav ni mogoče "
                                             "prebrati (%2).")
                                  .arg(printableText(run->checksWorkbook), QString::fromStdString(e.what())),
                    true};
        }
        if (owner)
            return {true, message + QStringLiteral(" Delovni zvezek kontrol %1 ostane, kakršen je: pripada tudi "
                                                   "poročilu št. %2, ki je %3.")
                                        .arg(printableText(run->checksWorkbook))
                                        .arg(owner->number)
                                        .arg(protectedStanding(*owner))};
        // The confirmation is attached to the finding only after the protection check, so a
        // protected workbook is never rewritten with it.
        found->confirmation = c;
        if (const QString failure = writeChecksWorkbook(run->checksWorkbook, *checks.result); !failure.isEmpty())
            return {true,
                    message + QStringLiteral(" Potrditev je zapisana, delovnega zvezka kontrol %1 pa ni bilo mogoče "
                                             "zapisati znova: %2")
                                  .arg(printableText(run->checksWorkbook), failure),
                    true};
        return {true, message};
    });
}

ReportChange Engine::approveReport(qint64 report) {
    return guarded([&]() -> ReportChange {
        const QString what = QStringLiteral("odobriti");
        store::RunRegister reg(db_);
        const auto run = reg.find(report);
        if (!run) return {false, notRegistered(report)};
        if (run->state != store::runstate::finished()) return refused(what, *run);
        // The policy is the database's as this approval finds it, never what start-up read.
        const ApprovalPolicy policy = approvalPolicy();
        if (!policy.refusal.isEmpty())
            return {false, QStringLiteral("Poročila št. %1 ni mogoče odobriti: ").arg(report) + policy.refusal};
        // The names are compared ignoring case, so "ANA" approving a report made by "ana" is
        // refused.
        if (policy.fourEyes && run->user.compare(operatorName_, Qt::CaseInsensitive) == 0)
            return {false,
                    QStringLiteral(
                        "Poročila št. %1 ni mogoče odobriti: izdelal ga je %2, odobri ga lahko le drug "
                        "uporabnik (TEVRA_SETTINGS.%3=yes).")
                        .arg(report)
                        .arg(printableText(run->user), QLatin1String(kFourEyesSetting))};
        const ChecksOutcome checks = checkReport(report, std::nullopt, QString());
        if (!checks.result) return {false, checks.failure};
        // Errors are checked before warnings, so a report with both is refused for its errors.
        if (const int errors = checks.result->errors())
            return {false,
                    QStringLiteral("Poročila št. %1 ni mogoče odobriti: kontrole so našle napake (%2).")
                        .arg(report)
                        .arg(errors)};
        if (const int open = checks.result->unconfirmedWarnings())
            return {false, QStringLiteral("Poročila št. %1 ni mogoče odobriti: %2.")
                               .arg(report)
                               .arg(countedText(open, unconfirmedWarnings))};
        // The move is allowed only from finished and records policy.recorded with the approval. It
        // fails when another operator moved the report first.
        if (!reg.moveState(report, {store::runstate::approved(),
                                    {store::runstate::finished()},
                                    operatorName_,
                                    {},
                                    {},
                                    policy.recorded}))
            return movedMeanwhile(what, report, reg);
        return {true, QStringLiteral("Poročilo št. %1 je odobreno.").arg(report)};
    });
}

ReportChange Engine::markSent(qint64 report) {
    return guarded([&]() -> ReportChange {
        const QString what = QStringLiteral("označiti kot poslanega");
        store::RunRegister reg(db_);
        const auto run = reg.find(report);
        if (!run) return {false, notRegistered(report)};
        if (run->state != store::runstate::approved()) return refused(what, *run);
        // OUTPUT_HASHES holds one hash per delivered file, separated by spaces. Empty parts are
        // dropped.
        const QStringList delivered = run->outputHashes.split(u' ', Qt::SkipEmptyParts);
        QStringList hashes;
        // The files kept at delivery are what was sent, whatever became of the files in place since.
        const QList<store::KeptFile> kept = store::KeptFiles(db_).of(report);
        if (!kept.isEmpty()) {
            if (const auto problem = keptFilesProblem(report, kept, delivered)) return {false, *problem};
            // With kept files verified, hashes starts with their two hashes. The loop below then
            // starts at 2 and skips the files in place.
            hashes = {kept[0].sha256, kept[1].sha256};
        } else if (delivered.isEmpty()) {
            return {false, QStringLiteral("Poročila št. %1 ni mogoče označiti kot poslanega: baza nima ne njegovih "
                                          "datotek ne njihovih SHA-256 (izdelala ga je prejšnja različica programa), "
                                          "zato ni mogoče dokazati, katere datoteke so bile poslane. Izdelajte "
                                          "popravek: novo izdelavo poročila za isto obdobje.")
                               .arg(report)};
        }
        // A report of an earlier version, without kept files: the hashes recorded are those of the
        // files as they are now, and they must be this report's files: a workbook edited since, or
        // TEVRA.TXT of a later run, is not what its run delivered.
        const QStringList paths{run->workbook, run->traceFile};
        // Without kept files, both files in place are hashed. Each is compared with the recorded
        // hash only where one exists. For example, with one recorded hash, the workbook must match
        // it, while TEVRA.TXT is only hashed.
        for (qsizetype i = hashes.size(); i < paths.size(); ++i) {
            // A path that is not a regular file, or one whose hash comes back empty, refuses and
            // names the file.
            const QString hash = QFileInfo(paths[i]).isFile() ? fileSha256(paths[i]) : QString();
            if (hash.isEmpty())
                return {false, QStringLiteral("Poročila št. %1 ni mogoče označiti kot poslanega: %2 ni.")
                                   .arg(report)
                                   .arg(paths[i])};
            if (i < delivered.size() && delivered[i] != hash)
                return {false,
                        QStringLiteral(
                            "Poročila št. %1 ni mogoče označiti kot poslanega: %2 ni več taka, kot jo je "
                            "izdelalo (spremenjena ali zamenjana s kasnejšo izdelavo).")
                            .arg(report)
                            .arg(paths[i])};
            hashes.append(hash);
        }
        // The hashes recorded as sent are the ones checked above, joined by spaces in workbook,
        // then TEVRA.TXT order.
        if (!reg.moveState(report, {store::runstate::sent(),
                                    {store::runstate::approved()},
                                    operatorName_,
                                    {},
                                    hashes.join(u' ')}))
            return movedMeanwhile(what, report, reg);
        return {true, QStringLiteral("Poročilo št. %1 je označeno kot poslano.").arg(report)};
    });
}

ReportChange Engine::voidReport(qint64 report, const QString& reason) {
    return guarded([&]() -> ReportChange {
        const QString what = QStringLiteral("razveljaviti");
        // As with confirmations, a reason of spaces alone is refused and the stored reason is
        // trimmed.
        if (reason.trimmed().isEmpty())
            return {false, QStringLiteral("Razveljavitev poročila potrebuje razlog.")};
        if (const QString tooLong = lengthProblem(reason, kVoidReasonLimit); !tooLong.isEmpty())
            return {false, QStringLiteral("Razlog razveljavitve je predolg: %1.").arg(tooLong)};
        store::RunRegister reg(db_);
        const auto run = reg.find(report);
        if (!run) return {false, notRegistered(report)};
        // The same list of states is both the precondition checked here and the set of prior
        // states moveState accepts.
        const QStringList from{store::runstate::finished(), store::runstate::approved(),
                               store::runstate::sent()};
        if (!from.contains(run->state)) return refused(what, *run);
        if (!reg.moveState(report, {store::runstate::voided(), from, operatorName_, reason.trimmed(), {}}))
            return movedMeanwhile(what, report, reg);
        return {true, QStringLiteral("Poročilo št. %1 je razveljavljeno.").arg(report)};
    });
}
