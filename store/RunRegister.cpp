/*
 * Keeps a register table of report runs in the database and moves each run through its states.
 * ensureRunRegister creates the table or brings an older one up to the current columns, then
 * insists on a unique key on IDPOR. reserve takes one more than the highest report number found in
 * TEMP_TEVRA and the register and inserts a running row, retrying when another run took the number
 * first. markDelivering, markFinished, markFailed, abandon and release end a run, and moveState
 * moves a report on to approved, sent or void. Multi-step changes run in a database batch that is
 * committed or rolled back only by the call that opened it.
 */
#include "store/RunRegister.h"

#include "store/KeptFiles.h"
#include "store/Query.h"
#include "store/SqlError.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <QStringList>
#include <cmath>
#include <limits>

namespace store {
namespace {

/// Column widths of the register's text columns; longer values are cut to fit.
constexpr int kUserWidth = 64;
constexpr int kHostWidth = 128;
constexpr int kActivitiesWidth = 100;
constexpr int kPathWidth = 1000;
constexpr int kMessageWidth = 2000;

// Widths of the hash and policy columns; reserve, moveState and markDelivering cut the values they
// bind to these same widths.
constexpr int kHashesWidth = 200;
constexpr int kPolicyWidth = 100;

// The column order here is also the order of reserve's VALUES list, so the two must change
// together; select reads the columns by name.
const char* const kColumns =
    "IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, PERIOD_FROM, PERIOD_TO, ACTIVITIES, "
    "WORKBOOK, TRACE_FILE, STARTED, ENDED, DETAIL_ROWS, REPORT_ROWS, MESSAGE, OUTPUT_HASHES, "
    "CHECKS_WORKBOOK, REVISES, APPROVED_BY, APPROVED_AT, APPROVAL_POLICY, SENT_BY, SENT_AT, SENT_HASHES, "
    "VOIDED_BY, VOIDED_AT, VOID_REASON";

/// Columns added to the register after its first version: name and width of a text column (0: a
/// report number, BIGINT or its family's like).
const struct {
    const char* name;
    // 0 selects bigType of the engine's family, as REVISES needs. The 19 of the *_AT columns is
    // the length of the yyyy-MM-dd HH:mm:ss text that timeText writes.
    int width;
} kLaterColumns[] = {{"OUTPUT_HASHES", kHashesWidth},
                     {"CHECKS_WORKBOOK", kPathWidth},
                     {"REVISES", 0},
                     {"APPROVED_BY", kUserWidth},
                     {"APPROVED_AT", 19},
                     {"APPROVAL_POLICY", kPolicyWidth},
                     {"SENT_BY", kUserWidth},
                     {"SENT_AT", 19},
                     {"SENT_HASHES", kHashesWidth},
                     {"VOIDED_BY", kUserWidth},
                     {"VOIDED_AT", 19},
                     {"VOID_REASON", kVoidReasonLength}};

/// The state captions the operator reads; the register keeps the states in English for programs that read it.
const struct {
    // Matched against the stored state after trimming; runStateCaption returns any state not
    // listed here unchanged.
    const char* state;
    const char* caption;
} kStateCaptions[] = {{"running", "v teku"},   {"delivering", "v predaji"}, {"finished", "končano"},
                      {"failed", "ni uspelo"}, {"abandoned", "opuščeno"},   {"approved", "odobreno"},
                      {"sent", "poslano"},     {"void", "razveljavljeno"}};

/// The states of a run still in progress, as a condition's list.
const QString kUnfinishedStates = QStringLiteral("'running','delivering'");

// The register's name as the statements spell it; catalogueName compares it with the catalogue's
// spelling without regard to case.
QString table() { return QLatin1String(kRunRegisterTable); }

// An invalid time gives empty text, which timeFrom reads back as an invalid QDateTime, so an unset
// time keeps its meaning through the register.
QString timeText(const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); }

// Only the exact layout timeText writes parses; text without the seconds, for instance, gives an
// invalid QDateTime.
QDateTime timeFrom(const QString& text) {
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A negative count means unknown and binds NULL; select turns NULL back into -1.
QVariant optionalCount(qint64 n) { return n < 0 ? QVariant() : QVariant(n); }

/// A whole number read from a column that should hold one; nullopt for anything else.
std::optional<qint64> wholeNumber(const QVariant& v) {
    // NULL counts as 0, so MAX over an empty table gives highest 0 and the first report number is
    // 1.
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    // Some engines return numeric columns as doubles. Only whole values within 9e15 are accepted,
    // which stays below 2^53, where every whole double converts exactly: 42.0 gives 42, while 42.5
    // or NaN gives nullopt.
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
        return static_cast<qint64>(d);
    }
    // Text is tried as an integer first, then as a whole double: " 17 " gives 17, "17.0" fails
    // toLongLong but gives 17 as a double, and "abc" gives nullopt.
    default: {
        bool ok = false;
        const QString text = v.toString().trimmed();
        const qint64 n = text.toLongLong(&ok);
        if (ok) return n;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9.0e15) return static_cast<qint64>(d);
        return std::nullopt;
    }
    }
}

} // namespace

// SQLite comes first. A DB2 or Postgres driver, or a Postgres engine, gives the Db2 family. Every
// other engine is treated as Oracle.
SqlFamily sqlFamily(const Database& db) {
    if (db.sqliteEngine()) return SqlFamily::Sqlite;
    const QString driver = db.driverName().toUpper();
    // The engine decides the column types, whatever statement family the alias's driver name chooses.
    if (driver.contains(QLatin1String("DB2")) || driver.contains(QLatin1String("POSTGRES")) ||
        db.engineName().contains(QLatin1String("POSTGRES"), Qt::CaseInsensitive))
        return SqlFamily::Db2;
    return SqlFamily::Oracle;
}

// The numeric column type for report numbers, process ids and row counts in each family.
QString bigType(SqlFamily family) {
    return family == SqlFamily::Sqlite ? QStringLiteral("INTEGER")
           : family == SqlFamily::Db2  ? QStringLiteral("BIGINT")
                                       : QStringLiteral("NUMBER(19)");
}

// Returns a caption for a known state; an unknown state is returned as given, untrimmed.
QString runStateCaption(const QString& state) {
    for (const auto& c : kStateCaptions)
        if (state.trimmed() == QLatin1String(c.state)) return QString::fromUtf8(c.caption);
    return state;
}

// Who made the run's last move: the approver, sender or voider for those states, otherwise the
// user who ran it.
QString RunRecord::movedBy() const {
    if (state == runstate::approved()) return approvedBy;
    if (state == runstate::sent()) return sentBy;
    if (state == runstate::voided()) return voidedBy;
    return user;
}

// When the run's last move happened; for the states of a run itself this is the end time, or the
// start while no end is recorded.
QDateTime RunRecord::movedAt() const {
    if (state == runstate::approved()) return approvedAt;
    if (state == runstate::sent()) return sentAt;
    if (state == runstate::voided()) return voidedAt;
    return ended.isValid() ? ended : started;
}

// The columns and widths here must stay in step with kColumns and kLaterColumns, because
// addLaterColumns upgrades an older register to this same shape. The unique constraint on IDPOR is
// what reserve's retry relies on.
QString createRunRegisterStatement(SqlFamily family) {
    const QString big = bigType(family);
    auto text = [](int width) { return QStringLiteral("VARCHAR(%1)").arg(width); };
    return QStringLiteral("CREATE TABLE ") + table() + QStringLiteral(" (\n") +
           QStringLiteral("    IDPOR           %1 NOT NULL,\n").arg(big) +
           QStringLiteral("    RUN_STATE       %1 NOT NULL,\n").arg(text(10)) +
           QStringLiteral("    RUN_USER        %1,\n").arg(text(kUserWidth)) +
           QStringLiteral("    RUN_HOST        %1,\n").arg(text(kHostWidth)) +
           QStringLiteral("    RUN_PROCESS     %1,\n").arg(big) +
           QStringLiteral("    PERIOD_FROM     %1,\n").arg(text(10)) +
           QStringLiteral("    PERIOD_TO       %1,\n").arg(text(10)) +
           QStringLiteral("    ACTIVITIES      %1,\n").arg(text(kActivitiesWidth)) +
           QStringLiteral("    WORKBOOK        %1,\n").arg(text(kPathWidth)) +
           QStringLiteral("    TRACE_FILE      %1,\n").arg(text(kPathWidth)) +
           QStringLiteral("    STARTED         %1,\n").arg(text(19)) +
           QStringLiteral("    ENDED           %1,\n").arg(text(19)) +
           QStringLiteral("    DETAIL_ROWS     %1,\n").arg(big) +
           QStringLiteral("    REPORT_ROWS     %1,\n").arg(big) +
           QStringLiteral("    MESSAGE         %1,\n").arg(text(kMessageWidth)) +
           QStringLiteral("    OUTPUT_HASHES   %1,\n").arg(text(kHashesWidth)) +
           QStringLiteral("    CHECKS_WORKBOOK %1,\n").arg(text(kPathWidth)) +
           QStringLiteral("    REVISES         %1,\n").arg(big) +
           QStringLiteral("    APPROVED_BY     %1,\n").arg(text(kUserWidth)) +
           QStringLiteral("    APPROVED_AT     %1,\n").arg(text(19)) +
           QStringLiteral("    APPROVAL_POLICY %1,\n").arg(text(kPolicyWidth)) +
           QStringLiteral("    SENT_BY         %1,\n").arg(text(kUserWidth)) +
           QStringLiteral("    SENT_AT         %1,\n").arg(text(19)) +
           QStringLiteral("    SENT_HASHES     %1,\n").arg(text(kHashesWidth)) +
           QStringLiteral("    VOIDED_BY       %1,\n").arg(text(kUserWidth)) +
           QStringLiteral("    VOIDED_AT       %1,\n").arg(text(19)) +
           QStringLiteral("    VOID_REASON     %1,\n").arg(text(kVoidReasonLength)) +
           QStringLiteral("    CONSTRAINT TEVRA_RUNS_IDPOR UNIQUE (IDPOR)\n)");
}

namespace {

/// The register's name as the catalogue spells it (engines that fold names give it in lower case); empty when missing.
QString catalogueName(Database& db) {
    // Throws rather than returning empty, so that a closed connection is never taken for a missing
    // register that would then be created.
    if (!db.isOpen()) throw SqlError(table(), QStringLiteral("the database connection is not open"));
    // The table list comes from the driver's catalogue: no failing statement, no warning.
    const QStringList tables = db.connection().tables(QSql::Tables);
    // Compared without case because engines that fold names list the table in lower case.
    for (const QString& t : tables)
        if (t.compare(table(), Qt::CaseInsensitive) == 0) return t;
    return {};
}

/// Adds the columns a register made by an earlier version lacks (field names compare without case).
void addLaterColumns(Database& db, const QString& name) {
    // One query object serves every ALTER TABLE; setSql closes it and replaces the text each time.
    Query query(db);
    for (const auto& column : kLaterColumns) {
        // The record is read again for each column, so columns already present are skipped and a
        // second call adds nothing.
        if (db.connection().record(name).indexOf(QLatin1String(column.name)) >= 0) continue;
        query.setSql(QStringLiteral("ALTER TABLE ") + table() + QStringLiteral(" ADD ") +
                     QLatin1String(column.name) +
                     (column.width ? QStringLiteral(" VARCHAR(%1)").arg(column.width)
                                   : u' ' + bigType(sqlFamily(db))));
        // A failed ALTER is accepted only when the column now exists; any other failure is thrown
        // on.
        try {
            query.exec();
        } catch (const SqlError&) {
            // Another run starting at the same moment added it first.
            if (db.connection().record(name).indexOf(QLatin1String(column.name)) < 0) throw;
        }
    }
}

/// Whether the catalogue shows a unique index or key on IDPOR alone. Where the catalogue cannot
/// say, the register is taken as created by its script.
bool refusesDuplicateNumbers(Database& db, const QString& name) {
    // nullopt means the catalogue cannot list indexes; the register then counts as having its key.
    const auto indexes = db.uniqueIndexes(name);
    if (!indexes) return true;
    // Only an index on IDPOR alone counts: an index over IDPOR and another column would still let
    // two rows share a number.
    for (const QStringList& columns : *indexes)
        if (columns.size() == 1 && columns.first().compare(QLatin1String("IDPOR"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// Exists when the catalogue lists the table; throws when the connection is not open.
bool runRegisterExists(Database& db) { return !catalogueName(db).isEmpty(); }

// The script named in ensureRunRegister's error for a register without its unique key.
QString runRegisterScript(const Database& db) {
    switch (sqlFamily(db)) {
    case SqlFamily::Sqlite: return QStringLiteral("store/sql/runregister_sqlite.sql");
    case SqlFamily::Oracle: return QStringLiteral("store/sql/runregister_oracle.sql");
    case SqlFamily::Db2: return QStringLiteral("store/sql/runregister_db2.sql");
    }
    // Reached only for a value outside the three families.
    return {};
}

// Creates the register if it is missing, adds later columns, then checks the key, in that order. A
// register without a unique IDPOR throws SqlError naming the script, because reserve's retry
// counts on the engine refusing duplicates.
void ensureRunRegister(Database& db) {
    QString name = catalogueName(db);
    if (name.isEmpty()) {
        Query query(db);
        query.setSql(createRunRegisterStatement(sqlFamily(db)));
        try {
            query.exec();
        } catch (const SqlError&) {
            // Another run starting at the same moment created it first.
            if (!runRegisterExists(db)) throw;
        }
        // Read again so that later calls use the catalogue's own spelling, which can differ in
        // case from table().
        name = catalogueName(db);
    }
    addLaterColumns(db, name);
    if (!refusesDuplicateNumbers(db, name))
        throw SqlError(table(), QStringLiteral("Tabela ") + table() +
                                    QStringLiteral(" nima enoličnega ključa na IDPOR (dve izdelavi bi lahko dobili isto "
                                                   "številko); ustvarite jo s skripto ") +
                                    runRegisterScript(db) + u'.');
}

// The highest number in TEMP_TEVRA and, when it exists, in the register. With maxima of 120 and
// 125 the result is 125. A value that is not a whole number throws ReportNumberError, since no
// next number can be trusted.
qint64 highestReportNumber(Database& db) {
    qint64 highest = 0;
    Query query(db);
    QStringList sources{QStringLiteral("TEMP_TEVRA")};
    if (runRegisterExists(db)) sources.append(table());
    for (const QString& source : std::as_const(sources)) {
        query.setSql(QStringLiteral("SELECT MAX(IDPOR) IDPOR FROM ") + source);
        query.open();
        // MAX gives one row even for an empty table, with NULL that wholeNumber reads as 0; this
        // only guards against no row at all.
        if (query.eof()) continue;
        const QVariant value = query.value(QStringLiteral("IDPOR"));
        const auto n = wholeNumber(value);
        if (!n)
            throw ReportNumberError(QStringLiteral("Najvišja številka poročila v ") + source + QStringLiteral(" ('") +
                                    value.toString() +
                                    QStringLiteral("') ni celo število: nove številke ni mogoče določiti."));
        highest = std::max(highest, *n);
        query.close();
    }
    return highest;
}

qint64 followingReportNumber(Database& db) {
    const qint64 highest = highestReportNumber(db);
    // Stops before highest + 1 would overflow qint64.
    if (highest == std::numeric_limits<qint64>::max())
        throw ReportNumberError(QStringLiteral("Najvišja številka poročila (%1) je največja mogoča: nove številke ni "
                                               "mogoče določiti.")
                                    .arg(highest));
    return highest + 1;
}

// Each attempt reads the next number and inserts a running row. When the insert fails and find
// shows a row with that number, another run took it in between, so the loop retries with a fresh
// number. It gives up on the failure at attempt 20, after 21 inserts. A failure with no such row
// is thrown at once.
qint64 RunRegister::reserve(RunRecord& record) {
    Query query(db_);
    for (int attempt = 0;; ++attempt) {
        const qint64 number = followingReportNumber(db_);
        query.setSql(
            QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + QLatin1String(kColumns) +
            QStringLiteral(") VALUES (:IDPOR, :RUN_STATE, :RUN_USER, :RUN_HOST, :RUN_PROCESS, :PERIOD_FROM, "
                           ":PERIOD_TO, :ACTIVITIES, :WORKBOOK, :TRACE_FILE, :STARTED, :ENDED, :DETAIL_ROWS, "
                           ":REPORT_ROWS, :MESSAGE, :OUTPUT_HASHES, :CHECKS_WORKBOOK, :REVISES, "
                           ":APPROVED_BY, :APPROVED_AT, :APPROVAL_POLICY, "
                           ":SENT_BY, :SENT_AT, :SENT_HASHES, :VOIDED_BY, :VOIDED_AT, :VOID_REASON)"));
        query.bindValue(QStringLiteral("IDPOR"), QVariant(number));
        query.bindText(QStringLiteral("RUN_STATE"), runstate::running());
        query.bindText(QStringLiteral("RUN_USER"), record.user.left(kUserWidth));
        query.bindText(QStringLiteral("RUN_HOST"), record.host.left(kHostWidth));
        query.bindValue(QStringLiteral("RUN_PROCESS"), QVariant(record.process));
        query.bindText(QStringLiteral("PERIOD_FROM"), record.periodFrom.toString(Qt::ISODate));
        query.bindText(QStringLiteral("PERIOD_TO"), record.periodTo.toString(Qt::ISODate));
        query.bindText(QStringLiteral("ACTIVITIES"), record.activities.left(kActivitiesWidth));
        query.bindText(QStringLiteral("WORKBOOK"), record.workbook.left(kPathWidth));
        query.bindText(QStringLiteral("TRACE_FILE"), record.traceFile.left(kPathWidth));
        query.bindText(QStringLiteral("STARTED"), timeText(record.started));
        // Typed null variants bind NULL with the column's type, so the engine is told the type
        // even without a value.
        query.bindValue(QStringLiteral("ENDED"), QVariant(QMetaType(QMetaType::QString)));
        query.bindValue(QStringLiteral("DETAIL_ROWS"), QVariant(QMetaType(QMetaType::LongLong)));
        query.bindValue(QStringLiteral("REPORT_ROWS"), QVariant(QMetaType(QMetaType::LongLong)));
        query.bindValue(QStringLiteral("MESSAGE"), QVariant(QMetaType(QMetaType::QString)));
        query.bindValue(QStringLiteral("OUTPUT_HASHES"), QVariant(QMetaType(QMetaType::QString)));
        query.bindValue(QStringLiteral("CHECKS_WORKBOOK"), QVariant(QMetaType(QMetaType::QString)));
        // Only a positive number is stored; 0 or less binds NULL, which select reads back as 0.
        query.bindValue(QStringLiteral("REVISES"), record.revises > 0
                                                       ? QVariant(record.revises)
                                                       : QVariant(QMetaType(QMetaType::LongLong)));
        for (const char* empty : {"APPROVED_BY", "APPROVED_AT", "APPROVAL_POLICY", "SENT_BY", "SENT_AT", "SENT_HASHES",
                                  "VOIDED_BY", "VOIDED_AT", "VOID_REASON"})
            query.bindValue(QLatin1String(empty), QVariant(QMetaType(QMetaType::QString)));
        try {
            query.exec();
        } catch (const SqlError&) {
            // Another run took the number between reading it and inserting (the unique key refused
            // it): try the next one. Any other failure is passed on.
            if (attempt >= 20 || !find(number)) throw;
            continue;
        }
        // The record is filled in only after the insert succeeds; a thrown failure leaves it as it
        // was.
        record.number = number;
        record.state = runstate::running();
        return number;
    }
}

// where and order are appended as given, so they must begin with a space, as every caller's do. A
// negative limit reads every row; otherwise reading stops once limit rows are collected. The limit
// is not put into the SQL.
QList<RunRecord> RunRegister::select(const QString& where, const QString& order, int limit) {
    Query query(db_);
    query.setSql(QStringLiteral("SELECT ") + QLatin1String(kColumns) + QStringLiteral(" FROM ") + table() + where +
                 order);
    QList<RunRecord> runs;
    for (query.open(); !query.eof() && (limit < 0 || runs.size() < limit); query.next()) {
        RunRecord r;
        // Columns are read by name, and every text value is trimmed.
        r.number = query.bigInteger(QStringLiteral("IDPOR"));
        r.state = query.text(QStringLiteral("RUN_STATE")).trimmed();
        r.user = query.text(QStringLiteral("RUN_USER")).trimmed();
        r.host = query.text(QStringLiteral("RUN_HOST")).trimmed();
        r.process = query.bigInteger(QStringLiteral("RUN_PROCESS"));
        r.periodFrom = QDate::fromString(query.text(QStringLiteral("PERIOD_FROM")).trimmed(), Qt::ISODate);
        r.periodTo = QDate::fromString(query.text(QStringLiteral("PERIOD_TO")).trimmed(), Qt::ISODate);
        r.activities = query.text(QStringLiteral("ACTIVITIES")).trimmed();
        r.workbook = query.text(QStringLiteral("WORKBOOK")).trimmed();
        r.traceFile = query.text(QStringLiteral("TRACE_FILE")).trimmed();
        r.started = timeFrom(query.text(QStringLiteral("STARTED")));
        r.ended = timeFrom(query.text(QStringLiteral("ENDED")));
        // NULL counts become -1, the same meaning optionalCount gives -1 when binding.
        r.detailRows = query.isNull(QStringLiteral("DETAIL_ROWS")) ? -1 : query.bigInteger(QStringLiteral("DETAIL_ROWS"));
        r.reportRows = query.isNull(QStringLiteral("REPORT_ROWS")) ? -1 : query.bigInteger(QStringLiteral("REPORT_ROWS"));
        r.message = query.text(QStringLiteral("MESSAGE")).trimmed();
        r.outputHashes = query.text(QStringLiteral("OUTPUT_HASHES")).trimmed();
        r.checksWorkbook = query.text(QStringLiteral("CHECKS_WORKBOOK")).trimmed();
        r.revises = query.isNull(QStringLiteral("REVISES")) ? 0 : query.bigInteger(QStringLiteral("REVISES"));
        r.approvedBy = query.text(QStringLiteral("APPROVED_BY")).trimmed();
        r.approvedAt = timeFrom(query.text(QStringLiteral("APPROVED_AT")));
        r.approvalPolicy = query.text(QStringLiteral("APPROVAL_POLICY")).trimmed();
        r.sentBy = query.text(QStringLiteral("SENT_BY")).trimmed();
        r.sentAt = timeFrom(query.text(QStringLiteral("SENT_AT")));
        r.sentHashes = query.text(QStringLiteral("SENT_HASHES")).trimmed();
        r.voidedBy = query.text(QStringLiteral("VOIDED_BY")).trimmed();
        r.voidedAt = timeFrom(query.text(QStringLiteral("VOIDED_AT")));
        r.voidReason = query.text(QStringLiteral("VOID_REASON")).trimmed();
        runs.append(r);
    }
    query.close();
    return runs;
}

QList<RunRecord> RunRegister::running() {
    // Runs still running or delivering, oldest number first.
    return select(QStringLiteral(" WHERE RUN_STATE IN (") + kUnfinishedStates + u')', QStringLiteral(" ORDER BY IDPOR"), -1);
}

// The newest runs first, at most limit of them, or all when limit is negative.
QList<RunRecord> RunRegister::list(int limit) { return select({}, QStringLiteral(" ORDER BY IDPOR DESC"), limit); }

// IDPOR is unique, so at most one row matches; limit 1 stops the read there.
std::optional<RunRecord> RunRegister::find(qint64 number) {
    const auto runs = select(QStringLiteral(" WHERE IDPOR=") + QString::number(number), {}, 1);
    if (runs.isEmpty()) return std::nullopt;
    return runs.first();
}

std::optional<RunRecord> RunRegister::latestFinished(const QDate& from, const QDate& to) {
    // The period is compared as ISO date text, the form reserve stores it in.
    const auto runs = select(QStringLiteral(" WHERE RUN_STATE='finished' AND PERIOD_FROM='") + from.toString(Qt::ISODate) +
                                 QStringLiteral("' AND PERIOD_TO='") + to.toString(Qt::ISODate) + QStringLiteral("'"),
                             QStringLiteral(" ORDER BY IDPOR DESC"), 1);
    if (runs.isEmpty()) return std::nullopt;
    return runs.first();
}

std::optional<RunRecord> RunRegister::latestOfPeriod(const QDate& from, const QDate& to,
                                                     const QStringList& states) {
    // Each state is quoted as SQL text for the IN list.
    QStringList quoted;
    for (const QString& state : states)
        quoted.append(u'\'' + state + u'\'');
    const auto runs =
        select(QStringLiteral(" WHERE RUN_STATE IN (") + quoted.join(u',') +
                   QStringLiteral(") AND PERIOD_FROM='") + from.toString(Qt::ISODate) +
                   QStringLiteral("' AND PERIOD_TO='") + to.toString(Qt::ISODate) + QStringLiteral("'"),
               QStringLiteral(" ORDER BY IDPOR DESC"), 1);
    if (runs.isEmpty()) return std::nullopt;
    return runs.first();
}

bool RunRegister::moveState(qint64 number, const StateMove& move) {
    QString who, when, extra;
    if (move.to == runstate::approved()) {
        who = QStringLiteral("APPROVED_BY"), when = QStringLiteral("APPROVED_AT"),
        extra = QStringLiteral("APPROVAL_POLICY");
    } else if (move.to == runstate::sent()) {
        who = QStringLiteral("SENT_BY"), when = QStringLiteral("SENT_AT"),
        extra = QStringLiteral("SENT_HASHES");
    } else if (move.to == runstate::voided()) {
        who = QStringLiteral("VOIDED_BY"), when = QStringLiteral("VOIDED_AT"),
        extra = QStringLiteral("VOID_REASON");
    } else {
        throw std::invalid_argument("moveState: not a state a report is moved to");
    }
    QStringList from;
    for (const QString& state : move.from)
        from.append(u'\'' + state + u'\'');
    Query query(db_);
    // The condition on the state is the re-reading: of two operators moving the same report at
    // once, the engine lets one change it, and the other's change finds it moved and changes nothing.
    query.setSql(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET RUN_STATE=:RUN_STATE, ") + who +
                 QStringLiteral("=:BY, ") + when + QStringLiteral("=:AT") +
                 (extra.isEmpty() ? QString() : QStringLiteral(", ") + extra + QStringLiteral("=:EXTRA")) +
                 QStringLiteral(" WHERE IDPOR=:IDPOR AND RUN_STATE IN (") + from.join(u',') + u')');
    query.bindText(QStringLiteral("RUN_STATE"), move.to);
    query.bindText(QStringLiteral("BY"), move.by.left(kUserWidth));
    query.bindText(QStringLiteral("AT"), timeText(QDateTime::currentDateTime()));
    // The extra value comes from the policy, hashes or reason, each cut to its own column's width.
    if (move.to == runstate::approved())
        query.bindText(QStringLiteral("EXTRA"), move.policy.left(kPolicyWidth));
    else if (!extra.isEmpty())
        query.bindText(QStringLiteral("EXTRA"),
                       (move.to == runstate::sent() ? move.hashes : move.reason)
                           .left(move.to == runstate::sent() ? kHashesWidth : kVoidReasonLength));
    query.bindValue(QStringLiteral("IDPOR"), QVariant(number));
    // beginBatch tells whether this call opened the transaction; only then does it roll back or
    // commit, leaving an outer batch to its caller.
    const bool own = db_.beginBatch();
    int changed = 0;
    try {
        changed = query.exec();
    } catch (...) {
        if (own) db_.rollbackBatch();
        throw;
    }
    if (own && !db_.commitBatch())
        throw SqlError(
            table(),
            QStringLiteral("the change of report %1 to %2 could not be committed").arg(number).arg(move.to));
    return changed > 0;
}

// Returns how many rows changed. fromStates is a ready SQL list such as kUnfinishedStates; when it
// is empty the state is not checked, as markFailed needs.
int RunRegister::setEnd(qint64 number, const QString& state, const QString& message, qint64 detailRows,
                        qint64 reportRows, const QString& fromStates) {
    Query query(db_);
    query.setSql(QStringLiteral("UPDATE ") + table() +
                 QStringLiteral(" SET RUN_STATE=:RUN_STATE, ENDED=:ENDED, MESSAGE=:MESSAGE, DETAIL_ROWS=:DETAIL_ROWS, "
                                "REPORT_ROWS=:REPORT_ROWS WHERE IDPOR=:IDPOR") +
                 (fromStates.isEmpty() ? QString() : QStringLiteral(" AND RUN_STATE IN (") + fromStates + u')'));
    query.bindText(QStringLiteral("RUN_STATE"), state);
    query.bindText(QStringLiteral("ENDED"), timeText(QDateTime::currentDateTime()));
    // An empty message is stored as NULL, and longer messages are cut to the column width.
    query.bindValue(QStringLiteral("MESSAGE"),
                    message.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(message.left(kMessageWidth)));
    query.bindValue(QStringLiteral("DETAIL_ROWS"), optionalCount(detailRows));
    query.bindValue(QStringLiteral("REPORT_ROWS"), optionalCount(reportRows));
    query.bindValue(QStringLiteral("IDPOR"), QVariant(number));
    return query.exec();
}

// Returns false when the run is no longer running, or when decide refuses; the refusal text is
// then copied to refusal if given. The steps run in one transaction: lock the run's own row, lock
// the reports that may still move, call decide, then record what it revises.
bool RunRegister::markDelivering(qint64 number, const QString& outputHashes, const QString& checksWorkbook,
                                 const std::function<DeliveryDecision()>& decide, QString* refusal) {
    Query query(db_);
    const bool own = db_.beginBatch();
    try {
        // The run's own row first: that takes the engine's lock before anything is read again.
        query.setSql(QStringLiteral("UPDATE ") + table() +
                     QStringLiteral(" SET RUN_STATE=:RUN_STATE, OUTPUT_HASHES=:OUTPUT_HASHES, CHECKS_WORKBOOK=:CHECKS_WORKBOOK "
                                    "WHERE IDPOR=:IDPOR AND RUN_STATE='running'"));
        query.bindText(QStringLiteral("RUN_STATE"), runstate::delivering());
        query.bindText(QStringLiteral("OUTPUT_HASHES"), outputHashes.left(kHashesWidth));
        query.bindText(QStringLiteral("CHECKS_WORKBOOK"), checksWorkbook.left(kPathWidth));
        query.bindValue(QStringLiteral("IDPOR"), QVariant(number));
        if (query.exec() == 0) {
            if (own) db_.rollbackBatch();
            return false;
        }
        DeliveryDecision decision;
        if (decide) {
            // Reports that may still be approved or sent are written without a change: on a server a
            // move of one of them waits for this transaction, or this one for the move to commit, so
            // the register read below is the one the delivery stands on.
            query.setSql(QStringLiteral("UPDATE ") + table() +
                         QStringLiteral(" SET RUN_STATE=RUN_STATE WHERE RUN_STATE IN ('finished','approved') AND "
                                        "IDPOR<>:IDPOR"));
            query.bindValue(QStringLiteral("IDPOR"), QVariant(number));
            query.exec();
            // decide runs inside the transaction, after both updates, so its reads of the register
            // see the rows as locked.
            decision = decide();
        }
        if (decision.refusal) {
            if (own) db_.rollbackBatch();
            if (refusal) *refusal = *decision.refusal;
            return false;
        }
        // Only a positive number is written; otherwise REVISES keeps what reserve stored.
        if (decision.revises > 0) {
            query.setSql(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET REVISES=:REVISES WHERE IDPOR=:IDPOR"));
            query.bindValue(QStringLiteral("REVISES"), QVariant(decision.revises));
            query.bindValue(QStringLiteral("IDPOR"), QVariant(number));
            query.exec();
        }
    } catch (...) {
        if (own) db_.rollbackBatch();
        throw;
    }
    if (own && !db_.commitBatch())
        throw SqlError(table(), QStringLiteral("the delivery of run %1 could not be committed").arg(number));
    return true;
}

bool RunRegister::markFinished(qint64 number, qint64 detailRows, qint64 reportRows, const QString& message) {
    // True only when the run was still running or delivering; a run already ended or abandoned is
    // left alone.
    return setEnd(number, runstate::finished(), message, detailRows, reportRows, kUnfinishedStates) != 0;
}

// The end is set without a state condition, so the run is marked failed whatever state it was in.
void RunRegister::markFailed(qint64 number, const QString& message, qint64 detailRows, qint64 reportRows) {
    // The files a failing run kept go with its end: read before the state changes, so that only
    // those of a run still in progress do.
    const bool own = db_.beginBatch();
    try {
        // Must come before setEnd, since the removal is meant only for the files of a run still in
        // progress.
        removeKeptFilesOfUnfinishedRun(db_, number);
        setEnd(number, runstate::failed(), message, detailRows, reportRows);
    } catch (...) {
        if (own) db_.rollbackBatch();
        throw;
    }
    if (own && !db_.commitBatch())
        throw SqlError(table(), QStringLiteral("the failure of run %1 could not be committed").arg(number));
}

std::optional<QString> RunRegister::abandon(qint64 number, const QString& message) {
    // The state is changed first, on the condition that the run is still unfinished: that reads it
    // again under the engine's lock, so a run that finished meanwhile keeps its rows. The rows go in
    // the same transaction; a failure leaves the run as it was, to be abandoned again next time.
    const bool own = db_.beginBatch();
    try {
        if (setEnd(number, runstate::abandoned(), message, -1, -1, kUnfinishedStates) == 0) {
            if (own) db_.rollbackBatch();
            // Read after the rollback, so the state returned is the committed one.
            const auto now = find(number);
            return now ? now->state : QStringLiteral("<none>");
        }
        Query query(db_);
        // The kept-files table may be missing, and a DELETE from it would then fail and undo the
        // whole abandonment.
        if (keptFilesExist(db_)) {
            query.setSql(QStringLiteral("DELETE FROM ") + QLatin1String(kKeptFilesTable) +
                         QStringLiteral(" WHERE IDPOR=") + QString::number(number));
            query.exec();
        }
        // The run's rows in both work tables go in the same transaction as its state.
        for (const char* work : {"TEMP_TEVRA", "TEMP_TEVRA1"}) {
            query.setSql(QStringLiteral("DELETE FROM ") + QLatin1String(work) + QStringLiteral(" WHERE IDPOR=") +
                         QString::number(number));
            query.exec();
        }
    } catch (...) {
        if (own) db_.rollbackBatch();
        throw;
    }
    if (own && !db_.commitBatch())
        throw SqlError(table(), QStringLiteral("the abandonment of run %1 could not be committed").arg(number));
    return std::nullopt;
}

// Deletes the row only while the run is still running, so a run that has moved on keeps its row.
// Once the row is gone, the register no longer counts its number when the next one is chosen.
void RunRegister::release(qint64 number) {
    Query query(db_);
    query.setSql(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE IDPOR=") + QString::number(number) +
                 QStringLiteral(" AND RUN_STATE='running'"));
    query.exec();
}

} // namespace store
