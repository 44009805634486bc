/*
 * Runs SQL through QSqlQuery for the store layer: each Query keeps up to 64 prepared statements
 * keyed by their text, binds values by name, walks a result forward one row at a time and reads
 * columns as text, numbers or date-times. Calls go setSql, then the bind functions, then open
 * (rows) or exec (changes), then next and the readers; setSql clears the bound values, so they are
 * bound again after it. Time spent in the engine and the counts of prepares and executions go into
 * the Database's stats. On SQLite dates travel as "yyyy-MM-dd HH:mm:ss" text.
 */
#include "store/Query.h"

#include "store/SqlError.h"

#include "base/Placeholders.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>

namespace store {

// parameters and placeholders run side by side: execute looks up values_ by parameters[i] and
// binds to the driver by placeholders[i]. columns maps upper-cased column names to positions,
// filled at the first open.
struct Query::Prepared {
    QSqlQuery query;
    QStringList parameters;   ///< the parameter of each placeholder
    QStringList placeholders; ///< as the driver is given them
    QString engineText;
    NameMap<int> columns;
    bool columnsKnown = false;
};

namespace {
// Per Query object; when a new text would exceed it the whole cache is dropped, not one entry.
constexpr int kMaxPrepared = 64;

// Adds the time from construction to destruction to engineNanos, so a scope's time also counts
// when it is left by an exception.
class EngineTimer {
public:
    explicit EngineTimer(EngineStats& stats) : stats_(stats) { timer_.start(); }
    ~EngineTimer() { stats_.engineNanos += timer_.nsecsElapsed(); }

private:
    EngineStats& stats_;
    QElapsedTimer timer_;
};

/// "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd", as this program and the engines store date-times in text;
/// whatever follows the seconds is not read. Anything else gives an invalid value.
QDateTime parseStoredDateText(const QString& s) {
    // Only a 10-character date or a text of at least 19 characters is read, which also keeps every
    // index below inside the string. "2024-03-05" gives midnight; "2024-03-05 14:07:09.123" gives
    // 14:07:09.
    if (s.size() != 10 && s.size() < 19) return {};
    int at = 0;
    bool ok = true;
    auto number = [&](int digits) {
        int n = 0;
        for (int i = 0; i < digits; ++i, ++at) {
            const char16_t c = s[at].unicode();
            // A non-digit marks failure but the loop still advances, so at stays on the fixed
            // layout.
            if (c < u'0' || c > u'9') ok = false;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    auto separator = [&](char16_t expected) { ok = ok && s[at++].unicode() == expected; };
    const int year = number(4);
    separator(u'-');
    const int month = number(2);
    separator(u'-');
    const int day = number(2);
    int hour = 0, minute = 0, second = 0;
    if (s.size() >= 19) {
        separator(u' ');
        hour = number(2);
        separator(u':');
        minute = number(2);
        separator(u':');
        second = number(2);
    }
    if (!ok) return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits in the right places can still name no day: "2024-02-30" gives an invalid value.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}
} // namespace

QDateTime toDateTime(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    default: {
        const QString s = value.toString().trimmed();
        // A report's rows carry a handful of distinct stamps, and Qt's parser with a format costs
        // some 20 us a text (it looks up the local time zone each time): the stored form is read
        // by hand, and the last text read is remembered.
        thread_local QString lastText;
        thread_local QDateTime lastValue;
        // Invalid results are remembered too, so a repeated unreadable text also skips parsing.
        if (s == lastText) return lastValue;
        QDateTime dt = parseStoredDateText(s);
        // Fallbacks in turn: the same pattern through Qt, ISO 8601 on the first 19 characters,
        // then the first 10 characters as a date at midnight.
        if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) dt = d.startOfDay();
        }
        lastText = s;
        lastValue = dt;
        return dt;
    }
    }
}

QString storedDateText(const QDateTime& value) {
    if (!value.isValid()) return {};
    return storedDateText(value.date(), value.time());
}

QString storedDateText(const QDate& d, const QTime& t) {
    if (!d.isValid()) return {};
    // A year outside 0..9999 does not fit four digits, so Qt's formatter writes it.
    if (d.year() < 0 || d.year() > 9999) return QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Bound for every date parameter of every row: built digit by digit, not through the locale's formatter.
    char16_t text[19] = {u'0', u'0', u'0', u'0', u'-', u'0', u'0', u'-', u'0', u'0',
                         u' ', u'0', u'0', u':', u'0', u'0', u':', u'0', u'0'};
    // Writes the digits from position end backwards and stops at zero, leaving the template's
    // zeros in front: put(6, 3) sets text[6] to '3' and text[5] stays '0', giving "03"; a zero
    // writes nothing and keeps "00".
    auto put = [&](int end, int number) {
        for (int i = end; number != 0; --i, number /= 10) text[i] = char16_t(u'0' + number % 10);
    };
    put(3, d.year()), put(6, d.month()), put(9, d.day()), put(12, t.hour()), put(15, t.minute()), put(18, t.second());
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

Query::Query(Database& db) : db_(db) {}

Query::~Query() { close(); }

void Query::setSql(const QString& statement) {
    // close runs before current_ changes, so the statement last opened is finished while current_
    // still points at it.
    close();
    db_.observeStatement(statement);
    // An unchanged text keeps current_, so running the same statement again skips the cache
    // lookup.
    if (statement != sql_) {
        sql_ = statement;
        current_ = nullptr;
    }
    values_.clear();
}

void Query::bindInt(const QString& name, qint32 value) { values_[upperName(name)] = value; }
void Query::bindDouble(const QString& name, double value) { values_[upperName(name)] = value; }
void Query::bindText(const QString& name, const QString& value) { values_[upperName(name)] = value; }

void Query::bindDateTime(const QString& name, const QDateTime& value) {
    // SQLite gets the stored text (an invalid value becomes empty text); other engines get the
    // QDateTime for their driver.
    if (db_.sqliteEngine()) values_[upperName(name)] = storedDateText(value);
    else values_[upperName(name)] = value;
}

void Query::bindDate(const QString& name, const QDate& value) {
    // On the embedded engines the day is text: no local-time conversion for every row.
    if (db_.sqliteEngine()) values_[upperName(name)] = storedDateText(value, QTime(0, 0));
    else bindDateTime(name, value.startOfDay());
}

void Query::bindValue(const QString& name, const QVariant& value) {
    // Date and date-time variants go through the binders above, so they reach each engine as those
    // functions bind them.
    if (value.typeId() == QMetaType::QDateTime) bindDateTime(name, value.toDateTime());
    else if (value.typeId() == QMetaType::QDate) bindDate(name, value.toDate());
    else values_[upperName(name)] = value;
}

Query::Prepared& Query::prepared() {
    // With reuse off every entry is dropped, so each execution prepares its statement anew.
    if (!db_.reusePrepared()) {
        current_ = nullptr;
        cache_.clear();
    }
    if (current_) return *current_;
    auto it = cache_.find(sql_);
    if (it == cache_.end()) {
        // current_ is null here, so nothing still points into the cache when it is cleared.
        if (cache_.size() >= kMaxPrepared) cache_.clear();
        auto p = std::make_shared<Prepared>();
        p->engineText = db_.engineText(sql_, &p->parameters);
        if (db_.sqliteEngine()) {
            // Qt's SQLite driver matches a placeholder that appears more than once against every
            // value bound, which grows with the square of a key list's places: each occurrence is
            // named and bound by itself.
            QStringList occurrences;
            p->parameters.clear();
            // nameEachOccurrence refills parameters beside occurrences, so execute binds
            // parameters[i]'s value to the i-th occurrence's own placeholder.
            p->engineText = nameEachOccurrence(p->engineText, &occurrences, &p->parameters);
            for (const QString& name : std::as_const(occurrences)) p->placeholders.append(u':' + name);
        } else {
            for (const QString& name : std::as_const(p->parameters)) p->placeholders.append(u':' + name);
        }
        p->query = QSqlQuery(db_.connection());
        // Forward-only: next is the only move Query offers, so the driver need not keep rows
        // already read.
        p->query.setForwardOnly(true);
        p->query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        bool ok;
        {
            EngineTimer timer(db_.stats());
            ok = p->query.prepare(p->engineText);
        }
        ++db_.stats().prepares;
        // A failed prepare throws before anything is cached, so the next execution tries to
        // prepare again.
        if (!ok) throw SqlError(sql_, p->query.lastError().text());
        it = cache_.insert(sql_, p);
    }
    current_ = it.value().get();
    return *current_;
}

int Query::execute(bool withRows) {
    close();
    if (!db_.isOpen()) throw SqlError(sql_, QStringLiteral("the database connection is not open"));
    Prepared& p = prepared();
    // By name: Qt's positional binding formats a name for every value it is given, which costs more.
    for (qsizetype i = 0; i < p.parameters.size(); ++i) {
        const auto it = values_.find(p.parameters[i]);
        // Each parameter of the statement needs a bound value or execute throws; values bound
        // under names the statement lacks are ignored.
        if (it == values_.end())
            throw SqlError(sql_, QStringLiteral("parameter ") + p.parameters[i] + QStringLiteral(" has no value"));
        p.query.bindValue(p.placeholders[i], it->second);
    }
    ++db_.stats().executions;
    // Lives to the end of the function, so engine time covers exec, the first fetch and reading
    // the record.
    EngineTimer timer(db_.stats());
    if (!p.query.exec()) {
        const QString reason = p.query.lastError().text();
        // finish releases the failed execution so the prepared query can be run again.
        p.query.finish();
        throw SqlError(sql_, reason);
    }
    if (!withRows) {
        // Qt gives -1 here when the driver cannot tell how many rows changed.
        const int changed = p.query.numRowsAffected();
        p.query.finish();
        return changed;
    }
    open_ = true;
    // open moves to the first row at once: eof_ true means either no rows or a fetch error, told
    // apart by lastError.
    eof_ = !p.query.next();
    if (eof_ && p.query.lastError().isValid()) {
        const QString reason = p.query.lastError().text();
        close();
        throw SqlError(sql_, reason);
    }
    // Column positions are read once per prepared statement, under upper-case names, and reused by
    // later opens.
    if (!p.columnsKnown) {
        const QSqlRecord record = p.query.record();
        for (int i = 0; i < record.count(); ++i) p.columns.emplace(record.fieldName(i).toUpper(), i);
        p.columnsKnown = true;
    }
    return -1;
}

void Query::open() { execute(true); }

int Query::exec() { return execute(false); }

void Query::close() {
    if (open_ && current_) {
        EngineTimer timer(db_.stats());
        current_->query.finish();
    }
    open_ = false;
    eof_ = true;
}

void Query::next() {
    if (!open_ || eof_) return;
    EngineTimer timer(db_.stats());
    eof_ = !current_->query.next();
    if (eof_ && current_->query.lastError().isValid()) throw SqlError(sql_, current_->query.lastError().text());
}

int Query::rowCount() {
    Query count(db_);
    // Runs the statement as a subquery with the same values through its own Query, so this query's
    // open result is left as it was.
    count.setSql(QStringLiteral("SELECT COUNT(*) N FROM (") + sql_ + QStringLiteral(") COUNTED"));
    count.values_ = values_;
    count.open();
    return count.integer(QStringLiteral("N"));
}

int Query::columnIndex(const QString& column) const {
    // -1 when no row is current; value then returns a null QVariant instead of throwing.
    if (!open_ || eof_ || !current_) return -1;
    // Callers mostly name columns in upper case already: no new text for those.
    const NameMap<int>& columns = current_->columns;
    auto it = columns.find(column);
    if (it == columns.end()) it = columns.find(column.toUpper());
    return it == columns.end() ? -1 : it->second;
}

bool Query::hasField(const QString& column) const {
    // Tells only whether the column was seen at a first open; false before any open.
    return current_ && current_->columns.count(column.toUpper()) != 0;
}

QVariant Query::value(const QString& column) const {
    const int i = columnIndex(column);
    if (i < 0) {
        // Throws only when a row is current and the name is unknown in either case; without a row
        // the result is null.
        if (open_ && !eof_ && current_ && current_->columns.count(column.toUpper()) == 0)
            throw SqlError(sql_, QStringLiteral("no field ") + column);
        return {};
    }
    return current_->query.value(i);
}

bool Query::isNull(const QString& column) const { return value(column).isNull(); }

namespace {

QString variantText(const QVariant& v) {
    if (v.isNull()) return {};
    // 15 significant digits: 0.1 gives "0.1".
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

double variantNumber(const QVariant& v) {
    if (v.isNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is not a number reads as 0.0.
    return ok ? d : 0.0;
}

} // namespace

QString Query::text(const QString& column) const { return variantText(value(column)); }

qint32 Query::integer(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return 0;
    // Text goes through double, so " 12 " or "12.7" gives 12; unreadable text gives 0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? static_cast<qint32>(d) : 0;
    }
    return static_cast<qint32>(v.toLongLong());
}

qint64 Query::bigInteger(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return 0;
    return v.toLongLong();
}

double Query::number(const QString& column) const { return variantNumber(value(column)); }

int Query::fieldIndex(const QString& column) const {
    const int i = columnIndex(column);
    if (i < 0) throw SqlError(sql_, QStringLiteral("no field ") + column);
    return i;
}

QString Query::textAt(int field) const {
    // By position, with no name lookup; empty text (0.0 in numberAt) when no row is current.
    return open_ && !eof_ && current_ ? variantText(current_->query.value(field)) : QString();
}

double Query::numberAt(int field) const {
    return open_ && !eof_ && current_ ? variantNumber(current_->query.value(field)) : 0.0;
}

QDateTime Query::dateTime(const QString& column) const { return toDateTime(value(column)); }

} // namespace store
