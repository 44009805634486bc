#pragma once

// The report browser as an operator reaches it: the demo back office with reports of some months,
// the main window started on it and Poročila pressed.

#include "../checks/DemoHome.h"
#include "ui/MainWindow.h"
#include "ui/ReportBrowserWindow.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <initializer_list>

struct BrowserSession {
    /// Reports of the periods given (first and last day), in this order, without checks.
    using Period = std::pair<const char*, const char*>;
    explicit BrowserSession(std::initializer_list<Period> periods) {
        for (const auto& [from, to] : periods)
            EXPECT_EQ(home.report(from, to, home.path(QStringLiteral("TEVRA.xlsx")),
                                  {QStringLiteral("--no-checks")}),
                      0);
        form = std::make_unique<MainWindow>(home.folder() + u'/', QStringList{QStringLiteral("LB")});
        form->show();
        QApplication::processEvents();
        form->startUpOnActivation();
        QTest::mouseClick(form->reportsButton, Qt::LeftButton);
        browser = form->reportBrowser();
    }

    DemoHome home;
    std::unique_ptr<MainWindow> form;
    ReportBrowserWindow* browser = nullptr; ///< owned by the main window
};
