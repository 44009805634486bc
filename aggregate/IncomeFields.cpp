/*
 * Works out field 3.8 (income, replaced by gross dividends when those are non-zero) and field 3.12
 * (the direct-investment mark) for each report row. For client-group rows in chunk mode, prepare
 * runs key-list statements once per chunk and fills maps keyed by (security, client); income and
 * directInvestmentMark then only look the values up. Sector-group rows, and every row when
 * perRowStatements is set, run their own statements instead, with the row's group keys bound by
 * bindRow. Every statement run is stored in last_ before it executes, for the caller's failure
 * message. The queries income_, dividends_ and mark_ are reused for each statement of their kind.
 */
#include "aggregate/IncomeFields.h"

#include "aggregate/CompletionStatements.h"
#include "rules/ReportGroups.h"
#include "rules/Rounding.h"
#include "store/KeyList.h"

namespace {
/// The detail rows' K16 of a sector-group row. Grouping stores the sector code of a household
/// (K16 of its detail rows, S.1411 say) normalised (S.14); the detail rows still hold the code
/// as their SEKTORIZACIJA has it.
QString detailK16(const IncomeRowKeys& row) {
    // Example: with K16 "S.14" and SEKTORIZACIJA "S.1411", which normalises to "S.14", the detail
    // value "S.1411" is returned. A K16 not starting with "S." is returned as it is.
    if (row.k16.startsWith(QLatin1String("S.")) && NormaliseSector(row.sektorizacija) == row.k16)
        return row.sektorizacija;
    return row.k16;
}
} // namespace

IncomeFields::IncomeFields(const ReportRun& run, const Context& ctx) : run_(run), ctx_(ctx), income_(ctx.db), dividends_(ctx.db), mark_(ctx.db) {}

void IncomeFields::bindRow(store::Query& q, const IncomeRowKeys& row) {
    q.bindInt(QStringLiteral("SFVP"), row.sfvp);
    q.bindDate(QStringLiteral("DATUMOD"), run_.period.from);
    q.bindDate(QStringLiteral("DATUMDO"), run_.period.to);
    // A client-group row needs only its client; the sector-group keys below are bound only for
    // sector-group rows, whose statement names them.
    if (!row.sectorGroup) {
        q.bindInt(QStringLiteral("SFOSB"), row.sfosb);
        return;
    }
    q.bindText(QStringLiteral("OBLIKA"), row.oblika);
    q.bindText(QStringLiteral("SEKTOR"), row.sektorizacija);
    q.bindText(QStringLiteral("K15"), row.k15);
    q.bindText(QStringLiteral("K313"), row.k313);
    q.bindText(QStringLiteral("K25"), row.k25);
    // Must agree with filterFor's keyHasClientName, because the statement contains :K16 only when
    // client names are kept.
    if (!run_.client().groupsWithoutClientName) q.bindText(QStringLiteral("K16"), detailK16(row));
}

double IncomeFields::openSingle(store::Query& q, const QString& traceFile, const QString& statement,
                                const QString& failure, const IncomeRowKeys& row, const char* column) {
    last_ = statement;
    try {
        ctx_.trace.write(traceFile, statement);
        q.setSql(statement);
        bindRow(q, row);
        q.open();
        // A statement that returns no row counts as 0.
        const double value = q.eof() ? 0.0 : q.number(QLatin1String(column));
        q.close();
        return value;
    } catch (const std::exception&) {
        ctx_.op.showMessage(failure + QChar(13) + statement);
        throw;
    }
}

completion::IncomeFilter IncomeFields::filterFor(bool sectorGroup, bool chunk) const {
    const ReportRun& s = run_;
    completion::IncomeFilter filter;
    filter.sectorGroup = sectorGroup;
    filter.sfdjvList = s.activities;
    filter.idPor = s.number;
    filter.keyHasClientName = !s.client().groupsWithoutClientName;
    filter.veruvi = s.client().veruviFilter;
    // Only chunk filters get places; prepare asks for them only for client-group rows, as
    // addRowFilter uses key lists only outside the sector group.
    if (chunk) filter.places = s.chunkPlaces;
    return filter;
}

void IncomeFields::bindChunk(store::Query& q, const QList<qint32>& securities, const QList<qint32>& clients) {
    store::KeyList(QStringLiteral("SFVP"), run_.chunkPlaces).bind(q, securities);
    store::KeyList(QStringLiteral("SFOSB"), run_.chunkPlaces).bind(q, clients);
    q.bindDate(QStringLiteral("DATUMOD"), run_.period.from);
    q.bindDate(QStringLiteral("DATUMDO"), run_.period.to);
}

void IncomeFields::readChunk(store::Query& q, const QString& traceFile, const QString& statement,
                             const QString& failure, const QList<qint32>& securities, const QList<qint32>& clients,
                             const char* column, QHash<QPair<qint32, qint32>, double>& into) {
    last_ = statement;
    // Cleared first, so a (security, client) pair with no row in this chunk is later read as 0
    // instead of a value from an earlier chunk.
    into.clear();
    try {
        ctx_.trace.write(traceFile, statement);
        q.setSql(statement);
        bindChunk(q, securities, clients);
        for (q.open(); !q.eof(); q.next())
            into.insert({q.integer(QStringLiteral("KEY_SFVP")), q.integer(QStringLiteral("KEY_SFOSB"))},
                        q.number(QLatin1String(column)));
        q.close();
    } catch (const std::exception&) {
        ctx_.op.showMessage(failure + QChar(13) + statement);
        throw;
    }
}

QSet<qint32> IncomeFields::readSecurities(store::Query& q, const QString& traceFile, const QString& statement,
                                          const QString& failure) {
    last_ = statement;
    QSet<qint32> found;
    try {
        ctx_.trace.write(traceFile, statement);
        q.setSql(statement);
        q.bindDate(QStringLiteral("DATUMOD"), run_.period.from);
        q.bindDate(QStringLiteral("DATUMDO"), run_.period.to);
        for (q.open(); !q.eof(); q.next()) found.insert(q.integer(QStringLiteral("KEY_SFVP")));
        q.close();
    } catch (const std::exception&) {
        ctx_.op.showMessage(failure + QChar(13) + statement);
        throw;
    }
    return found;
}

void IncomeFields::prepare(const QList<qint32>& securities, const QList<qint32>& clients,
                           const QList<qint32>& sectorSecurities) {
    // With per-row statements nothing is prepared; income() and directInvestmentMark() run every
    // statement themselves.
    if (run_.perRowStatements) return;
    // Both security sets are read once per run, and only when a chunk first holds sector-group
    // rows, since only those rows consult them.
    if (!sectorSecurities.isEmpty() && !securitiesRead_) {
        securitiesRead_ = true;
        securitiesWithDeals_ = readSecurities(income_, QStringLiteral("_38.sql"),
                                              completion::securitiesWithIncomeDeals(run_.activities),
                                              QStringLiteral("3.8"));
        // Dividends are looked up per row only for securities that also have deals, so the
        // dividend set is not needed when no security has any.
        if (!securitiesWithDeals_.isEmpty())
            securitiesWithDividends_ = readSecurities(dividends_, QStringLiteral("_38b.sql"),
                                                      completion::securitiesWithDividends(), QStringLiteral("3.8b"));
    }
    // A chunk of sector-group rows only has no clients and runs no chunk statements; its rows do
    // not read the maps.
    if (securities.isEmpty() || clients.isEmpty()) return;
    const completion::IncomeFilter filter = filterFor(false, true);
    readChunk(income_, QStringLiteral("_38.sql"), completion::incomeStatement(filter, run_.euroPeriod),
              QStringLiteral("3.8"), securities, clients, "DOHODEK", chunkIncome_);
    readChunk(dividends_, QStringLiteral("_38b.sql"), completion::dividendStatement(filter), QStringLiteral("3.8b"),
              securities, clients, "BRUTODIVIDENDE", chunkDividends_);
    readChunk(mark_, QStringLiteral("_312.sql"),
              completion::directInvestmentStatement(run_.activities, run_.client().veruviFilter, run_.chunkPlaces),
              QStringLiteral("3.12"), securities, clients, "NEPOSREDNE_NALOZBE", chunkMarks_);
}

double IncomeFields::income(const IncomeRowKeys& row) {
    const ReportRun& s = run_;
    if (!s.perRowStatements && !row.sectorGroup) {
        const QPair<qint32, qint32> key{row.sfvp, row.sfosb};
        const double gross = RoundToUnits(chunkDividends_.value(key, 0.0));
        // Rounded gross dividends win when non-zero. Example: dividends 120 and income 80 give
        // 120; dividends 0 give 80.
        return gross != 0 ? gross : RoundToUnits(chunkIncome_.value(key, 0.0));
    }
    const completion::IncomeFilter filter = filterFor(row.sectorGroup, false);
    // A row's statement of a security that `prepare` found without deals (or dividends) would sum
    // nothing and give 0, so it is not run.
    const bool deals = s.perRowStatements || securitiesWithDeals_.contains(row.sfvp);
    // A security without deals cannot have a dividend row either, because the dividend statement
    // also joins the deals.
    const bool dividends = deals && (s.perRowStatements || securitiesWithDividends_.contains(row.sfvp));

    double result = !deals ? 0.0
                           : RoundToUnits(openSingle(income_, QStringLiteral("_38.sql"),
                                                     completion::incomeStatement(filter, s.euroPeriod),
                                                     QStringLiteral("3.8"), row, "DOHODEK"));
    const double gross = !dividends ? 0.0
                                    : RoundToUnits(openSingle(dividends_, QStringLiteral("_38b.sql"),
                                                              completion::dividendStatement(filter),
                                                              QStringLiteral("3.8b"), row, "BRUTODIVIDENDE"));
    if (gross != 0) result = gross;
    return result;
}

double IncomeFields::directInvestmentMark(const IncomeRowKeys& row) {
    const ReportRun& s = run_;
    if (!s.perRowStatements) {
        // A sector-group row never carries the mark.
        const double mark = row.sectorGroup ? 0.0 : chunkMarks_.value({row.sfvp, row.sfosb}, 0.0);
        // Only counts of 0 or 1 are kept. Example: two qualifying holding records give 0.
        return mark > 1 ? 0.0 : mark;
    }
    const QString statement =
        completion::directInvestmentStatement(s.activities, s.client().veruviFilter);
    last_ = statement;
    double mark = 0;
    try {
        ctx_.trace.write(QStringLiteral("_312.sql"), statement);
        mark_.setSql(statement);
        mark_.bindInt(QStringLiteral("SFVP"), row.sfvp);
        mark_.bindInt(QStringLiteral("SFOSB"), row.sfosb);
        mark_.bindDate(QStringLiteral("DATUMDO"), s.period.to);
        mark_.open();
        if (!mark_.eof()) mark = mark_.integer(QStringLiteral("NEPOSREDNE_NALOZBE"));
        mark_.close();
    } catch (const std::exception&) {
        ctx_.op.showMessage(QStringLiteral("3.12") + QChar(13) + statement);
        throw;
    }
    if (mark > 1) mark = 0;
    // Applied after the statement has run, so a sector-group row under per-row statements still
    // runs it with its own SFOSB.
    if (row.sectorGroup) mark = 0;
    return mark;
}
