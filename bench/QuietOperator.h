#pragma once

#include "run/Operator.h"

#include <QTextStream>

/// The operator of a benchmark's runs: messages on standard error, every question answered Da,
/// no progress shown.
class QuietOperator : public Operator {
public:
    void showMessage(const QString& text) override { QTextStream(stderr) << text << Qt::endl; }
    bool askYesNo(const QString&) override { return true; }
    void setProgressText(const QString&) override {}
    void processEvents() override {}
    void requestTermination() override {}
};
