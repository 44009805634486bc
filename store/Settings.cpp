/*
 * Creates and reads the table of settings that the database decides. ensureSettings looks the
 * table up in the driver's catalogue and creates it with one statement for every family; when that
 * fails, its error names the installation script. settingValues reads every row and picks the
 * setting's rows in the program.
 */
#include "store/Settings.h"

#include "store/Query.h"
#include "store/SqlError.h"

namespace store {
namespace {

QString table() {
    return QLatin1String(kSettingsTable);
}

// The catalogue may give the name in a different case from the constant, so it is compared without
// case.
bool settingsExist(Database& db) {
    const QStringList tables = db.connection().tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// The family is not used: the same VARCHAR columns and unique NAME key are written for every
// engine.
QString createSettingsStatement(SqlFamily) {
    return QStringLiteral("CREATE TABLE ") + table() + QStringLiteral(" (\n") +
           QStringLiteral("    NAME            VARCHAR(64) NOT NULL,\n") +
           QStringLiteral("    VALUE           VARCHAR(200),\n") +
           QStringLiteral("    CONSTRAINT TEVRA_SETTINGS_NAME UNIQUE (NAME)\n)");
}

QString settingsScript(const Database& db) {
    switch (sqlFamily(db)) {
    case SqlFamily::Sqlite:
        return QStringLiteral("store/sql/settings_sqlite.sql");
    case SqlFamily::Oracle:
        return QStringLiteral("store/sql/settings_oracle.sql");
    case SqlFamily::Db2:
        return QStringLiteral("store/sql/settings_db2.sql");
    }
    // Reached only for a value outside the enum, and gives an empty path.
    return {};
}

void ensureSettings(Database& db) {
    if (!db.isOpen()) throw SqlError(table(), QStringLiteral("the database connection is not open"));
    if (settingsExist(db)) return;
    Query query(db);
    query.setSql(createSettingsStatement(sqlFamily(db)));
    // When the CREATE fails, existence is checked again before the failure is reported.
    try {
        query.exec();
    } catch (const SqlError& e) {
        // Another program starting at the same moment created it first.
        if (settingsExist(db)) return;
        // The engine's reason is kept and the script is named, so the table can be created by
        // hand.
        throw SqlError(e.statement(), QStringLiteral("Tabele ") + table() +
                                          QStringLiteral(" ni mogoče ustvariti (") + e.reason() +
                                          QStringLiteral("); ustvarite jo s skripto ") + settingsScript(db) +
                                          u'.');
    }
}

QStringList settingValues(Database& db, const QString& name) {
    // The table holds a few rows: they are compared here, where the engines' case and blank
    // rules do not differ.
    Query query(db);
    query.setSql(QStringLiteral("SELECT NAME, VALUE FROM ") + table());
    QStringList values;
    // Every row is read and values come back untrimmed, in the engine's order. Names that differ
    // only in case or blanks, which the unique key allows, all add their values.
    for (query.open(); !query.eof(); query.next())
        if (query.text(QStringLiteral("NAME")).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            values.append(query.text(QStringLiteral("VALUE")));
    query.close();
    return values;
}

} // namespace store
