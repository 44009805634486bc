#pragma once

// The main window on a program folder of its own whose alias LB leads to a demo back office.

#include "demo/DemoBackOffice.h"
#include "grid/GridTools.h"
#include "grid/GridToolsSummaryGraph.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalWindows.h"

#include <functional>
#include <memory>

namespace {

const QDate Today(2025, 1, 15); // start-up proposes December 2024

/// A program folder whose alias LB leads to a demo back office built around Today.
class OperatorWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        demoDir = new QTemporaryDir;
        demo::GeneratorOptions options;
        options.today = Today;
        QString error;
        ASSERT_TRUE(demo::createDemoFile(demoDir->filePath(QStringLiteral("demo.db")), options, nullptr, &error))
            << error.toStdString();
        registerSortLocatePrintTools();
        registerSummaryGraphTools();
    }
    static void TearDownTestSuite() {
        delete demoDir;
        demoDir = nullptr;
    }

    void SetUp() override {
        folder = dir.path() + u'/';
        ASSERT_TRUE(QFile::copy(demoDir->filePath(QStringLiteral("demo.db")), folder + "bo.db"));
        write("ALIASES.INI", "[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\n");
    }

    void write(const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    /// The main window (or a window of its kind) after its start-up sequence.
    template <typename Form = MainWindow>
    std::unique_ptr<Form> startedForm() {
        auto form = std::make_unique<Form>(folder, QStringList{});
        form->setToday(Today);
        form->show();
        QApplication::processEvents();
        form->startUpOnActivation();
        return form;
    }

    /// Runs `check` on the modal window of kind T that the next action opens, once it is shown.
    template <typename T = QWidget>
    static void onModal(std::function<void(T*)> check) {
        ::onModal<T>(std::move(check));
    }
    static void onModal(std::function<void(QWidget*)> check) { onModal<QWidget>(std::move(check)); }

    static inline QTemporaryDir* demoDir = nullptr;
    QTemporaryDir dir;
    QString folder;
};

} // namespace
