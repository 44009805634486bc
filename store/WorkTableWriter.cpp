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

int declaredTextWidth(const QString& declaredType) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(N?VARCHAR2?|N?CHAR|CHARACTER|TEXT)\s*\(\s*(\d+)\s*(BYTE|CHAR)?\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(declaredType);
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

WorkTableWriter::WorkTableWriter(Database& db, QString table) : db_(db), table_(std::move(table)), statement_(db) {}

void WorkTableWriter::open(const QString& selectStatement) {
    close();
    Query probe(db_);
    probe.setSql(selectStatement);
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
        if (w > 0 && s.size() > w) s.truncate(w);
        v = s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
    } else if (v.typeId() == QMetaType::QDate && db_.sqliteEngine()) {
        v = QVariant(storedDateText(v.toDate(), QTime(0, 0)));
    } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        v = db_.sqliteEngine() ? QVariant(storedDateText(dt)) : QVariant(dt);
    }
    if (!isSet_[i]) setColumns_.append(i);
    isSet_[i] = true;
    setValues_[i] = std::move(v);
}

void WorkTableWriter::writeTogether(int rows) {
    flush();
    rowsTogether_ = std::max(1, rows);
}

int WorkTableWriter::rowsPerStatement(const QList<int>& columns) const {
    const qsizetype perRow = keptMode_ == Mode::Edit ? 2 * columns.size() + 1 : columns.size();
    return std::clamp(int(kParameterBudget / std::max<qsizetype>(1, perRow)), 1, rowsTogether_);
}

void WorkTableWriter::post(const QString& label) {
    if (mode_ == Mode::None) return;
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
    if (kept_.rows.size() >= rowsPerStatement(columns)) writeGroup(kept_);
}

void WorkTableWriter::flush() {
    writeGroup(kept_);
    keptMode_ = Mode::None;
}

void WorkTableWriter::flushAfterError() noexcept {
    try {
        flush();
    } catch (const std::exception&) {
        kept_.rows.clear();
        keptMode_ = Mode::None;
    }
}

void WorkTableWriter::writeGroup(Group& group) {
    try {
        for (qsizetype first = 0; first < group.rows.size();) {
            const qsizetype count = std::min<qsizetype>(rowsPerStatement(group.columns), group.rows.size() - first);
            int changed = 0;
            try {
                changed = execute(group, first, count);
            } catch (const SqlError& e) {
                if (count == 1) throw RowWriteError(e, group.rows[first].label);
                writeOneByOne(group, first, count, e, true);
                first += count;
                continue;
            }
            if (keptMode_ == Mode::Edit && changed < count)
                writeOneByOne(group, first, count, SqlError(statement_.sql(), QStringLiteral("edited rows are no longer there")),
                              false);
            first += count;
        }
    } catch (...) {
        group.rows.clear();
        keptMode_ = Mode::None;
        throw;
    }
    group.rows.clear();
}

void WorkTableWriter::writeOneByOne(const Group& group, qsizetype first, qsizetype count, const SqlError& refused,
                                    bool engineRefused) {
    // An engine that ends the transaction at a refused statement has undone the step's rows
    // written before it: they are written again only to name the row at fault.
    const bool undone = engineRefused && db_.endsTransactionOnError() && db_.inBatch();
    if (undone) {
        db_.rollbackBatch();
        db_.beginBatch();
    }
    for (qsizetype r = first; r < first + count; ++r) {
        try {
            execute(group, r, 1);
        } catch (const SqlError& e) {
            throw RowWriteError(e, group.rows[r].label);
        }
    }
    if (undone) throw RowWriteError(refused, group.rows[first].label);
    // Every row was written alone: this engine refuses the statement of several rows.
    if (engineRefused) rowsTogether_ = 1;
}

int WorkTableWriter::execute(const Group& group, qsizetype first, qsizetype count) {
    const bool editing = keptMode_ == Mode::Edit;
    const QString& text = statementText(keptMode_, group.columns, int(count));
    statement_.setSql(text);
    for (qsizetype r = 0; r < count; ++r) {
        const KeptRow& row = group.rows[first + r];
        const QString suffix = count == 1 ? QString() : u'_' + QString::number(r + 1);
        for (qsizetype i = 0; i < group.columns.size(); ++i) {
            const QString& column = columns_[group.columns[i]];
            statement_.bindValue(column + suffix, row.values[i]);
            if (editing && count > 1) statement_.bindValue(QStringLiteral("ROW_IDENTITY") + suffix + u'_' + column, row.rowIdentity);
        }
        if (editing) statement_.bindValue(QStringLiteral("ROW_IDENTITY") + suffix, row.rowIdentity);
    }
    const int changed = statement_.exec();
    if (editing && count == 1 && changed == 0)
        throw SqlError(text, QStringLiteral("the edited row of ") + table_ + QStringLiteral(" is no longer there"));
    return changed;
}

QString WorkTableWriter::statementText(Mode mode, const QList<int>& columns, int rows) {
    QString key = QString::number(int(mode)) + u':' + QString::number(rows);
    for (const int c : columns) key += u':' + QString::number(c);
    auto it = texts_.find(key);
    if (it != texts_.end()) return it.value();
    QStringList names;
    for (const int c : columns) names.append(columns_[c]);
    auto placeholders = [&](int row) {
        QStringList list;
        for (const QString& name : std::as_const(names)) list.append(u':' + name + (rows == 1 ? QString() : u'_' + QString::number(row)));
        return list;
    };
    QString text;
    if (mode == Mode::Append) {
        QList<QStringList> values;
        for (int r = 1; r <= rows; ++r) values.append(placeholders(r));
        text = rows == 1 ? QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") + names.join(u',') +
                               QStringLiteral(") VALUES (") + values.first().join(u',') + u')'
                         : insertRows(db_, table_, names, values);
    } else if (rows == 1) {
        QStringList assignments;
        for (const QString& name : std::as_const(names)) assignments.append(name + QStringLiteral("=:") + name);
        text = updateByRowIdentity(db_, table_, assignments.join(u','));
    } else {
        // Each column takes the value of the row whose identity it is; ELSE never applies to a
        // row of the list, and gives the CASE the column's type.
        const RowIdentityForm form = rowIdentityForm(db_, table_);
        QStringList assignments;
        for (const QString& name : std::as_const(names)) {
            QString cases = name + QStringLiteral("=CASE ") + form.identity;
            for (int r = 1; r <= rows; ++r)
                cases += QStringLiteral(" WHEN ") + form.parameter(QStringLiteral("ROW_IDENTITY_%1_").arg(r) + name) +
                         QStringLiteral(" THEN :") + name + u'_' + QString::number(r);
            assignments.append(cases + QStringLiteral(" ELSE ") + name + QStringLiteral(" END"));
        }
        QStringList identities;
        for (int r = 1; r <= rows; ++r) identities.append(form.parameter(QStringLiteral("ROW_IDENTITY_") + QString::number(r)));
        text = QStringLiteral("UPDATE ") + form.target + QStringLiteral(" SET ") + assignments.join(u',') +
               QStringLiteral(" WHERE ") + form.identity + QStringLiteral(" IN (") + identities.join(u',') + u')';
    }
    texts_.insert(key, text);
    return text;
}

void WorkTableWriter::cancel() {
    mode_ = Mode::None;
    rowIdentity_ = QVariant();
    for (const int c : std::as_const(setColumns_)) {
        isSet_[c] = false;
        setValues_[c] = QVariant();
    }
    setColumns_.clear();
}

} // namespace store
