/*
 * Builds the shared fixtures of the reliability tests: a demo database generated once per process
 * and copied into a fresh program folder for each test, short-lived SQLite connections the test
 * opens on that copy to change or read it, and wrappers that run the batch mode either in this
 * process or as a child process. Every query helper opens its own connection under a unique name,
 * then closes and removes it before returning, so no test connection outlives a call or clashes
 * with the engine's. Immutable and CapturedStderr undo their effect in their destructors.
 * killRunAtStep polls the register through a caller's callback and kills the child at the wanted
 * step.
 */
#include "ReliabilitySupport.h"

#include "engine/BatchMode.h"
#include "demo/DemoBackOffice.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace reliability {

QDate demoToday() { return QDate(2024, 6, 15); }

RunInput mayInput(const QString& outputPath) {
    return {QDate(2024, 5, 1), QDate(2024, 5, 31), outputPath, {true, true, true, true, true}};
}

namespace {

/// The demo back office, generated once per process.
QString demoDatabase() {
    // Static so the generated file lives until the process exits; each ProgramHome copies from it
    // instead of generating it again.
    static QTemporaryDir dir;
    // A function-local static initialised by a lambda runs once, on first call and safely across
    // threads. A generation failure is recorded as a non-fatal test failure and the path is still
    // returned, so each later copy then fails its own check.
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("demo.db"));
        demo::GeneratorOptions options;
        options.today = demoToday();
        QString error;
        EXPECT_TRUE(demo::createDemoFile(p, options, nullptr, &error)) << error.toStdString();
        return p;
    }();
    return path;
}

QString nextConnectionName() {
    // A relaxed fetch-and-add gives each caller a distinct suffix (reliability-0, reliability-1,
    // ...) even across threads, so a name never meets a connection still registered under it.
    static QAtomicInt counter;
    return QStringLiteral("reliability-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// folder_ holds the temporary path with a trailing slash so members can append names directly;
// dir_ is declared before folder_, so it already exists when this initialiser reads it.
ProgramHome::ProgramHome() : folder_(dir_.path() + u'/') {
    QDir().mkpath(folder_ + QStringLiteral("db"));
    QDir().mkpath(folder_ + QStringLiteral("out"));
    // Each home gets its own copy, so a test may break, lock or rename tables without touching
    // another test; QFile::copy does not overwrite, which never matters in a new folder.
    EXPECT_TRUE(QFile::copy(demoDatabase(), database()));
    // The alias LB names the copy by a path relative to the folder.
    write(QStringLiteral("ALIASES.INI"), "[LB]\nDRIVER=SQLITE\nDATABASE=db/bo.db\n");
}

ProgramHome::~ProgramHome() = default;

void ProgramHome::write(const QString& name, const QByteArray& bytes) {
    QFile f(folder_ + name);
    // ASSERT_TRUE in a void helper returns from write only, not from the calling test; gtest still
    // records the failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    f.write(bytes);
}

// Statements run in order on one query and stop at the first failure, whose text names it: for {A,
// B} where B fails, A stays applied and the result is "B: " plus the driver's text. An empty list
// only opens and closes the database and returns an empty string.
QString ProgramHome::exec(const QStringList& statements) {
    const QString name = nextConnectionName();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database());
        // An open failure is returned as the driver's text.
        if (!db.open()) return db.lastError().text();
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                error = s + QStringLiteral(": ") + q.lastError().text();
                break;
            }
        }
        // finish releases the statement before close so SQLite holds no open cursor on the file.
        q.finish();
        db.close();
    }
    // Called only after the block has closed, once no QSqlDatabase or QSqlQuery copy still refers
    // to the connection.
    QSqlDatabase::removeDatabase(name);
    return error;
}

QStringList ProgramHome::select(const QString& sql) {
    const QString name = nextConnectionName();
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database());
        // A busy timeout of zero makes a locked database fail at once instead of waiting, so a
        // test can poll while a run holds a write lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            // A failed exec adds one "error: ..." row; next() then finds nothing, so that row is
            // the only one.
            if (!q.exec(sql)) rows.append(QStringLiteral("error: ") + q.lastError().text());
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i) fields.append(q.value(i).toString());
                // A row of 3 and x reads "3|x"; a NULL value becomes an empty field.
                rows.append(fields.join(u'|'));
            }
            q.finish();
            db.close();
        } else {
            // An open failure also comes back as a single error row, never as an exception.
            rows.append(QStringLiteral("error: ") + db.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

qint64 ProgramHome::number(const QString& sql) {
    const QStringList rows = select(sql);
    bool ok = false;
    // Only the text before the first '|' of the first row counts: "42|7" gives 42, while "error:
    // database is locked", an empty result or the empty field of a NULL (MAX over an empty table)
    // all fail toLongLong and give -1.
    const qint64 n = rows.isEmpty() ? -1 : rows.first().section(u'|', 0, 0).toLongLong(&ok);
    return ok ? n : -1;
}

QStringList ProgramHome::workRows(const QList<qint64>& reportNumbers) {
    const QString name = nextConnectionName();
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database());
        // Failures here are non-fatal, so the function goes on and may return fewer rows.
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // Detail table rows come first, then report table rows, each in the order of the given
        // numbers; sorting by CTRL, SFOSB, SFVP fixes the order within a number, so two calls over
        // unchanged data compare equal. The table name leads each row, so equal values from the
        // two tables stay distinct.
        for (const char* table : {"TEMP_TEVRA1", "TEMP_TEVRA"}) {
            for (qint64 idPor : reportNumbers) {
                EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE IDPOR=%2 ORDER BY CTRL, SFOSB, SFVP")
                                       .arg(QLatin1String(table))
                                       .arg(idPor)))
                    << q.lastError().text().toStdString();
                while (q.next()) {
                    QStringList fields{QLatin1String(table)};
                    for (int i = 0; i < q.record().count(); ++i) fields.append(q.value(i).toString());
                    rows.append(fields.join(u'|'));
                }
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as the marker "<missing>", so an absent file differs from
    // any real content but equals another absent file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList leftovers(const QString& folder) {
    QStringList found;
    // Hidden and System make entryList include dot-files at all; only names starting with '.' are
    // kept.
    for (const QString& name : QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::System))
        if (name.startsWith(u'.')) found.append(name);
    return found;
}

Immutable::Immutable(QString path) : path_(std::move(path)) {
    QProcess p;
    p.start(QStringLiteral("chattr"), {QStringLiteral("+i"), path_});
    // Waits up to 10 s for the chattr tool; ok_ is set only for a normal exit with code 0, so a
    // missing tool, a crash or lacking privileges leave it false and make release do nothing.
    ok_ = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

Immutable::~Immutable() { release(); }

void Immutable::release() {
    // The guard clears the attribute only if it was set, and only once: the destructor after an
    // explicit release does nothing.
    if (!ok_) return;
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    ok_ = false;
}

CapturedStderr::CapturedStderr() : path_(dir_.filePath(QStringLiteral("stderr.txt"))) {
    // Flushing first sends buffered stdio output to the real stderr before descriptor 2 is
    // switched.
    std::fflush(stderr);
    // A copy of descriptor 2 is kept to restore later; descriptor 2 is then pointed at the file
    // and the extra descriptor closed, so writes to stderr from any code in this process land in
    // the file.
    saved_ = ::dup(2);
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // If the file cannot be opened, stderr stays as it was and finish returns the "<missing>"
    // marker from fileBytes.
    if (fd >= 0) {
        ::dup2(fd, 2);
        ::close(fd);
    }
}

CapturedStderr::~CapturedStderr() { finish(); }

QString CapturedStderr::finish() {
    // saved_ becomes -1, so a second call, such as the destructor after an explicit finish, only
    // reads the file again.
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    return QString::fromUtf8(fileBytes(path_));
}

BatchProcess::BatchProcess(const QString& home, const QStringList& arguments)
    : process_(std::make_unique<QProcess>()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TEVRA_HOME"), home);
    // The child inherits this process's environment, with TEVRA_HOME set to the test's folder.
    process_->setProcessEnvironment(env);
    // TEVRA_PROGRAM is a macro naming the program to start; --batch goes before the caller's
    // arguments.
    process_->start(QStringLiteral(TEVRA_PROGRAM), QStringList{QStringLiteral("--batch")} + arguments);
    process_->waitForStarted(10000);
}

BatchProcess::~BatchProcess() {
    // A child still running at destruction is killed, so a test that stops early leaves no process
    // behind.
    if (running()) kill();
}

int BatchProcess::finish(int timeoutMs) {
    // On timeout the child is killed; a killed process ends with a crash exit status, so finish
    // returns -1 for it.
    if (!process_->waitForFinished(timeoutMs)) kill();
    // Output is read after the end and appended, so out_ and err_ hold everything the child wrote
    // up to finish.
    out_ += QString::fromUtf8(process_->readAllStandardOutput());
    err_ += QString::fromUtf8(process_->readAllStandardError());
    status_ = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    return status_;
}

void BatchProcess::kill() {
    process_->kill();
    // Waiting after kill reaps the child, so running() is false afterwards.
    process_->waitForFinished(10000);
}

bool BatchProcess::running() const { return process_->state() != QProcess::NotRunning; }

qint64 BatchProcess::pid() const { return process_->processId(); }

qint64 BatchProcess::reportNumber() const {
    // Static so the pattern is compiled once; the first match in standard output wins, e.g.
    // "Report number: 12" gives 12.
    static const QRegularExpression number(QStringLiteral("Report number: (\\d+)"));
    const auto m = number.match(out_);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

int runBatchIn(const QString& home, const QStringList& arguments) {
    // TEVRA_HOME is set only around the in-process call and removed afterwards, so code after it
    // does not see the folder.
    qputenv("TEVRA_HOME", home.toLocal8Bit());
    const int status = runBatch(QStringList{QStringLiteral("--batch")} + arguments, home + QStringLiteral("tevra"));
    qunsetenv("TEVRA_HOME");
    return status;
}

std::optional<qint64> killRunAtStep(const QString& home, const QStringList& arguments,
                                    const std::function<qint64()>& runningNumber,
                                    const std::function<bool(qint64)>& reached) {
    // Up to four attempts, each a new run in the same folder, because a short step can pass
    // between two polls.
    for (int attempt = 0; attempt < 4; ++attempt) {
        BatchProcess run(home, arguments);
        QElapsedTimer timer;
        timer.start();
        // Polls every 0.5 ms while the child runs, for at most 120 s; each poll runs the
        // callbacks, which may query the database.
        while (run.running() && timer.elapsed() < 120000) {
            const qint64 number = runningNumber();
            // A number of 0 or less counts as no run yet, so -1 from ProgramHome::number, e.g.
            // while the run holds a lock, is skipped the same way.
            if (number > 0 && reached(number)) {
                // Killed while its register entry still says running, the state the caller's next
                // run has to clean up.
                run.kill();
                return number;
            }
            QThread::usleep(500);
        }
        // A run that ended or ran past 120 s before the step is collected, killed if still
        // running, before the next attempt.
        run.finish();
    }
    return std::nullopt;
}

QStringList mayOptions(const QString& output) {
    return {"--from", "2024-05-01", "--to", "2024-05-31", "--out", output};
}

// Counts through ProgramHome::number, so a locked or failing query gives -1, not 0.
qint64 reportRows(ProgramHome& home, qint64 number) {
    return home.number(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA WHERE IDPOR=%1").arg(number));
}

qint64 detailRows(ProgramHome& home, qint64 number) {
    return home.number(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA1 WHERE IDPOR=%1").arg(number));
}

QString runState(ProgramHome& home, qint64 number) {
    const QStringList rows = home.select(QStringLiteral("SELECT RUN_STATE FROM TEVRA_RUNS WHERE IDPOR=%1").arg(number));
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
}

QStringList repeatedLines(const QString& text) {
    QStringList seen, repeated;
    // A line is reported once, at its second occurrence, in the order lines first repeat:
    // "a\nb\na\na" gives ["a"]. Empty lines are skipped, so blank separators never count.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (seen.contains(line) && !repeated.contains(line)) repeated.append(line);
        seen.append(line);
    }
    return repeated;
}

} // namespace reliability
