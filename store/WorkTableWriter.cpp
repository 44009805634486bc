/*
 * Writes rows to one work table and sends several posted rows in one INSERT or UPDATE. open reads
 * the table's columns and text widths. append or edit starts a row, set gives its values, cut to
 * width with dates converted for SQLite, and post keeps the row. Kept rows of the same mode and
 * column list go out together, up to a parameter budget and the group size set by writeTogether. A
 * group that fails is retried row by row to name the faulty row, and built statements are cached
 * by shape.
 */
#include "store/WorkTableWriter.h"

#include "store/SqlError.h"
#include "store/WorkTables.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace store {

// Example: "VARCHAR2(40 CHAR)" and "nvarchar(12)" give 40 and 12, while "TEXT", "NUMBER(10)" and
// anything unmatched give 0, which means no cutting.
int declaredTextWidth(const QString& declaredType) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(N?VARCHAR2?|N?CHAR|CHARACTER|TEXT)\s*\(\s*(\d+)\s*(BYTE|CHAR)?\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(declaredType);
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

WorkTableWriter::WorkTableWriter(Database& db, QString table) : db_(db), table_(std::move(table)), statement_(db) {}

void WorkTableWriter::open(const QString& selectStatement) {
    // close drops any kept rows unwritten, along with the row being built, so callers flush before
    // opening again.
    close();
    Query probe(db_);
    probe.setSql(selectStatement);
    // The select is only opened and closed and its rows are not read; the columns come from the
    // driver's record of the table.
    probe.open();
    probe.close();
    columns_.clear();
    const QSqlRecord record = db_.connection().record(table_);
    columnIndex_.clear();
    for (int i = 0; i < record.count(); ++i) {
        columns_.append(record.fieldName(i).toUpper());
        columnIndex_.emplace(columns_.last(), i);
    }
    setValues_ = QList<QVariant>(columns_.size());
    isSet_ = QList<bool>(columns_.size(), false);
    if (columns_.isEmpty()) throw SqlError(selectStatement, QStringLiteral("table ") + table_ + QStringLiteral(" has no columns"));
    learnWidths();
    open_ = true;
}

void WorkTableWriter::learnWidths() {
    widths_ = QList<int>(columns_.size(), 0);
    if (db_.sqliteEngine()) {
        QSqlQuery info(db_.connection());
        if (info.exec(QStringLiteral("PRAGMA table_info(") + table_ + u')')) {
            while (info.next()) {
                const int w = declaredTextWidth(info.value(2).toString());
                const int i = columnIndex(info.value(1).toString());
                if (w > 0 && i >= 0) widths_[i] = w;
            }
        }
        return;
    }
    const QSqlRecord record = db_.connection().record(table_);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const int c = columnIndex(f.name());
        // Only text fields for which the driver reports a positive length get a width.
        if (f.metaType().id() == QMetaType::QString && f.length() > 0 && c >= 0) widths_[c] = f.length();
    }
}

int WorkTableWriter::columnIndex(const QString& column) const {
    const auto it = columnIndex_.find(upperName(column));
    return it == columnIndex_.end() ? -1 : it->second;
}

int WorkTableWriter::width(const QString& column) const {
    const int i = columnIndex(column);
    return i < 0 ? 0 : widths_[i];
}

WorkTableWriter::~WorkTableWriter() {
    // Rows kept and never written would be missing from the work table without a word: a step
    // that ends normally flushes. Dropping them is right only while an error ends the step.
    if (!kept_.rows.isEmpty() && std::uncaught_exceptions() == 0)
        qFatal("rows posted to %s were never written", qPrintable(table_));
}

void WorkTableWriter::close() {
    cancel();
    kept_.rows.clear();
    keptMode_ = Mode::None;
    open_ = false;
}

void WorkTableWriter::append() {
    if (!open_) throw SqlError(table_, QStringLiteral("the result on ") + table_ + QStringLiteral(" is not open"));
    cancel();
    mode_ = Mode::Append;
}

void WorkTableWriter::edit(const QVariant& rowIdentity) {
    if (!open_) throw SqlError(table_, QStringLiteral("the result on ") + table_ + QStringLiteral(" is not open"));
    cancel();
    rowIdentity_ = rowIdentity;
    mode_ = Mode::Edit;
}

void WorkTableWriter::set(const QString& column, const QVariant& value) {
    const int i = columnIndex(column);
    if (i < 0) throw SqlError(table_, QStringLiteral("no field ") + column + QStringLiteral(" in ") + table_);
    QVariant v = value;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        const int w = widths_[i];
        // Example: a width of 10 cuts "ABCDEFGHIJKL" to "ABCDEFGHIJ". An empty text is written as
        // a NULL of text type, not as ''.
        if (w > 0 && s.size() > w) s.truncate(w);
        v = s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
    } else if (v.typeId() == QMetaType::QDate && db_.sqliteEngine()) {
        v = QVariant(storedDateText(v.toDate(), QTime(0, 0)));
    } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        v = db_.sqliteEngine() ? QVariant(storedDateText(dt)) : QVariant(dt);
    }
    // A column set again keeps its first position and takes the new value. The order of
    // setColumns_ becomes the column order of the statement.
    if (!isSet_[i]) setColumns_.append(i);
    isSet_[i] = true;
    setValues_[i] = std::move(v);
}

void WorkTableWriter::writeTogether(int rows) {
    flush();
    // Kept rows are written first, so they go out under the previous group size; zero or a
    // negative count becomes 1.
    rowsTogether_ = std::max(1, rows);
}

int WorkTableWriter::rowsPerStatement(const QList<int>& columns) const {
    // An edit of n columns binds each value, one identity for each column's CASE and one for the
    // IN list: 2n+1 parameters. With 3 columns that is 7 per row, so the budget divided by 7 rows
    // go together, kept between 1 and rowsTogether_.
    const qsizetype perRow = keptMode_ == Mode::Edit ? 2 * columns.size() + 1 : columns.size();
    return std::clamp(int(kParameterBudget / std::max<qsizetype>(1, perRow)), 1, rowsTogether_);
}

void WorkTableWriter::post(const QString& label) {
    if (mode_ == Mode::None) return;
    // An edit that set nothing has nothing to update, so it is dropped.
    if (mode_ == Mode::Edit && setColumns_.isEmpty()) {
        cancel();
        return;
    }
    const Mode mode = mode_;
    KeptRow row{rowIdentity_, {}, label};
    row.values.reserve(setColumns_.size());
    for (const int c : std::as_const(setColumns_)) row.values.append(setValues_[c]);
    const QList<int> columns = setColumns_;
    cancel();
    // Rows are written in the order posted: on some engines an edit moves the row, and rows of
    // equal sort keys then come out in the order of their edits.
    if (keptMode_ != mode || kept_.columns != columns) flush();
    keptMode_ = mode;
    kept_.columns = columns;
    kept_.rows.append(std::move(row));
    // A full group is written at once; a smaller remainder waits for the next post or flush.
    if (kept_.rows.size() >= rowsPerStatement(columns)) writeKept();
}

void WorkTableWriter::flush() {
    writeKept();
    keptMode_ = Mode::None;
}

void WorkTableWriter::flushAfterError() noexcept {
    try {
        // Swallows the failure and drops the kept rows, so nothing stays pending once an error has
        // ended the step.
        flush();
    } catch (const std::exception&) {
        kept_.rows.clear();
        keptMode_ = Mode::None;
    }
}

void WorkTableWriter::writeKept() {
    try {
        for (qsizetype first = 0; first < kept_.rows.size();) {
            const qsizetype count = std::min<qsizetype>(rowsPerStatement(kept_.columns), kept_.rows.size() - first);
            int changed = 0;
            try {
                changed = execute(first, count);
            } catch (const SqlError& e) {
                // A one-row statement names its row at once; a larger group is retried row by row
                // to find the row at fault.
                if (count == 1) throw RowWriteError(e, kept_.rows[first].label);
                writeOneByOne(first, count, e, true);
                first += count;
                continue;
            }
            // Some edited rows were missing. Writing the group alone makes a missing row throw
            // under its own label, and the other rows are updated again with the same values.
            if (keptMode_ == Mode::Edit && changed < count)
                writeOneByOne(first, count, SqlError(statement_.sql(), QStringLiteral("edited rows are no longer there")),
                              false);
            first += count;
        }
    } catch (...) {
        // Any failure drops every kept row, including those already written, so a later flush
        // sends nothing twice.
        kept_.rows.clear();
        keptMode_ = Mode::None;
        throw;
    }
    // keptMode_ is kept, so later posts of the same shape continue the same group.
    kept_.rows.clear();
}

void WorkTableWriter::writeOneByOne(qsizetype first, qsizetype count, const SqlError& refused, bool engineRefused) {
    // An engine that ends the transaction at a refused statement has undone the step's rows
    // written before it: they are written again only to name the row at fault.
    const bool undone = engineRefused && db_.endsTransactionOnError() && db_.inBatch();
    if (undone) {
        db_.rollbackBatch();
        db_.beginBatch();
    }
    for (qsizetype r = first; r < first + count; ++r) {
        try {
            execute(r, 1);
        } catch (const SqlError& e) {
            throw RowWriteError(e, kept_.rows[r].label);
        }
    }
    // Every row went through alone, but the step's earlier rows were lost with the rollback, so
    // the refusal is still raised under the group's first row.
    if (undone) throw RowWriteError(refused, kept_.rows[first].label);
    // Every row was written alone: this engine refuses the statement of several rows.
    if (engineRefused) rowsTogether_ = 1;
}

int WorkTableWriter::execute(qsizetype first, qsizetype count) {
    const bool editing = keptMode_ == Mode::Edit;
    const RowsStatement& written = rowsStatement(int(count));
    statement_.setSql(written.text);
    const qsizetype columnCount = kept_.columns.size();
    for (qsizetype r = 0; r < count; ++r) {
        const KeptRow& row = kept_.rows[first + r];
        const QStringList& names = written.names[r];
        // Names after the columns are the row's identity names, all bound to the same identity:
        // one per CASE plus the last one for the IN list, or the single ROW_IDENTITY of a one-row
        // edit.
        for (qsizetype i = 0; i < columnCount; ++i) statement_.bindValue(names[i], row.values[i]);
        for (qsizetype i = columnCount; i < names.size(); ++i) statement_.bindValue(names[i], row.rowIdentity);
    }
    const int changed = statement_.exec();
    // Only a one-row edit checks the count here; for a group, writeKept compares it with the group
    // size.
    if (editing && count == 1 && changed == 0)
        throw SqlError(written.text, QStringLiteral("the edited row of ") + table_ + QStringLiteral(" is no longer there"));
    return changed;
}

const WorkTableWriter::RowsStatement& WorkTableWriter::rowsStatement(int rows) {
    // Example: three rows of columns 0 and 4 give the key "<mode>:3:0:4", so each mode, group size
    // and ordered column list has its own text.
    QString key = QString::number(int(keptMode_)) + u':' + QString::number(rows);
    for (const int c : std::as_const(kept_.columns)) key += u':' + QString::number(c);
    auto it = statements_.find(key);
    if (it != statements_.end()) return it.value();

    QStringList names;
    for (const int c : std::as_const(kept_.columns)) names.append(columns_[c]);
    const bool editing = keptMode_ == Mode::Edit;
    // A single row keeps the bare column names; in a group, rows are told apart by "_1", "_2" and
    // so on.
    auto suffix = [rows](int row) { return rows == 1 ? QString() : u'_' + QString::number(row); };
    RowsStatement made;
    for (int r = 1; r <= rows; ++r) {
        QStringList rowNames;
        for (const QString& name : std::as_const(names)) rowNames.append(name + suffix(r));
        // A group edit needs a separate identity name for each column, because each placeholder
        // appears only once in the text.
        if (editing && rows > 1)
            for (const QString& name : std::as_const(names)) rowNames.append(QStringLiteral("ROW_IDENTITY") + suffix(r) + u'_' + name);
        if (editing) rowNames.append(QStringLiteral("ROW_IDENTITY") + suffix(r));
        made.names.append(rowNames);
    }
    auto placeholders = [&](int row) {
        QStringList list;
        for (qsizetype i = 0; i < names.size(); ++i) list.append(u':' + made.names[row - 1][i]);
        return list;
    };
    if (!editing) {
        QList<QStringList> values;
        for (int r = 1; r <= rows; ++r) values.append(placeholders(r));
        made.text = rows == 1 ? QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") + names.join(u',') +
                                    QStringLiteral(") VALUES (") + values.first().join(u',') + u')'
                              : insertRows(db_, table_, names, values);
    } else if (rows == 1) {
        QStringList assignments;
        for (const QString& name : std::as_const(names)) assignments.append(name + QStringLiteral("=:") + name);
        made.text = updateByRowIdentity(db_, table_, assignments.join(u','));
    } else {
        // Each column takes the value of the row whose identity it is; ELSE never applies to a
        // row of the list, and gives the CASE the column's type.
        const RowIdentityForm form = rowIdentityForm(db_, table_);
        QStringList assignments;
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString cases = names[i] + QStringLiteral("=CASE ") + form.identity;
            for (int r = 0; r < rows; ++r)
                cases += QStringLiteral(" WHEN ") + form.parameter(made.names[r][names.size() + i]) +
                         QStringLiteral(" THEN :") + made.names[r][i];
            assignments.append(cases + QStringLiteral(" ELSE ") + names[i] + QStringLiteral(" END"));
        }
        QStringList identities;
        for (int r = 0; r < rows; ++r) identities.append(form.parameter(made.names[r].last()));
        made.text = QStringLiteral("UPDATE ") + form.target + QStringLiteral(" SET ") + assignments.join(u',') +
                    QStringLiteral(" WHERE ") + form.identity + QStringLiteral(" IN (") + identities.join(u',') + u')';
    }
    // Later rows of the same shape reuse the cached text and names instead of building them again.
    return statements_.insert(key, made).value();
}

void WorkTableWriter::cancel() {
    mode_ = Mode::None;
    rowIdentity_ = QVariant();
    // Only the columns that were set are reset, which leaves isSet_ all false and setValues_ all
    // null for the next row.
    for (const int c : std::as_const(setColumns_)) {
        isSet_[c] = false;
        setValues_[c] = QVariant();
    }
    setColumns_.clear();
}

} // namespace store
