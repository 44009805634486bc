#pragma once

#include "run/Operator.h"

#include <QSet>
#include <functional>
#include <QString>

/// Passes everything on to the operator and remembers the messages shown, so that a run's final
/// message can leave out what its steps told already (every message is said once).
class ShownMessages : public Operator {
public:
    explicit ShownMessages(Operator& op) : op_(op) {}

    void clear() { shown_.clear(); }
    /// Called before every progress a step reports (it may throw to end the step there); none by default.
    void setProgressCheck(std::function<void()> check) { progressCheck_ = std::move(check); }
    /// The lines of `message` that no message shown since clear() held; empty when all were shown.
    QString unshown(const QString& message) const;

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override { return op_.askYesNo(text); }
    bool askQuestion(const QString& caption, const QString& text, bool questionIcon) override {
        return op_.askQuestion(caption, text, questionIcon);
    }
    void setProgressText(const QString& text) override { op_.setProgressText(text); }
    void showProgress(const QString& text, qint64 done, qint64 total) override {
        if (progressCheck_) progressCheck_();
        op_.showProgress(text, done, total);
    }
    void stepStarted(RunStep step) override { op_.stepStarted(step); }
    void processEvents() override { op_.processEvents(); }
    void requestTermination() override { op_.requestTermination(); }
    void showFailedStatement(const QString& statement) override { op_.showFailedStatement(statement); }
    void setBusy(bool busy) override { op_.setBusy(busy); }
    void showFile(const QString& path) override { op_.showFile(path); }
    void stateChanged() override { op_.stateChanged(); }

private:
    static QString normalised(const QString& text);
    Operator& op_;
    QSet<QString> shown_;
    std::function<void()> progressCheck_;
};
