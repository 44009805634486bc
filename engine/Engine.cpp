#include "engine/Engine.h"

#include "aggregate/ReportSteps.h"
#include "checks/ChecksWorkbook.h"
#include "collect/DetailRows.h"
#include "review/ReviewData.h"
#include "rules/ReporterIdentity.h"
#include "run/ConfigFiles.h"
#include "run/Credentials.h"
#include "run/Dates.h"
#include "run/MonthEnd.h"
#include "run/OutputFiles.h"
#include "run/PrintableText.h"
#include "run/ProtectedFiles.h"
#include "run/ReferenceData.h"
#include "run/ReportNumber.h"
#include "run/RunRegistration.h"
#include "run/StepErrors.h"
#include "run/TextFile.h"
#include "store/Aliases.h"
#include "store/KeptFiles.h"
#include "store/RunRegister.h"
#include "store/Settings.h"
#include "store/WorkTables.h"
#include "workbook/ReportOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

QString busyMessage() { return QStringLiteral("Obdelava že poteka. Počakajte, da se konča."); }

namespace {

/// Runs the reading part of the checks of report `idPor`; a failure is kept in `outcome` in the
/// words the operator is told.
template <typename Work>
void readChecks(ChecksOutcome& outcome, qint64 idPor, Work&& work) {
    try {
        work();
    } catch (const store::SqlError& e) {
        outcome.failure = QStringLiteral("Kontrole poročila %1 niso uspele: ").arg(idPor) + e.reason() + QStringLiteral("\n") + e.statement();
    } catch (const std::exception& e) {
        outcome.failure = QStringLiteral("Kontrole poročila %1 niso uspele: ").arg(idPor) + QString::fromStdString(e.what());
    }
}

/// Records where the findings workbook went, or why it could not be written (`reason`).
void keepChecksWorkbook(ChecksOutcome& outcome, const QString& path, const QString& reason) {
    if (reason.isEmpty())
        outcome.workbook = path;
    else
        outcome.failure = QStringLiteral("Delovnega zvezka kontrol ni bilo mogoče shraniti v ") + path + QStringLiteral(": ") + reason;
}

/// The delivered files of a run as it keeps them: each temporary's bytes under its target's name,
/// in the order of the register's hashes (workbook, TEVRA.TXT, findings workbook).
QList<store::KeptFile> deliveredFiles(const QList<Replacement>& files) {
    QList<store::KeptFile> kept;
    for (qsizetype i = 0; i < files.size(); ++i)
        kept.append(store::readDeliveredFile(files[i].temporary, static_cast<store::KeptRole>(i + 1),
                                             QFileInfo(files[i].target).fileName()));
    return kept;
}

/// The register's OUTPUT_HASHES of the delivered files ("-" for a findings workbook not written).
QString deliveredHashesText(const QList<store::KeptFile>& files) {
    QStringList hashes;
    for (const store::KeptFile& f : files) hashes.append(f.sha256);
    while (hashes.size() < 3) hashes.append(QStringLiteral("-"));
    return hashes.join(u' ');
}

/// The first configuration file of the program that exists but is not a regular file; empty when none.
QString irregularConfigFile(const QString& folder) {
    for (const char* name : {"TEVRA.INI", "idpogi.INI", "PREKNJIZBE.CONF", "ALIASES.INI", kCheckSettingsFile,
                             kApprovalSettingsFile, "ZEL.INI", "../ZEL.INI", "../../ZEL.INI"}) {
        const QString path = folder + QLatin1String(name);
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) return QDir::cleanPath(path);
    }
    return {};
}

} // namespace

QString connectionFailureMessage(const QString& alias, const store::AliasDefinition* definition,
                                 const QString& reason, const QString& password) {
    QString text = QStringLiteral("Prijava v bazo z aliasom ") + alias + QStringLiteral(" ni uspela!");
    QString details;
    if (!reason.trimmed().isEmpty()) details += u'\n' + reason.trimmed();
    if (!definition)
        details += QStringLiteral("\nAlias ") + alias + QStringLiteral(" ni opisan v datoteki ALIASES.INI.");
    else if (definition->kind == store::AliasDefinition::Kind::Sqlite)
        details += QStringLiteral("\nDatoteka baze: ") + definition->database;
    else
        details += QStringLiteral("\nVir podatkov ODBC: ") + definition->database;
    // A connection string or a driver's message may carry the password: it is never shown.
    static const QRegularExpression secret(QStringLiteral("\\b(PWD|PASSWORD)\\s*=\\s*[^;\\n]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    details.replace(secret, QStringLiteral("\\1=***"));
    if (!password.isEmpty()) details.replace(password, QStringLiteral("***"));
    return text + details;
}

QString Engine::accessPath() const {
    if (!aliasDefinition_) return QString();
    return aliasDefinition_->kind == store::AliasDefinition::Kind::Sqlite ? QStringLiteral("SQLite")
                                                                          : QStringLiteral("ODBC");
}

Engine::Engine(Operator& op, QString programFolder)
    : op_(op), trace_(programFolder), ctx_{db_, shown_, trace_} {
    state_.programFolder = std::move(programFolder);
    operatorName_ = thisProcess().user;
    // Within a step the rows are safe points too: every progress a step reports may end it there.
    shown_.setProgressCheck([this] {
        if (stopsWithinSteps_) stopPoint();
    });
    db_.setLoginCallback([this](store::LoginParams& params) {
        params.userName = state_.dbUser;
        params.password = state_.dbPassword;
    });
}

Engine::~Engine() = default;

std::unique_ptr<Engine> Engine::forAnotherThread(Operator& op) const {
    auto engine = std::make_unique<Engine>(op, state_.programFolder);
    engine->state_ = state_;
    engine->listProblems_ = listProblems_;
    engine->aliasDefinition_ = aliasDefinition_;
    engine->startedUp_ = startedUp_;
    engine->reportNumber_ = reportNumber_;
    return engine;
}

qint64 Engine::refreshReportNumber() {
    try {
        if (ensureConnected()) showReportNumber(nextReportNumber(ctx_));
    } catch (const std::exception&) {
        // The number shown stays; the next run reads it again when it reserves one.
    }
    return reportNumber_;
}

bool Engine::enterBusy() {
    if (busy_) return false;
    busy_ = true;
    return true;
}

StartUpResult Engine::startUp(const QStringList& arguments, const QDate& today) {
    StartUpResult result;
    if (startedUp_) return result;
    startedUp_ = true;
    op_.setBusy(true);
    op_.processEvents();

    const QString folder = state_.programFolder;
    if (const QString refused = irregularConfigFile(folder); !refused.isEmpty()) {
        op_.showMessage(QStringLiteral("Datoteka ") + refused +
                        QStringLiteral(" ni navadna datoteka (cev, naprava ali mapa): ni prebrana, program se ustavi."));
        op_.requestTermination();
        return result;
    }
    result.outputPath = readOutputPath(folder);
    listProblems_.clear();
    state_.reference.documentTypeExclusions = readDocumentTypeExclusions(folder, &listProblems_);
    state_.reference.contractExclusions = readContractExclusions(folder, &listProblems_);
    for (const ListFileProblem& p : std::as_const(listProblems_)) op_.showMessage(listFileProblemMessage(p));

    const ProposedPeriod period = proposedPeriod(today);
    result.dateFrom = period.from;
    result.dateTo = period.to;

    state_.dbAlias = QStringLiteral("LB");
    state_.dbUser = QStringLiteral("BEJIWG");
    state_.dbPassword = QStringLiteral("KDRWMO");
    QString environment;
    ReadZelCredentials(folder, state_.dbAlias, state_.dbUser, state_.dbPassword, environment);
    if (arguments.size() > 0) state_.dbAlias = arguments[0];
    if (arguments.size() > 1) state_.dbUser = arguments[1];
    if (arguments.size() > 2) state_.dbPassword = arguments[2];

    QString aliasText;
    QList<store::AliasFileProblem> aliasProblems;
    QHash<QString, store::AliasDefinition> aliases;
    if (readConfigFile(folder + QStringLiteral("ALIASES.INI"), &aliasText) == ReadResult::Ok)
        aliases = store::parseAliases(aliasText, folder, &aliasProblems);
    for (const store::AliasFileProblem& p : std::as_const(aliasProblems))
        op_.showMessage(QStringLiteral("Neveljavna vrstica %1 v datoteki ALIASES.INI: %2").arg(p.line).arg(p.what));
    const auto definition =
        store::resolveAlias(aliases, state_.dbAlias, folder + QStringLiteral("demo/backoffice.db"));
    QString reason;
    if (!definition || !db_.open(state_.dbAlias, *definition, &reason)) {
        op_.showMessage(
            connectionFailureMessage(state_.dbAlias, definition ? &*definition : nullptr, reason, state_.dbPassword));
        op_.requestTermination();
        return result;
    }
    result.connected = true;
    aliasDefinition_ = definition;

    try {
        state_.reference.oracle = !db_.driverName().toUpper().contains(QLatin1String("DB2"));
        op_.stateChanged();
        op_.processEvents();
        const Activities activities = readActivities(ctx_);
        state_.activityCodes = activities.codes;
        state_.activityNames = activities.names;
        state_.reference.institutionName = readInstitutionName(ctx_);
        op_.stateChanged();
        op_.processEvents();
        state_.reference.euroChangeover = readEuroChangeover(ctx_);
        addLotColumns(db_);
        if (const QStringList missing = ensureWorkTableIndexes(db_); !missing.isEmpty())
            op_.showMessage(missingIndexesMessage(db_, missing));
        try {
            store::ensureRunRegister(db_);
        } catch (const store::SqlError& e) {
            if (store::runRegisterExists(db_)) throw; // it is there: its own message says what is wrong with it
            throw store::SqlError(e.statement(), QStringLiteral("Tabele ") + QLatin1String(store::kRunRegisterTable) +
                                                     QStringLiteral(" ni mogoče ustvariti (") + e.reason() +
                                                     QStringLiteral("); ustvarite jo s skripto runregister_*.sql."));
        }
        store::ensureConfirmations(db_);
        store::ensureSettings(db_);
        store::ensureKeptFiles(db_);
        ReporterIdentity reporter = readReporterIdentity(ctx_);
        state_.reference.reporterRegistration = reporter.registration;
        state_.reference.client = reporter.client;
        state_.reference.countries = std::move(reporter.countries);
        op_.stateChanged();
        op_.processEvents();
        reportNumber_ = 1; // kept when the database's highest number cannot be read
        showReportNumber(nextReportNumber(ctx_));
        result.completed = true;
    } catch (const store::SqlError& e) {
        op_.showMessage(e.reason());
        return result;
    } catch (const store::ReportNumberError& e) {
        op_.showMessage(e.message());
        return result;
    } catch (const std::exception& e) {
        op_.showMessage(QString::fromStdString(e.what()));
        return result;
    }
    op_.setBusy(false);
    op_.stateChanged();
    return result;
}

void Engine::showReportNumber(qint64 number) {
    reportNumber_ = number;
    op_.stateChanged();
}

ReportRun Engine::reviewOf(const ShownReport& report) const {
    ReportRun review = reportRun(report.number, report.from, report.to, report.sfdjvList, QString(), state_);
    review.perRowStatements = aliasDefinition_ && aliasDefinition_->perRowStatements;
    return review;
}

ReviewRows Engine::completeReview(const ShownReport& report) {
    const ReportRun review = reviewOf(report);
    const auto run = store::RunRegister(db_).find(report.number);
    if (!run || !run->keptAsDelivered()) {
        ReviewData(ctx_).complete(review);
        return {report.number, ReviewData::displayStatement(report.number), db_.connection()};
    }
    // The browser's detail rows of such a report are what it delivered: the review completes a copy.
    auto copy = std::make_unique<store::Database>();
    store::AliasDefinition memory;
    memory.database = QStringLiteral(":memory:");
    if (QString reason; !copy->open(QStringLiteral("PREGLED"), memory, &reason))
        throw store::SqlError(QString(), QStringLiteral("Kopije vrstic poročila za pregled ni mogoče narediti: ") + reason);
    ReviewData(ctx_).completeCopy(review, *copy);
    earlierReviewCopy_ = std::move(reviewCopy_);
    reviewCopy_ = std::move(copy);
    return {report.number, ReviewData::displayStatement(report.number), reviewCopy_->connection()};
}

ShownReport Engine::reportToReview(const QDate& from, const QDate& to, const QList<bool>& ticked) {
    ReviewData review(ctx_);
    if (std::optional<ShownReport> finished = review.lastFinishedReport()) {
        finished->origin = ShownReport::Origin::LatestFinished;
        return *finished;
    }
    // A database without a finished run: the newest rows, with the dates and boxes given.
    ShownReport report;
    report.from = from;
    report.to = to;
    report.sfdjvList = buildSfdjvList(state_.activityCodes, ticked);
    report.number = review.lastReportNumber();
    return report;
}

bool Engine::unfinishedRun(qint64 number) { return ReviewData(ctx_).unfinishedRun(number); }

RunResult Engine::runReport(const RunInput& input, bool showWorkbook) {
    BusyGuard busy(*this);
    if (!busy.acquired()) {
        op_.showNotice(busyMessage());
        return {RunStatus::Refused, busyMessage()};
    }
    RunResult result;
    shown_.clear();
    struct StopsWithinSteps {
        bool& allowed;
        ~StopsWithinSteps() { allowed = false; }
    } stopsEnd{stopsWithinSteps_};
    RunRegistration registration(ctx_);
    RunCounts counts;
    lastChecks_ = {};
    try {
        result = run(input, showWorkbook, registration, counts);
    } catch (const RunStopped& e) {
        result = {RunStatus::Stopped, e.reason};
        // Asked for: said without waiting for the operator (a batch run writes it to standard error).
        op_.showNotice(QStringLiteral("Izdelava poročila je prekinjena (%1).").arg(e.reason));
    } catch (const store::SqlError& e) {
        result = {RunStatus::Failed, e.reason() + QStringLiteral("\n") + e.statement()};
    } catch (const store::ReportNumberError& e) {
        result = {RunStatus::Failed, e.message()};
    } catch (const std::exception& e) {
        result = {RunStatus::Failed, QString::fromStdString(e.what())};
    }
    if (registration.claimed() && result.status != RunStatus::Written) {
        // A written report recorded its end itself, once its outputs were in place.
        try {
            if (result.status == RunStatus::NoData)
                registration.finished(0, 0);
            else if (result.status == RunStatus::StoppedAtUnsectored)
                registration.failed(QStringLiteral("stopped at the question about clients without a sector"),
                                    counts.detailRows);
            else
                registration.failed(result.message, counts.detailRows);
        } catch (const std::exception& e) {
            // Nothing of the report was delivered; the next run settles the register.
            op_.showMessage(QStringLiteral("Zapisa o izdelavi poročila ni mogoče shraniti: ") +
                            QString::fromStdString(e.what()));
        }
    }
    result.unshown = shown_.unshown(result.message);
    result.run = std::move(counts.run);
    result.reportRows = counts.reportRows;
    return result;
}

RunResult Engine::run(const RunInput& input, bool showWorkbook, RunRegistration& registration, RunCounts& counts) {
    auto reject = [&](const QString& message) {
        op_.showMessage(message);
        return RunResult{RunStatus::InputRejected, message};
    };
    if (!input.from.isValid() || !input.to.isValid()) return reject(QStringLiteral("Neveljavni datum!"));
    op_.showProgress(QStringLiteral("0"));
    const QString activities = buildSfdjvList(state_.activityCodes, input.ticked);
    if (input.outputPath.trimmed().isEmpty()) return reject(QStringLiteral("Izberi izhodno datoteko!"));
    if (input.to < input.from) return reject(QStringLiteral("Datum OD mora biti manjši od datuma DO!"));
    if (!listProblems_.isEmpty()) return reject(listFileProblemMessage(listProblems_.first()));
    if (const auto problem = outputPathProblem(input.outputPath, ownFiles()))
        return reject(QStringLiteral("Delovnega zvezka ni mogoče ustvariti: ") + input.outputPath +
                      QStringLiteral(": ") + *problem);
    const QString checksPath = checksWorkbookPath(input.outputPath);
    if (input.runChecks)
        if (const auto problem = outputPathProblem(checksPath, ownFiles()))
            return reject(QStringLiteral("Delovnega zvezka kontrol ni mogoče ustvariti: ") + checksPath +
                          QStringLiteral(": ") + *problem);
    op_.stepStarted(RunStep::Preparing);
    if (!ensureConnected()) return reject(QStringLiteral("Prijava v bazo z aliasom ") + state_.dbAlias + QStringLiteral(" ni uspela!"));
    stopPoint();

    reportNumber_ = 1; // kept when the database's highest number cannot be read
    showReportNumber(prepareReportRun(ctx_));
    store::RunRecord record;
    record.periodFrom = input.from;
    record.periodTo = input.to;
    record.activities = activities.simplified();
    record.workbook = QFileInfo(input.outputPath).absoluteFilePath();
    record.traceFile = state_.programFolder + QStringLiteral("TEVRA.TXT");
    if (auto refusal = checkAgainstSentReports(input, checksPath, record)) return std::move(*refusal);
    const auto refused = registration.claim(record, [&](const store::RunRecord& other) {
        if (input.takeOver) return *input.takeOver;
        return op_.askYesNo(runInProgressMessage(other) + QChar(13) +
                            QStringLiteral("Je ta izdelava prekinjena? Ali jo prevzamem?"));
    });
    // Only now that the register says which runs are dead: what they left where they wrote (a
    // replacement of a report that was delivered stays, any other is rolled back), and their
    // temporary files. A run in progress elsewhere keeps its files.
    registration.removeLeftovers({QFileInfo(input.outputPath).absolutePath(), state_.programFolder});
    if (refused) return {RunStatus::Failed, *refused}; // told by the window's error display, or the batch
    // Read again as the delivery is recorded: a report marked sent, or a file kept, while this run worked.
    registration.setDeliveryTerms({input.from, input.to, record.revises, input.revision == true || record.revises > 0,
                                   {record.workbook, input.runChecks ? checksPath : QString()}});
    showReportNumber(registration.number());
    stopPoint();

    // From here on every step works on this one value.
    ReportRun& built =
        counts.run.emplace(reportRun(registration.number(), input.from, input.to, activities, input.outputPath, state_));
    built.perRowStatements = input.perRowStatements || (aliasDefinition_ && aliasDefinition_->perRowStatements);
    const ReportRun& run = built;
    stopsWithinSteps_ = true;
    op_.stepStarted(RunStep::Collecting);
    const int rows = collectDetailRows(run, ctx_);
    counts.detailRows = rows;
    if (rows < 0) return {RunStatus::StoppedAtUnsectored, {}};
    if (rows == 0) {
        const QString message = QStringLiteral("Za obdobje ") + shortDateText(input.from) + QStringLiteral(" - ") +
                                shortDateText(input.to) + QChar(13) + QStringLiteral(" ni podatkov!");
        op_.showMessage(message);
        return {RunStatus::NoData, message};
    }
    stopPoint();
    op_.stepStarted(RunStep::Grouping);
    groupReportRows(run, ctx_);
    stopPoint();
    op_.stepStarted(RunStep::Completing);
    completeReportRows(run, ctx_);
    stopPoint();
    op_.stepStarted(RunStep::Checking);
    removeZeroRows(run, ctx_);
    stopPoint();

    // The checks read the report rows before its outputs are written; their findings workbook needs
    // no database and is written on a worker thread beside the report's workbook and TEVRA.TXT, and
    // put in place once the report is.
    ChecksOutcome checks;
    if (input.runChecks)
        readChecks(checks, run.number, [&] {
            ReportSnapshot report = readReportSnapshot(ctx_, run.number);
            // A report that zero-row removal left empty has nothing to check.
            if (!report.empty())
                checks.result = checkReportSnapshot(ctx_, run.reference, std::move(report), std::nullopt, checkThresholds());
            if (checks.result) carryConfirmations(run, *checks.result);
        });
    std::optional<PendingChecksWorkbook> checksWorkbook;
    if (checks.result) checksWorkbook.emplace(checksPath, *checks.result, run.number);

    stopPoint();
    op_.stepStarted(RunStep::Writing);
    ReportOutput output(run, ctx_);
    output.create();
    counts.reportRows = output.writeRows();
    stopPoint();
    // From here on the outputs are put in place together: no stop until the run has ended.
    stopsWithinSteps_ = false;
    op_.stepStarted(RunStep::Delivering);
    deliver(run, output, showWorkbook, registration, counts, checksWorkbook ? &*checksWorkbook : nullptr, checks);
    if (!checks.failure.isEmpty()) op_.showMessage(checks.failure);
    lastChecks_ = std::move(checks);
    return {RunStatus::Written, {}};
}

void Engine::stopPoint() const {
    if (stop_.requested()) throw RunStopped{stop_.reason()};
}

void Engine::deliver(const ReportRun& run, ReportOutput& output, bool showWorkbook, RunRegistration& registration,
                     const RunCounts& counts, PendingChecksWorkbook* checksWorkbook, ChecksOutcome& checks) {
    // The workbook, TEVRA.TXT and the findings workbook are complete on disk before anything is put
    // in place; from here on this function owns their temporary files.
    QList<Replacement> files = output.saveFiles();
    struct Temporaries {
        QList<Replacement>& files;
        ~Temporaries() {
            for (const Replacement& f : files) QFile::remove(f.temporary);
        }
    } temporaries{files};
    if (checksWorkbook) {
        QString failure;
        const auto file = checksWorkbook->finishedFile(&failure);
        const QString path = checksWorkbookPath(run.workbook);
        // The findings go with the report or not at all: one beside it from another run would mislead.
        if (!file)
            throw std::runtime_error(QStringLiteral("Delovnega zvezka kontrol ni bilo mogoče shraniti v %1: %2")
                                         .arg(path, failure)
                                         .toStdString());
        files.append({*file, path});
        checks.workbook = path;
    }
    const QList<store::KeptFile> delivered = deliveredFiles(files);
    // Recorded before anything is put in place: a run killed in between is settled by the next one,
    // which compares these hashes with the files it finds.
    registration.delivering(deliveredHashesText(delivered), files.size() > 2 ? files[2].target : QString());
    // Kept before anything is put in place, so that outputs found in place always have their copy
    // in the database; a run that fails from here on removes it with its end (markFailed, abandon).
    QString notKept;
    try {
        store::KeptFiles(db_).keep(run.number, delivered);
    } catch (const store::SqlError& e) {
        notKept = e.reason();
    } catch (const std::exception& e) {
        notKept = QString::fromStdString(e.what());
    }
    if (!notKept.isEmpty()) {
        const QString message = QStringLiteral("Datotek poročila št. %1 ni mogoče shraniti v bazo (%2): prejšnje "
                                               "datoteke poročila ostanejo.")
                                    .arg(run.number)
                                    .arg(notKept.trimmed());
        op_.showMessage(message);
        throw std::runtime_error(message.toStdString());
    }
    PlacedOutputs placed;
    const auto problem = output.putInPlace(files, run.number, &placed);
    files.clear(); // renamed into place, or removed by the failed attempt
    if (problem) {
        checks.workbook.clear();
        const QString message = QStringLiteral("Delovnega zvezka ni bilo mogoče shraniti v ") + *problem;
        op_.showMessage(message);
        throw std::runtime_error(message.toStdString());
    }
    QString notRecorded;
    try {
        registration.finished(counts.detailRows, counts.reportRows);
    } catch (const store::SqlError& e) {
        notRecorded = e.reason();
    } catch (const std::exception& e) {
        notRecorded = QString::fromStdString(e.what());
    }
    if (!notRecorded.isEmpty()) {
        // A report is delivered exactly when the register says so: the previous outputs go back.
        placed.rollBack();
        checks.workbook.clear();
        const QString message = QStringLiteral("Konca izdelave poročila št. %1 ni mogoče zapisati v register (%2): "
                                               "prejšnje datoteke poročila so vrnjene.")
                                    .arg(run.number)
                                    .arg(notRecorded.trimmed());
        op_.showMessage(message);
        throw std::runtime_error(message.toStdString());
    }
    placed.commit();
    if (showWorkbook) op_.showFile(run.workbook);
}

QStringList Engine::ownFiles() const {
    const QString folder = state_.programFolder;
    QStringList files;
    for (const char* name : {"TEVRA.TXT", "TEVRA.INI", "idpogi.INI", kCheckSettingsFile, kApprovalSettingsFile, "ZEL.INI",
                             "../ZEL.INI", "../../ZEL.INI", "PREKNJIZBE.CONF", "ALIASES.INI", "OsbBrezSektorja.txt",
                             "_stanje.sql", "_31dog.sql", "_tecaj.sql", "_31.sql", "_32.sql", "_33.sql", "_34.sql",
                             "_35.sql", "_37.sql", "_grupira1.sql", "_38.sql", "_38b.sql", "_312.sql"})
        files.append(folder + QLatin1String(name));
    if (aliasDefinition_ && aliasDefinition_->kind == store::AliasDefinition::Kind::Sqlite)
        files.append(aliasDefinition_->database);
    return files;
}

CheckThresholds Engine::checkThresholds() {
    QString text;
    QStringList problems;
    CheckThresholds thresholds;
    if (readConfigFile(state_.programFolder + QLatin1String(kCheckSettingsFile), &text) == ReadResult::Ok)
        thresholds = parseCheckThresholds(text, &problems);
    for (const QString& p : std::as_const(problems)) op_.showMessage(p);
    return thresholds;
}

ChecksOutcome Engine::checkReport(qint64 idPor, std::optional<qint64> compareWith, const QString& workbookPath,
                                  bool includeUnfinished) {
    ChecksOutcome outcome;
    QString unfinished;
    readChecks(outcome, idPor, [&] {
        if (const auto run = store::RunRegister(db_).find(idPor);
            run && (run->unfinished() || run->state == store::runstate::failed()))
            unfinished = run->state;
    });
    if (!unfinished.isEmpty() && !includeUnfinished)
        outcome.failure = QStringLiteral("Izdelava poročila %1 ni končana (stanje %2): njegove vrstice so lahko le del "
                                         "poročila. Preverite ga z --include-unfinished.")
                              .arg(idPor)
                              .arg(printableText(unfinished));
    if (outcome.failure.isEmpty())
        readChecks(outcome, idPor, [&] {
            outcome.result = runReportChecks(ctx_, state_.reference, idPor, compareWith, checkThresholds());
            outcome.result->identity.unfinishedState = unfinished;
            outcome.result->attach(store::Confirmations(db_).of(idPor));
        });
    if (outcome.result && !workbookPath.isEmpty())
        keepChecksWorkbook(outcome, workbookPath, writeChecksWorkbook(workbookPath, *outcome.result));
    if (!outcome.failure.isEmpty()) op_.showMessage(outcome.failure);
    return outcome;
}

std::optional<QString> Engine::checksOutputProblem(const QString& path) {
    if (const auto problem = outputPathProblem(path, ownFiles())) return problem;
    QList<store::RunRecord> runs;
    try {
        runs = store::RunRegister(db_).list(std::numeric_limits<int>::max());
    } catch (const std::exception& e) {
        return QStringLiteral("the run register cannot be read (") + QString::fromStdString(e.what()) + u')';
    }
    if (const auto owner = reportProtecting(runs, path)) return protectedFileReason(*owner);
    for (const store::RunRecord& run : std::as_const(runs))
        for (const QString& file : {run.workbook, run.traceFile})
            if (!file.isEmpty() && sameFile(path, file))
                return QStringLiteral("the run register records this file as a report's output");
    return std::nullopt;
}

bool Engine::ensureConnected() {
    if (!db_.isOpen() && aliasDefinition_) db_.open(state_.dbAlias, *aliasDefinition_);
    return db_.isOpen();
}

void Engine::exit(const QString& outputPath) { writeOutputPath(state_.programFolder, outputPath); }
