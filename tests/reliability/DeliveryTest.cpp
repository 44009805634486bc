#include "ReliabilitySupport.h"

#include "FixtureDb.h"
#include "run/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace reliability;

namespace {

QString checksWorkbookOf(const QString& workbookPath) {
    return workbookPath.left(workbookPath.size() - 5) + QStringLiteral("_checks.xlsx");
}

/// The number of a process that has ended.
qint64 deadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

/// A connection of the test's own that holds the database's write lock until it ends.
class WriteLock {
public:
    explicit WriteLock(const QString& database) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(database);
        if (db_.open()) held_ = QSqlQuery(db_).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~WriteLock() {
        if (held_) QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    bool held() const { return held_; }

private:
    QString name_ = QStringLiteral("write-lock");
    QSqlDatabase db_;
    bool held_ = false;
};

/// What a run of report `number` leaves when it is killed while putting its outputs in place: the
/// workbook, TEVRA.TXT and findings workbook of `home` replaced by new contents (`contents`) before
/// the file of index `killedAt` (3: all of them, the journal not yet removed), the previous contents
/// kept aside with the journal naming them, the temporaries not yet in place, all under the names
/// the run gives its files; and its register row `delivering` on `host` with the killed process
/// and the new outputs' hashes.
void leaveKilledDelivery(ProgramHome& home, qint64 number, int killedAt, const QString& host,
                         QList<QByteArray>* contents) {
    const QStringList targets{home.output(), home.traceFile(), checksWorkbookOf(home.output())};
    QList<Replacement> files;
    QStringList hashes;
    for (const QString& target : targets) {
        QString reason;
        const auto temporary = createTemporaryBeside(target, &reason, number);
        ASSERT_TRUE(temporary) << reason.toStdString();
        contents->append(
            QStringLiteral("report %1: %2").arg(number).arg(QFileInfo(target).fileName()).toUtf8());
        QFile file(*temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                    file.write(contents->last()) == contents->last().size());
        file.close();
        hashes.append(fileSha256(*temporary));
        files.append({*temporary, target});
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlacedOutputs placed;
        placeTogether(
            files, number,
            [&](const Replacement& f) {
                if (f.target == targets.value(killedAt)) ::raise(SIGKILL);
            },
            &placed);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(home.exec({QStringLiteral(
                             "INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, "
                             "PERIOD_FROM, PERIOD_TO, WORKBOOK, TRACE_FILE, CHECKS_WORKBOOK, OUTPUT_HASHES, "
                             "STARTED) VALUES (%1, 'delivering', 'mojca', '%2', %3, '2024-05-01', "
                             "'2024-05-31', '%4', '%5', '%6', '%7', '2024-06-03 08:15:00')")
                             .arg(number)
                             .arg(host)
                             .arg(child)
                             .arg(targets[0], targets[1], targets[2], hashes.join(u' '))}),
              QString());
}

/// Every hidden file of the folders and the content of the outputs, to show that nothing changed.
QStringList filesOf(ProgramHome& home) {
    QStringList seen;
    for (const QString& folder : {home.folder(), home.folder() + "out"})
        for (const QString& name : leftovers(folder))
            seen.append(name + u' ' + fileSha256(folder + u'/' + name));
    for (const QString& output : {home.output(), home.traceFile(), checksWorkbookOf(home.output())})
        seen.append(output + u' ' + fileSha256(output));
    return seen;
}

/// The run cannot keep its files in the database, or cannot record `finished` once its outputs are
/// in place: the previous outputs (all three) stay or go back, the run fails naming the reason,
/// no files of it stay kept, and the next run leaves the register settled.
TEST(Delivery, FinishedThatCannotBeRecordedPutsThePreviousOutputsBack) {
    const struct {
        const char* name;
        QStringList setupSql;
        bool lockAtPlacement; ///< another process takes the write lock when the outputs start
        const char* said;
        const char* previous; ///< what the message says of the previous outputs
        const char* stateAfter;
        const char* stateAfterNextRun;
    } cases[] = {
        {"a trigger refuses the update",
         {"CREATE TRIGGER ZAVRNI BEFORE UPDATE ON TEVRA_RUNS WHEN NEW.RUN_STATE='finished' AND "
          "OLD.RUN_STATE<>'finished' BEGIN SELECT RAISE(ABORT, 'poskusna zavrnitev'); END"},
         false, "poskusna zavrnitev", "vrnjene", "failed", "failed"},
        {"a write lock held longer than the busy timeout", {}, true, "locked", "vrnjene", "delivering", "abandoned"},
        {"a trigger refuses the kept files",
         {"CREATE TRIGGER ZAVRNI BEFORE INSERT ON TEVRA_FILES BEGIN SELECT RAISE(ABORT, 'poskusna zavrnitev'); END"},
         false, "poskusna zavrnitev", "ostanejo", "failed", "failed"},
    };
    const auto keptFiles = [](ProgramHome& home, qint64 number) {
        return home.number(QStringLiteral("SELECT COUNT(*) FROM TEVRA_FILES WHERE IDPOR=%1").arg(number));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        RecordingOperator op;
        Engine engine(op, home.folder());
        ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
        ASSERT_EQ(engine.runReport(mayInput(home.output()), false).status, RunStatus::Written) << op.all().toStdString();
        const QString checks = checksWorkbookOf(home.output());
        home.write("out/porocilo.xlsx", "previous workbook");
        home.write("out/porocilo_checks.xlsx", "previous findings");
        home.write("TEVRA.TXT", "previous trace");
        ASSERT_EQ(home.exec(c.setupSql), QString());

        std::unique_ptr<WriteLock> lock;
        op.onProgress = [&](const QString& text) {
            if (c.lockAtPlacement && !lock && text.startsWith(QLatin1String("Shranjevanje"))) {
                lock = std::make_unique<WriteLock>(home.database());
                EXPECT_TRUE(lock->held());
            }
        };
        op.clear();
        const RunResult failed = engine.runReport(mayInput(home.output()), false);
        op.onProgress = nullptr;
        lock.reset();
        const qint64 number = engine.reportNumber();
        EXPECT_EQ(failed.status, RunStatus::Failed);
        EXPECT_TRUE(failed.message.contains(QLatin1String(c.said))) << failed.message.toStdString();
        EXPECT_TRUE(failed.message.contains(QLatin1String(c.previous))) << failed.message.toStdString();
        EXPECT_EQ(fileBytes(home.output()), "previous workbook");
        EXPECT_EQ(fileBytes(checks), "previous findings");
        EXPECT_EQ(fileBytes(home.traceFile()), "previous trace");
        EXPECT_EQ(leftovers(home.folder()), QStringList());
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
        EXPECT_EQ(runState(home, number), QLatin1String(c.stateAfter));
        if (QLatin1String(c.stateAfter) == QLatin1String("failed")) {
            EXPECT_EQ(keptFiles(home, number), 0);
        }

        ASSERT_EQ(home.exec({"DROP TRIGGER IF EXISTS ZAVRNI"}), QString());
        op.clear();
        ASSERT_EQ(engine.runReport(mayInput(home.output()), false).status, RunStatus::Written) << op.all().toStdString();
        EXPECT_EQ(runState(home, number), QLatin1String(c.stateAfterNextRun));
        EXPECT_EQ(runState(home, engine.reportNumber()), QStringLiteral("finished"));
        EXPECT_EQ(keptFiles(home, number), 0) << "a run that did not deliver keeps no files";
        EXPECT_EQ(keptFiles(home, engine.reportNumber()), 3);
        EXPECT_TRUE(fileBytes(home.output()).startsWith("PK"));
        EXPECT_TRUE(fileBytes(checks).startsWith("PK"));
    }
}

/// A run killed while it delivered (its register row `delivering`, its process gone): the next run
/// compares the files in place with the recorded hashes. Delivered: the run is finished and its
/// rows and new outputs stay (a journal left behind is discarded, not rolled back). Not delivered:
/// the outputs are rolled back and the run abandoned.
TEST(Delivery, KilledDeliveryIsSettledByTheHashesOfTheFilesInPlace) {
    const struct {
        const char* name;
        bool workbookReplaced; ///< the new workbook is in place
        bool traceReplaced;    ///< the new TEVRA.TXT is in place
        bool journal;          ///< the replacement's journal and kept-aside contents are left
        const char* state;
    } cases[] = {
        {"outputs in place, journal removed", true, true, false, "finished"},
        {"outputs in place, killed before the journal was removed", true, true, true, "finished"},
        {"killed between the workbook and TEVRA.TXT", true, false, true, "abandoned"},
        {"killed before the outputs were put in place", false, false, false, "abandoned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
        const QByteArray workbook = fileBytes(home.output());
        const QByteArray trace = fileBytes(home.traceFile());
        const qint64 dead = deadProcess();
        ASSERT_EQ(home.exec({QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='delivering', ENDED=NULL, RUN_PROCESS=%1 "
                                            "WHERE IDPOR=1")
                                 .arg(dead)}),
                  QString());
        if (!c.workbookReplaced) home.write("out/porocilo.xlsx", "previous workbook");
        if (!c.traceReplaced) home.write("TEVRA.TXT", "previous trace");
        if (c.journal) {
            // What a process killed inside the replacement leaves: the previous contents under hidden
            // names and the journal beside the last output naming them.
            const QString tag = QStringLiteral(".tevra-%1-abcdef").arg(dead);
            home.write("out/" + tag + ".bak", "previous workbook");
            home.write(tag + ".bak", "previous trace");
            QByteArray journal = "#1\n";
            journal += QFile::encodeName(home.output()).toPercentEncoding() + '\t' +
                       QFile::encodeName(home.folder() + "out/" + tag + ".bak").toPercentEncoding() + '\n';
            journal += QFile::encodeName(home.traceFile()).toPercentEncoding() + '\t' +
                       QFile::encodeName(home.folder() + tag + ".bak").toPercentEncoding() + '\n';
            home.write(tag + ".jnl", journal);
        }
        const qint64 rows = reportRows(home, 1);
        ASSERT_GT(rows, 0);

        // A run of a month without data: it settles the register and writes no outputs of its own.
        BatchProcess next(home.folder(), {"--from", "2010-01-01", "--to", "2010-01-31", "--out", home.folder() + "out/b.xlsx"});
        EXPECT_EQ(next.finish(), 3) << next.err().toStdString();
        EXPECT_EQ(runState(home, 1), QLatin1String(c.state));
        const bool delivered = QLatin1String(c.state) == QLatin1String("finished");
        EXPECT_EQ(reportRows(home, 1), delivered ? rows : 0);
        EXPECT_EQ(home.number("SELECT COUNT(*) FROM TEVRA_FILES WHERE IDPOR=1"), delivered ? 3 : 0)
            << "the files it kept go with an abandoned run";
        if (delivered) {
            EXPECT_EQ(fileBytes(home.output()), workbook);
            EXPECT_EQ(fileBytes(home.traceFile()), trace);
        } else {
            EXPECT_EQ(fileBytes(home.output()), "previous workbook");
            EXPECT_EQ(fileBytes(home.traceFile()), "previous trace");
        }
        EXPECT_EQ(leftovers(home.folder()), QStringList());
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
    }
}

/// A run killed while it put its outputs in place in out/, and the next run writes to another
/// folder: the killed run is settled where it wrote. Not delivered: the workbook, TEVRA.TXT and
/// findings workbook are report 1's again; delivered: its outputs stay. No journal or temporary is
/// left in out/ or in the program folder either way.
TEST(Delivery, KilledDeliveryIsSettledWhereItWroteWhateverFolderTheNextRunWritesTo) {
    const struct {
        const char* name;
        int killedAt; ///< index of the first output not put in place (3: none)
        const char* state;
    } cases[] = {
        {"killed between the workbook and TEVRA.TXT", 1, "abandoned"},
        {"killed before the findings workbook", 2, "abandoned"},
        {"killed before the journal was removed", 3, "finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
        const QStringList outputs{home.output(), home.traceFile(), checksWorkbookOf(home.output())};
        QList<QByteArray> before;
        for (const QString& output : outputs)
            before.append(fileBytes(output));
        ASSERT_TRUE(before[2].startsWith("PK")) << "the first run wrote its findings workbook";
        QList<QByteArray> killed;
        ASSERT_NO_FATAL_FAILURE(
            leaveKilledDelivery(home, 2, c.killedAt, QSysInfo::machineHostName(), &killed));
        ASSERT_NE(leftovers(home.folder() + "out"), QStringList());

        ASSERT_TRUE(QDir().mkpath(home.folder() + "other"));
        BatchProcess next(home.folder(), {"--from", "2010-01-01", "--to", "2010-01-31", "--out",
                                          home.folder() + "other/b.xlsx"});
        EXPECT_EQ(next.finish(), 3) << next.err().toStdString();
        EXPECT_EQ(runState(home, 2), QLatin1String(c.state));
        for (qsizetype i = 0; i < outputs.size(); ++i)
            EXPECT_EQ(fileBytes(outputs[i]), c.killedAt == 3 ? killed[i] : before[i])
                << outputs[i].toStdString();
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
        EXPECT_EQ(leftovers(home.folder()), QStringList());
        EXPECT_EQ(leftovers(home.folder() + "other"), QStringList());
    }
}

/// A run of another computer delivering into the shared folders (its process number means nothing
/// here): a new run is refused and leaves every file of it as it is, temporaries, kept-aside
/// contents and journal included, and also a file named by that process. Once taken over by a run
/// writing elsewhere, it is settled where it wrote: the outputs are report 1's again and nothing
/// hidden is left.
TEST(Delivery, FilesOfARunOfAnotherComputerStayUntilTheRegisterSaysItIsDead) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    const QStringList outputs{home.output(), home.traceFile(), checksWorkbookOf(home.output())};
    QList<QByteArray> before;
    for (const QString& output : outputs)
        before.append(fileBytes(output));
    QList<QByteArray> killed;
    ASSERT_NO_FATAL_FAILURE(leaveKilledDelivery(home, 2, 1, QStringLiteral("drugi-racunalnik"), &killed));
    const qint64 process = home.number("SELECT RUN_PROCESS FROM TEVRA_RUNS WHERE IDPOR=2");
    home.write(QStringLiteral("out/.tevra-%1-abcdef.tmp").arg(process), "an output of that process");
    const QStringList files = filesOf(home);

    BatchProcess refused(home.folder(), mayOptions(home.output()));
    EXPECT_EQ(refused.finish(), 1);
    EXPECT_TRUE(refused.err().contains(
        QStringLiteral("Poročilo št. 2 že izdeluje mojca na računalniku drugi-racunalnik")))
        << refused.err().toStdString();
    EXPECT_EQ(filesOf(home), files);
    EXPECT_EQ(runState(home, 2), QStringLiteral("delivering"));

    ASSERT_TRUE(QDir().mkpath(home.folder() + "other"));
    BatchProcess takeOver(home.folder(), {"--from", "2010-01-01", "--to", "2010-01-31", "--out",
                                          home.folder() + "other/b.xlsx", "--take-over"});
    EXPECT_EQ(takeOver.finish(), 3) << takeOver.err().toStdString();
    EXPECT_EQ(runState(home, 2), QStringLiteral("abandoned"));
    for (qsizetype i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(fileBytes(outputs[i]), before[i]) << outputs[i].toStdString();
    EXPECT_EQ(leftovers(home.folder()), QStringList());
    EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
}

/// The operator answers "Da" to the take-over of another computer's run after that run finished:
/// the take-over re-reads the state in its transaction, leaves the finished run and its rows
/// alone, says so, and the new run goes on.
TEST(Delivery, TakeOverLeavesARunThatFinishedMeanwhileAlone) {
    struct FinishingOperator : RecordingOperator {
        ProgramHome* home = nullptr;
        bool askYesNo(const QString& text) override {
            messages.append(text);
            EXPECT_EQ(home->exec({"UPDATE TEVRA_RUNS SET RUN_STATE='finished' WHERE IDPOR=7"}), QString());
            return true;
        }
    };
    ProgramHome home;
    FinishingOperator op;
    op.home = &home;
    Engine engine(op, home.folder());
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
    ASSERT_EQ(home.exec({"INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, STARTED) "
                         "VALUES (7, 'running', 'mojca', 'drugi-racunalnik', 4321, '2024-06-03 08:15:00')",
                         "INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL) VALUES (7, 1)",
                         "INSERT INTO TEMP_TEVRA (IDPOR, CTRL) VALUES (7, 1)"}),
              QString());
    const RunResult result = engine.runReport(mayInput(home.output()), false);
    EXPECT_EQ(result.status, RunStatus::Written) << op.all().toStdString() << result.message.toStdString();
    EXPECT_EQ(runState(home, 7), QStringLiteral("finished"));
    EXPECT_EQ(detailRows(home, 7), 1);
    EXPECT_EQ(reportRows(home, 7), 1);
    EXPECT_TRUE(op.all().contains(QStringLiteral("Izdelava poročila št. 7 se je medtem končala (finished)")))
        << op.all().toStdString();
}

/// Report 1 moved by another operator while a second run works: the register is read again as the
/// delivery is recorded. Sent meanwhile, a run of its period that is no revision fails and the
/// previous outputs stay; a revision becomes the revision of it. Approved meanwhile, its workbook is
/// no output of the run.
TEST(Delivery, AReportMovedWhileARunWorksIsSeenAsTheDeliveryIsRecorded) {
    struct SteppingOperator : RecordingOperator {
        std::function<void()> atDelivery;
        void stepStarted(RunStep step) override {
            if (step == RunStep::Delivering && atDelivery) atDelivery();
        }
    };
    const QString sent = QStringLiteral("RUN_STATE='sent', SENT_BY='ana', SENT_AT='2024-06-10 10:00:00'");
    const struct {
        const char* name;
        const char* output; ///< of the second run
        QString move;       ///< report 1's columns as the second run starts delivering
        std::optional<bool> revision;
        RunStatus status;
        const char* said;
    } cases[] = {
        {"sent, the run no revision", "out/popravek.xlsx", sent, std::nullopt, RunStatus::Failed,
         "med izdelavo označeno kot poslano: št. 1 (ana, "},
        {"sent, the run refusing a revision", "out/popravek.xlsx", sent, false, RunStatus::Failed,
         "med izdelavo označeno kot poslano: št. 1 (ana, "},
        {"sent, the run a revision", "out/popravek.xlsx", sent, true, RunStatus::Written, ""},
        {"approved, the run writing its workbook", "out/porocilo.xlsx",
         QStringLiteral("RUN_STATE='approved', APPROVED_BY='ana', APPROVED_AT='2024-06-09 10:00:00'"), true,
         RunStatus::Failed, "pripada poročilu št. 1, ki je odobreno (ana, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        SteppingOperator op;
        Engine engine(op, home.folder());
        ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
        ASSERT_EQ(engine.runReport(mayInput(home.output()), false).status, RunStatus::Written) << op.all().toStdString();
        const QString output = home.folder() + QLatin1String(c.output);
        home.write(c.output, "previous workbook");
        home.write(QString(QLatin1String(c.output)).replace(".xlsx", "_checks.xlsx"), "previous findings");
        home.write("TEVRA.TXT", "previous trace");

        op.atDelivery = [&] {
            EXPECT_EQ(home.exec({QStringLiteral("UPDATE TEVRA_RUNS SET %1 WHERE IDPOR=1").arg(c.move)}), QString());
        };
        RunInput input = mayInput(output);
        input.revision = c.revision;
        const RunResult result = engine.runReport(input, false);
        op.atDelivery = nullptr;
        const qint64 number = engine.reportNumber();
        ASSERT_EQ(number, 2);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString() << op.all().toStdString();
        if (c.status == RunStatus::Failed) {
            EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.said))) << result.message.toStdString();
            EXPECT_EQ(fileBytes(output), "previous workbook");
            EXPECT_EQ(fileBytes(checksWorkbookOf(output)), "previous findings");
            EXPECT_EQ(fileBytes(home.traceFile()), "previous trace");
            EXPECT_EQ(runState(home, number), QStringLiteral("failed"));
        } else {
            EXPECT_TRUE(fileBytes(output).startsWith("PK"));
            EXPECT_EQ(runState(home, number), QStringLiteral("finished"));
            EXPECT_EQ(home.number("SELECT REVISES FROM TEVRA_RUNS WHERE IDPOR=2"), 1) << "the revision of report 1";
        }
        EXPECT_EQ(leftovers(home.folder()), QStringList());
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
    }
}

/// SIGTERM, SIGINT and SIGHUP during a batch run: it stops at its next safe point, the previous
/// outputs stay, its temporaries go, the register records it failed with the signal's name, and
/// the status is 128 + the signal.
TEST(Delivery, SignalStopsTheRunAtASafePoint) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    const QByteArray workbook = fileBytes(home.output());
    const QByteArray trace = fileBytes(home.traceFile());
    const QByteArray findings = fileBytes(checksWorkbookOf(home.output()));
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchProcess run(home.folder(), mayOptions(home.output()));
        qint64 number = -1;
        QElapsedTimer waited;
        waited.start();
        while (run.running() && waited.elapsed() < 60000 &&
               (number = home.number("SELECT IDPOR FROM TEVRA_RUNS WHERE RUN_STATE='running'")) <= 0)
            QThread::usleep(500);
        ASSERT_GT(number, 0) << "the run ended before it was seen running: " << run.err().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.pid()), c.signal), 0);
        EXPECT_EQ(run.finish(), 128 + c.signal) << run.err().toStdString();
        EXPECT_TRUE(run.err().contains(QStringLiteral("prekinjena (%1)").arg(QLatin1String(c.name)))) << run.err().toStdString();
        EXPECT_EQ(runState(home, number), QStringLiteral("failed"));
        EXPECT_EQ(home.select(QStringLiteral("SELECT MESSAGE FROM TEVRA_RUNS WHERE IDPOR=%1").arg(number)),
                  QStringList{QLatin1String(c.name)});
        EXPECT_EQ(fileBytes(home.output()), workbook);
        EXPECT_EQ(fileBytes(home.traceFile()), trace);
        EXPECT_EQ(fileBytes(checksWorkbookOf(home.output())), findings);
        EXPECT_EQ(leftovers(home.folder()), QStringList());
        EXPECT_EQ(leftovers(home.folder() + "out"), QStringList());
    }
}

/// --check of a report whose run did not finish: refused naming the state, unless asked for; then
/// the findings workbook's heading names the state.
TEST(Delivery, CheckOfAnUnfinishedReportIsRefusedUnlessAskedFor) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    const QString findings = home.folder() + "out/k.xlsx";
    for (const char* state : {"running", "delivering", "failed"}) {
        SCOPED_TRACE(state);
        ASSERT_EQ(home.exec({QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='%1', RUN_HOST='drugi' WHERE IDPOR=1")
                                 .arg(QLatin1String(state))}),
                  QString());
        QFile::remove(findings);
        BatchProcess refused(home.folder(), {"--check", "1", "--out", findings});
        EXPECT_EQ(refused.finish(), 1) << refused.err().toStdString();
        EXPECT_TRUE(refused.err().contains(QStringLiteral("stanje %1").arg(QLatin1String(state)))) << refused.err().toStdString();
        EXPECT_FALSE(QFile::exists(findings));

        BatchProcess included(home.folder(), {"--check", "1", "--out", findings, "--include-unfinished"});
        EXPECT_EQ(included.finish(), 0) << included.err().toStdString();
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"), {FixtureDb::sourceDir() + "/tests/reliability/read_cells.py", findings});
        ASSERT_TRUE(reader.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(reader.readAllStandardOutput()).contains(QStringLiteral("stanje %1").arg(QLatin1String(state))));
    }
}

/// Report rows with an infinite amount (left by a failed run, checked with --check): a finding of
/// their own, the value an empty cell, and a workbook a spreadsheet reader opens.
TEST(Delivery, NonFiniteAmountIsAFindingAndNeverAWorkbookCell) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    ASSERT_EQ(home.exec({"UPDATE TEMP_TEVRA SET K31=9e999, K37=-9e999 WHERE IDPOR=1 AND rowid IN (SELECT MIN(rowid) "
                         "FROM TEMP_TEVRA WHERE IDPOR=1)"}),
              QString());
    const QString findings = home.folder() + "out/k.xlsx";
    BatchProcess check(home.folder(), {"--check", "1", "--out", findings, "--compare-with", "1"});
    EXPECT_EQ(check.finish(), 0) << check.err().toStdString();
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {FixtureDb::sourceDir() + "/tests/reliability/read_cells.py", findings});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString cells = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_EQ(cells.count(QStringLiteral("\"E07\"")), 2) << cells.toStdString();
    // No sheet holds a number that is not finite (the findings' and the comparison's amounts).
    QProcess xml;
    xml.start(QStringLiteral("/usr/bin/python3"),
              {"-c",
               "import re, sys, zipfile\n"
               "z = zipfile.ZipFile(sys.argv[1])\n"
               "print(sum(len(re.findall(r'<v>[-+]?(inf|nan)', z.read(n).decode(), re.I)) for n in z.namelist() "
               "if n.endswith('.xml')))",
               findings});
    ASSERT_TRUE(xml.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(xml.readAllStandardOutput()).trimmed(), QStringLiteral("0"));
}

/// User and computer names with control characters (ESC, newline) are printed escaped: no forged
/// line or terminal sequence reaches the operator, neither in the refusal nor in --runs.
TEST(Delivery, ControlCharactersOfTheRegisterArePrintedEscaped) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    ASSERT_EQ(home.exec({"INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE, RUN_USER, RUN_HOST, RUN_PROCESS, STARTED) VALUES "
                         "(2, 'running', 'mo' || char(27) || '[2Jj', 'drugi' || char(10) || 'Report number: 99', 5, "
                         "'2024-06-03 08:15:00')"}),
              QString());
    BatchProcess refused(home.folder(), mayOptions(home.output()));
    EXPECT_EQ(refused.finish(), 1);
    BatchProcess list(home.folder(), {"--runs"});
    EXPECT_EQ(list.finish(), 0);
    for (const QString& printed : {refused.err(), list.out()}) {
        EXPECT_FALSE(printed.contains(QChar(27))) << printed.toStdString();
        EXPECT_FALSE(printed.contains(QStringLiteral("\nReport number"))) << printed.toStdString();
    }
    EXPECT_TRUE(refused.err().contains(QStringLiteral("mo\\x1B[2Jj na računalniku drugi\\nReport number: 99")))
        << refused.err().toStdString();
    EXPECT_EQ(list.out().split(u'\n', Qt::SkipEmptyParts).size(), 3) << list.out().toStdString();
}

} // namespace
