/*
 * Stores operators' confirmations of check warnings in their own table, one row per finding and
 * report. ensureConfirmations creates the table in the connection's SQL family when it is missing.
 * Reads pass through select, which builds the column list and turns each row into a Confirmation;
 * writes pass through insert, which cuts texts to the column widths. add records one confirmation
 * inside a transaction after locking the report's register row; addCarried records those taken
 * over from earlier reports.
 */
#include "store/Confirmations.h"

#include "store/Query.h"
#include "store/SqlError.h"

#include <QSqlDriver>

namespace store {
namespace {

QString table() {
    return QLatin1String(kConfirmationsTable);
}

// The order here is the order of the INSERT's placeholders, and select prefixes each name with the
// alias C.
const char* const kColumns =
    "IDPOR, FINDING_ID, RULE_ID, ROW_KEY, FIELD, FINDING_VALUE, CONFIRMED_BY, CONFIRMED_AT, "
    "COMMENT_TEXT, CARRIED_FROM";

// An invalid time is stored as an empty text; a valid one fills exactly the 19 characters of
// CONFIRMED_AT.
QString timeText(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

// The UNIQUE key allows one row per finding and report, so a second insert of the same pair is
// refused by the engine.
QString createConfirmationsStatement(SqlFamily family) {
    const QString big = bigType(family);
    return QStringLiteral("CREATE TABLE ") + table() + QStringLiteral(" (\n") +
           QStringLiteral("    IDPOR           %1 NOT NULL,\n").arg(big) +
           QStringLiteral("    FINDING_ID      VARCHAR(20) NOT NULL,\n") +
           QStringLiteral("    RULE_ID         VARCHAR(10),\n") +
           QStringLiteral("    ROW_KEY         VARCHAR(1000),\n") +
           QStringLiteral("    FIELD           VARCHAR(10),\n") +
           QStringLiteral("    FINDING_VALUE   VARCHAR(200),\n") +
           QStringLiteral("    CONFIRMED_BY    VARCHAR(64),\n") +
           QStringLiteral("    CONFIRMED_AT    VARCHAR(19),\n") +
           QStringLiteral("    COMMENT_TEXT    VARCHAR(%1),\n").arg(kCommentLength) +
           QStringLiteral("    CARRIED_FROM    %1,\n").arg(big) +
           QStringLiteral("    CONSTRAINT TEVRA_CONFIRMATIONS_KEY UNIQUE (IDPOR, FINDING_ID)\n)");
}

QString confirmationsScript(const Database& db) {
    switch (sqlFamily(db)) {
    case SqlFamily::Sqlite:
        return QStringLiteral("store/sql/confirmations_sqlite.sql");
    case SqlFamily::Oracle:
        return QStringLiteral("store/sql/confirmations_oracle.sql");
    case SqlFamily::Db2:
        return QStringLiteral("store/sql/confirmations_db2.sql");
    }
    // Reached only for a value outside the three families, leaving the error text with no script
    // name.
    return {};
}

namespace {

bool confirmationsExist(Database& db) {
    const QStringList tables = db.connection().tables(QSql::Tables);
    // Names are compared without letter case, as an engine may store an unquoted name folded.
    for (const QString& t : tables)
        if (t.compare(table(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

void ensureConfirmations(Database& db) {
    if (!db.isOpen()) throw SqlError(table(), QStringLiteral("the database connection is not open"));
    if (confirmationsExist(db)) return;
    Query query(db);
    query.setSql(createConfirmationsStatement(sqlFamily(db)));
    try {
        query.exec();
    } catch (const SqlError& e) {
        // Another program starting at the same moment created it first.
        if (confirmationsExist(db)) return;
        // The failed statement is kept and the reason extended with the script to run by hand.
        throw SqlError(e.statement(), QStringLiteral("Tabele ") + table() +
                                          QStringLiteral(" ni mogoče ustvariti (") + e.reason() +
                                          QStringLiteral("); ustvarite jo s skripto ") +
                                          confirmationsScript(db) + u'.');
    }
}

QList<Confirmation> Confirmations::select(const QString& from, const QString& where) {
    Query query(db_);
    QString columns = QLatin1String(kColumns);
    // "IDPOR, FINDING_ID, ..." becomes "IDPOR, C.FINDING_ID, ...", and the "SELECT C." put before
    // it qualifies the first name.
    columns.replace(QStringLiteral(", "), QStringLiteral(", C."));
    query.setSql(QStringLiteral("SELECT C.") + columns + QStringLiteral(" FROM ") + from + where);
    QList<Confirmation> found;
    for (query.open(); !query.eof(); query.next()) {
        Confirmation c;
        c.report = query.bigInteger(QStringLiteral("IDPOR"));
        c.findingId = query.text(QStringLiteral("FINDING_ID")).trimmed();
        c.ruleId = query.text(QStringLiteral("RULE_ID")).trimmed();
        c.rowKey = query.text(QStringLiteral("ROW_KEY")).trimmed();
        c.field = query.text(QStringLiteral("FIELD")).trimmed();
        c.value = query.text(QStringLiteral("FINDING_VALUE")).trimmed();
        c.by = query.text(QStringLiteral("CONFIRMED_BY")).trimmed();
        // An empty or malformed text gives an invalid QDateTime, the same value timeText wrote as
        // empty.
        c.at = QDateTime::fromString(query.text(QStringLiteral("CONFIRMED_AT")).trimmed(),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Only the comment is taken untrimmed, as it was written.
        c.comment = query.text(QStringLiteral("COMMENT_TEXT"));
        // NULL reads as 0, the value insert writes as NULL.
        c.carriedFrom = query.isNull(QStringLiteral("CARRIED_FROM"))
                            ? 0
                            : query.bigInteger(QStringLiteral("CARRIED_FROM"));
        found.append(c);
    }
    query.close();
    return found;
}

QList<Confirmation> Confirmations::of(qint64 report) {
    return select(table() + QStringLiteral(" C"),
                  QStringLiteral(" WHERE C.IDPOR=") + QString::number(report));
}

QList<Confirmation> Confirmations::earlierOfPeriod(const QDate& from, const QDate& to, qint64 before) {
    // Periods match only when both dates equal the register's ISO texts; a report of an
    // overlapping period is not included.
    return select(table() + QStringLiteral(" C JOIN ") + QLatin1String(kRunRegisterTable) +
                      QStringLiteral(" R ON R.IDPOR=C.IDPOR"),
                  QStringLiteral(" WHERE R.PERIOD_FROM='") + from.toString(Qt::ISODate) +
                      QStringLiteral("' AND R.PERIOD_TO='") + to.toString(Qt::ISODate) +
                      QStringLiteral("' AND C.IDPOR<") + QString::number(before) +
                      QStringLiteral(" ORDER BY C.IDPOR DESC"));
}

void Confirmations::insert(const Confirmation& c) {
    Query query(db_);
    query.setSql(QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + QLatin1String(kColumns) +
                 QStringLiteral(") VALUES (:IDPOR, :FINDING_ID, :RULE_ID, :ROW_KEY, :FIELD, :FINDING_VALUE, "
                                ":CONFIRMED_BY, :CONFIRMED_AT, :COMMENT_TEXT, :CARRIED_FROM)"));
    query.bindValue(QStringLiteral("IDPOR"), QVariant(c.report));
    // Each text is cut to its column's width, so an over-long value cannot make the insert fail on
    // length.
    query.bindText(QStringLiteral("FINDING_ID"), c.findingId.left(20));
    query.bindText(QStringLiteral("RULE_ID"), c.ruleId.left(10));
    query.bindText(QStringLiteral("ROW_KEY"), c.rowKey.left(1000));
    query.bindText(QStringLiteral("FIELD"), c.field.left(10));
    query.bindText(QStringLiteral("FINDING_VALUE"), c.value.left(200));
    query.bindText(QStringLiteral("CONFIRMED_BY"), c.by.left(64));
    query.bindText(QStringLiteral("CONFIRMED_AT"), timeText(c.at));
    query.bindText(QStringLiteral("COMMENT_TEXT"), c.comment.left(kCommentLength));
    // A carriedFrom of 0 or less is bound as a NULL of the big integer type.
    query.bindValue(QStringLiteral("CARRIED_FROM"),
                    c.carriedFrom > 0 ? QVariant(c.carriedFrom) : QVariant(QMetaType(QMetaType::LongLong)));
    query.exec();
}

Confirmations::Added Confirmations::add(const Confirmation& c) {
    // beginBatch gives false when a batch is already open or the connection is closed; then this
    // call neither commits nor rolls back, leaving that to whoever opened it.
    const bool own = db_.beginBatch();
    Added added = Added::Done;
    try {
        Query query(db_);
        // Touching the register's row locks it and reads its state again: an approval or void that
        // comes at the same moment is either before (nothing is confirmed) or after this one.
        query.setSql(QStringLiteral("UPDATE ") + QLatin1String(kRunRegisterTable) +
                     QStringLiteral(" SET RUN_STATE=RUN_STATE WHERE IDPOR=") + QString::number(c.report) +
                     QStringLiteral(" AND RUN_STATE='finished'"));
        // A result of zero or less means no finished row of that report was touched: the report is
        // missing or in another state.
        if (query.exec() <= 0) {
            added = Added::ReportNotFinished;
        } else {
            query.setSql(QStringLiteral("SELECT COUNT(*) N FROM ") + table() +
                         QStringLiteral(" WHERE IDPOR=") + QString::number(c.report) +
                         QStringLiteral(" AND FINDING_ID=:FINDING_ID"));
            query.bindText(QStringLiteral("FINDING_ID"), c.findingId);
            query.open();
            const bool present = !query.eof() && query.integer(QStringLiteral("N")) > 0;
            query.close();
            if (present)
                added = Added::AlreadyConfirmed;
            else
                insert(c);
        }
    } catch (...) {
        if (own) db_.rollbackBatch();
        throw;
    }
    if (added != Added::Done) {
        // Nothing was inserted; rolling back also ends the lock taken by the UPDATE.
        if (own) db_.rollbackBatch();
        return added;
    }
    // commitBatch itself rolls back when the commit fails, so this error leaves no open
    // transaction.
    if (own && !db_.commitBatch())
        throw SqlError(table(),
                       QStringLiteral("the confirmation of %1 could not be committed").arg(c.findingId));
    return added;
}

void Confirmations::addCarried(const QList<Confirmation>& carried) {
    // An empty list returns before any batch is opened.
    if (carried.isEmpty()) return;
    BatchScope batch(db_);
    for (const Confirmation& c : carried)
        insert(c);
}

} // namespace store
