#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
/// Readable QString values in test failure messages: a failed statement's error, not its UTF-16
/// code units cut off after 32.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace server {

/// A private PostgreSQL cluster for the tests of one process: made by initdb in a temporary
/// folder and started by pg_ctl on a free loopback port (as the user postgres when the tests run
/// as root, since the server refuses to run as root); stopped and removed when the object ends.
/// The binaries are Debian's (pg_config --bindir, else /usr/lib/postgresql/<n>/bin), never
/// whatever else the PATH holds. Connections are trusted; the cluster's superuser is the
/// program's default login user, so the program logs in with its own credentials.
class PgCluster {
public:
    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    /// Creates and starts the cluster. Returns false with the reason (and the server's log) when
    /// it cannot.
    bool start(QString* error);
    /// Stops the server and removes its folder; nothing when it was not started.
    void stop();
    bool running() const { return running_; }

    int port() const { return port_; }
    /// The ODBC connection string of a database of the cluster (no user: the program adds its own).
    QString connectionString(const QString& database) const;
    /// Creates a new empty database (UTF-8, byte-order collation).
    bool createDatabase(const QString& name, QString* error);
    /// Runs statements in the database as its superuser; returns the first failure, empty when none.
    QString exec(const QString& database, const QStringList& statements);

    /// The cluster's superuser: the program's default login user.
    static QString superUser() { return QStringLiteral("BEJIWG"); }
    /// Folder of the PostgreSQL server binaries, empty when none is installed.
    static QString binaryFolder();

    /// The cluster of this test process, started by ServerEnvironment (null before that).
    static PgCluster* shared();
    static void setShared(PgCluster* cluster);

private:
    /// Runs a server binary (as postgres where needed); returns its exit status, its output in *output.
    /// Stops the server when this process ends without stop().
    void startWatchdog();
    int runTool(const QString& tool, const QStringList& arguments, QString* output, int timeoutMs = 120000);

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_;
    QString data_;
    int port_ = 0;
    bool asPostgres_ = false;
    bool running_ = false;
};

} // namespace server
