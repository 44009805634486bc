/*
 * Runs one report on a worker thread with an engine of its own, and passes that engine's calls to
 * an operator on the thread that made this object. The engine talks to a CrossThreadOperator. It
 * sends messages, questions, step starts and files to show through onOperatorThread as blocking
 * calls, but progress only goes into a snapshot under a mutex, which progress() reads. The worker
 * writes the result, the checks and the report number, and ended() is emitted on the owner's
 * thread once the worker has returned. detach() cuts the operator off, and the destructor
 * detaches, stops and waits.
 */
#include "engine/RunThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>

/// The operator as the run's thread sees it.
class RunThread::CrossThreadOperator : public Operator {
public:
    explicit CrossThreadOperator(RunThread& owner) : owner_(owner) {}

    void showMessage(const QString& text) override {
        owner_.onOperatorThread([&](Operator& op) { op.showMessage(text); });
    }
    void showNotice(const QString& text) override {
        owner_.onOperatorThread([&](Operator& op) { op.showNotice(text); });
    }
    // Once detached, the call is dropped and the answer stays false.
    bool askYesNo(const QString& text) override {
        bool answer = false;
        owner_.onOperatorThread([&](Operator& op) { answer = op.askYesNo(text); });
        return answer;
    }
    bool askQuestion(const QString& caption, const QString& text, bool questionIcon) override {
        bool answer = false;
        owner_.onOperatorThread([&](Operator& op) { answer = op.askQuestion(caption, text, questionIcon); });
        return answer;
    }
    // A total of zero marks a step whose units are not counted.
    void setProgressText(const QString& text) override { showProgress(text, 0, 0); }
    void showProgress(const QString& text, qint64 done, qint64 total) override {
        QMutexLocker lock(&owner_.progressMutex_);
        owner_.progress_.text = text;
        owner_.progress_.done = done;
        owner_.progress_.total = total;
    }
    void stepStarted(RunStep step) override {
        {
            QMutexLocker lock(&owner_.progressMutex_);
            // The text and counts are reset with the step, so progress() never pairs the new step
            // with the previous step's numbers.
            owner_.progress_ = {step, QString(), 0, 0};
        }
        // This runs only after the lock above is released: the operator's thread may be waiting
        // for that mutex in progress() while this thread waits for the operator.
        owner_.onOperatorThread([&](Operator& op) { op.stepStarted(step); });
    }
    void processEvents() override {}
    void requestTermination() override {
        owner_.onOperatorThread([](Operator& op) { op.requestTermination(); });
    }
    void showFailedStatement(const QString& statement) override {
        owner_.onOperatorThread([&](Operator& op) { op.showFailedStatement(statement); });
    }
    void showFile(const QString& path) override {
        owner_.onOperatorThread([&](Operator& op) { op.showFile(path); });
    }
    void stateChanged() override {
        // Called by the run's engine on its own thread: its report number is read there.
        if (owner_.engine_) owner_.reportNumber_.store(owner_.engine_->reportNumber());
        owner_.onOperatorThread([](Operator& op) { op.stateChanged(); });
    }

private:
    RunThread& owner_;
};

// adapter_ is built before engine_ because the members are declared in that order, and the run's
// engine is given the adapter as its operator. The first report number comes from the given
// engine, so reportNumber() has a value before the run starts.
RunThread::RunThread(const Engine& engine, Operator& op, QObject* parent)
    : QObject(parent), op_(op), adapter_(std::make_unique<CrossThreadOperator>(*this)),
      engine_(engine.forAnotherThread(*adapter_)) {
    reportNumber_.store(engine.reportNumber());
}

RunThread::~RunThread() {
    // Detaching first means no call made from now on reaches the operator.
    detach();
    // A run that never started has nothing to stop or wait for.
    if (!thread_) return;
    stop(QStringLiteral("prekinjeno"));
    // A call the run posted before the detachment waits for this thread: handle it while waiting.
    while (!thread_->wait(20)) QCoreApplication::sendPostedEvents(this);
}

void RunThread::onOperatorThread(const std::function<void(Operator&)>& call) {
    if (detached_.load()) return;
    // The lambda captures by reference, which holds because this thread waits until the lambda has
    // run.
    QMetaObject::invokeMethod(
        this,
        [&] {
            // detach() may come after the post but before the operator's thread handles it. The
            // call then returns without running, which still releases the waiting run.
            if (!detached_.load()) call(op_);
        },
        Qt::BlockingQueuedConnection);
}

void RunThread::start(const RunInput& input, bool showWorkbook) {
    // A second start is ignored, so a thread is never made twice.
    if (started_) return;
    started_ = true;
    // The input is copied into the thread's function, so the caller's object may go away once
    // start returns.
    thread_.reset(QThread::create([this, input, showWorkbook] {
        try {
            result_ = engine_->runReport(input, showWorkbook);
        } catch (...) {
            // runReport passes nothing on; whatever would, ends the run as failed all the same.
            result_ = {RunStatus::Failed, QStringLiteral("Izdelava poročila se je nepričakovano končala.")};
        }
        // Written on the run's thread; the operator's thread reads them only after ended().
        checks_ = engine_->lastChecks();
        reportNumber_.store(engine_->reportNumber());
        // The connection belongs to this thread: it is closed here.
        engine_->database().close();
    }));
    // The receiver lives on the operator's thread, so this runs there as a queued call. Waiting
    // makes sure the thread has fully returned before running() turns false.
    connect(thread_.get(), &QThread::finished, this, [this] {
        thread_->wait();
        ended_ = true;
        Q_EMIT ended();
    });
    thread_->start();
}

// Only sets the engine's stop request; the run acts on it at its own stop points, and this call
// does not wait.
void RunThread::stop(const QString& reason) { engine_->stopRequest().request(reason); }

RunProgressState RunThread::progress() const {
    QMutexLocker lock(&progressMutex_);
    return progress_;
}
