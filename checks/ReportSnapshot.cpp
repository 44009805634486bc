/*
 * Reads one report number's rows from TEMP_TEVRA into a ReportSnapshot and keys them for
 * comparison. With rowsKept, readReportSnapshot keeps every row for the row checks. Without it,
 * each row goes straight into the per-key amount table and no rows are kept. amountsByKey builds
 * the same table lazily from kept rows on first use, through the shared addAmounts. ReportKey's
 * ordering, hash and text serve the comparison's sort, the hash table and messages.
 */
#include "checks/ReportSnapshot.h"

#include "base/SharedTexts.h"

#include "store/Query.h"
#include "store/SqlPieces.h"
#include "store/WorkTables.h"

#include <QHash>
#include <algorithm>
#include <tuple>

QString ReportKey::text() const {
    QStringList parts;
    // Empty parts are dropped, so the text does not show which field a word came from.
    for (const QString* p : {&form, &clientCountry, &client, &clientRegNo, &isin, &marketCountry})
        if (!p->isEmpty()) parts.append(*p);
    return parts.join(u' ');
}

bool ReportKey::operator<(const ReportKey& o) const {
    return std::tie(form, clientCountry, client, clientRegNo, isin, marketCountry) <
           std::tie(o.form, o.clientCountry, o.client, o.clientRegNo, o.isin, o.marketCountry);
}

// Hashes all six fields, in line with the defaulted operator== over the same fields.
size_t qHash(const ReportKey& key, size_t seed) {
    return qHashMulti(seed, key.form, key.clientCountry, key.client, key.clientRegNo, key.isin, key.marketCountry);
}

const std::array<QString, kAmountFields>& amountLabels() {
    // In the order of the Amount enumerators, so amounts[i] has label i.
    static const std::array<QString, kAmountFields> labels = {
        QStringLiteral("3.1."), QStringLiteral("3.2."), QStringLiteral("3.3."), QStringLiteral("3.4."),
        QStringLiteral("3.5."), QStringLiteral("3.6."), QStringLiteral("3.7."), QStringLiteral("3.8."),
        QStringLiteral("3.9."), QStringLiteral("3.10."), QStringLiteral("3.11.")};
    return labels;
}

// Const because byKey_ is mutable; it expects byKey_ to be present. A key's first row is copied
// in, and later rows add field by field.
void ReportSnapshot::addAmounts(const SnapshotRow& row) const {
    auto& byKey = *byKey_;
    auto it = byKey.find(row.key);
    if (it == byKey.end()) {
        byKey.insert(row.key, row.amounts);
        return;
    }
    for (int i = 0; i < kAmountFields; ++i) (*it)[size_t(i)] += row.amounts[size_t(i)];
}

const QHash<ReportKey, std::array<double, kAmountFields>>& ReportSnapshot::amountsByKey() const {
    if (byKey_) return *byKey_;
    // Built once from the rows present at the first call; later calls return the cached table.
    byKey_.emplace().reserve(qsizetype(rows.size()));
    for (const SnapshotRow& r : rows) addAmounts(r);
    return *byKey_;
}

ReportSnapshot readReportSnapshot(const Context& ctx, qint64 idPor, bool rowsKept) {
    ReportSnapshot snapshot;
    snapshot.idPor = idPor;
    store::Query q(ctx.db);
    if (rowsKept) {
        // The rows are counted first, so that they are read into a list of their own size.
        SqlPieces count(SqlPieces::AsWritten);
        count << "SELECT COUNT(*) N FROM TEMP_TEVRA WHERE " << reportNumberCondition(idPor);
        q.setSql(count.text());
        q.open();
        // std::max keeps a negative count from turning into a huge size_t.
        if (!q.eof()) snapshot.rows.reserve(size_t(std::max(0, q.integer(QStringLiteral("N")))));
        q.close();
    } else {
        // Without kept rows the table is made now, so each row is added straight into it and
        // empty() still sees the amounts.
        snapshot.byKey_.emplace();
    }
    SqlPieces rows(SqlPieces::AsWritten);
    rows << "SELECT K11, K12, K14, K15, K16, K17, K18, K21, K24, K25, "
            "K31, K32, K33, K34, K35, K36, K37, K38, K39, K310, K311, K313, ZACLOT "
            "FROM TEMP_TEVRA WHERE "
         << reportNumberCondition(idPor);
    q.setSql(rows.text());
    q.open();
    // With no rows, the snapshot returns with an empty period and no written time.
    if (q.eof()) return snapshot;
    auto at = [&](const char* name) { return q.fieldIndex(QLatin1String(name)); };
    const int k11 = at("K11"), k12 = at("K12"), k14 = at("K14"), k15 = at("K15"), k16 = at("K16"),
              k17 = at("K17"), k18 = at("K18"), k21 = at("K21"), k24 = at("K24"), k25 = at("K25"),
              k313 = at("K313"), zaclot = at("ZACLOT");
    std::array<int, kAmountFields> amounts{};
    const char* amountColumns[kAmountFields] = {"K31", "K32", "K33", "K34", "K35", "K36",
                                                "K37", "K38", "K39", "K310", "K311"};
    for (int i = 0; i < kAmountFields; ++i) amounts[size_t(i)] = at(amountColumns[i]);
    SharedTexts texts;
    for (; !q.eof(); q.next()) {
        auto t = [&](int field) { return texts.share(q.textAt(field).trimmed()); };
        SnapshotRow r;
        r.key = {t(k14), t(k15), t(k16), t(k17), t(k25), t(k313)};
        r.k11 = t(k11), r.k12 = t(k12), r.k18 = t(k18), r.k21 = t(k21), r.k24 = t(k24);
        for (int i = 0; i < kAmountFields; ++i) r.amounts[size_t(i)] = q.numberAt(amounts[size_t(i)]);
        r.zaclot = q.numberAt(zaclot);
        // A string comparison: periods of the same YYYYMM width compare as their numbers do, so
        // the latest period wins.
        if (r.k11 > snapshot.periodCode) snapshot.periodCode = r.k11;
        if (rowsKept) snapshot.rows.push_back(std::move(r));
        else snapshot.addAmounts(r);
    }
    q.close();
    SqlPieces written(SqlPieces::AsWritten);
    written << "SELECT MAX(DATUM) DATUM FROM TEMP_TEVRA WHERE " << reportNumberCondition(idPor);
    q.setSql(written.text());
    q.open();
    if (!q.eof()) snapshot.written = store::toDateTime(q.value(QStringLiteral("DATUM")));
    return snapshot;
}
