#include "store/Database.h"

#include "store/SqlText.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace store {
namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("tevra-%1").arg(counter.fetchAndAddRelaxed(1));
}

/// The DBMS name an ODBC driver reports for an open connection.
QString odbcDbmsName(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return {};
    SQLHDBC dbc = *static_cast<SQLHDBC const*>(handle.constData());
    if (!dbc) return {};
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(name));
}

/// An attribute value of an ODBC connection string as the driver reads it back.
QString odbcValue(const QString& value) {
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
                       value == value.trimmed();
    if (plain) return value;
    return u'{' + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
}

} // namespace

QString odbcConnectionString(const QString& dataSource, const QString& user, const QString& password) {
    QString text = dataSource;
    if (!user.isEmpty()) text += QStringLiteral(";UID=") + odbcValue(user);
    if (!password.isEmpty()) text += QStringLiteral(";PWD=") + odbcValue(password);
    return text;
}

Database::Database() : connectionName_(nextConnectionName()) {}

Database::~Database() { close(); }

bool Database::open(const QString& alias, const AliasDefinition& definition, QString* reason) {
    close();
    LoginParams params;
    if (login_) login_(params);

    alias_ = alias;
    if (definition.kind == AliasDefinition::Kind::Sqlite) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        // The embedded back office must exist; SQLite would otherwise create an empty file. A
        // database in memory (":memory:") is one of the program's own, empty when opened.
        db_.setDatabaseName(definition.database);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (definition.database != QLatin1String(":memory:") && !QFileInfo::exists(definition.database)) {
            if (reason) *reason = QStringLiteral("no database file ") + definition.database;
            close();
            return false;
        }
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName_);
        // Qt would append the login unquoted (a password "pw;Database=x" would change the
        // connection): the login goes into the string quoted, and Qt is given none.
        db_.setDatabaseName(odbcConnectionString(definition.database, params.userName, params.password));
        db_.setConnectOptions(QStringLiteral("SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"));
    }
    if (definition.kind == AliasDefinition::Kind::Sqlite) {
        db_.setUserName(params.userName);
        db_.setPassword(params.password);
    }
    db_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db_.open()) {
        if (reason) *reason = db_.lastError().text();
        close();
        return false;
    }

    QString engineName;
    if (definition.kind == AliasDefinition::Kind::Sqlite) {
        engineName = QStringLiteral("SQLITE");
        sqliteEngine_ = true;
    } else {
        engineName = odbcDbmsName(db_);
        sqliteEngine_ = engineName.contains(QLatin1String("SQLITE"), Qt::CaseInsensitive);
    }
    driverName_ = definition.driverName.isEmpty() ? engineName : definition.driverName;
    engineName_ = engineName;
    rewritesOracleNotation_ = sqliteEngine_ || engineName.contains(QLatin1String("POSTGRES"), Qt::CaseInsensitive);
    return true;
}

std::optional<QList<QStringList>> Database::indexes(const QString& table, bool uniqueOnly) {
    if (!isOpen()) return std::nullopt;
    QMap<QString, QStringList> indexes;
    if (db_.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery list(db_);
        if (!list.exec(QStringLiteral("PRAGMA index_list(") + table + u')')) return std::nullopt;
        QStringList names;
        while (list.next())
            if (!uniqueOnly || list.value(2).toInt() == 1) names.append(list.value(1).toString());
        for (const QString& index : std::as_const(names)) {
            QSqlQuery info(db_);
            if (!info.exec(QStringLiteral("PRAGMA index_info(") + index + u')')) return std::nullopt;
            while (info.next()) indexes[index].append(info.value(2).toString());
        }
        return indexes.values();
    }
    const QVariant handle = db_.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return std::nullopt;
    SQLHDBC dbc = *static_cast<SQLHDBC const*>(handle.constData());
    SQLHSTMT stmt = nullptr;
    if (!dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) return std::nullopt;
    // The catalogue functions take the name as the catalogue stores it, and an unquoted name is stored
    // as the engine folds it (PostgreSQL: lower case). A driver may fold it itself on one of its entry
    // points and not on another (PostgreSQL's retries a lower-case name on the ANSI ones only; Qt
    // connects through the Unicode ones): the name is folded here as the engine says it folds.
    QString stored = table;
    SQLUSMALLINT identifierCase = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr))) {
        if (identifierCase == SQL_IC_LOWER) stored = table.toLower();
        else if (identifierCase == SQL_IC_UPPER) stored = table.toUpper();
    }
    QByteArray name = stored.toUtf8();
    bool read = SQL_SUCCEEDED(SQLStatistics(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                                            SQL_NTS, uniqueOnly ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL, SQL_QUICK));
    while (read && SQL_SUCCEEDED(SQLFetch(stmt))) {
        // Columns: 4 NON_UNIQUE, 6 INDEX_NAME, 9 COLUMN_NAME; a row without an index describes the table.
        SQLSMALLINT nonUnique = 1;
        SQLLEN length = 0;
        SQLCHAR index[256] = {}, column[256] = {};
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 4, SQL_C_SSHORT, &nonUnique, 0, &length)) || length == SQL_NULL_DATA) continue;
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 6, SQL_C_CHAR, index, sizeof index, &length)) || length == SQL_NULL_DATA) continue;
        // A key that is an expression may come without a column name.
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 9, SQL_C_CHAR, column, sizeof column, &length))) continue;
        if (length == SQL_NULL_DATA) column[0] = 0;
        if (!uniqueOnly || nonUnique == SQL_FALSE)
            indexes[QString::fromUtf8(reinterpret_cast<const char*>(index))].append(
                QString::fromUtf8(reinterpret_cast<const char*>(column)));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!read) return std::nullopt;
    return indexes.values();
}

bool Database::isOpen() const { return db_.isValid() && db_.isOpen(); }

void Database::close() {
    if (db_.isValid()) {
        if (inBatch_) db_.commit();
        inBatch_ = false;
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

QString Database::engineText(const QString& statement, QStringList* parameterNames) const {
    QString text = normalisePlaceholders(statement, parameterNames);
    if (rewritesOracleNotation_ && text.contains(QLatin1String("(+)"))) text = rewriteOuterJoins(text, !sqliteEngine_);
    if (rewritesOracleNotation_ && text.contains(QLatin1String("||"))) text = rewriteConcatenation(text);
    return text;
}

bool Database::beginBatch() {
    if (inBatch_ || !isOpen()) return false;
    QElapsedTimer timer;
    timer.start();
    inBatch_ = db_.transaction();
    stats_.engineNanos += timer.nsecsElapsed();
    return inBatch_;
}

bool Database::commitBatch() {
    if (!inBatch_) return false;
    inBatch_ = false;
    // Writing the batch's pages is the engine's work, counted with its statements.
    QElapsedTimer timer;
    timer.start();
    const bool committed = db_.commit();
    if (!committed) db_.rollback();
    stats_.engineNanos += timer.nsecsElapsed();
    return committed;
}

void Database::rollbackBatch() {
    if (!inBatch_) return;
    inBatch_ = false;
    db_.rollback();
}

} // namespace store
