#pragma once

#include "engine/Engine.h"
#include "run/Operator.h"

#include <QByteArray>
#include <QProcess>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace reliability {

/// Remembers everything the operator is told; a test may act when a progress text appears
/// (the moment the window would let pending events run).
class RecordingOperator : public Operator {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    bool askYesNo(const QString& text) override {
        messages.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void setProgressText(const QString& text) override {
        progress.append(text);
        if (onProgress) onProgress(text);
    }
    void processEvents() override {}
    void requestTermination() override { terminationRequested = true; }
    void showFailedStatement(const QString& statement) override { failedStatements.append(statement); }
    void showFile(const QString& path) override { shownFiles.append(path); }

    /// Everything shown, one text per line (for failure output and for searching).
    QString all() const { return (messages + failedStatements).join(u'\n'); }
    void clear() {
        messages.clear();
        progress.clear();
        failedStatements.clear();
        shownFiles.clear();
    }

    QStringList messages, progress, failedStatements, shownFiles;
    QList<bool> answers;
    bool terminationRequested = false;
    std::function<void(const QString&)> onProgress;
};

/// The day the demo back office is built around, and the month reported from it.
QDate demoToday();
RunInput mayInput(const QString& outputPath);
/// The batch options of the May report into `output`.
QStringList mayOptions(const QString& output);

class ProgramHome;
/// Report rows of a number in TEMP_TEVRA, detail rows in TEMP_TEVRA1, the register's state ("<none>").
qint64 reportRows(ProgramHome& home, qint64 number);
qint64 detailRows(ProgramHome& home, qint64 number);
QString runState(ProgramHome& home, qint64 number);
/// Lines written twice to standard error (every message is to be said once).
QStringList repeatedLines(const QString& text);

/// A program folder of its own holding a copy of the demo back office (generated once per process)
/// as db/bo.db, ALIASES.INI naming it as LB, and an output folder out/.
class ProgramHome {
public:
    ProgramHome();
    ~ProgramHome();

    QString folder() const { return folder_; } ///< with a trailing separator
    QString database() const { return folder_ + QStringLiteral("db/bo.db"); }
    QString output() const { return folder_ + QStringLiteral("out/porocilo.xlsx"); }
    QString traceFile() const { return folder_ + QStringLiteral("TEVRA.TXT"); }

    /// Runs statements on a connection of the test's own; returns the first error (empty when none).
    QString exec(const QStringList& statements);
    /// The rows of a query on a connection of the test's own, fields joined by "|"; a failing
    /// statement gives one row holding its error. Does not wait for locks held by a run.
    QStringList select(const QString& sql);
    /// The first field of the first row of a query as a number (-1 when there is none).
    qint64 number(const QString& sql);

    /// Every row of both work tables of the given report numbers, as text, in a fixed order.
    QStringList workRows(const QList<qint64>& reportNumbers);

    void write(const QString& name, const QByteArray& bytes);

private:
    QTemporaryDir dir_;
    QString folder_;
};

QByteArray fileBytes(const QString& path);
/// Hidden temporary files an interrupted output could have left in a folder.
QStringList leftovers(const QString& folder);

/// Makes a file or folder immutable (even root cannot change it) until the object ends;
/// ok() is false where the file system or the privileges do not allow it.
class Immutable {
public:
    explicit Immutable(QString path);
    ~Immutable();
    bool ok() const { return ok_; }
    void release();

private:
    QString path_;
    bool ok_ = false;
};

/// Collects what is written to the process's standard error (file descriptor 2) while it lives.
class CapturedStderr {
public:
    CapturedStderr();
    ~CapturedStderr();
    /// Stops capturing and returns what was written.
    QString finish();

private:
    QTemporaryDir dir_;
    QString path_;
    int saved_ = -1;
};

/// The program's batch mode as a process of its own, with TEVRA_HOME set to `home`; started at once.
class BatchProcess {
public:
    BatchProcess(const QString& home, const QStringList& arguments);
    ~BatchProcess();
    /// Waits for the end (killing the process after `timeoutMs`); returns the exit status, -1 when killed.
    int finish(int timeoutMs = 120000);
    void kill();
    bool running() const;
    qint64 pid() const;
    QString out() const { return out_; }
    QString err() const { return err_; }
    /// The number after "Report number: " on standard output, or -1.
    qint64 reportNumber() const;

private:
    std::unique_ptr<QProcess> process_;
    QString out_, err_;
    int status_ = -1;
};

/// Runs the batch mode in this process with TEVRA_HOME set to `home`.
int runBatchIn(const QString& home, const QStringList& arguments);

/// Starts the batch mode in `home` with `arguments` and kills it as soon as `reached` holds for the
/// number of the run in progress (`runningNumber`: 0 or less while there is none). The later steps
/// are short: up to four runs are started to meet one. Returns the killed run's number, or nullopt
/// when every run ended before it reached the step.
std::optional<qint64> killRunAtStep(const QString& home, const QStringList& arguments,
                                    const std::function<qint64()>& runningNumber,
                                    const std::function<bool(qint64)>& reached);

} // namespace reliability
