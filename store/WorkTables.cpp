#include "store/WorkTables.h"

#include "store/Query.h"
#include "store/SqlError.h"

#include <QSqlRecord>

// Old name: KreirajTabelo.
void addLotColumns(store::Database& db) {
    store::Query query(db);
    for (const char* table : {"TEMP_TEVRA ", "TEMP_TEVRA1 "}) {
        // Where the driver's catalogue shows the column, the statement would only fail (and some
        // drivers print a warning for it): it is not sent.
        if (db.isOpen() && db.connection().record(QLatin1String(table).trimmed()).contains(QStringLiteral("ZACLOT")))
            continue;
        try {
            query.setSql(QStringLiteral("ALTER TABLE ") + QLatin1String(table) + QStringLiteral(" ADD (ZACLOT FLOAT )"));
            query.exec();
        } catch (const store::SqlError&) {
            // The column exists already, or the engine has another syntax for it: nothing to do.
        }
    }
    query.close();
}

const QList<WorkTableIndex>& workTableIndexes() {
    static const QList<WorkTableIndex> indexes = {
        {"TEMP_TEVRA1", "TEMP_TEVRA1_IDPOR", "IDPOR", 0},
        {"TEMP_TEVRA", "TEMP_TEVRA_IDPOR", "IDPOR", 0},
        // The income of a sector-group report row looks up the detail rows of its report with
        // the row's group keys (COALESCE(T.K25,'')=:K25 AND COALESCE(T.SEKTORIZACIJA,'')=:SEKTOR
        // AND COALESCE(T.OBLIKA,'')=:OBLIKA ...): by the ISIN alone it would read every detail row
        // of the security for each of its sector-group rows.
        {"TEMP_TEVRA1", "TEMP_TEVRA1_IDPOR_GROUP", "IDPOR, COALESCE(K25, ''), COALESCE(SEKTORIZACIJA, ''), COALESCE(OBLIKA, '')", 3},
    };
    return indexes;
}

QString workTablesScript(const store::Database& db) {
    if (db.sqliteEngine()) return QStringLiteral("worktables_sqlite.sql");
    if (db.engineName().contains(QLatin1String("POSTGRES"), Qt::CaseInsensitive)) return QStringLiteral("worktables_postgres.sql");
    if (db.engineName().contains(QLatin1String("DB2"), Qt::CaseInsensitive)) return QStringLiteral("worktables_db2.sql");
    return QStringLiteral("worktables_oracle.sql");
}

namespace {

/// Whether one of `indexes` (columns in key order) serves `need`: IDPOR first and, where the need
/// has expression keys, as many expressions after it (keys that are no column of the table).
bool served(const WorkTableIndex& need, const QList<QStringList>& indexes, const QSqlRecord& columns) {
    for (const QStringList& keys : indexes) {
        if (keys.isEmpty() || keys.first().compare(QLatin1String("IDPOR"), Qt::CaseInsensitive) != 0) continue;
        if (keys.size() <= need.expressionKeys) continue;
        bool expressions = true;
        for (int k = 1; k <= need.expressionKeys; ++k)
            expressions = expressions && (keys[k].isEmpty() || !columns.contains(keys[k]));
        if (expressions) return true;
    }
    return false;
}

} // namespace

QStringList ensureWorkTableIndexes(store::Database& db) {
    QStringList missing;
    if (!db.isOpen()) return missing;
    for (const WorkTableIndex& need : workTableIndexes()) {
        const QString table = QLatin1String(need.table);
        const QSqlRecord columns = db.connection().record(table);
        if (columns.isEmpty()) continue; // no such table: the first statement on it says so
        const auto indexes = db.indexes(table);
        if (!indexes) continue;
        if (served(need, *indexes, columns)) continue;
        const QString described = table + QStringLiteral(" (") + QLatin1String(need.columns) + u')';
        if (db.sqliteEngine()) {
            try {
                store::Query create(db);
                create.setSql(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(need.name) +
                              QStringLiteral(" ON ") + described);
                create.exec();
                continue;
            } catch (const store::SqlError&) {
                // A database opened read-only, for example: told as missing below.
            }
        }
        missing.append(described);
    }
    return missing;
}

QString missingIndexesMessage(const store::Database& db, const QStringList& missing) {
    return QStringLiteral("Delovnim tabelam manjkajo indeksi, ki jih poročilo potrebuje: ") + missing.join(QStringLiteral(", ")) +
           QStringLiteral(". Brez njih je izdelava poročila počasna; ustvarite jih s skripto ") + workTablesScript(db) +
           u'.';
}

QString reportNumberCondition(qint64 idPor, const char* alias) {
    QString condition;
    if (alias) condition = QLatin1String(alias) + QLatin1Char('.');
    return condition + QStringLiteral("IDPOR=") + QString::number(idPor);
}

namespace {
enum class IdentityKind { RowId, Ctid, RidBit };

IdentityKind identityKind(const store::Database& db) {
    if (db.sqliteEngine()) return IdentityKind::RowId;
    if (db.engineName().contains(QLatin1String("POSTGRES"), Qt::CaseInsensitive)) return IdentityKind::Ctid;
    if (db.engineName().contains(QLatin1String("DB2"), Qt::CaseInsensitive)) return IdentityKind::RidBit;
    return IdentityKind::RowId;
}
} // namespace

QString rowIdentityColumn(const store::Database& db) {
    switch (identityKind(db)) {
    case IdentityKind::Ctid: return QStringLiteral("CAST(T.CTID AS VARCHAR(40)) ROW_IDENTITY");
    case IdentityKind::RidBit: return QStringLiteral("RID_BIT(T) ROW_IDENTITY");
    case IdentityKind::RowId: break;
    }
    return QStringLiteral("T.ROWID ROW_IDENTITY");
}

RowIdentityForm rowIdentityForm(const store::Database& db, const QString& table) {
    switch (identityKind(db)) {
    case IdentityKind::Ctid: return {table, QStringLiteral("CTID"), QStringLiteral("CAST(:"), QStringLiteral(" AS TID)")};
    case IdentityKind::RidBit: return {table + QStringLiteral(" T"), QStringLiteral("RID_BIT(T)"), QStringLiteral(":"), {}};
    case IdentityKind::RowId: break;
    }
    return {table, QStringLiteral("ROWID"), QStringLiteral(":"), {}};
}

QString updateByRowIdentity(const store::Database& db, const QString& table, const QString& assignments) {
    const RowIdentityForm form = rowIdentityForm(db, table);
    return QStringLiteral("UPDATE ") + form.target + QStringLiteral(" SET ") + assignments + QStringLiteral(" WHERE ") +
           form.identity + u'=' + form.parameter(QStringLiteral("ROW_IDENTITY"));
}

QString insertRows(const store::Database& db, const QString& table, const QStringList& columns,
                   const QList<QStringList>& rows) {
    const QString into = table + QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") VALUES (");
    QString text;
    if (db.engineName().contains(QLatin1String("ORACLE"), Qt::CaseInsensitive)) {
        // Oracle before 23 has no VALUES list of several rows; INSERT ALL writes them in one statement.
        text = QStringLiteral("INSERT ALL");
        for (const QStringList& row : rows) text += QStringLiteral(" INTO ") + into + row.join(u',') + u')';
        return text + QStringLiteral(" SELECT 1 FROM DUAL");
    }
    text = QStringLiteral("INSERT INTO ") + into;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i) text += QStringLiteral("),(");
        text += rows[i].join(u',');
    }
    return text + u')';
}
