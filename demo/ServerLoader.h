#pragma once

#include <QSqlDatabase>
#include <QString>

/// Loading a back office into a database server (PostgreSQL through ODBC) from a demo database file.
namespace demo {

/// The back-office schema of the server (tables, demo indexes and the functions the report's
/// statements need beyond the server's own).
QString serverSchemaScript();
/// The work tables of the server (TEMP_TEVRA1, TEMP_TEVRA and their indexes).
QString serverWorkTablesScript();

/// Creates the back-office tables and the work tables in the empty server database behind `server`
/// (an open connection) and copies into them every row of the same tables of the SQLite file
/// `sqliteFile`: numbers as they are, dates as time stamps, empty text as NULL (as Oracle stores
/// it). Tables of the file the server schema lacks (the run register: the program creates it)
/// are left out. All or nothing: one transaction. The server's statistics are refreshed after.
bool loadIntoServer(const QString& sqliteFile, QSqlDatabase& server, QString* error);

} // namespace demo
