#pragma once

// A report run through the main window: PREPIS pressed, then the window's events run until the run,
// which works on a thread of its own, has ended.

#include "ui/MainWindow.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

/// Presses PREPIS (a click, or the button's click() where the test drives the window without showing
/// it) and waits for the end of the run it starts.
inline void runAndWait(MainWindow& form, bool mouse = true) {
    QSignalSpy ended(&form, &MainWindow::runEnded);
    if (mouse)
        QTest::mouseClick(form.runButton, Qt::LeftButton);
    else
        form.runButton->click();
    if (ended.isEmpty()) {
        EXPECT_TRUE(ended.wait(300000)) << "the run did not end";
    }
    EXPECT_FALSE(form.runInProgress());
}
