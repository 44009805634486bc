/*
 * Builds an empty schema in a SQLite file inside a temporary folder, opens it as alias LB, loads
 * the 'base' SQL script and prepares a run for March 2024. Further helpers load more scripts, run
 * single statements and read back the TEMP_TEVRA1 rows of a run. The run's period values are
 * derived from the euro changeover, so period and changeover are set through setPeriod and
 * setChangeover to keep them consistent. Every setup failure throws std::runtime_error.
 */
#include "CollectFixture.h"

#include "demo/DemoBackOffice.h"
#include "store/Query.h"
#include "run/ReportNumber.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <gtest/gtest.h>
#include <stdexcept>

QString collectFixtureFolder() {
    // TEVRA_SOURCE_DIR, when set, overrides the compile-time fixture folder; either way the result
    // ends in '/'.
    const QByteArray source = qgetenv("TEVRA_SOURCE_DIR");
    return (source.isEmpty() ? QStringLiteral(TEVRA_COLLECT_FIXTURES) : QString::fromLocal8Bit(source) +
                                                                           QStringLiteral("/tests/fixtures/collect")) +
           u'/';
}

CollectFixture::CollectFixture() : trace(dir.path() + u'/') {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    QString error;
    {
        // The schema is created through a separate named connection, which is closed and removed
        // before the fixture's own connection opens the same file.
        QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("collect_fixture"));
        setup.setDatabaseName(databasePath());
        const bool created = setup.open() && demo::createSchema(setup, &error);
        setup.close();
        // A schema error text is kept; otherwise the driver's last error explains a failed open.
        if (!created) error = error.isEmpty() ? setup.lastError().text() : error;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("collect_fixture"));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    store::AliasDefinition definition;
    definition.kind = store::AliasDefinition::Kind::Sqlite;
    definition.database = databasePath();
    QString reason;
    if (!db.open(QStringLiteral("LB"), definition, &reason)) throw std::runtime_error(reason.toStdString());
    load(QStringLiteral("base"));

    run.programFolder = folder();
    run.activities = QStringLiteral(" 'W' , 'L' ");
    run.reference.euroChangeover = QDate(2007, 1, 1);
    run.reference.reporterRegistration = QStringLiteral(" 5000001");
    run.number = 1;
    // Set last, because the derived period values depend on the changeover set just above.
    setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
}

void CollectFixture::setPeriod(const QDate& from, const QDate& to) {
    // Both values derive from the changeover, so they go stale if run.reference.euroChangeover is
    // changed directly.
    run.period = periodValues(from, to, run.reference.euroChangeover);
    run.euroPeriod = inEuroPeriod(from, run.reference.euroChangeover);
}

void CollectFixture::setChangeover(const QDate& day) {
    run.reference.euroChangeover = day;
    // Reapplies the current period so its derived values follow the new changeover.
    setPeriod(run.period.from, run.period.to);
}

void CollectFixture::load(const QString& name) {
    QFile file(collectFixtureFolder() + name + QStringLiteral(".sql"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("no fixture " + name).toStdString());
    QString error;
    // The script runs on the fixture's own connection; a missing file or a failing script throws.
    if (!demo::runSqlScript(db.connection(), QString::fromUtf8(file.readAll()), &error))
        throw std::runtime_error(error.toStdString());
}

void CollectFixture::exec(const QString& statement) {
    store::Query q(db);
    q.setSql(statement);
    q.exec();
}

QList<QVariantMap> CollectFixture::detailRows(qint32 idPor) {
    QList<QVariantMap> rows;
    store::Query q(db);
    // One run's rows, ordered by CTRL so tests can index them in a stable order.
    q.setSql(QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE IDPOR=%1 ORDER BY CTRL").arg(idPor));
    static const QStringList columns = {
        QStringLiteral("CTRL"), QStringLiteral("IDPOR"), QStringLiteral("DATUM"), QStringLiteral("SFOSB"),
        QStringLiteral("SFVP"), QStringLiteral("IDPOG"), QStringLiteral("SFSOS"), QStringLiteral("OBLIKA"),
        QStringLiteral("K11"), QStringLiteral("K12"), QStringLiteral("K13"), QStringLiteral("K14"),
        QStringLiteral("K15"), QStringLiteral("K16"), QStringLiteral("K17"), QStringLiteral("K21"),
        QStringLiteral("K25"), QStringLiteral("K31"), QStringLiteral("K32"), QStringLiteral("K33"),
        QStringLiteral("K34"), QStringLiteral("K35"), QStringLiteral("K37"), QStringLiteral("K39"),
        QStringLiteral("K310"), QStringLiteral("K311"), QStringLiteral("K313"), QStringLiteral("ZACLOT"),
        QStringLiteral("SEKTORIZACIJA")};
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap row;
        // Only the listed columns are copied, each under its own name.
        for (const QString& c : columns) row.insert(c, q.value(c));
        rows.append(row);
    }
    return rows;
}

QVariantMap CollectFixture::detailRow(qint32 client, qint32 security, qint32 idPor) {
    // Returns the first row of the run whose SFOSB and SFVP match, or an empty map when none does.
    // Every call queries the table again.
    for (const QVariantMap& row : detailRows(idPor)) {
        if (row.value(QStringLiteral("SFOSB")).toInt() == client && row.value(QStringLiteral("SFVP")).toInt() == security)
            return row;
    }
    return {};
}
