#pragma once

#include "store/Aliases.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace store {

/// Login parameters handed to the login callback before the connection logs in.
struct LoginParams {
    QString userName; ///< "USER NAME"
    QString password; ///< "PASSWORD"
};

/// Counters of the work done inside the database engine (prepare, bind, execute, fetch, reset, commit).
struct EngineStats {
    qint64 executions = 0;
    qint64 prepares = 0;
    qint64 engineNanos = 0;
};

/// An ODBC connection string (or a bare data-source name) with the login added as UID and PWD.
/// A value holding ';', '{', '}' or blanks at its ends is written as {...} with every '}' doubled,
/// so that it cannot end the attribute and add others; an empty value is left out.
QString odbcConnectionString(const QString& dataSource, const QString& user, const QString& password);

/// The one connection of the process, opened by alias.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Called before logging in; fills the login parameters (the system never asks the operator).
    void setLoginCallback(std::function<void(LoginParams&)> callback) { login_ = std::move(callback); }

    /// Opens the connection. Returns false with the engine's reason when it cannot be opened.
    bool open(const QString& alias, const AliasDefinition& definition, QString* reason = nullptr);
    bool isOpen() const;
    void close();

    /// The alias the connection was opened with.
    const QString& alias() const { return alias_; }
    /// The driver name configured for the alias (DRIVER NAME), or the engine's own name.
    const QString& driverName() const { return driverName_; }
    /// True when the engine behind the connection is SQLite (embedded or through ODBC): dates are
    /// bound as text and the outer-join notation is rewritten.
    bool sqliteEngine() const { return sqliteEngine_; }
    /// The engine's own name (the ODBC driver's DBMS name, "SQLITE" for the embedded engine).
    const QString& engineName() const { return engineName_; }
    /// True when the engine lacks Oracle's outer-join notation and its NULL-as-empty "||" (SQLite,
    /// PostgreSQL): the store layer rewrites both in every statement.
    bool rewritesOracleNotation() const { return rewritesOracleNotation_; }

    /// Statement text as this engine runs it: placeholders upper-cased and, where the engine lacks
    /// them, Oracle's outer joins and "||" rewritten.
    QString engineText(const QString& statement, QStringList* parameterNames) const;

    QSqlDatabase& connection() { return db_; }

    /// The columns of each unique index (or unique key) of `table`, from the engine's catalogue
    /// (SQLite's index list, ODBC's SQLStatistics); nullopt when the catalogue cannot say.
    std::optional<QList<QStringList>> uniqueIndexes(const QString& table) { return indexes(table, true); }
    /// The columns of every index of `table` (unique or not), in key order; a key that is an
    /// expression, not a column, is an empty name (or the engine's own name for it).
    std::optional<QList<QStringList>> indexes(const QString& table, bool uniqueOnly = false);
    EngineStats& stats() { return stats_; }

    /// Whether query objects keep their prepared statements for reuse (the default). Off, every
    /// execution prepares its statement anew (for measuring what reuse saves).
    void setReusePrepared(bool reuse) { reusePrepared_ = reuse; }
    bool reusePrepared() const { return reusePrepared_; }

    /// Called with every statement text a query object is given, before it runs (the statement
    /// golden files are recorded through it). None by default.
    void setStatementObserver(std::function<void(const QString&)> observer) { observer_ = std::move(observer); }
    void observeStatement(const QString& statement) const {
        if (observer_) observer_(statement);
    }

    /// Begins a transaction when none is active; returns whether this call began it.
    bool beginBatch();
    /// Commits the transaction begun by beginBatch; false (the transaction rolled back) when the
    /// engine refuses the commit.
    bool commitBatch();
    /// Rolls back the transaction begun by beginBatch.
    void rollbackBatch();
    bool inBatch() const { return inBatch_; }
    /// True when a refused statement ends the whole transaction (PostgreSQL): nothing more can be
    /// done in it but roll it back.
    bool endsTransactionOnError() const {
        return engineName_.contains(QLatin1String("POSTGRES"), Qt::CaseInsensitive);
    }

private:
    QString connectionName_;
    QSqlDatabase db_;
    QString alias_;
    QString driverName_;
    bool sqliteEngine_ = false;
    QString engineName_;
    bool rewritesOracleNotation_ = false;
    bool inBatch_ = false;
    bool reusePrepared_ = true;
    std::function<void(LoginParams&)> login_;
    std::function<void(const QString&)> observer_;
    EngineStats stats_;
};

/// Keeps the statements of one step in one transaction and commits what was done when the
/// step ends, also when it ends by an error: rows posted before a failure stay.
class BatchScope {
public:
    explicit BatchScope(Database& db) : db_(db), owner_(db.beginBatch()) {}
    ~BatchScope() {
        if (owner_) db_.commitBatch();
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    Database& db_;
    bool owner_;
};

} // namespace store
