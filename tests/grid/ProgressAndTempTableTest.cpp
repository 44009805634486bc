/*
 * Tests the ProgressWindow singleton's cancel handling and LocalTable's temporary tables. Once
 * cancelled by its button or by reject, ProgressWindow throws OperationAborted from step, and a
 * new start clears any earlier cancel. Each time LocalTable opens, it creates a new file-backed
 * table named _TMP<n> in the private directory, taking n from a counter shared by the whole
 * process. It enforces its index and required fields when records are appended, deletes the file
 * on close, and passes a create failure to the message handler.
 */
#include "GridTestSupport.h"

#include "grid/LocalTable.h"
#include "grid/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgressWindow, CancelBeforeTheFirstStepAbortsAtThatStep) {
    ProgressWindow& progress = ProgressWindow::instance();
    progress.start(QStringLiteral("Export"), 10);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Napredek"));
    progress.cancelButton()->click();
    // The cancel takes effect at the next step, which throws before advancing, so the position
    // stays 0.
    EXPECT_THROW(progress.step(), OperationAborted);
    EXPECT_EQ(progress.position(), 0);

    progress.start(QStringLiteral("Export"), 10); // a new start forgets the old cancel
    EXPECT_NO_THROW(progress.step());
    EXPECT_NO_THROW(progress.step());
    EXPECT_EQ(progress.position(), 2);
    progress.reject(); // Escape
    EXPECT_THROW(progress.step(), OperationAborted);
    progress.finish();
    EXPECT_FALSE(progress.isVisible());
}

TEST(LocalTable, EachOpenMakesAFreshNumberedTableThatCloseDeletes) {
    QTemporaryDir dir;
    LocalTable::setPrivateDir(dir.path());
    LocalTable table;
    table.addFieldDef(QStringLiteral("N"), FieldKind::Integer);
    table.addFieldDef(QStringLiteral("NAME"), FieldKind::String, 10, true);
    table.setIndexFieldNames(QStringLiteral("N"));

    // The counter is shared by the whole process, so the expected name is read from it rather than
    // assumed; each open takes the next number.
    const int first = LocalTable::nextNameNumber();
    table.open();
    EXPECT_EQ(table.tableName(), QDir::toNativeSeparators(dir.path() + QStringLiteral("/_TMP%1").arg(first)));
    EXPECT_TRUE(table.dataBaseName().isEmpty());
    const QString firstFile = table.fileName();
    EXPECT_TRUE(QFile::exists(firstFile));
    table.appendRecord({1, QStringLiteral("ena")});
    // N is the index field and rejects a second 1. NAME was declared required, so an empty
    // QVariant is rejected as well.
    EXPECT_THROW(table.appendRecord({1, QStringLiteral("dup")}), GridDatasetError) << "primary index PK";
    EXPECT_THROW(table.appendRecord({2, QVariant()}), GridDatasetError) << "required field";
    {
        QSqlQuery query(table.database());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT NAME FROM ") + table.quotedTableName()));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("ena"));
    }
    table.close();
    EXPECT_FALSE(QFile::exists(firstFile));

    table.open();
    EXPECT_TRUE(table.tableName().endsWith(QStringLiteral("_TMP%1").arg(first + 1)));
    EXPECT_EQ(table.recordCount(), 0);
    table.close();
}

TEST(LocalTable, TheFirstTwoTablesOfAProcessAreTmp0AndTmp1) {
    // The check only holds for the first tables a process opens, so the test is skipped once the
    // counter has moved.
    if (LocalTable::nextNameNumber() != 0) GTEST_SKIP() << "another test of this process opened a table first";
    QTemporaryDir dir;
    LocalTable::setPrivateDir(dir.path());
    LocalTable a;
    LocalTable b;
    a.addFieldDef(QStringLiteral("N"), FieldKind::Integer);
    b.addFieldDef(QStringLiteral("N"), FieldKind::Integer);
    a.open();
    b.open();
    EXPECT_TRUE(a.tableName().endsWith(QStringLiteral("_TMP0")));
    EXPECT_TRUE(b.tableName().endsWith(QStringLiteral("_TMP1")));
}

TEST(LocalTable, ACreateFailureIsShownAndTheOpenGoesOn) {
    // A folder that does not exist makes the create fail. The handler collects the message, and
    // both statics are reset afterwards so later tests are unaffected.
    LocalTable::setPrivateDir(QStringLiteral("/nonexistent-folder-for-tevra-tests"));
    QStringList shown;
    LocalTable::setMessageHandler([&](const QString& message) { shown.append(message); });
    LocalTable table;
    table.addFieldDef(QStringLiteral("N"), FieldKind::Integer);
    table.open();
    table.close();
    LocalTable::setMessageHandler(nullptr);
    LocalTable::setPrivateDir(QDir::tempPath());
    EXPECT_EQ(shown.size(), 1);
}
