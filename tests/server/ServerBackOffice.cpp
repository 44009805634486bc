/*
 * Prepares demo back offices for the server tests. The constructor generates a SQLite demo file,
 * turns its empty texts into NULL, creates a cluster database and loads the file into it over
 * ODBC. It stops at the first error, which it keeps in error_. copy() clones the loaded database
 * through CREATE DATABASE … TEMPLATE. The free helpers write ALIASES.INI text, run the batch
 * report in a private home folder, and put the trace and workbook lines into a form that can be
 * compared.
 */
#include "ServerBackOffice.h"

#include "FixtureDb.h"
#include "engine/BatchMode.h"
#include "demo/DemoBackOffice.h"
#include "demo/ServerLoader.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace server {

QDate demoToday() { return QDate(2024, 6, 15); }

namespace {

/// Stores empty text of a SQLite back office as NULL, as Oracle does with it (the server gets it
/// so from the loader): both engines then read the same data. The demo data leaves a few texts
/// empty (a market without a country, persons without a registration number or sector).
QString emptyTextToNull(const QString& file) {
    const QString name = QStringLiteral("server-empty-text");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) failure = db.lastError().text();
        QSqlQuery query(db);
        for (const QString& table : db.tables(QSql::Tables)) {
            const QSqlRecord record = db.record(table);
            for (int i = 0; i < record.count() && failure.isEmpty(); ++i) {
                const QString column = record.fieldName(i);
                // The statement is UPDATE table SET column = NULL WHERE column = ''. After the
                // first failure, no further column of any table is updated.
                if (!query.exec(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ''").arg(table, column)))
                    failure = query.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

} // namespace

ServerBackOffice::ServerBackOffice(const QString& name, const demo::GeneratorOptions& options) {
    static int made = 0;
    // The counter numbers every construction in the process, so two back offices named "bo" become
    // bo_1 and bo_2.
    name_ = name + QStringLiteral("_%1").arg(++made); // a repeated test gets a database of its own
    PgCluster* cluster = PgCluster::shared();
    if (!cluster) {
        error_ = QStringLiteral("no server is running");
        return;
    }
    // Each step returns on its first error and leaves error_ set, so ok() reports false.
    if (!demo::createDemoFile(file(), options, nullptr, &error_)) return;
    // error_ takes emptyTextToNull's result, which is empty when every update succeeded.
    error_ = emptyTextToNull(file());
    if (!error_.isEmpty()) return;
    if (!cluster->createDatabase(name_, &error_)) return;
    const QString connection = QStringLiteral("server-load-") + name_;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection);
        db.setDatabaseName(cluster->connectionString(name_));
        db.setUserName(PgCluster::superUser());
        if (!db.open()) error_ = db.lastError().text();
        else demo::loadIntoServer(file(), db, &error_);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QString ServerBackOffice::copy(const QString& suffix) {
    // The new name is the source name, an underscore and the suffix, for example bo_1_run.
    // PostgreSQL copies from a template only while no one else is connected to it, and the
    // constructor has already closed its own connection.
    const QString name = name_ + u'_' + suffix;
    const QString failure = PgCluster::shared()->exec(
        QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" TEMPLATE ") + name_});
    // The name is returned even when the copy failed, so the caller has to check ok().
    if (!failure.isEmpty()) error_ = failure;
    return name;
}

QByteArray sqliteAlias(const QString& file, const QString& driverName) {
    QByteArray text = "[LB]\nDRIVER=SQLITE\nDATABASE=" + file.toUtf8() + "\n";
    if (!driverName.isEmpty()) text += "DRIVER NAME=" + driverName.toUtf8() + "\n";
    return text;
}

QByteArray serverAlias(const QString& database, const QString& driverName) {
    // This needs a cluster registered through setShared(), because the pointer is used without a
    // check.
    QByteArray text = "[LB]\nDRIVER=ODBC\nDATABASE=" + PgCluster::shared()->connectionString(database).toUtf8() + "\n";
    if (!driverName.isEmpty()) text += "DRIVER NAME=" + driverName.toUtf8() + "\n";
    return text;
}

QStringList workbookCells(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QDir(FixtureDb::sourceDir()).filePath(QStringLiteral("tests/workbook/read_workbook.py")), path});
    // A failure comes back as a one-line list describing it, so a comparison of cells fails with a
    // readable reason.
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0)
        return {QStringLiteral("cannot read ") + path + QStringLiteral(": ") + QString::fromUtf8(reader.readAllStandardError())};
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

ReportResult runReport(const QByteArray& aliases, const QString& from, const QString& to) {
    // The home folder and everything the run wrote in it are deleted when this function returns.
    QTemporaryDir home;
    QFile file(home.filePath(QStringLiteral("ALIASES.INI")));
    if (file.open(QIODevice::WriteOnly)) file.write(aliases);
    file.close();
    const QString out = home.filePath(QStringLiteral("porocilo.xlsx"));
    // The variable is set only around runBatch and removed afterwards, so later code in this
    // process does not see it.
    qputenv("TEVRA_HOME", home.path().toUtf8());
    ReportResult result;
    result.status = runBatch({QStringLiteral("--batch"), QStringLiteral("--from"), from, QStringLiteral("--to"), to,
                              QStringLiteral("--out"), out, QStringLiteral("--unsectored"), QStringLiteral("continue")},
                             home.filePath(QStringLiteral("tevra")));
    qunsetenv("TEVRA_HOME");
    QFile trace(home.filePath(QStringLiteral("TEVRA.TXT")));
    if (trace.open(QIODevice::ReadOnly)) result.trace = trace.readAll();
    // cells stays empty when the run wrote no workbook.
    if (QFile::exists(out)) result.cells = workbookCells(out);
    return result;
}

QStringList sortedLines(const QByteArray& text) {
    // The trace is split at CRLF and sorted, so two traces compare as sets of lines.
    QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    lines.sort();
    return lines;
}

/// The workbook's lines with its report rows in K16 order as written, and rows of equal K16
/// (column 6) in one fixed order.
QStringList tiesInOneOrder(const QStringList& cells) {
    QStringList head;
    QMap<int, QStringList> rows; // row number -> its cells without the row number
    for (const QString& line : cells) {
        const QStringList f = line.split(u'\t');
        bool isRow = false;
        const int row = f.first().toInt(&isRow);
        // A line whose first field is a number above 1 is a report row. Row 1 and every
        // non-numeric line stay in head, in their original order.
        if (isRow && row > 1) rows[row].append(f.mid(1).join(u'\t'));
        else head.append(line);
    }
    // Looks up a row's column-6 cell, or returns empty when it has none. Rows that have no K16
    // cell therefore count as equal to each other.
    auto k16 = [](const QStringList& rowCells) {
        for (const QString& c : rowCells)
            if (c.startsWith(QLatin1String("6\t"))) return c;
        return QString();
    };
    QList<QStringList> ordered = rows.values();
    // Sorts each run of consecutive rows with equal K16 by its joined cells, so engine-dependent
    // order among ties disappears. For example, rows 2 and 3 with the same K16 but contents B and
    // A become A at 2 and B at 3.
    for (qsizetype begin = 0; begin < ordered.size();) {
        qsizetype end = begin + 1;
        while (end < ordered.size() && k16(ordered[end]) == k16(ordered[begin])) ++end;
        std::sort(ordered.begin() + begin, ordered.begin() + end,
                  [](const QStringList& a, const QStringList& b) { return a.join(u'|') < b.join(u'|'); });
        begin = end;
    }
    for (qsizetype i = 0; i < ordered.size(); ++i)
        for (const QString& c : std::as_const(ordered[i])) head.append(QString::number(i + 2) + u'\t' + c);
    return head;
}


} // namespace server
