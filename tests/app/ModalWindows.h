#pragma once

// Answers the modal windows an action opens, as the operator would.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

/// Runs `act` on the modal window of kind T that the next action opens, once it is shown (the
/// windows let events run while they work, so this waits for the window itself).
template <typename T = QWidget> void onModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal && ++*tries < 1000) return;
        timer->stop();
        timer->deleteLater();
        EXPECT_NE(modal, nullptr) << "no modal window came";
        if (modal) act(modal);
    });
    timer->start(10);
}
