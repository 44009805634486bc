#pragma once

#include "store/Database.h"
#include "store/RunRegister.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace store {

/// The table of the confirmations of the checks' warnings, beside the run register.
inline constexpr const char* kConfirmationsTable = "TEVRA_CONFIRMATIONS";

/// The longest comment of a confirmation, in characters (the width of COMMENT_TEXT): a longer one
/// is refused before anything is recorded, never cut.
inline constexpr int kCommentLength = 2000;

/// A warning of a report's checks confirmed as right by an operator.
struct Confirmation {
    qint64 report = 0;
    QString findingId; ///< the rule and a digest of the row key, field and values ("W01-3fa2c81b")
    QString ruleId;
    QString rowKey; ///< the row key as one line, for whoever reads the table
    QString field;
    QString value; ///< the finding's value and reference as text
    QString by;
    QDateTime at;
    QString comment;
    qint64 carriedFrom = 0; ///< the earlier report of the period it was taken over from (0: confirmed here)
};

/// The CREATE TABLE statement of the confirmations in a family (the installation scripts hold the same text).
QString createConfirmationsStatement(SqlFamily family);
/// The installation script of the confirmations for the engine of an open connection.
QString confirmationsScript(const Database& db);
/// Creates the table when the database lacks it. Throws SqlError naming the script when it can be
/// neither found nor created.
void ensureConfirmations(Database& db);

/// Reads and writes the confirmations.
class Confirmations {
public:
    explicit Confirmations(Database& db) : db_(db) {}

    /// The confirmations of report `report`.
    QList<Confirmation> of(qint64 report);
    /// The confirmations of the reports of exactly this period numbered below `before`, newest report first.
    QList<Confirmation> earlierOfPeriod(const QDate& from, const QDate& to, qint64 before);

    enum class Added { Done, ReportNotFinished, AlreadyConfirmed };
    /// In one transaction: records `c` when report `c.report` is still `finished` in the register
    /// (read again under the engine's lock, so an approval or void at the same moment wins or waits).
    Added add(const Confirmation& c);
    /// Records confirmations taken over by a run of its own report (no condition on its state).
    void addCarried(const QList<Confirmation>& carried);

private:
    QList<Confirmation> select(const QString& from, const QString& where);
    void insert(const Confirmation& c);

    Database& db_;
};

} // namespace store
