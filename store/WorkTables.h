#pragma once

#include "store/Database.h"

/// Start-up preparation of the work tables: adds the ZACLOT column to both tables on databases
/// that lack it. Every error is ignored (the column is usually there already).
void addLotColumns(store::Database& db);

/// An index the program's reads of the work tables need: without it a run reads every row of the
/// report (or of the table's whole history) for each row it looks up.
struct WorkTableIndex {
    const char* table;
    const char* name;    ///< the name the installation scripts give it
    const char* columns; ///< its keys as the scripts write them
    int expressionKeys;  ///< how many keys after the first are expressions (COALESCE(K25,'') ...), not columns
};
/// The indexes every installation script creates (store/sql/worktables_*.sql).
const QList<WorkTableIndex>& workTableIndexes();
/// The installation script of the work tables for the engine behind `db`.
QString workTablesScript(const store::Database& db);
/// Start-up check of the work tables' indexes: on an SQLite database the missing ones are created;
/// returns those still missing ("TEMP_TEVRA1 (IDPOR)"), empty when all are there or the
/// engine's catalogue cannot say.
QStringList ensureWorkTableIndexes(store::Database& db);
/// The operator's message for the indexes ensureWorkTableIndexes() found missing.
QString missingIndexesMessage(const store::Database& db, const QStringList& missing);

/// The work tables' report-number condition, "IDPOR=<n>" ("T.IDPOR=<n>" with the table alias T):
/// every statement on the work tables takes its report number from here.
QString reportNumberCondition(qint64 idPor, const char* alias = nullptr);

/// The engine's own identity of a work-table row, as a column ROW_IDENTITY of a select on the
/// table with the alias T: a row is then written by its identity, which every engine finds
/// without an index (SQLite's and Oracle's ROWID, PostgreSQL's CTID, DB2's RID_BIT).
QString rowIdentityColumn(const store::Database& db);
/// How an UPDATE of `table` names a row by its identity on this engine.
struct RowIdentityForm {
    QString target;   ///< what follows UPDATE: the table, with the alias T where the identity needs it
    QString identity; ///< the identity as an expression of the updated row (ROWID, CTID, RID_BIT(T))
    QString parameterPrefix;
    QString parameterSuffix;
    /// The placeholder `name` as a value comparable with `identity` (":NAME", "CAST(:NAME AS TID)").
    QString parameter(const QString& name) const { return parameterPrefix + name + parameterSuffix; }
};
RowIdentityForm rowIdentityForm(const store::Database& db, const QString& table);
/// "UPDATE <table> SET <assignments> WHERE <the row's identity>=:ROW_IDENTITY" for this engine.
QString updateByRowIdentity(const store::Database& db, const QString& table, const QString& assignments);
/// One statement inserting a row into `table` for each list of placeholders in `rows` (one per
/// column of `columns`), in the form this engine takes.
QString insertRows(const store::Database& db, const QString& table, const QStringList& columns,
                   const QList<QStringList>& rows);
