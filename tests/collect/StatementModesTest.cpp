#include "CollectFixture.h"

#include "collect/DetailRows.h"
#include "rules/ClientVariants.h"

#include <gtest/gtest.h>

#include <memory>

// The detail rows come out the same whether each position is valued by the bank's per-row
// statements or the positions of a chunk by one statement per kind: every fixture of the
// collection tests and one built to tell positions apart, for each variant with statements of its
// own, both statement families, one place per key list (a chunk per contract, security or client)
// and many.

namespace {

struct Scenario {
    const char* fixture;
    QDate changeover; ///< the euro changeover day (the fixtures' own when invalid)
};

/// What a collection gives: the detail rows without their time stamp, the count, the failure.
struct Outcome {
    QStringList rows; ///< "COLUMN=value ..." in CTRL order
    int written = 0;
    QString failure;
};

Outcome collect(CollectFixture& f, bool perRow, int places) {
    f.exec(QStringLiteral("DELETE FROM TEMP_TEVRA1"));
    f.run.perRowStatements = perRow;
    f.run.chunkPlaces = places;
    Outcome o;
    try {
        o.written = collectDetailRows(f.run, f.ctx);
    } catch (const std::exception& e) {
        o.failure = QString::fromUtf8(e.what());
    }
    for (QVariantMap row : f.detailRows()) {
        row.remove(QStringLiteral("DATUM"));
        QString text;
        for (auto it = row.cbegin(); it != row.cend(); ++it) text += it.key() + u'=' + it.value().toString() + u' ';
        o.rows.append(text);
    }
    return o;
}

TEST(StatementModesTest, ChunksGiveTheDetailRowsOfThePerRowStatements) {
    const Scenario scenarios[] = {
        {"modes", {}},
        {"modes", QDate(2024, 3, 1)},  // the period begins on the changeover day: unsettled quantities
        {"modes", QDate(2024, 3, 15)}, // the changeover inside the period: before the euro
        {"changeover", QDate(2024, 3, 1)},
        {"lots", QDate(2024, 3, 1)}, // opening statements of different unsettled quantities, overlapping lists
        {"flows", {}},
        {"valuation", {}},
        {"maturity", {}}, // a currency without a rate: the DB2 maturities stop the run
        {"veruvi", {}},
        {"two_activities", {}},
        {"formcode", {}},
    };
    int compared = 0;
    for (const Scenario& sc : scenarios) {
        CollectFixture f;
        f.load(QLatin1String(sc.fixture));
        if (sc.changeover.isValid()) f.setChangeover(sc.changeover);
        for (const char* variant : {"", "BK", "ZOV", "ZOZE", "VERUVI"}) {
            for (const bool oracle : {true, false}) {
                f.run.reference.client = clientVariantFor(QLatin1String(variant));
                f.run.reference.oracle = oracle;
                const std::string label = std::string(sc.fixture) + " changeover " +
                                          sc.changeover.toString(Qt::ISODate).toStdString() + " variant '" + variant +
                                          (oracle ? "' oracle" : "' db2");
                const Outcome perRow = collect(f, true, 500);
                for (const int places : {1, 500}) {
                    const Outcome chunked = collect(f, false, places);
                    EXPECT_EQ(chunked.failure, perRow.failure) << label << ", places " << places;
                    EXPECT_EQ(chunked.written, perRow.written) << label << ", places " << places;
                    ASSERT_EQ(chunked.rows.size(), perRow.rows.size()) << label << ", places " << places;
                    for (qsizetype i = 0; i < perRow.rows.size(); ++i)
                        EXPECT_EQ(chunked.rows[i].toStdString(), perRow.rows[i].toStdString()) << label << ", places " << places << ", row " << i;
                    if (perRow.failure.isEmpty()) compared += perRow.rows.size();
                }
            }
        }
    }
    EXPECT_GT(compared, 300); // the comparison saw rows, not only empty reports
}

} // namespace
