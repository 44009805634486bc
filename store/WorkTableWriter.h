#pragma once

#include "store/Database.h"
#include "store/Query.h"

#include "store/SqlError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace store {

/// A row the engine refused, named by the label its post was given.
class RowWriteError : public SqlError {
public:
    RowWriteError(const SqlError& error, QString label)
        : SqlError(error.statement(), error.reason()), label_(std::move(label)) {}
    const QString& label() const { return label_; }

private:
    QString label_;
};

/// An updatable result on a work table: append a row or edit one, set columns by name, post.
/// Text longer than its column is cut to the column's width; an empty text is stored as NULL.
/// Posting writes the row at once, unless the writer keeps rows to write them together
/// (writeTogether): then flush() must follow the last post.
class WorkTableWriter {
public:
    WorkTableWriter(Database& db, QString table);
    ~WorkTableWriter();
    WorkTableWriter(const WorkTableWriter&) = delete;
    WorkTableWriter& operator=(const WorkTableWriter&) = delete;

    /// Opens the result with `selectStatement` (for example the rows of one report number):
    /// checks the table is there and learns its columns. Throws SqlError with the statement text.
    void open(const QString& selectStatement);
    void close();
    bool isOpen() const { return open_; }

    /// Starts a new row.
    void append();
    /// Starts editing the row with the engine's identity `rowIdentity` (the ROW_IDENTITY column of
    /// rowIdentityColumn()): found without any index of the table.
    void edit(const QVariant& rowIdentity);
    /// Sets a column of the row being appended or edited.
    void set(const QString& column, const QVariant& value);
    /// Writes the row, or keeps it to be written with others. Throws RowWriteError (carrying
    /// `label`, which names the row for the operator) when the engine refuses this row or a row
    /// kept before, also when an edited row is no longer there (nothing would have been written).
    void post(const QString& label = QString());
    /// Rows posted are written by one statement for up to `rows` rows (at most as many as
    /// kParameterBudget placeholders hold), in the order posted: rows setting other columns than
    /// the row before start a statement of their own. 1, the default, writes each row as it is posted.
    void writeTogether(int rows);
    /// Writes the rows kept. Throws as post().
    void flush();
    /// When a step fails for another reason than this writer: writes the rows kept, as if each had
    /// been written when it was posted. A refusal now is not reported: the step's own error is the
    /// one the operator sees.
    void flushAfterError() noexcept;
    /// Drops the row being filled (rows kept for writing together stay).
    void cancel();

    /// Placeholders one statement of rows written together may hold: the smallest limit of the
    /// engines served (SQLite before 3.32).
    static constexpr int kParameterBudget = 999;

    /// Width of a text column (0 for other columns or unknown widths).
    int width(const QString& column) const;
    bool hasColumn(const QString& column) const { return columnIndex(column) >= 0; }

private:
    enum class Mode { None, Append, Edit };
    /// A posted row not written yet.
    struct KeptRow {
        QVariant rowIdentity;
        QList<QVariant> values; ///< of the group's columns, in their order
        QString label;
    };
    /// Kept rows, all setting the same columns.
    struct KeptRows {
        QList<int> columns;
        QList<KeptRow> rows;
    };
    /// A statement writing some rows, and the names of its placeholders for each row, in the order
    /// they are bound: the columns' values, then (edits of several rows) the row's identity once for
    /// each column, then (edits) the row's identity for the WHERE.
    struct RowsStatement {
        QString text;
        QList<QStringList> names;
    };
    void learnWidths();
    int columnIndex(const QString& column) const;
    int rowsPerStatement(const QList<int>& columns) const;
    /// The statement writing `rows` of the kept rows in the mode kept (placeholders COLUMN_n,
    /// ROW_IDENTITY_n and, in edits, ROW_IDENTITY_n_COLUMN), built once for each number of rows.
    const RowsStatement& rowsStatement(int rows);
    /// Writes the kept rows, many a statement; when the engine refuses one, finds the row at fault.
    void writeKept();
    /// Writes kept rows [first, first + count) by one statement; returns the rows changed.
    int execute(qsizetype first, qsizetype count);
    /// After a statement of several rows was refused (`engineRefused`) or found rows missing:
    /// writes them one by one, throwing for the first the engine refuses. When the engine refused
    /// the statement but none of its rows, later rows of this writer are written one by one.
    void writeOneByOne(qsizetype first, qsizetype count, const SqlError& refused, bool engineRefused);

    Database& db_;
    QString table_;
    bool open_ = false;
    Mode mode_ = Mode::None;
    QStringList columns_;        ///< upper case, in the table's order
    NameMap<int> columnIndex_;   ///< position in columns_
    QList<int> widths_;          ///< per column; 0 where no text width is known
    QVariant rowIdentity_;
    QList<int> setColumns_;      ///< positions of the columns set for this row, in the order set
    QList<QVariant> setValues_;  ///< per column
    QList<bool> isSet_;          ///< per column
    Query statement_;
    int rowsTogether_ = 1;
    Mode keptMode_ = Mode::None;
    KeptRows kept_;
    /// Statements built, by mode, columns and number of rows.
    QHash<QString, RowsStatement> statements_;
};

/// The width n of a declared text type such as VARCHAR2(n), CHAR(n) or VARCHAR(n); 0 otherwise.
int declaredTextWidth(const QString& declaredType);

} // namespace store
