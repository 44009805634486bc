#pragma once

#include "engine/Engine.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

/// What a run on its own thread reported last.
struct RunProgressState {
    RunStep step = RunStep::Preparing;
    QString text;    ///< the step's progress text (the step codes the operators know)
    qint64 done = 0; ///< units of the step done
    qint64 total = 0; ///< of so many (0: the step does not count)
};

/// A report run on a thread of its own, with a database connection of its own, for an operator that
/// lives on the thread that makes this object (the window). The run reaches the operator through a
/// small adapter: messages, questions, a file to show and the start of each step wait until the
/// operator's thread has handled them; progress is only kept, for progress() to read as often as the
/// operator likes, so the run never waits for a repaint. ended() comes on the operator's thread.
class RunThread : public QObject {
    Q_OBJECT
public:
    /// A run with what `engine`'s start-up read, telling `op`.
    RunThread(const Engine& engine, Operator& op, QObject* parent = nullptr);
    /// Detaches, asks the run to stop and waits for it (handling its pending calls meanwhile).
    ~RunThread() override;

    /// Starts the run; once only.
    void start(const RunInput& input, bool showWorkbook);
    /// Asks the run to stop at its next safe point, recording `reason`.
    void stop(const QString& reason);
    /// Whether the run was started and has not ended yet.
    bool running() const { return started_ && !ended_; }
    /// What the run reported last.
    RunProgressState progress() const;
    /// The report number the run shows: the predicted one, its own once reserved (0 before either).
    qint64 reportNumber() const { return reportNumber_.load(); }
    /// How the run ended and its checks (valid once ended() came).
    const RunResult& result() const { return result_; }
    const ChecksOutcome& checks() const { return checks_; }
    /// From now on the operator is not reached: messages are dropped, questions answered No
    /// (the default), files not shown. For an operator that is going away.
    void detach() { detached_.store(true); }

Q_SIGNALS:
    void ended();

private:
    class CrossThreadOperator;
    /// Runs `call` on this object's thread and waits for it; nothing once detached.
    void onOperatorThread(const std::function<void(Operator&)>& call);

    Operator& op_;
    std::unique_ptr<CrossThreadOperator> adapter_;
    std::unique_ptr<Engine> engine_; ///< the run's own engine, used only by the run's thread while it runs
    std::unique_ptr<QThread> thread_;
    mutable QMutex progressMutex_;
    RunProgressState progress_;
    std::atomic<qint64> reportNumber_{0};
    std::atomic<bool> detached_{false};
    bool started_ = false;
    bool ended_ = false;
    RunResult result_;
    ChecksOutcome checks_;
};
