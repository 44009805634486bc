// The maturities statement looks up the rate of the latest rate day on or before the repayment day.
// Its rate day is correlated on the security's nominal currency; the bank's original text correlated
// it on the outer rate row's currency instead. Both forms must give the same values: here they are
// run side by side over back offices made to tell them apart, for the Oracle and the DB2 form.

#include "CollectFixture.h"

#include "collect/PeriodFlows.h"
#include "demo/DemoBackOffice.h"
#include "store/Query.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// The statement as the bank first wrote it: the rate day correlated on v1.sfvlt.
QString originalForm(const FlowOptions& options) {
    QString text = flows::maturityStatement(options);
    const QString rewritten =
        options.oracle ? QStringLiteral("AND v2.sfvlt=sfvp.sfvltnmn)") : QStringLiteral("AND v2.sfvlt=max(sfvp.sfvltnmn))");
    const qsizetype at = text.indexOf(rewritten);
    if (at < 0) return {};
    return text.replace(at, rewritten.size(), QStringLiteral("AND v1.sfvlt=v2.sfvlt)"));
}

struct Position {
    qint32 client, security, contract;
};

QList<Position> positions(store::Database& db) {
    QList<Position> result;
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT DISTINCT P.SFOSB, Z.SFVP, Z.IDPOG FROM DOG Z, POG P WHERE Z.IDPOG=P.IDPOG "
                            "ORDER BY 1, 2, 3"));
    for (q.open(); !q.eof(); q.next())
        result.append({q.integer(QStringLiteral("SFOSB")), q.integer(QStringLiteral("SFVP")),
                       q.integer(QStringLiteral("IDPOG"))});
    return result;
}

/// One result row of a statement for a position, every column as the engine gives it.
QVariantList run(store::Query& q, const QString& text, const Position& p, const QDate& monthStart, const QDate& to) {
    q.setSql(text);
    q.bindInt(QStringLiteral("SFOSB"), p.client);
    q.bindInt(QStringLiteral("SFVP"), p.security);
    q.bindInt(QStringLiteral("IDPOG"), p.contract);
    q.bindDate(QStringLiteral("DATUMDO"), to);
    q.bindDate(QStringLiteral("DAN1"), monthStart);
    QVariantList row;
    q.open();
    if (q.eof()) return row;
    for (const char* column : {"DOSPETJE", "SFGLVENT", "TECAJ"})
        if (q.hasField(QLatin1String(column))) row.append(q.value(QLatin1String(column)));
    q.close();
    return row;
}

/// Runs both forms for every position and period; returns how many maturities were not zero.
int compareForms(store::Database& db, FlowOptions options, const QList<std::pair<QDate, QDate>>& periods) {
    int repaid = 0;
    const QList<Position> all = positions(db);
    EXPECT_FALSE(all.isEmpty());
    store::Query q(db);
    for (const bool oracle : {true, false}) {
        options.oracle = oracle;
        const QString current = flows::maturityStatement(options);
        const QString original = originalForm(options);
        EXPECT_FALSE(original.isEmpty()) << "the rewritten piece is missing, oracle " << oracle;
        EXPECT_NE(current, original);
        for (const auto& [monthStart, to] : periods)
            for (const Position& p : all) {
                const QVariantList now = run(q, current, p, monthStart, to);
                const QVariantList before = run(q, original, p, monthStart, to);
                EXPECT_EQ(now, before) << "oracle " << oracle << ", client " << p.client << ", security "
                                       << p.security << ", contract " << p.contract << ", to "
                                       << to.toString(Qt::ISODate).toStdString();
                if (!now.isEmpty() && !now.first().isNull() && now.first().toDouble() != 0) ++repaid;
            }
    }
    return repaid;
}

TEST(MaturityFormsTest, SameValuesOnAFixtureBuiltToTellThemApart) {
    CollectFixture f;
    f.load(QStringLiteral("maturity"));
    f.load(QStringLiteral("maturity_forms"));
    const QList<std::pair<QDate, QDate>> periods = {
        {QDate(2024, 3, 1), QDate(2024, 3, 31)}, {QDate(2024, 3, 1), QDate(2024, 3, 5)},
        {QDate(2024, 3, 1), QDate(2024, 3, 4)},  {QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 4, 1), QDate(2024, 4, 30)}};
    // USD, CHF, JPY and NOK repayments with rates, twice over for the Oracle and the DB2 form.
    EXPECT_GE(compareForms(f.db, PeriodFlows::optionsFrom(f.run), periods), 8);
}

TEST(MaturityFormsTest, SameValuesOnTheDemoBackOffice) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    demo::GeneratorOptions generator;
    generator.seed = 3;
    generator.today = QDate(2024, 6, 15);
    QString error;
    ASSERT_TRUE(demo::createDemoFile(file, generator, nullptr, &error)) << error.toStdString();
    store::Database db;
    store::AliasDefinition definition;
    definition.kind = store::AliasDefinition::Kind::Sqlite;
    definition.database = file;
    ASSERT_TRUE(db.open(QStringLiteral("LB"), definition, &error)) << error.toStdString();
    FlowOptions options;
    options.sfdjvList = QStringLiteral(" 'W' , 'L' , 'N' , 'U' , 'C' , 'X' ");
    // Months before, at and after the euro changeover (1 December 2023) and the latest one.
    const QList<std::pair<QDate, QDate>> periods = {{QDate(2023, 10, 1), QDate(2023, 10, 31)},
                                                    {QDate(2023, 12, 1), QDate(2023, 12, 31)},
                                                    {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                                    {QDate(2024, 5, 1), QDate(2024, 5, 31)}};
    EXPECT_GT(compareForms(db, options, periods), 0);
}

} // namespace
