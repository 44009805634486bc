/*
 * Builds, runs and tears down a throwaway PostgreSQL server for one test process. start() finds
 * the server binaries, makes a temporary folder, runs initdb and then pg_ctl start on a loopback
 * port picked by the kernel, and finally launches a detached watchdog shell. stop(), which the
 * destructor and every failure inside start() also call, stops the server and deletes the folder.
 * runTool() and the watchdog both depend on bin_, data_, dir_ and asPostgres_, so they are only
 * usable once start() has set them. exec() and createDatabase() open a short-lived ODBC connection
 * under a fresh name for each call.
 */
#include "PgCluster.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {
namespace {

// The cluster that setShared() registers for the whole process; this file never owns or deletes
// it.
PgCluster* sharedCluster = nullptr;

/// A loopback port nobody listens on at this moment (the kernel's choice for port 0).
int freeLoopbackPort() {
    // Binding to port 0 makes the kernel choose a free port. Closing the socket frees that port
    // again, so another process may take it before the server binds it, which is why start()
    // retries. Any failure here returns 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 0;
    socklen_t length = sizeof address;
    // getsockname reads back the port the kernel chose. If either call fails, port stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool giveTo(const QString& path, uid_t uid, gid_t gid) { return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0; }

QString nextConnectionName() {
    // The atomic counter gives every call a distinct connection name, since Qt keys its
    // connections by name.
    static QAtomicInt counter;
    return QStringLiteral("pgcluster-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// stop() is harmless when the server never ran; it still resets dir_.
PgCluster::~PgCluster() { stop(); }

PgCluster* PgCluster::shared() { return sharedCluster; }
void PgCluster::setShared(PgCluster* cluster) { sharedCluster = cluster; }

QString PgCluster::binaryFolder() {
    // Debian's pg_config names the binaries of the installed server; other copies on the PATH
    // (for example under /usr/local/bin) are not used.
    QProcess config;
    config.start(QStringLiteral("/usr/bin/pg_config"), {QStringLiteral("--bindir")});
    // The wait is capped at 10 seconds. A missing pg_config or a non-zero exit falls through to
    // scanning the version folders.
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString folder = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFileInfo::exists(folder + QStringLiteral("/initdb"))) return folder;
    }
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric descending order tries the newest version first, for example "16" before "15". Names
    // that are not numbers become 0 and sort last.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : std::as_const(names)) {
        const QString folder = versions.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(folder + QStringLiteral("/initdb"))) return folder;
    }
    return {};
}

int PgCluster::runTool(const QString& tool, const QStringList& arguments, QString* output, int timeoutMs) {
    QProcess process;
    // Merging the channels lets the output carry stderr too, which is what the failure messages
    // show.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(dir_->path());
    const QString program = bin_ + u'/' + tool;
    // When running as root, the tool is run through runuser as postgres, and the tool's own
    // arguments follow the "--".
    if (asPostgres_)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), program} +
                                                     arguments);
    else
        process.start(program, arguments);
    // On timeout the process is killed, given 5 seconds to be reaped, and -1 is returned with a
    // message in place of the output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        if (output) *output = tool + QStringLiteral(" did not finish: ") + process.errorString();
        return -1;
    }
    if (output) *output = QString::fromLocal8Bit(process.readAll());
    // A crash also gives -1, so only a normal exit with status 0 counts as success for the
    // callers.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool PgCluster::start(QString* error) {
    // Every early return of start() goes through this lambda. It records the message and calls
    // stop(), which removes the temporary folder, and the server too if it is already running.
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        stop();
        return false;
    };
    bin_ = binaryFolder();
    if (bin_.isEmpty())
        return fail(QStringLiteral("no PostgreSQL server is installed (apt-get install postgresql odbc-postgresql)"));

    // QTemporaryDir replaces the XXXXXX with random characters, and deletes the folder when dir_
    // is reset.
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tevra-pg-XXXXXX"));
    if (!dir_->isValid()) return fail(QStringLiteral("cannot create a temporary folder: ") + dir_->errorString());
    data_ = dir_->filePath(QStringLiteral("data"));

    // An effective uid of 0 means root, so every tool is then run as the user postgres.
    asPostgres_ = ::geteuid() == 0;
    if (asPostgres_) {
        const passwd* postgres = ::getpwnam("postgres");
        if (!postgres) return fail(QStringLiteral("the tests run as root and there is no user postgres to run the server"));
        // The folder is private to its owner: it is handed to postgres, who runs the server in it.
        if (!giveTo(dir_->path(), postgres->pw_uid, postgres->pw_gid))
            return fail(QStringLiteral("cannot give ") + dir_->path() + QStringLiteral(" to the user postgres"));
    }

    QString output;
    // Trust authentication means no password is needed. The superuser is the program's own login,
    // and the C locale with UTF8 fixes byte-order collation.
    if (runTool(QStringLiteral("initdb"),
                {QStringLiteral("-D"), data_, QStringLiteral("-U"), superUser(), QStringLiteral("-A"), QStringLiteral("trust"),
                 QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                &output) != 0)
        return fail(QStringLiteral("initdb failed:\n") + output);

    // The port is free when chosen; another process may take it before the server does, so a
    // failed start tries another one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        if (port_ == 0) return fail(QStringLiteral("no free loopback port"));
        // -k places the server's Unix socket in the temporary folder, and the server listens only
        // on 127.0.0.1. Turning off fsync, synchronous commit and full-page writes gives up
        // durability for speed.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off -c max_connections=40")
                                    .arg(port_)
                                    .arg(dir_->path());
        const QString log = dir_->filePath(QStringLiteral("server.log"));
        // -w makes pg_ctl wait up to 60 seconds until the server accepts connections, so exit
        // status 0 means the server is up.
        if (runTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data_, QStringLiteral("-l"), log, QStringLiteral("-o"), options,
                     QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                    &output) == 0) {
            // running_ is set first, so that a later stop() knows to run pg_ctl stop.
            running_ = true;
            startWatchdog();
            return true;
        }
        QFile logFile(log);
        // The server log is appended to pg_ctl's output, so the failure message says why the start
        // failed.
        if (logFile.open(QIODevice::ReadOnly)) output += QString::fromLocal8Bit(logFile.readAll());
        // Only a port clash, shown by "already in use", leads to another attempt. Any other
        // failure, or a fifth clash, ends in fail().
        if (!output.contains(QLatin1String("already in use"))) break;
    }
    return fail(QStringLiteral("the server did not start:\n") + output);
}

void PgCluster::startWatchdog() {
    // A test process killed before its teardown (a timeout, a closed pipe) would leave the server
    // running: a detached shell waits for the process to end and then stops the server and
    // removes its folder, unless stop() did so first.
    const QString pgCtl = bin_ + QStringLiteral("/pg_ctl");
    // Each path is single-quoted for the shell, and immediate mode stops the server without
    // waiting for its clients.
    const QString stopCommand = (asPostgres_ ? QStringLiteral("runuser -u postgres -- ") : QString()) + u'\'' +
                                pgCtl + QStringLiteral("' -D '") + data_ + QStringLiteral("' -m immediate stop");
    // kill -0 checks every second whether the test process still exists. Once it is gone, the
    // script stops the server and removes the folder, but only if the data folder is still there.
    // The first arg fills %1 with the pid, and the second fills %2 to %4 with the data folder, the
    // stop command and the temporary folder.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                          "if [ -d '%2' ]; then %3 >/dev/null 2>&1; rm -rf '%4'; fi")
                               .arg(QCoreApplication::applicationPid())
                               .arg(data_, stopCommand, dir_->path());
    // The shell is detached, so it outlives this process.
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
}

void PgCluster::stop() {
    if (running_) {
        QString output;
        // Fast mode ends the open sessions and waits for the shutdown. The output is not looked
        // at.
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                 QStringLiteral("stop")},
                &output);
        running_ = false;
    }
    // Deleting the folder also deletes the data folder, so a watchdog that finds no data folder
    // just exits.
    dir_.reset();
}

QString PgCluster::connectionString(const QString& database) const {
    // The string carries no user, so each caller sets the user name on the connection itself.
    return QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=%2").arg(port_).arg(database);
}

QString PgCluster::exec(const QString& database, const QStringList& statements) {
    const QString name = nextConnectionName();
    QString failure;
    {
        // The block destroys db and query before removeDatabase, so Qt sees no open handles when
        // the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connectionString(database));
        db.setUserName(superUser());
        if (!db.open()) {
            failure = QStringLiteral("cannot connect to ") + database + QStringLiteral(": ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                // The first failing statement stops the loop, and the statements after it are
                // never run. The failure text names the statement and gives the driver's error.
                if (!query.exec(statement)) {
                    failure = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // An empty string means that the connection and every statement succeeded.
    return failure;
}

bool PgCluster::createDatabase(const QString& name, QString* error) {
    // The statement runs in the maintenance database postgres. The name is unquoted, so PostgreSQL
    // folds it to lower case. Only template0 accepts an encoding and collation that differ from
    // template1's.
    const QString failure = exec(QStringLiteral("postgres"),
                                 {QStringLiteral("CREATE DATABASE ") + name +
                                  QStringLiteral(" ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")});
    // *error is written only on failure.
    if (!failure.isEmpty() && error) *error = failure;
    return failure.isEmpty();
}

} // namespace server
