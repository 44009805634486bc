/*
 * Loads a SQLite demo file into an empty database server behind an open connection. The schema and
 * work-table scripts come from embedded Qt resources and run first. Then each table of the file
 * that the server's catalogue also lists is copied as batches of multi-row INSERT statements made
 * of typed literals. All server work happens in one transaction, which is rolled back on any
 * failure. ANALYZE runs only after a successful commit. Column names, their order and their types
 * come from the server's information_schema, so the file is read in the server's shape.
 */
#include "demo/ServerLoader.h"

#include "demo/DemoBackOffice.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

// Q_INIT_RESOURCE may not be used inside a namespace, so it is wrapped in a function at global
// scope. readResource calls it before every open so that the embedded files are registered.
static void initServerResources() {
    Q_INIT_RESOURCE(demo);
}

namespace demo {
namespace {

/// Rows per INSERT statement: few round trips, statements of a few hundred kilobytes.
constexpr int kRowsPerStatement = 500;

// An unreadable resource gives a null QString. loadIntoServer treats that empty text as missing
// scripts.
QString readResource(const QString& name) {
    initServerResources();
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Always returns false, so callers can write `return setError(...)` or `ok = setError(...)`. A
// null error pointer just drops the message.
bool setError(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

/// A column of a server table: its name and its type as the catalogue spells it.
struct ServerColumn {
    QString name;
    QString type;
};

// PostgreSQL keeps unquoted identifiers in lower case, hence the lower-cased table name in the
// lookup. Names come back upper-cased in ordinal order. An empty list means either a table the
// current schema lacks or a failed query, and copyTable skips the table in both cases.
QList<ServerColumn> serverColumns(QSqlDatabase& server, const QString& table) {
    QSqlQuery query(server);
    query.setForwardOnly(true);
    QList<ServerColumn> columns;
    if (!query.exec(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                   "WHERE table_schema = current_schema() AND table_name = '") +
                    table.toLower() + QStringLiteral("' ORDER BY ordinal_position")))
        return columns;
    while (query.next()) columns.append({query.value(0).toString().toUpper(), query.value(1).toString()});
    return columns;
}

/// One value as a literal of the column's type. Every literal carries its type: in a VALUES list
/// of many rows the server would otherwise take a column of NULLs or quoted dates for text.
QString literal(const QVariant& value, const QString& type) {
    QString text;
    if (value.isNull()) {
        text = QStringLiteral("NULL");
    } else {
        switch (value.typeId()) {
        case QMetaType::Double:
            // Seventeen significant digits round-trip every double exactly; for example, 0.1 is
            // written as 0.10000000000000001.
            text = QString::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            text = value.toString();
            break;
        // Every other type goes through toString and is quoted, with each single quote doubled:
        // O'Neil becomes 'O''Neil'.
        default: {
            const QString s = value.toString();
            // Oracle stores empty text as NULL; the report's statements rely on it.
            if (s.isEmpty()) text = QStringLiteral("NULL");
            else text = u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
        }
        }
    }
    // For example, a null in an integer column gives CAST(NULL AS integer).
    return QStringLiteral("CAST(") + text + QStringLiteral(" AS ") + type + u')';
}

bool copyTable(QSqlDatabase& source, QSqlDatabase& server, const QString& table, QString* error) {
    const QList<ServerColumn> columns = serverColumns(server, table);
    if (columns.isEmpty()) return true; // not a table of the server's schema
    QStringList names;
    for (const ServerColumn& c : columns) names.append(c.name);

    QSqlQuery read(source);
    read.setForwardOnly(true);
    // The file is read with the server's column list. A column the server has but the file lacks
    // makes this SELECT fail, and that aborts the whole load.
    if (!read.exec(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table))
        return setError(error, QStringLiteral("cannot read %1 from the file: %2").arg(table, read.lastError().text()));

    const QString head =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    QSqlQuery write(server);
    QStringList rows;
    // Sends the buffered rows as one INSERT and clears the buffer even when the statement fails.
    // With 1200 rows, statements carry 500, 500 and then 200 rows from the final call. An empty
    // buffer returns true, so the final call after an exact multiple of 500 does nothing.
    auto flush = [&] {
        if (rows.isEmpty()) return true;
        const bool ok = write.exec(head + rows.join(QStringLiteral(",\n")));
        rows.clear();
        return ok || setError(error, QStringLiteral("cannot load %1: %2").arg(table, write.lastError().text()));
    };
    while (read.next()) {
        QStringList values;
        values.reserve(columns.size());
        // Position i lines up with columns[i] because the SELECT listed the names in the same
        // order.
        for (int i = 0; i < columns.size(); ++i) values.append(literal(read.value(i), columns[i].type));
        rows.append(u'(' + values.join(QStringLiteral(", ")) + u')');
        if (rows.size() >= kRowsPerStatement && !flush()) return false;
    }
    return flush();
}

} // namespace

QString serverSchemaScript() { return readResource(QStringLiteral(":/demo/schema_postgres.sql")); }

QString serverWorkTablesScript() { return readResource(QStringLiteral(":/demo/worktables_postgres.sql")); }

bool loadIntoServer(const QString& sqliteFile, QSqlDatabase& server, QString* error) {
    // These checks run before any connection is added, so an early return leaves nothing to
    // remove.
    if (!server.isOpen()) return setError(error, QStringLiteral("the server connection is not open"));
    if (!QFileInfo(sqliteFile).isFile()) return setError(error, QStringLiteral("no database file %1").arg(sqliteFile));
    const QString schema = serverSchemaScript();
    const QString workTables = serverWorkTablesScript();
    if (schema.isEmpty() || workTables.isEmpty())
        return setError(error, QStringLiteral("the embedded server scripts are missing"));

    // A fresh UUID keeps this temporary connection from clashing with any other named connection
    // in Qt's registry.
    const QString name = QStringLiteral("tevra-load-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    bool ok = true;
    {
        // The handle lives only inside this block, so no QSqlDatabase copy is alive when
        // removeDatabase runs after it.
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        source.setDatabaseName(sqliteFile);
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!source.open()) {
            ok = setError(error, QStringLiteral("cannot open %1: %2").arg(sqliteFile, source.lastError().text()));
        } else if (!server.transaction()) {
            ok = setError(error, QStringLiteral("cannot begin a transaction: %1").arg(server.lastError().text()));
        } else {
            QSqlQuery create(server);
            // The ";\n" between the two scripts keeps a last statement without a terminator in the
            // schema script apart from the first work-table statement.
            for (const QString& statement : splitSqlStatements(schema + QStringLiteral(";\n") + workTables)) {
                if (create.exec(statement)) continue;
                ok = setError(error, QStringLiteral("%1\n%2").arg(create.lastError().text(), statement));
                break;
            }
            // QSql::Tables lists only user tables, not views or system tables. After the first
            // failure the loop breaks without copying more.
            for (const QString& table : source.tables(QSql::Tables)) {
                if (!ok) break;
                ok = copyTable(source, server, table, error);
            }
            if (ok && !server.commit())
                ok = setError(error, QStringLiteral("cannot commit the load: %1").arg(server.lastError().text()));
            // Also runs when the commit itself failed, so the server is left as empty as it was
            // found.
            if (!ok) server.rollback();
        }
        source.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (ok) {
        // ANALYZE runs outside the committed transaction. When it fails, an error is returned, but
        // the loaded rows stay committed.
        QSqlQuery analyze(server);
        if (!analyze.exec(QStringLiteral("ANALYZE")))
            return setError(error, QStringLiteral("cannot analyze the loaded tables: %1").arg(analyze.lastError().text()));
    }
    return ok;
}

} // namespace demo
