#pragma once

#include "store/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace store {

/// The table that registers every report run: one row per run, keyed by its report number.
inline constexpr const char* kRunRegisterTable = "TEVRA_RUNS";

/// The longest void reason the register keeps, in characters (the width of VOID_REASON): a longer
/// one is refused before anything is recorded, never cut.
inline constexpr int kVoidReasonLength = 2000;

/// States of a registered run as stored in RUN_STATE.
namespace runstate {
inline const QString running() { return QStringLiteral("running"); }
/// The outputs are being put in place (their SHA-256 recorded); `finished` once they are.
inline const QString delivering() { return QStringLiteral("delivering"); }
inline const QString finished() { return QStringLiteral("finished"); }
inline const QString failed() { return QStringLiteral("failed"); }
inline const QString abandoned() { return QStringLiteral("abandoned"); }
/// A finished report whose findings were reviewed and that was approved for sending.
inline const QString approved() {
    return QStringLiteral("approved");
}
/// A report sent to the central bank: never changed or deleted by the program.
inline const QString sent() {
    return QStringLiteral("sent");
}
/// A report declared wrong (with who, when and why); kept for the record.
inline const QString voided() {
    return QStringLiteral("void");
}
/// A whole report that counts: finished, approved or sent (not void).
inline bool complete(const QString& state) {
    return state == finished() || state == approved() || state == sent();
}
} // namespace runstate

/// A state as the operator reads it: one list for every window ("končano", "odobreno", "poslano").
/// An unknown state is shown as it is stored.
QString runStateCaption(const QString& state);

/// One registered run.
struct RunRecord {
    qint64 number = 0;
    QString state;
    QString user;
    QString host;
    qint64 process = 0;
    QDate periodFrom;
    QDate periodTo;
    QString activities;
    QString workbook;
    QString traceFile;
    QDateTime started;
    QDateTime ended; ///< invalid while running
    qint64 detailRows = -1; ///< -1: not known (yet)
    qint64 reportRows = -1;
    QString message; ///< why the run failed or was abandoned
    /// SHA-256 (hex) of the workbook, TEVRA.TXT and the findings workbook as delivered, separated by
    /// blanks ("-" for a findings workbook the run did not write); recorded with `delivering`.
    QString outputHashes;
    QString checksWorkbook; ///< the findings workbook's path (empty when none)
    qint64 revises = 0;     ///< the sent report this run revises (0: none)
    QString approvedBy;
    QDateTime approvedAt;
    /// The approval policy the approval was given under ("FourEyes=yes"); empty before approval.
    QString approvalPolicy;
    QString sentBy;
    QDateTime sentAt;
    /// SHA-256 (hex) of the workbook and TEVRA.TXT as they were when the report was marked sent.
    QString sentHashes;
    QString voidedBy;
    QDateTime voidedAt;
    QString voidReason;

    /// Still in progress: running or delivering.
    bool unfinished() const { return state == runstate::running() || state == runstate::delivering(); }
    /// Whether the report stays as it was delivered (its work-table rows and its files): approved,
    /// sent, or void after it was sent.
    bool keptAsDelivered() const {
        return state == runstate::approved() || state == runstate::sent() ||
               (state == runstate::voided() && (sentAt.isValid() || !sentBy.isEmpty()));
    }
    /// Who moved the report to its present state and when (the run's user and end for a run).
    QString movedBy() const;
    QDateTime movedAt() const;
};

/// A change of a report's state after its run: to `to` from one of `from`, by whom, with the
/// reason of a void, the hashes of a sent report or the policy of an approval.
struct StateMove {
    QString to;
    QStringList from;
    QString by;
    QString reason;
    QString hashes;
    QString policy = {};
};

/// What a run's delivery comes to, decided from the register read again inside the transaction
/// that records it.
struct DeliveryDecision {
    std::optional<QString> refusal; ///< why it may not be delivered: nothing is recorded
    qint64 revises = 0;             ///< not 0: the run becomes the revision of this report
};

/// The dialects the register is created in.
enum class SqlFamily { Sqlite, Oracle, Db2 };

/// The family of an open connection: SQLite engines, DB2 (and other servers that name a BIGINT type)
/// by the driver name or a PostgreSQL engine, otherwise Oracle.
SqlFamily sqlFamily(const Database& db);

/// The type of a report number's column in a family (INTEGER, BIGINT, NUMBER(19)).
QString bigType(SqlFamily family);

/// The CREATE TABLE statement of the register in a family (the installation scripts hold the same text).
QString createRunRegisterStatement(SqlFamily family);

/// Whether the database has the register (read from the driver's catalogue).
bool runRegisterExists(Database& db);

/// The installation script of the register for the engine of an open connection ("runregister_db2.sql").
QString runRegisterScript(const Database& db);

/// Creates the register when the database lacks it, adds the columns a register of an earlier
/// version lacks, and checks that it has its unique key on IDPOR (without it two runs could share a
/// number and one delete the other's rows). Throws SqlError when it can be neither found nor
/// created, or has no unique key (the message names the script that creates it).
void ensureRunRegister(Database& db);

/// A value in IDPOR that is not a whole number: no next number can be derived from it.
class ReportNumberError : public std::runtime_error {
public:
    explicit ReportNumberError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

/// The highest report number in use: of the report rows (TEMP_TEVRA, reports from before the
/// register included) and of the register. 0 when there is none. Throws ReportNumberError for a
/// value that is not a whole number, SqlError when a statement fails.
qint64 highestReportNumber(Database& db);

/// The number after the highest in use. Throws ReportNumberError when the highest is the largest
/// number there is (the next would wrap to a negative one), as highestReportNumber does.
qint64 followingReportNumber(Database& db);

/// Reads and writes the register. Every write runs in its own transaction (the connection's
/// automatic commit), so other processes see it at once.
class RunRegister {
public:
    explicit RunRegister(Database& db) : db_(db) {}

    /// Reserves the next free report number for `record` by inserting its row (state running);
    /// a number another run took meanwhile is skipped. Returns the number (also set in `record`).
    qint64 reserve(RunRecord& record);

    /// Runs still in progress (running or delivering), oldest number first.
    QList<RunRecord> running();
    /// The last `limit` runs, newest first.
    QList<RunRecord> list(int limit);
    std::optional<RunRecord> find(qint64 number);
    /// The latest finished run of exactly this period.
    std::optional<RunRecord> latestFinished(const QDate& from, const QDate& to);
    /// The latest run of exactly this period whose state is one of `states`.
    std::optional<RunRecord> latestOfPeriod(const QDate& from, const QDate& to, const QStringList& states);

    /// In one transaction: moves report `number` to `move.to` when its state (read again by the
    /// change itself, under the engine's lock) is still one of `move.from`, recording who and when.
    /// False when it was not (another operator moved it meanwhile: find() tells how).
    bool moveState(qint64 number, const StateMove& move);

    /// In one transaction: records that the outputs of a running run are about to be put in place,
    /// with their hashes, then calls `decide`, which reads the register again (the month-end's moves
    /// of other reports wait for this transaction, and it for theirs). When `decide` refuses, nothing
    /// is recorded and `refusal` says why; a revision it names is recorded in REVISES.
    /// False when the run is no longer running (taken over meanwhile) or was refused. Throws SqlError.
    bool markDelivering(qint64 number, const QString& outputHashes, const QString& checksWorkbook,
                        const std::function<DeliveryDecision()>& decide = {}, QString* refusal = nullptr);
    /// Marks a running or delivering run finished. False when it is neither (taken over meanwhile).
    bool markFinished(qint64 number, qint64 detailRows, qint64 reportRows, const QString& message = {});
    /// In one transaction: marks a run failed and removes the files it kept (TEVRA_FILES) when it
    /// was still running or delivering.
    void markFailed(qint64 number, const QString& message, qint64 detailRows = -1, qint64 reportRows = -1);
    /// In one transaction: re-reads the run's state, and only when it is still running or
    /// delivering marks it abandoned and removes the rows it left in both work tables and the files
    /// it kept (TEVRA_FILES). Returns nullopt when it did, else the state the run had meanwhile (its
    /// rows and files are left alone).
    std::optional<QString> abandon(qint64 number, const QString& message);
    /// Removes a reservation that did no work (its number becomes free again).
    void release(qint64 number);

private:
    QList<RunRecord> select(const QString& where, const QString& order, int limit);
    /// Sets the end of a run whose state is one of `fromStates` (a condition "'a','b'"); returns the rows changed.
    int setEnd(qint64 number, const QString& state, const QString& message, qint64 detailRows, qint64 reportRows,
               const QString& fromStates = {});

    Database& db_;
};

} // namespace store
