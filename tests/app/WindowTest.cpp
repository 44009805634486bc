/*
 * Builds a throwaway SQLite back office with a schema and a few rows, writes an alias file and a
 * TEVRA.INI beside it, then opens the main window over that folder with a fixed today and checks
 * what start-up put on screen. The database is filled and closed before the window opens, so the
 * window reads only what the fixture committed. main chooses the offscreen platform when none is
 * set, installs the Qt translations and only then hands over to Google Test.
 */
#include "ui/MainWindow.h"
#include "ui/QtTranslations.h"
#include "demo/DemoBackOffice.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// The main window starting up on the offscreen platform over a small back office.
TEST(MainWindow, StartUpShowsWhatTheDatabaseHolds) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    {
        // The connection is named so it can be removed after the block; the block ends first so no
        // QSqlDatabase handle still refers to it when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(folder + "bo.db");
        ASSERT_TRUE(db.open());
        QString error;
        ASSERT_TRUE(demo::createSchema(db, &error)) << error.toStdString();
        ASSERT_TRUE(demo::runSqlScript(db, QStringLiteral(
            "INSERT INTO DJV (SFDJV, NZV) VALUES ('L', 'Lastni posli');"
            "INSERT INTO DJV (SFDJV, NZV) VALUES ('X', 'Skrbniški posli');"
            "INSERT INTO OSB (SFOSB, NZV, MTS) VALUES (2, 'Demo banka d.d.', '1234567');"
            "INSERT INTO INISET (KLJUC, VREDNOST) VALUES ('RW_ClientId', 'zoze banka');"
            "INSERT INTO TEMP_TEVRA (IDPOR) VALUES (41);"), &error)) << error.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QFile aliases(folder + "ALIASES.INI");
    ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
    // The alias LB names the same bo.db the fixture just filled, and LB is the first name the
    // window is given below.
    aliases.write("[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\n");
    aliases.close();
    QFile ini(folder + "TEVRA.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The INI's only line carries a folder; the window is expected to put the period's workbook in
    // that folder, as the output check below shows.
    ini.write("/srv/porocila/tevra.xlsx\r\n");
    ini.close();

    MainWindow form(folder, {QStringLiteral("LB"), QStringLiteral("ANA")});
    // With today fixed at 15 January 2025, the expected period is the previous month: 01.12.2024
    // to 31.12.2024, and the workbook TEVRA_202412.xlsx.
    form.setToday(QDate(2025, 1, 15));
    form.show();
    // Lets the shown window settle before start-up runs, since the visibility checks below need it
    // on screen.
    QApplication::processEvents();
    form.startUpOnActivation();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("TEVRA - Demo banka d.d."));
    EXPECT_EQ(form.dateFromEdit->text(), QStringLiteral("01.12.2024"));
    EXPECT_EQ(form.dateToEdit->text(), QStringLiteral("31.12.2024"));
    EXPECT_EQ(form.outputEdit->text(), QStringLiteral("/srv/porocila/TEVRA_202412.xlsx"))
        << "the period's workbook in the last folder";
    EXPECT_EQ(form.activityBoxes[0]->text(), QStringLiteral("L - Lastni posli"));
    EXPECT_TRUE(form.activityBoxes[0]->isChecked());
    EXPECT_EQ(form.activityBoxes[1]->text(), QStringLiteral("X - Skrbniški posli"));
    EXPECT_TRUE(form.activityBoxes[1]->isVisible());
    // Only two activity rows were inserted, so the third box is expected to stay hidden.
    EXPECT_FALSE(form.activityBoxes[2]->isVisible());
    EXPECT_EQ(form.statementsLabel->text(), QStringLiteral("ORACLE"));
    EXPECT_EQ(form.accessLabel->text(), QStringLiteral("SQLite / "));
    EXPECT_EQ(form.userLabel->text(), QStringLiteral("LB/ANA"));
    EXPECT_EQ(form.clientLabel->text(), QStringLiteral("ZOZE"));
    // TEMP_TEVRA holds a single report, 41, and the label is expected to show 42.
    EXPECT_EQ(form.reportNumberLabel->text(), QStringLiteral("42"));
    EXPECT_FALSE(form.busyBanner->isVisible());

    // Setting TEVRA_SCREENSHOT saves a picture of the started window to that path.
    const QString shot = qEnvironmentVariable("TEVRA_SCREENSHOT");
    if (!shot.isEmpty()) form.grab().save(shot);
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none was chosen, so the test runs without a display
    // but keeps a platform set from outside.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installQtTranslations(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
