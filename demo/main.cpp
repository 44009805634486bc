// tevra-demo: writes a demo back-office database (SQLite) for trying the report without a
// real back office, and loads it into a database server on request.

#include "demo/DemoBackOffice.h"
#include "demo/ServerLoader.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace {

// The exit status for bad arguments; other failures return 1.
constexpr int kUsageError = 2;

// Prints the message followed by the full help text, so the caller sees every option.
int usageError(const QCommandLineParser& parser, const QString& message) {
    QTextStream err(stderr);
    err << "tevra-demo: " << message << "\n\n" << parser.helpText();
    return kUsageError;
}

/// Loads the written file into the server database the connection string names.
bool loadIntoServer(const QString& file, const QString& connection, QString* error) {
    // A fixed connection name; it is removed again before this function returns.
    const QString name = QStringLiteral("tevra-demo-server");
    bool ok = false;
    {
        // The handle is scoped to this block so that removeDatabase below finds no live copy.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connection);
        // Asks the ODBC driver manager for ODBC 3 behaviour on this connection.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"));
        // On a failed connection the message is written through error directly. main always passes
        // a valid pointer.
        if (!db.open()) *error = QStringLiteral("cannot connect to the server: ") + db.lastError().text();
        else ok = demo::loadIntoServer(file, db, error);
        // Closed whether or not the load succeeded. The transaction handling lives inside
        // demo::loadIntoServer.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tevra-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a demo back-office database (SQLite) with deterministic data around a given day."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Database file to write (replaced when complete)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the generator (default 1)."), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QStringLiteral("Multiplies clients and contracts, 1 to %1 (default 1).").arg(demo::kMaxScale),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption today(
        QStringLiteral("today"), QStringLiteral("Day the data is built around (default: the current date)."),
        QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption clientId(QStringLiteral("client-id"),
                                      QStringLiteral("Value of the setting RW_ClientId (default \"%1\").")
                                          .arg(demo::GeneratorOptions().clientId),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Also loads the written back office into an empty database server reached by this ODBC "
                       "connection string (for example \"Driver=PostgreSQL Unicode;Servername=127.0.0.1;"
                       "Port=5432;Database=bo;UID=user\"): tables, work tables and rows."),
        QStringLiteral("CONNECTION"));
    parser.addOptions({out, seed, scale, today, clientId, server});

    // Unknown options or options missing their value end here with status 2.
    if (!parser.parse(QCoreApplication::arguments())) return usageError(parser, parser.errorText());
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(parser,
                          QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    // --out given as an empty string is rejected the same way as --out left out.
    if (!parser.isSet(out) || parser.value(out).isEmpty())
        return usageError(parser, QStringLiteral("--out FILE is required"));

    demo::GeneratorOptions options;
    bool ok = false;
    // toUInt accepts exactly the unsigned 32-bit range named in the message.
    options.seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        return usageError(parser,
                          QStringLiteral("--seed wants a whole number from 0 to 4294967295, not \"%1\"")
                              .arg(parser.value(seed)));
    options.scale = parser.value(scale).toInt(&ok);
    // Range-checked against demo::kMaxScale, which the help text also shows.
    if (!ok || options.scale < 1 || options.scale > demo::kMaxScale)
        return usageError(parser, QStringLiteral("--scale wants a whole number from 1 to %1, not \"%2\"")
                                      .arg(demo::kMaxScale)
                                      .arg(parser.value(scale)));
    if (parser.isSet(today)) {
        // Only this exact pattern is accepted. A well-formed but nonexistent day such as
        // 2023-02-30 yields an invalid date and status 2.
        options.today = QDate::fromString(parser.value(today), QStringLiteral("yyyy-MM-dd"));
        if (!options.today.isValid())
            return usageError(
                parser,
                QStringLiteral("--today wants a date as YYYY-MM-DD, not \"%1\"").arg(parser.value(today)));
    }
    if (parser.isSet(clientId)) options.clientId = parser.value(clientId);

    QTextStream outStream(stdout);
    QTextStream errStream(stderr);
    const QString file = parser.value(out);
    // The timer spans both writing the file and the optional server load, so the printed time
    // includes the load.
    QElapsedTimer timer;
    timer.start();
    demo::GeneratorStats stats;
    QString error;
    if (!demo::createDemoFile(file, options, &stats, &error)) {
        errStream << "tevra-demo: " << error << "\n";
        return 1;
    }
    // The server load runs only after the file was written. If the load fails, the status is 1,
    // yet the file stays written.
    if (parser.isSet(server) && !loadIntoServer(file, parser.value(server), &error)) {
        errStream << "tevra-demo: " << error << "\n";
        return 1;
    }
    outStream << "Wrote " << QDir::toNativeSeparators(file) << " in " << timer.elapsed() / 1000.0 << " s\n"
              << "  persons:    " << stats.persons << "\n"
              << "  securities: " << stats.securities << "\n"
              << "  contracts:  " << stats.contracts << "\n"
              << "  holdings:   " << stats.holdings << "\n"
              << "  trades:     " << stats.trades << "\n"
              << "  euro changeover: " << demo::euroChangeoverFor(options.today).toString(Qt::ISODate) << "\n"
              << "  proposed period: " << options.today.addMonths(-1).toString(QStringLiteral("yyyy-MM"))
              << "\n"
              << "  seed " << options.seed << ", scale " << options.scale << ", today "
              << options.today.toString(Qt::ISODate) << ", RW_ClientId \"" << options.clientId << "\"\n";
    return 0;
}
