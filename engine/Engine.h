#pragma once

#include "browse/ReportBrowse.h"
#include "checks/ReportChecks.h"
#include "review/ShownReport.h"
#include "run/ConfigFiles.h"
#include "run/Context.h"
#include "run/MonthEnd.h"
#include "run/Operator.h"
#include "run/ReportRun.h"
#include "run/RunState.h"
#include "run/ShownMessages.h"
#include "run/StopRequest.h"
#include "run/TraceFiles.h"
#include "store/Database.h"
#include "store/RunRegister.h"

#include <memory>
#include <optional>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class PendingChecksWorkbook;
class ReportOutput;
class RunRegistration;

/// What the main window or the batch mode asks a report run for (the dates already read from their text).
struct RunInput {
    QDate from;         ///< DATUM OD
    QDate to;           ///< DATUM DO
    QString outputPath; ///< IZHODNA DATOTEKA as entered
    QList<bool> ticked;   ///< cbD1..cbD5
    /// Whether to take over a run of another host that the register shows in progress; unset:
    /// the operator is asked.
    std::optional<bool> takeOver = std::nullopt;
    bool runChecks = true; ///< check the report once it is written
    /// Whether a run of a period whose report was sent goes on as its revision; unset: the operator is asked.
    std::optional<bool> revision = std::nullopt;
    /// The per-row statements for this run (also when the alias does not ask for them).
    bool perRowStatements = false;
};

/// The outcome of a change to a report after its run (a confirmation, a move of its state), in the
/// operator's words.
struct ReportChange {
    bool done = false;
    QString message;
    /// Done, but what goes with it failed (the findings workbook not written again): told as a failure.
    bool incomplete = false;
};

/// A report's findings as the end of a run and the month-end show them.
struct ReportFindings {
    std::shared_ptr<const ReportCheckResult> result; ///< null when the checks could not run
    QString workbook; ///< the findings workbook the register records (empty: none)
    QString failure;  ///< why the checks could not run
    int errors() const { return result ? result->errors() : 0; }
    int warnings() const { return result ? result->warnings() : 0; }
    int unconfirmedWarnings() const { return result ? result->unconfirmedWarnings() : 0; }
};

/// How a run ended; the batch mode's exit status is the enum's value.
enum class RunStatus {
    Written = 0,
    Failed = 1, ///< also: refused because another run of the database is in progress
    InputRejected = 2,
    NoData = 3,
    StoppedAtUnsectored = 4,
    Refused = 5, ///< a run or review was already in progress
    Stopped = 6, ///< stopped at a safe point on request (the batch mode's status is 128 + the signal)
};

/// The checks of a report and where their workbook went.
struct ChecksOutcome {
    std::optional<ReportCheckResult> result; ///< nothing when the checks could not run
    QString workbook;                        ///< the findings workbook written (empty when none)
    QString failure;                         ///< why the checks or their workbook failed (empty when not)
};

/// What the review window shows: the report number of the completed rows (0 for an empty table)
/// and the statement that lists them.
struct ReviewRows {
    qint64 reportNumber = 0;
    QString statement;
    /// The connection to run it on: the back office's, or the copy of a report kept as delivered.
    QSqlDatabase connection = QSqlDatabase();
};

struct RunResult {
    RunStatus status = RunStatus::Failed;
    QString message; ///< for Failed: the error as the operator is told it
    /// The part of `message` the run's steps have not shown yet (what an error display still has to say).
    QString unshown = QString();
    /// The run as it was built once its report number was reserved (nothing for a run refused before).
    std::optional<ReportRun> run = std::nullopt;
    int reportRows = 0; ///< report rows written to the workbook
};

/// A view of the report browser: the statement a grid opens and the connection it reads it through.
struct BrowseView {
    QSqlDatabase connection;
    browse::BoundStatement statement;
};

/// The values start-up proposes to the window.
struct StartUpResult {
    bool connected = false;
    bool completed = false;         ///< every start-up step ran
    std::optional<QString> outputPath; ///< from TEVRA.INI
    QDate dateFrom;
    QDate dateTo;
};

/// The report program without its windows: start-up, report run, leaving DATUM OD, exit.
/// The main window and the batch mode drive it through the same operations.
class Engine {
public:
    Engine(Operator& op, QString programFolder);
    ~Engine();

    /// An engine for a report run on another thread, reaching the operator through `op`: what this
    /// one's start-up read, and a connection of its own, opened by the run on the thread that runs it
    /// (close it there too: database().close()).
    std::unique_ptr<Engine> forAnotherThread(Operator& op) const;
    /// Reads again the number the next run will get (another process may have taken one) and shows it;
    /// keeps the number shown when the database cannot tell.
    qint64 refreshReportNumber();

    /// The start-up sequence; runs once (later calls return at once with `completed` false).
    /// `arguments` are the positional command-line arguments: alias, user, password.
    StartUpResult startUp(const QStringList& arguments, const QDate& today);

    /// A report run (PREPIS). Refused while a run or review is in progress.
    RunResult runReport(const RunInput& input, bool showWorkbook);

    /// Whether the start-up sequence is still to run.
    bool startUpPending() const { return !startedUp_; }
    /// The report number the window shows: the next one after start-up, the run's own once a run
    /// has reserved it.
    qint64 reportNumber() const { return reportNumber_; }

    /// Checks report `idPor` and compares it with `compareWith` (by default the latest finished
    /// report of the month before); writes the findings workbook to `workbookPath` when it is not empty.
    /// Thresholds come from KONTROLE.INI in the program folder.
    /// A report whose run the register shows running, delivering or failed is refused (its rows are
    /// half a report) unless `includeUnfinished`: then the findings workbook's heading names the state.
    ChecksOutcome checkReport(qint64 idPor, std::optional<qint64> compareWith, const QString& workbookPath,
                              bool includeUnfinished = false);
    /// Why a findings workbook may not be written to `path`: the rules of a report's workbook
    /// (folder, not a folder, none of the program's own files), no workbook or TEVRA.TXT the
    /// run register records for a report, and no file of a report kept as delivered (approved,
    /// sent, void after it was sent). Nullopt when fit.
    std::optional<QString> checksOutputProblem(const QString& path);
    /// The checks of the last report run (empty before the first, or when the run did not write a report).
    const ChecksOutcome& lastChecks() const { return lastChecks_; }

    /// The month-end of a report after its run (EngineMonthEnd.cpp). Every state change is one
    /// transaction that re-reads the state it changes: of two operators moving one report at once,
    /// one wins and the other is told how the report was moved meanwhile.
    /// The findings of report `report` with their confirmations, and the findings workbook of its run.
    ReportFindings reportFindings(qint64 report);
    /// Confirms warning `findingId` of a finished report with a comment (who and when recorded);
    /// the findings workbook of its run is written again to show it, unless that file is also one
    /// of a report kept as delivered (then it stays, and the message says why). A rewrite that
    /// fails leaves the confirmation done but `incomplete`. A comment longer than its column
    /// (kConfirmationCommentLimit) is refused before anything is recorded.
    ReportChange confirmFinding(qint64 report, const QString& findingId, const QString& comment);
    /// finished -> approved: no errors, every warning confirmed, and with four eyes
    /// (TEVRA_SETTINGS.FourEyes, read by this approval) another user than the one who ran it; the
    /// policy is recorded with the approval. A policy that cannot be read or understood refuses it.
    ReportChange approveReport(qint64 report);
    /// approved -> sent, recording the SHA-256 of the workbook and TEVRA.TXT the run delivered: of
    /// the files the database kept at delivery (each checked against its bytes and the register's
    /// OUTPUT_HASHES), whatever the files in place are now. A report without kept files (of an
    /// earlier version) needs its files in place to be those its hashes name; one without either is
    /// refused (a revision must be made).
    ReportChange markSent(qint64 report);
    /// Writes the files report `report` delivered, as the database keeps them, into `folder` under
    /// their delivered names (EngineKeptFiles.cpp): all checked against their SHA-256 first, none
    /// written when a file of one of the names is in the folder already, each through a temporary.
    ReportChange writeReportFiles(qint64 report, const QString& folder);
    /// finished, approved or sent -> void, with the reason (refused when longer than kVoidReasonLimit).
    ReportChange voidReport(qint64 report, const QString& reason);
    /// Who the operator is, as confirmations and state changes record it (the system's user by default).
    const QString& operatorName() const { return operatorName_; }
    void setOperatorName(const QString& name) { operatorName_ = name; }
    /// The approval policy in force now: TEVRA_SETTINGS.FourEyes read from the database (and
    /// ODOBRITEV.INI in the program folder only where the database has no row, to ask for the move).
    ApprovalPolicy approvalPolicy();
    /// The sent report of exactly this period, when there is one (a new run of it is a revision).
    std::optional<store::RunRecord> sentReportOfPeriod(const QDate& from, const QDate& to);

    /// Exit: remembers the output path in TEVRA.INI.
    void exit(const QString& outputPath);

    /// Opens the connection again with the alias of start-up when it was lost (closed) since;
    /// returns whether the connection is open.
    bool ensureConnected();

    /// How the database is reached: "SQLite" or "ODBC" (empty before a connection).
    QString accessPath() const;

    /// True while a run or review is in progress.
    bool busy() const { return busy_; }
    /// Marks work in progress; returns false when already busy. BusyGuard pairs it with leaveBusy.
    bool enterBusy();
    void leaveBusy() { busy_ = false; }

    /// Marks work in progress for as long as it lives, also when the work ends by an exception;
    /// acquired() is false when work was already in progress (nothing is marked then).
    class BusyGuard {
    public:
        explicit BusyGuard(Engine& engine) : engine_(engine), acquired_(engine.enterBusy()) {}
        ~BusyGuard() { release(); }
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;
        bool acquired() const { return acquired_; }
        /// Ends the mark before the guard's scope does.
        void release() {
            if (acquired_) engine_.leaveBusy();
            acquired_ = false;
        }

    private:
        Engine& engine_;
        bool acquired_;
    };

    /// The review (Pregled) of a known report: completes its rows with that run's own period and
    /// activities. The rows of a report kept as delivered (approved, sent, void after it was sent)
    /// stay as they are: a copy of them is completed and shown instead, in a database of the
    /// review's own (kept until the review after next, while a window may still read it).
    /// Called under a BusyGuard; a failing statement is shown and passed on.
    ReviewRows completeReview(const ShownReport& report);
    /// The value a review of `report` works with: its number, period and activities.
    ReportRun reviewOf(const ShownReport& report) const;
    /// The report the review shows: the last one whose run finished (from the run register), or,
    /// in a database without one, the newest rows with the period and boxes given (not finished).
    ShownReport reportToReview(const QDate& from, const QDate& to, const QList<bool>& ticked);
    /// Whether the run register knows report `number` as a run that did not finish.
    bool unfinishedRun(qint64 number);

    /// The report browser's reads: every one a statement of browse/ (EngineBrowse.cpp).
    /// The reports of the register and the work tables.
    BrowseView browseReports();
    /// The rows of report `report` (of key `key` when given), a column UGOTOVITVE with `marks` per CTRL.
    BrowseView browseReportRows(qint64 report, const browse::RowKeyText* key, const QHash<int, QString>& marks);
    /// The keys of the rows of report `report` in their order. A failing statement is passed on.
    std::vector<browse::KeyedRow> reportRowKeys(qint64 report);
    /// The detail rows of a report row; none when they are gone.
    std::optional<BrowseView> browseDetailRows(qint64 report, const browse::ReportRowRef& row);
    /// The back office's trades and daily holdings behind a detail row in the period from..to.
    BrowseView browseTrades(const browse::DetailRowRef& row, const QDate& from, const QDate& to);
    BrowseView browseHoldings(const browse::DetailRowRef& row, const QDate& from, const QDate& to);

    /// What start-up read (unchanged afterwards).
    const RunState& state() const { return state_; }
    store::Database& database() { return db_; }
    TraceFiles& traceFiles() { return trace_; }
    const Context& context() const { return ctx_; }
    /// Asks the run in progress to stop at its next safe point (a signal handler may use it).
    StopRequest& stopRequest() { return stop_; }

    /// The files the program itself reads or writes in its folder and the database file of a local alias.
    QStringList ownFiles() const;

    /// Problems found in the list files at start-up; a run does not start while there are any.
    const QList<ListFileProblem>& listFileProblems() const { return listProblems_; }

private:
    /// What a run produced so far, for its register row and its result.
    struct RunCounts {
        qint64 detailRows = -1;
        int reportRows = 0;
        std::optional<ReportRun> run;
    };
    CheckThresholds checkThresholds();
    /// Takes over the confirmations of earlier runs of the period whose findings are unchanged.
    void carryConfirmations(const ReportRun& run, ReportCheckResult& result);
    /// Whether a run of `input` may go on beside the reports kept as delivered: refuses their files
    /// as its outputs, and makes a run of a sent period a revision (asked, or as `input.revision` says).
    std::optional<RunResult> checkAgainstSentReports(const RunInput& input, const QString& checksPath,
                                                     store::RunRecord& record);
    RunResult run(const RunInput& input, bool showWorkbook, RunRegistration& registration, RunCounts& counts);
    /// Sets the report number the window shows and tells the operator.
    void showReportNumber(qint64 number);
    /// A safe point of the run: throws RunStopped when a stop was asked for.
    void stopPoint() const;
    /// Puts the run's outputs in place: their hashes recorded (delivering), all put in place
    /// together, then the run recorded finished; when that cannot be recorded, the previous
    /// outputs go back and the run fails.
    void deliver(const ReportRun& run, ReportOutput& output, bool showWorkbook, RunRegistration& registration,
                 const RunCounts& counts, PendingChecksWorkbook* checksWorkbook, ChecksOutcome& checks);

    Operator& op_;
    ShownMessages shown_{op_}; ///< the operator as the steps reach it
    RunState state_;
    store::Database db_;
    TraceFiles trace_;
    Context ctx_;
    QList<ListFileProblem> listProblems_;
    std::optional<store::AliasDefinition> aliasDefinition_; ///< of the connection opened at start-up
    bool busy_ = false;
    bool stopsWithinSteps_ = false; ///< a stop request ends the run at a step's next row
    bool startedUp_ = false;
    qint64 reportNumber_ = 0;
    ChecksOutcome lastChecks_;
    /// The completed copies of the last two reviews of reports kept as delivered (newest first).
    std::unique_ptr<store::Database> reviewCopy_, earlierReviewCopy_;
    StopRequest stop_;
    QString operatorName_;
};

/// The message for an operator whose second press comes during a run or review.
QString busyMessage();

/// The start-up message of a failed connection: "Prijava v bazo z aliasom ... ni uspela!", then the
/// driver's reason and the database file or data source the alias leads to, with any password
/// (the given one, or PWD= / PASSWORD= of a connection string) replaced by ***.
QString connectionFailureMessage(const QString& alias, const store::AliasDefinition* definition,
                                 const QString& reason, const QString& password);
