#pragma once

// The report browser's views over rows whose key fields are empty, shared by the tests on the demo
// file and on the database server (where empty text is NULL, as on Oracle).

#include "browse/ReportBrowse.h"
#include "store/Query.h"

#include <gtest/gtest.h>

namespace browsetest {

inline void openBound(store::Query& q, const browse::BoundStatement& b) {
    q.setSql(b.sql);
    for (auto it = b.params.cbegin(); it != b.params.cend(); ++it) q.bindValue(it.key(), it.value());
    q.open();
}

/// What identifies the report row the query stands on (a statement of TEMP_TEVRA rows).
inline browse::ReportRowRef reportRowRef(const store::Query& rows) {
    browse::ReportRowRef ref;
    ref.sfosb = rows.integer(QStringLiteral("SFOSB"));
    ref.sektorizacija = rows.text(QStringLiteral("SEKTORIZACIJA"));
    ref.oblika = rows.text(QStringLiteral("OBLIKA"));
    ref.k15 = rows.text(QStringLiteral("K15"));
    ref.k16 = rows.text(QStringLiteral("K16"));
    ref.k313 = rows.text(QStringLiteral("K313"));
    ref.k25 = rows.text(QStringLiteral("K25"));
    return ref;
}

/// Every report row of `idPor` with an empty key field (1.4. to 3.13.) is found by its key, and its
/// detail rows by its group. Returns how many such rows it saw.
inline int expectEmptyKeysFound(const Context& ctx, const ReferenceValues& reference, qint64 idPor) {
    int seen = 0;
    store::Query rows(ctx.db);
    store::Query found(ctx.db);
    const std::vector<browse::KeyedRow> keys = browse::readReportRowKeys(ctx.db, idPor);
    size_t at = 0;
    for (openBound(rows, browse::reportRowsStatement(idPor)); !rows.eof(); rows.next(), ++at) {
        const int ctrl = rows.integer(QStringLiteral("CTRL"));
        if (at >= keys.size() || keys[at].ctrl != ctrl) {
            ADD_FAILURE() << "the keys are not in the rows' order at row " << ctrl;
            break;
        }
        const browse::RowKeyText& key = keys[at].key;
        if (!(key.k14.isEmpty() || key.k15.isEmpty() || key.k16.isEmpty() || key.k17.isEmpty() || key.k25.isEmpty() ||
              key.k313.isEmpty()))
            continue;
        ++seen;
        const std::string where = QStringLiteral("report %1 row %2 (%3|%4|%5|%6|%7|%8)")
                                      .arg(idPor).arg(ctrl)
                                      .arg(key.k14, key.k15, key.k16, key.k17, key.k25, key.k313).toStdString();
        bool byKey = false;
        for (openBound(found, browse::reportRowsOfKeyStatement(idPor, key)); !found.eof(); found.next())
            byKey = byKey || found.integer(QStringLiteral("CTRL")) == ctrl;
        found.close();
        EXPECT_TRUE(byKey) << "not found by its key: " << where;

        const std::optional<browse::DetailGroup> group = browse::detailGroupOf(ctx, reference, idPor, reportRowRef(rows));
        if (!group) {
            ADD_FAILURE() << "no detail group: " << where;
            continue;
        }
        int details = 0;
        for (openBound(found, browse::detailRowsStatement(idPor, *group)); !found.eof(); found.next()) ++details;
        found.close();
        EXPECT_GT(details, 0) << "no detail rows: " << where;
    }
    rows.close();
    return seen;
}

} // namespace browsetest
