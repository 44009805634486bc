#pragma once

#include "PgCluster.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace demo {
struct GeneratorOptions;
}

namespace server {

/// The day the demo back offices of these tests are built around (euro changeover 2023-12-01).
QDate demoToday();

/// A demo back office twice: as a SQLite file and loaded into a database of the shared cluster.
/// Further databases of the cluster can be made as copies of the loaded one.
class ServerBackOffice {
public:
    /// Generates the demo data and loads it into a new database of the cluster named after `name`.
    ServerBackOffice(const QString& name, const demo::GeneratorOptions& options);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    /// The SQLite file.
    QString file() const { return dir_.filePath(QStringLiteral("bo.db")); }
    /// The server database holding the same back office.
    const QString& database() const { return name_; }
    /// A new database of the cluster copied from the loaded one (for a run on a back office of its own).
    QString copy(const QString& suffix);

private:
    QTemporaryDir dir_;
    QString name_;
    QString error_;
};

/// What a report run left behind.
struct ReportResult {
    int status = -1;
    QByteArray trace;  ///< TEVRA.TXT
    QStringList cells; ///< the workbook's widths and cells, one line each
};

/// ALIASES.INI text for alias LB: a SQLite file, or a database of the cluster through ODBC; with a
/// DRIVER NAME line when `driverName` is given (one containing DB2 chooses the DB2 statements).
QByteArray sqliteAlias(const QString& file, const QString& driverName = {});
QByteArray serverAlias(const QString& database, const QString& driverName = {});

/// Runs the batch mode in this process in a program folder of its own with the given ALIASES.INI,
/// for the period from..to (clients without a sector are reported); returns what it wrote.
ReportResult runReport(const QByteArray& aliases, const QString& from, const QString& to);

/// The workbook's widths and cells as lines (read by the tests' workbook reader).
QStringList workbookCells(const QString& path);

/// TEVRA.TXT as a sorted list of lines. The report rows are written in the order of K16 alone;
/// rows with the same K16 come in the engine's order (on Oracle too), so a comparison across
/// engines, or across ways of writing the rows on one engine, takes the lines as a set.
QStringList sortedLines(const QByteArray& text);
/// The workbook's lines with its report rows in K16 order as written, and rows of equal K16
/// (column 6) in one fixed order.
QStringList tiesInOneOrder(const QStringList& cells);

} // namespace server
