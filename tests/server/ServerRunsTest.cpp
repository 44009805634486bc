#include "ReliabilitySupport.h"
#include "ServerBackOffice.h"

#include "demo/DemoBackOffice.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>
#include <unistd.h>

using namespace reliability;

namespace {

/// A program folder whose alias LB leads to a demo back office of its own on the server, and a
/// connection of the test's own to that database (each statement commits on its own, so it sees
/// what the runs committed and waits for no lock of theirs).
class ServerHome {
public:
    explicit ServerHome(const QString& name) : backOffice_(name, options()) {
        EXPECT_TRUE(backOffice_.ok()) << backOffice_.error().toStdString();
        home_.write(QStringLiteral("ALIASES.INI"), server::serverAlias(backOffice_.database()));
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection_);
        db_.setDatabaseName(server::PgCluster::shared()->connectionString(backOffice_.database()));
        db_.setUserName(server::PgCluster::superUser());
        EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    }
    ~ServerHome() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }

    ProgramHome& home() { return home_; }
    QString folder() const { return home_.folder(); }

    /// The rows of a query, fields joined by "|"; a failing statement gives one row holding its error.
    QStringList select(const QString& sql) {
        QSqlQuery q(db_);
        if (!q.exec(sql)) return {q.lastError().text()};
        QStringList rows;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) fields.append(q.value(i).toString().trimmed());
            rows.append(fields.join(u'|'));
        }
        return rows;
    }
    /// Runs statements; returns the first error, empty when none.
    QString exec(const QStringList& statements) {
        QSqlQuery q(db_);
        for (const QString& statement : statements)
            if (!q.exec(statement)) return statement + QStringLiteral(": ") + q.lastError().text();
        return {};
    }
    /// The first field of the first row as a number (-1 when there is none).
    qint64 number(const QString& sql) {
        const QStringList rows = select(sql);
        bool ok = false;
        const qint64 n = rows.isEmpty() ? -1 : rows.first().section(u'|', 0, 0).toLongLong(&ok);
        return ok ? n : -1;
    }
    qint64 reportRows(qint64 n) { return number(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA WHERE IDPOR=%1").arg(n)); }
    qint64 detailRows(qint64 n) { return number(QStringLiteral("SELECT COUNT(*) FROM TEMP_TEVRA1 WHERE IDPOR=%1").arg(n)); }
    QString runState(qint64 n) {
        const QStringList rows = select(QStringLiteral("SELECT RUN_STATE FROM TEVRA_RUNS WHERE IDPOR=%1").arg(n));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }

private:
    static demo::GeneratorOptions options() {
        demo::GeneratorOptions o;
        o.today = server::demoToday();
        return o;
    }

    server::ServerBackOffice backOffice_;
    ProgramHome home_;
    QString connection_ = QStringLiteral("server-runs");
    QSqlDatabase db_;
};

/// Two runs of one server database started a little apart: under the server's own transactions
/// and locks they never share a number, no finished report loses rows, each ends clearly.
TEST(ServerRuns, OverlappingRunsNeverShareANumberOrLoseAReport) {
    ServerHome s(QStringLiteral("runs_overlap"));
    for (int delayMs : {0, 100, 500, 1000}) {
        SCOPED_TRACE(delayMs);
        BatchProcess a(s.folder(), mayOptions(s.folder() + "out/a.xlsx"));
        QThread::msleep(delayMs);
        BatchProcess b(s.folder(), mayOptions(s.folder() + "out/b.xlsx"));
        QList<qint64> numbers;
        for (BatchProcess* run : {&a, &b}) {
            const int status = run->finish();
            if (status == 0) {
                numbers.append(run->reportNumber());
            } else {
                EXPECT_EQ(status, 1) << run->err().toStdString();
                EXPECT_TRUE(run->err().contains(QStringLiteral("že izdeluje"))) << run->err().toStdString();
            }
        }
        ASSERT_FALSE(numbers.isEmpty()) << a.err().toStdString() << b.err().toStdString();
        if (numbers.size() == 2) {
            EXPECT_NE(numbers[0], numbers[1]);
        }
        for (qint64 n : numbers) {
            EXPECT_EQ(s.runState(n), QStringLiteral("finished"));
            EXPECT_GT(s.reportRows(n), 0);
            EXPECT_EQ(s.number(QStringLiteral("SELECT REPORT_ROWS FROM TEVRA_RUNS WHERE IDPOR=%1").arg(n)),
                      s.reportRows(n));
        }
        EXPECT_EQ(s.select("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='running'"), QStringList());
    }
    for (const QString& n : s.select("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='finished'"))
        EXPECT_GT(s.reportRows(n.toLongLong()), 0) << n.toStdString();
}

/// A run killed in each step: the server rolls back what it had not committed, and the next run
/// marks it abandoned and removes its committed rows and its temporary files.
TEST(ServerRuns, KilledRunIsAbandonedByTheNextWithItsRowsAndTemporaryFiles) {
    ServerHome s(QStringLiteral("runs_killed"));
    const QString output = s.home().output();
    ASSERT_EQ(runBatchIn(s.folder(), mayOptions(output)), 0);
    const QString running = QStringLiteral("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='running'");
    const struct {
        const char* step;
        std::function<bool(qint64 number)> reached;
    } steps[] = {
        {"collection", [&](qint64) { return true; }},
        {"grouping (detail rows committed)", [&](qint64 n) { return s.detailRows(n) > 0; }},
        {"completion (report rows committed)", [&](qint64 n) { return s.reportRows(n) > 0; }},
        {"output (temporary workbook written)", [&](qint64) { return !leftovers(s.folder() + "out").isEmpty(); }},
    };
    int caught = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const QByteArray workbook = fileBytes(output);
        const QByteArray trace = fileBytes(s.home().traceFile());
        const auto killed = killRunAtStep(s.folder(), mayOptions(output), [&] { return s.number(running); }, step.reached);
        if (!killed) {
            ADD_FAILURE() << "the run ended before it reached the step four times";
            continue;
        }
        const qint64 number = *killed;
        ++caught;
        EXPECT_EQ(s.runState(number), QStringLiteral("running"));
        EXPECT_EQ(fileBytes(output), workbook);
        EXPECT_EQ(fileBytes(s.home().traceFile()), trace);

        CapturedStderr err;
        EXPECT_EQ(runBatchIn(s.folder(), mayOptions(output)), 0) << err.finish().toStdString();
        EXPECT_EQ(s.runState(number), QStringLiteral("abandoned"));
        EXPECT_EQ(s.detailRows(number), 0);
        EXPECT_EQ(s.reportRows(number), 0);
        EXPECT_EQ(leftovers(s.folder() + "out"), QStringList());
        EXPECT_EQ(leftovers(s.folder()), QStringList());
    }
    EXPECT_EQ(caught, 4);
}

/// A run the register shows in progress (another computer's, or a live process of this one) is
/// refused by name and uses no number; another computer's taken over, its rows go and the new run
/// finishes; a live process of this computer is never taken over.
TEST(ServerRuns, RunInProgressIsRefusedByNameUnlessTakenOver) {
    ServerHome s(QStringLiteral("runs_in_progress"));
    const QString output = s.home().output();
    ASSERT_EQ(runBatchIn(s.folder(), mayOptions(output)), 0);
    const QString insert = QStringLiteral(
        "INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, STARTED) "
        "VALUES (%1, 'running', 'mojca', '%2', %3, '2024-06-03 08:15:00')");
    const struct {
        const char* name;
        QString host;
        qint64 process;
        bool takenOver;
    } cases[] = {{"another computer", QStringLiteral("drugi-racunalnik"), 99999, true},
                 {"a live process of this computer", QSysInfo::machineHostName(), qint64(::getpid()), false}};
    qint64 number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        number = s.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS") + 1;
        ASSERT_EQ(s.exec({insert.arg(number).arg(c.host).arg(c.process),
                          QStringLiteral("INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL) VALUES (%1, 1)").arg(number)}),
                  QString());
        const QByteArray workbook = fileBytes(output);
        BatchProcess refused(s.folder(), mayOptions(output));
        EXPECT_EQ(refused.finish(), 1);
        EXPECT_TRUE(refused.err().contains(
            QStringLiteral("Poročilo št. %1 že izdeluje mojca na računalniku %2").arg(number).arg(c.host)))
            << refused.err().toStdString();
        EXPECT_EQ(fileBytes(output), workbook);
        EXPECT_EQ(s.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS"), number) << "a refused run uses no number";
        EXPECT_EQ(s.detailRows(number), 1);

        BatchProcess takeOver(s.folder(), mayOptions(output) << "--take-over");
        EXPECT_EQ(takeOver.finish(), c.takenOver ? 0 : 1) << takeOver.err().toStdString();
        EXPECT_EQ(s.runState(number), c.takenOver ? QStringLiteral("abandoned") : QStringLiteral("running"));
        EXPECT_EQ(s.detailRows(number), c.takenOver ? 0 : 1);
        if (c.takenOver) {
            EXPECT_EQ(s.runState(takeOver.reportNumber()), QStringLiteral("finished"));
        }
    }
}

/// A password holding ";Database=..." goes to the server as the password, quoted: the run reaches
/// its own back office, not the database the password names.
TEST(ServerRuns, PasswordWithASemicolonCannotChangeTheConnection) {
    ServerHome s(QStringLiteral("runs_password"));
    BatchProcess run(s.folder(), mayOptions(s.home().output()) << "LB" << server::PgCluster::superUser()
                                                               << "pw;Database=postgres");
    EXPECT_EQ(run.finish(), 0) << run.err().toStdString();
    EXPECT_EQ(s.runState(run.reportNumber()), QStringLiteral("finished"));
}

/// The server drops the run's connection while its outputs are put in place: `finished` cannot be
/// recorded, so the previous outputs go back and the run fails; the next run finds the delivering
/// run, sees that its outputs are not in place and abandons it.
TEST(ServerRuns, ConnectionLostWhileDeliveringPutsThePreviousOutputsBack) {
    ServerHome s(QStringLiteral("runs_delivering"));
    const QString output = s.home().output();
    ASSERT_EQ(runBatchIn(s.folder(), mayOptions(output)), 0);
    s.home().write("out/porocilo.xlsx", "previous workbook");
    s.home().write("TEVRA.TXT", "previous trace");
    qint64 number = 0;
    {
        RecordingOperator op;
        Engine engine(op, s.folder());
        ASSERT_TRUE(engine.startUp({}, server::demoToday()).completed) << op.all().toStdString();
        bool dropped = false;
        op.onProgress = [&](const QString& text) {
            if (dropped || !text.startsWith(QLatin1String("Shranjevanje"))) return;
            dropped = true;
            EXPECT_EQ(s.exec({"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                              "AND pid <> pg_backend_pid()"}),
                      QString());
        };
        const RunResult result = engine.runReport(mayInput(output), false);
        number = engine.reportNumber();
        EXPECT_TRUE(dropped);
        EXPECT_EQ(result.status, RunStatus::Failed) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("prejšnje datoteke poročila so vrnjene"))) << result.message.toStdString();
    }
    EXPECT_EQ(fileBytes(output), "previous workbook");
    EXPECT_EQ(fileBytes(s.home().traceFile()), "previous trace");
    EXPECT_EQ(s.runState(number), QStringLiteral("delivering"));
    EXPECT_GT(s.reportRows(number), 0);
    EXPECT_EQ(leftovers(s.folder()), QStringList());

    // This process is the one that ran it: the next run of this computer settles it.
    RecordingOperator op;
    Engine engine(op, s.folder());
    ASSERT_TRUE(engine.startUp({}, server::demoToday()).completed) << op.all().toStdString();
    ASSERT_EQ(engine.runReport(mayInput(output), false).status, RunStatus::Written) << op.all().toStdString();
    EXPECT_EQ(s.runState(number), QStringLiteral("abandoned"));
    EXPECT_EQ(s.reportRows(number), 0);
    EXPECT_TRUE(fileBytes(output).startsWith("PK"));
}

} // namespace

namespace {

/// The server's catalogue is read through ODBC: a register that lost its unique key is refused at
/// start-up, naming the script that creates it, and nothing is written.
TEST(ServerRuns, RegisterWithoutItsUniqueKeyIsRefused) {
    ServerHome s(QStringLiteral("runs_unique_key"));
    const QString output = s.home().output();
    ASSERT_EQ(runBatchIn(s.folder(), mayOptions(output)), 0);
    ASSERT_EQ(s.exec({"ALTER TABLE TEVRA_RUNS DROP CONSTRAINT TEVRA_RUNS_IDPOR"}), QString());
    const QByteArray workbook = fileBytes(output);
    BatchProcess run(s.folder(), mayOptions(output));
    EXPECT_EQ(run.finish(), 1) << run.err().toStdString();
    EXPECT_TRUE(run.err().contains(QLatin1String("runregister_db2.sql"))) << run.err().toStdString();
    EXPECT_EQ(s.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS"), 1);
    EXPECT_EQ(fileBytes(output), workbook);
}

/// Start-up reads the server's catalogue of the work tables' indexes: after worktables_postgres.sql
/// it warns of none; with one of them dropped it names that one and the script.
TEST(ServerRuns, StartUpWarnsOfMissingIndexesOnlyWhenOneIsMissing) {
    ServerHome s(QStringLiteral("runs_indexes"));
    auto startUpSays = [&] {
        RecordingOperator op;
        Engine engine(op, s.folder());
        EXPECT_TRUE(engine.startUp({}, server::demoToday()).completed) << op.all().toStdString();
        return op.all();
    };
    const QString missing = QStringLiteral("manjkajo indeksi");
    const QString clean = startUpSays();
    EXPECT_FALSE(clean.contains(missing)) << clean.toStdString();
    ASSERT_EQ(s.exec({"DROP INDEX TEMP_TEVRA1_IDPOR_GROUP"}), QString());
    const QString told = startUpSays();
    EXPECT_TRUE(told.contains(missing)) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("TEMP_TEVRA1 (IDPOR, COALESCE(K25, ''), COALESCE(SEKTORIZACIJA, ''), "
                                            "COALESCE(OBLIKA, '')). ")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("TEMP_TEVRA (IDPOR)"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("worktables_postgres.sql"))) << told.toStdString();
}

/// The month-end under the server's transactions: warnings confirmed, two operators approving at
/// once (one wins, the other is told), sent with the files' own hashes, a revision only on request,
/// and two voids at once.
TEST(ServerRuns, MonthEndStateChangesOneAtATime) {
    ServerHome s(QStringLiteral("runs_month_end"));
    const QString output = s.home().output();
    ASSERT_EQ(runBatchIn(s.folder(), mayOptions(output)), 0);
    const qint64 n = s.number("SELECT MAX(IDPOR) FROM TEVRA_RUNS");
    const QString number = QString::number(n);
    const QString checks = s.folder() + QStringLiteral("out/porocilo_checks.xlsx");
    const QByteArray workbook = fileBytes(output), trace = fileBytes(s.home().traceFile()),
                     findings = fileBytes(checks);
    ASSERT_FALSE(findings.isEmpty());
    {
        RecordingOperator op;
        Engine engine(op, s.folder());
        ASSERT_TRUE(engine.startUp({}, server::demoToday()).completed) << op.all().toStdString();
        // The demo's errors go, so that approval waits for the warnings alone.
        for (const Finding& f : engine.reportFindings(n).result->findings) {
            if (f.severity != Severity::Error) continue;
            ASSERT_EQ(s.exec({QStringLiteral("DELETE FROM TEMP_TEVRA WHERE IDPOR=%1 AND K25='%2'")
                                  .arg(n)
                                  .arg(f.key.isin)}),
                      QString());
        }
        const ReportFindings findings = engine.reportFindings(n);
        ASSERT_EQ(findings.errors(), 0);
        ASSERT_GT(findings.warnings(), 0);
        EXPECT_FALSE(engine.approveReport(n).done);
        for (const Finding& f : findings.result->findings) {
            if (f.severity != Severity::Warning) continue;
            const ReportChange r = engine.confirmFinding(n, findingId(f), QStringLiteral("preverjeno"));
            ASSERT_TRUE(r.done) << r.message.toStdString();
        }
    }
    EXPECT_EQ(s.number(QStringLiteral("SELECT COUNT(*) FROM TEVRA_CONFIRMATIONS WHERE IDPOR=%1").arg(n)) > 0,
              true);

    auto oneWins = [&](const QStringList& first, const QStringList& second, const char* loserReads) {
        BatchProcess a(s.folder(), first), b(s.folder(), second);
        const int sa = a.finish(), sb = b.finish();
        EXPECT_EQ(std::min(sa, sb), 0) << a.err().toStdString() << b.err().toStdString();
        EXPECT_EQ(std::max(sa, sb), 1) << a.err().toStdString() << b.err().toStdString();
        const QString lost = sa == 1 ? a.err() : b.err();
        EXPECT_TRUE(lost.contains(QString::fromUtf8(loserReads))) << lost.toStdString();
    };
    // The policy is read from the server's TEVRA_SETTINGS at the approval: the runner may not
    // approve under four eyes, and may once the DBA turns it off.
    ASSERT_EQ(s.exec({"INSERT INTO TEVRA_SETTINGS (NAME, VALUE) VALUES ('FourEyes', 'yes')"}), QString());
    BatchProcess own(s.folder(), {"--approve", number});
    EXPECT_EQ(own.finish(), 1) << own.err().toStdString();
    EXPECT_TRUE(own.err().contains(QLatin1String("TEVRA_SETTINGS.FourEyes=yes"))) << own.err().toStdString();
    ASSERT_EQ(s.exec({"UPDATE TEVRA_SETTINGS SET VALUE='no' WHERE NAME='FourEyes'"}), QString());
    oneWins({"--approve", number}, {"--approve", number}, "je odobreno");
    EXPECT_EQ(s.runState(n), QStringLiteral("approved"));
    EXPECT_EQ(s.select(QStringLiteral("SELECT APPROVAL_POLICY FROM TEVRA_RUNS WHERE IDPOR=%1").arg(n)),
              QStringList{QStringLiteral("FourEyes=no")});

    // Sent certifies the files the database kept (BYTEA on this server), whatever is in place now.
    s.home().write("TEVRA.TXT", "a later run's trace");
    BatchProcess sent(s.folder(), {"--sent", number});
    ASSERT_EQ(sent.finish(), 0) << sent.err().toStdString();
    auto sha256 = [](const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    };
    EXPECT_EQ(s.select(QStringLiteral("SELECT SENT_HASHES FROM TEVRA_RUNS WHERE IDPOR=%1").arg(n)),
              QStringList{sha256(workbook) + u' ' + sha256(trace)});
    const QString kept = s.folder() + QStringLiteral("kept/");
    ASSERT_TRUE(QDir().mkpath(kept));
    BatchProcess files(s.folder(), {"--files", number, "--to", kept});
    ASSERT_EQ(files.finish(), 0) << files.err().toStdString();
    EXPECT_EQ(fileBytes(kept + "porocilo.xlsx"), workbook);
    EXPECT_EQ(fileBytes(kept + "TEVRA.TXT"), trace);
    EXPECT_EQ(fileBytes(kept + "porocilo_checks.xlsx"), findings);

    const QString revision = s.folder() + QStringLiteral("out/popravek.xlsx");
    BatchProcess refused(s.folder(), mayOptions(revision));
    EXPECT_EQ(refused.finish(), 2) << refused.err().toStdString();
    EXPECT_TRUE(refused.err().contains(QLatin1String("--revision"))) << refused.err().toStdString();
    BatchProcess revised(s.folder(), mayOptions(revision) << QStringLiteral("--revision"));
    ASSERT_EQ(revised.finish(), 0) << revised.err().toStdString();
    EXPECT_EQ(
        s.number(QStringLiteral("SELECT REVISES FROM TEVRA_RUNS WHERE IDPOR=%1").arg(revised.reportNumber())),
        n);
    EXPECT_EQ(s.runState(n), QStringLiteral("sent"));

    oneWins({"--void", number, "--reason", "prvi"}, {"--void", number, "--reason", "drugi"},
            "razveljavljeno");
    EXPECT_EQ(s.runState(n), QStringLiteral("void"));
}

} // namespace
