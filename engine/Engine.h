#pragma once

#include "run/ConfigFiles.h"
#include "run/Context.h"
#include "run/Operator.h"
#include "run/RunState.h"
#include "run/TraceFiles.h"
#include "store/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// What the main window holds when a report run starts.
struct RunInput {
    QString dateFromText; ///< DATUM OD as typed (dd.mm.yyyy)
    QString dateToText;   ///< DATUM DO as typed
    QString outputPath;   ///< IZHODNA DATOTEKA as entered
    QList<bool> ticked;   ///< cbD1..cbD5
};

/// How a run ended; the batch mode's exit status is the enum's value.
enum class RunStatus {
    Written = 0,
    Failed = 1,
    InputRejected = 2,
    NoData = 3,
    StoppedAtUnsectored = 4,
    Refused = 5, ///< a run or review was already in progress
};

/// What the review window shows: the report number of the completed rows (0 for an empty table)
/// and the statement that lists them.
struct ReviewRows {
    qint32 reportNumber = 0;
    QString statement;
};

struct RunResult {
    RunStatus status = RunStatus::Failed;
    QString message; ///< for Failed: the error as the operator is told it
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

    /// The start-up sequence; runs once (later calls return at once with `completed` false).
    /// `arguments` are the positional command-line arguments: alias, user, password.
    StartUpResult startUp(const QStringList& arguments, const QDate& today);

    /// A report run (PREPIS). Refused while a run or review is in progress.
    RunResult runReport(const RunInput& input, bool showWorkbook);

    /// Leaving DATUM OD: EuroPeriod for the date now in the field.
    void leaveDateFrom(const QString& dateFromText);

    /// Exit: remembers the output path in TEVRA.INI.
    void exit(const QString& outputPath);

    /// Opens the connection again with the alias of start-up when it was lost (closed) since;
    /// returns whether the connection is open.
    bool ensureConnected();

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

    /// The review (Pregled): completes the detail rows of the last report for the window's period
    /// and boxes. Called under a BusyGuard; a failing statement is shown and passed on.
    ReviewRows completeReview(const QDate& from, const QDate& to, const QList<bool>& ticked);

    RunState& state() { return state_; }
    const RunState& state() const { return state_; }
    store::Database& database() { return db_; }
    TraceFiles& traceFiles() { return trace_; }
    Context& context() { return ctx_; }

    /// Problems found in the list files at start-up; a run does not start while there are any.
    const QList<ListFileProblem>& listFileProblems() const { return listProblems_; }

private:
    RunResult run(const RunInput& input, bool showWorkbook);

    Operator& op_;
    RunState state_;
    store::Database db_;
    TraceFiles trace_;
    Context ctx_;
    QList<ListFileProblem> listProblems_;
    std::optional<store::AliasDefinition> aliasDefinition_; ///< of the connection opened at start-up
    bool busy_ = false;
};

/// The message for an operator whose second press comes during a run or review.
QString busyMessage();
