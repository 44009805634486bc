/*
 * Gives the grid tests a throwaway SQLite database and a way to press a progress window's Cancel
 * button at a chosen step. TestDatabase opens a uniquely named Qt SQL connection on a file in its
 * own directory, and closes and removes that connection when destroyed; exec and createNumbers run
 * setup SQL on it. CancelAtStep links a progress bar's valueChanged signal to a click on a cancel
 * button, and drops that link when destroyed.
 */
#include "GridTestSupport.h"

#include "grid/ProgressWindow.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {
// Counts the connections made so far, so each TestDatabase gets its own name; Qt keeps connections
// by name for the whole process.
int connections = 0;
}

TestDatabase::TestDatabase() : connection_(QStringLiteral("grid_test_%1").arg(++connections)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(dir_.filePath(QStringLiteral("test.db")));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

TestDatabase::~TestDatabase() {
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase TestDatabase::db() const { return QSqlDatabase::database(connection_, false); }

void TestDatabase::exec(const QString& sql) const {
    QSqlQuery query(db());
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << " in " << sql.toStdString();
}

void TestDatabase::createNumbers(int rows) const {
    exec(QStringLiteral("CREATE TABLE NUMBERS (ID INTEGER, NAME VARCHAR(20), AMOUNT FLOAT)"));
    if (rows <= 0) return;
    // Fills rows 1..rows with a recursive CTE: for rows = 3 the table holds (1, 'name1', 1.5), (2,
    // 'name2', 3.0) and (3, 'name3', 4.5).
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                        "INSERT INTO NUMBERS SELECT x, 'name' || x, x * 1.5 FROM c")
             .arg(rows));
}

CancelAtStep::CancelAtStep(QProgressBar* bar, QPushButton* cancel, int step) {
    connection_ = QObject::connect(bar, &QProgressBar::valueChanged, cancel, [cancel, step](int value) {
        if (value == step) cancel->click();
    });
}

CancelAtStep::CancelAtStep(int step)
    : CancelAtStep(ProgressWindow::instance().findChild<QProgressBar*>(), ProgressWindow::instance().cancelButton(), step) {}

CancelAtStep::~CancelAtStep() { QObject::disconnect(connection_); }
