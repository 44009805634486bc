/*
 * Values a position's holdings at the prior close and at the period end, in one of two modes. In
 * per-row mode, every position runs its own unsettled, rate, opening and closing statements. In
 * set-based mode, `prepare` first reads a whole chunk into hashes keyed by position ids, and
 * `opening` and `closing` then only look the results up. Statement texts are built once in the
 * constructor; the opening text is rebuilt only when the unsettled quantity it embeds changes.
 * `opening` stores the security's rate in `securityRate_` and `closing` divides by that stored
 * rate, so each position's `opening` must run before its `closing`.
 */
#include "collect/HoldingsValuation.h"

#include <QSet>

#include "rules/Rounding.h"
#include "run/StepErrors.h"
#include "collect/MissingRate.h"
#include "store/SqlPieces.h"
#include "rules/ClientVariants.h"

#include <cmath>

namespace holdings {
namespace {

// For 'L' rows, the BK variant (holdingsInSecurityCurrency) multiplies z.lot by glvvrd and obrvrd,
// and other clients use z.lot0. Rows of any other activity use LOT0*GLV and LOT*OBR. Value and
// interest are rounded to whole units, and COALESCE turns an empty sum into 0.
void addBkOrZovHead(SqlPieces& s, const ClientVariant& client, const char* valueName) {
    const bool bk = client.holdingsInSecurityCurrency;
    const QString lot = bk ? QStringLiteral("z.lot") : QStringLiteral("z.lot0");
    s << QStringLiteral("SELECT COALESCE (ROUND (SUM (CASE z.sfdjv WHEN 'L' THEN %1 * z.glvvrd ELSE Z.LOT0*Z.GLV END "
                        "), 0), 0) %2,")
             .arg(lot, QLatin1String(valueName))
      << QStringLiteral("COALESCE (ROUND (SUM (CASE z.sfdjv WHEN 'L' THEN %1 * z.obrvrd ELSE Z.LOT*Z.OBR END ), 0), "
                        "0) natecene_obresti,")
             .arg(lot)
      << QStringLiteral("COALESCE (SUM (CASE z.sfdjv WHEN 'L' THEN %1 ELSE Z.LOT0 END ), 0) lot0").arg(lot);
}

// In per-row mode, k is the security's latest ktc row up to the bound day; otherwise the shape's
// listing supplies k. Only rows with sfsvp 'L' whose security has no maturity date, or matures on
// or after that day, are counted.
void addBkOrZovTail(SqlPieces& s, const QString& sfdjvList, const char* day, const char* idpog, const KeyShape& shape) {
    const QString d = QLatin1String(day);
    shape.addKeyColumns(s, "p.sfosb", "z.sfvp", "z.idpog");
    s << ", max(z.sfdjv) sfdjv" << "FROM vpshst z,";
    if (shape.perRow()) {
        s << "(SELECT sftrg, sfvp" << "FROM ktc" << "WHERE sfktc = (SELECT MAX (sfktc)" << "FROM ktc"
          << QStringLiteral("WHERE (ktc.dan) <= :%1 AND ktc.sfvp = :SFVP)) k,").arg(d);
    } else {
        s << shape.listing(day) + u',';
    }
    s << "pog p," << "sfvp s" << shape.securityCondition("WHERE z.sfvp = :SFVP", "z.sfvp", "WHERE")
      << "AND z.sfvp = k.sfvp" << "AND z.sfvp = s.sfvp" << QStringLiteral("AND (z.dan) = :%1").arg(d)
      << "AND z.idpog = p.idpog" << shape.contractCondition(idpog, "z.idpog");
    if (shape.perRow()) s << "AND p.sfosb = :SFOSB";
    s << "AND Z.SFDJV IN (" << sfdjvList << ")" << "AND z.sfsvp = 'L'"
      << QStringLiteral("AND (s.zpdvp IS NULL OR s.zpdvp >= :%1)").arg(d);
}

} // namespace

// Sums VP of trades of kinds P, N, A and a that were concluded before DATUMOD and settle on or
// after it. The per-row form always yields one row, whose sum is NULL when no trade matches. The
// set form returns one row per client and security, and pairs without trades are simply absent.
QString unsettledStatement(const KeyShape& shape) {
    SqlPieces s;
    if (shape.perRow()) {
        s << "SELECT  SUM(DOG.VP) VP FROM DOG, POG" << "WHERE DOG.SFVP=:SFVP" << "AND DOG.IDPOG=POG.IDPOG"
          << "AND POG.SFOSB=:SFOSB";
    } else {
        s << "SELECT POG.SFOSB KEY_SFOSB, DOG.SFVP KEY_SFVP, SUM(DOG.VP) VP FROM DOG, POG"
          << QStringLiteral("WHERE ") + shape.securities().in(QStringLiteral("DOG.SFVP")) << "AND DOG.IDPOG=POG.IDPOG"
          << QStringLiteral("AND ") + shape.clients().in(QStringLiteral("POG.SFOSB"));
    }
    s << "AND DOG.SFPDG IN ('P', 'N', 'A', 'a')" << "AND DOG.DAN< :DATUMOD" << "AND DOG.ZPD>= :DATUMOD";
    if (!shape.perRow()) s << "GROUP BY POG.SFOSB, DOG.SFVP";
    return s.text();
}

// The subquery finds the latest rate day up to DATUMDO for each security's nominal currency.
// Several rows can share that day, and the ordering lets the caller keep the first one per
// security.
QString rateStatement(const KeyShape& shape) {
    SqlPieces s;
    if (shape.perRow()) {
        s << "SELECT v1.tcj  tecaj, v1.dan datum" << "FROM vln v1, sfvp s2" << "WHERE v1.sfvlt = s2.sfvltnmn"
          << "AND s2.sfvp = :SFVP";
    } else {
        s << "SELECT s2.sfvp KEY_SFVP, v1.tcj  tecaj, v1.dan datum" << "FROM vln v1, sfvp s2"
          << "WHERE v1.sfvlt = s2.sfvltnmn" << QStringLiteral("AND ") + shape.securities().in(QStringLiteral("s2.sfvp"));
    }
    s << "AND v1.sfvln = '0'" << "AND v1.dan =" << "(SELECT MAX (v2.dan)" << "FROM vln v2, sfvp s3"
      << "WHERE v2.sfvlt = s3.sfvltnmn" << (shape.perRow() ? "AND s3.sfvp = :SFVP" : "AND s3.sfvp = s2.sfvp")
      << "AND v2.dan <= :DATUMDO" << "AND v2.sfvln = '0')"
      << (shape.perRow() ? "order by v1.dan desc" : "order by s2.sfvp, v1.dan desc");
    return s.text();
}

// In the common variant, the unsettled quantity is subtracted from every holding row before it is
// multiplied by GLV. For example, rows with LOT0 100 and 50, GLV 2 and the text "30" give 70*2 +
// 20*2 = 180.
QString openingStatement(const ClientVariant& client, const QString& sfdjvList, const QString& unsettledLotsText,
                         const KeyShape& shape) {
    SqlPieces s;
    if (client.ownHoldingsStatements) {
        addBkOrZovHead(s, client, "ZACETNO_stanje");
        addBkOrZovTail(s, sfdjvList, "DAN30", "AND Z.IDPOG=:IDPOG", shape);
    } else {
        s << "SELECT  ROUND(SUM((Z.LOT0-(" << unsettledLotsText << ") )*Z.GLV), 2)  ZACETNO_STANJE"
          << ", ROUND(SUM(Z.LOT0), 2)  LOT0" << ", max(z.sfdjv) sfdjv";
        shape.addKeyColumns(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
        s << "FROM VPSHST Z"
          << shape.listingAfterComma(", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC "
                                     "WHERE KTC.DAN<= :DAN30  AND KTC.SFVP=:SFVP)   ) K",
                                     "DAN30")
          << ", POG P, OSB O" << "WHERE Z.DAN= :DAN30" << shape.securityCondition("AND Z.SFVP=:SFVP", "Z.SFVP")
          << "AND Z.IDPOG=P.IDPOG" << shape.contractCondition("AND Z.IDPOG=:IDPOG", "Z.IDPOG");
        if (shape.perRow()) s << "AND P.SFOSB=:SFOSB";
        s << "AND P.SFOSB=O.SFOSB" << "AND Z.SFDJV IN (" << sfdjvList << ")";
        if (client.veruviFilter) s << veruviFilterPiece("Z");
    }
    // K joins each holding to its market row, so a security without a ktc row yields no holding.
    s << "AND Z.SFVP=K.SFVP";
    shape.addGrouping(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
    return s.text();
}

// The common variant reports activity 'X', so its result is never treated as an 'L' row by the
// caller. Only the own-holdings variant passes the holding's real activity on.
QString closingStatement(const ClientVariant& client, const QString& sfdjvList, const KeyShape& shape) {
    SqlPieces s;
    if (client.ownHoldingsStatements) {
        addBkOrZovHead(s, client, "koncno_stanje");
        addBkOrZovTail(s, sfdjvList, "DATUMDO", "AND z.idpog = :idpog", shape);
        shape.addGrouping(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
        return s.text();
    }
    s << "SELECT ROUND(SUM(Z.LOT0*Z.GLV), 2)  KONCNO_STANJE" << ", ROUND(SUM( Z.LOT*Z.OBR), 0) NATECENE_OBRESTI"
      << ", ROUND(SUM(Z.LOT0), 2)  LOT0" << ", 'X' sfdjv";
    shape.addKeyColumns(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
    s << "FROM VPSHST Z"
      << shape.listingAfterComma(", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC "
                                 "WHERE KTC.DAN <= :DATUMDO  AND KTC.SFVP= :SFVP)   ) K",
                                 "DATUMDO")
      << ", POG P, SFVP SFVP , OSB O" << "WHERE Z.DAN = :DATUMDO" << shape.securityCondition("AND Z.SFVP=:SFVP", "Z.SFVP")
      << "AND Z.IDPOG=P.IDPOG" << shape.contractCondition("AND Z.IDPOG=:IDPOG", "Z.IDPOG") << "AND Z.SFDJV IN ("
      << sfdjvList << ")";
    if (shape.perRow()) s << "AND P.SFOSB=:SFOSB";
    s << "AND P.SFOSB=O.SFOSB" << "AND Z.SFVP=K.SFVP" << "AND Z.SFVP=SFVP.SFVP";
    if (client.veruviFilter) s << veruviFilterPiece("Z");
    shape.addGrouping(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
    return s.text();
}

// `prepare` uses this text as its grouping key and `openingText` uses it as its cache key, so both
// must produce it through this same call to agree.
QString quantityText(double quantity) {
    // Fixed notation: a large quantity must never reach the statement in exponent form.
    return QString::number(quantity, 'f', 0).replace(u',', u'.');
}

} // namespace holdings

// `changeoverDay_` is true only when the reference changeover date is valid and equals the period
// start, and only then are unsettled quantities read. `chunkShape_` stays in per-row form unless
// the run asks for set-based statements, in which case it takes the run's chunk places.
HoldingsValuation::HoldingsValuation(const ReportRun& run, const Context& ctx, QString* lastStatement)
    : run_(run), ctx_(ctx), lastStatement_(lastStatement), qUnsettled_(ctx.db), qRate_(ctx.db), qRateOne_(ctx.db),
      qOpening_(ctx.db), qClosing_(ctx.db) {
    const QDate& changeover = run.reference.euroChangeover;
    changeoverDay_ = changeover.isValid() && changeover == run.period.from;
    if (!run.perRowStatements) chunkShape_.places = run.chunkPlaces;
    unsettledText_ = holdings::unsettledStatement(chunkShape_);
    rateText_ = holdings::rateStatement(chunkShape_);
    perRowRateText_ = holdings::rateStatement();
    closingText_ = holdings::closingStatement(run.client(), run.activities, chunkShape_);
}

// Storing the text before it runs means that, when a statement fails, the caller's last text is
// the one that failed.
void HoldingsValuation::setStatement(store::Query& query, const QString& traceName, const QString& text) {
    *lastStatement_ = text;
    query.setSql(text);
    ctx_.trace.write(traceName, text);
}

// The returned reference stays valid only until the next call that rebuilds the text. For example,
// quantities 0, 0, 5 build the text twice.
const QString& HoldingsValuation::openingText(double unsettledLots) {
    const QString lotsText = holdings::quantityText(unsettledLots);
    if (openingText_.isEmpty() || lotsText != openingLotsText_) {
        openingLotsText_ = lotsText;
        openingText_ = holdings::openingStatement(run_.client(), run_.activities, lotsText, chunkShape_);
    }
    return openingText_;
}

// Only the closing statement has NATECENE_OBRESTI, so an opening result keeps interest at 0.
HoldingResult HoldingsValuation::readHolding(const store::Query& query, const char* valueColumn) const {
    HoldingResult r;
    r.value = query.number(QLatin1String(valueColumn));
    r.quantity = query.number(QStringLiteral("LOT0"));
    if (query.hasField(QStringLiteral("NATECENE_OBRESTI"))) r.interest = query.number(QStringLiteral("NATECENE_OBRESTI"));
    r.activity = query.text(QStringLiteral("SFDJV"));
    return r;
}

// A zero amount returns 0 before the rate is checked, so a position with no value never needs a
// rate. Otherwise a zero or non-finite rate throws MissingRate. For example, 1000 at rate 8 gives
// 125.
double HoldingsValuation::divideByRate(double amount, const PositionKey& position) const {
    if (amount == 0) return 0;
    if (securityRate_ == 0 || !std::isfinite(securityRate_)) {
        throw MissingRate(QStringLiteral("vrednosti stanja"), position.securityId, position.isin,
                          run_.period.from, run_.period.to);
    }
    return RoundToUnits(amount / securityRate_);
}

// Takes the first row, which is the latest rate day thanks to the descending order. The rate is 0
// when the currency has no rate up to PeriodTo.
double HoldingsValuation::rateOf(qint32 securityId) {
    setStatement(qRateOne_, QStringLiteral("_tecaj.sql"), perRowRateText_);
    qRateOne_.bindInt(QStringLiteral("SFVP"), securityId);
    qRateOne_.bindDate(QStringLiteral("DATUMDO"), run_.period.to);
    qRateOne_.open();
    const double rate = qRateOne_.eof() ? 0 : qRateOne_.number(QStringLiteral("TECAJ"));
    qRateOne_.close();
    return rate;
}

// Per-row runs and empty chunks need nothing in advance; `opening` and `closing` then run their
// own statements.
void HoldingsValuation::prepare(const PositionChunk& chunk) {
    if (chunkShape_.perRow() || chunk.isEmpty()) return;
    const ReportRun& s = run_;

    // The unsettled quantity goes into the opening statement's text: the chunk's positions are
    // valued by one opening statement per distinct quantity (only "0" outside the changeover day).
    QHash<QString, PositionChunk> byLots;
    // Unsettled quantities are keyed by client and security and rounded to the nearest whole unit.
    // For example, VP 12.6 becomes 13 and gives the text "13".
    QHash<QPair<qint32, qint32>, double> unsettled;
    if (changeoverDay_) {
        showingStatementOnFailure(ctx_.op, [&] {
            setStatement(qUnsettled_, QStringLiteral("_31dog.sql"), unsettledText_);
            chunkShape_.bind(qUnsettled_, chunk);
            qUnsettled_.bindDate(QStringLiteral("DATUMOD"), s.period.from);
            for (qUnsettled_.open(); !qUnsettled_.eof(); qUnsettled_.next())
                unsettled.insert({qUnsettled_.integer(QStringLiteral("KEY_SFOSB")), qUnsettled_.integer(QStringLiteral("KEY_SFVP"))},
                                 std::nearbyint(qUnsettled_.number(QStringLiteral("VP"))));
            qUnsettled_.close();
        });
    }
    // QHash iteration order is unspecified, so `lotsOrder` fixes the order in which the opening
    // statements run: the order in which each quantity was first met.
    QStringList lotsOrder;
    for (const PositionKey& p : chunk.positions()) {
        // A pair without unsettled trades counts as quantity 0, so outside the changeover day the
        // whole chunk forms one "0" group and needs one opening statement.
        const QString lots = holdings::quantityText(unsettled.value({p.clientId, p.securityId}, 0.0));
        auto it = byLots.find(lots);
        if (it == byLots.end()) {
            it = byLots.insert(lots, PositionChunk(chunkShape_.places));
            lotsOrder.append(lots);
        }
        it->add(p);
    }

    setStatement(qRate_, QStringLiteral("_tecaj.sql"), rateText_);
    chunkShape_.bind(qRate_, chunk);
    qRate_.bindDate(QStringLiteral("DATUMDO"), s.period.to);
    QList<qint32> severalRates;
    QSet<qint32> rated;
    // Only the first rate of each security is kept. Each further row of the same security is added
    // to `severalRates` and re-read below.
    for (qRate_.open(); !qRate_.eof(); qRate_.next()) {
        const qint32 security = qRate_.integer(QStringLiteral("KEY_SFVP"));
        if (rated.contains(security)) {
            severalRates.append(security);
            continue;
        }
        rated.insert(security);
        rates_.insert(security, qRate_.number(QStringLiteral("TECAJ")));
    }
    qRate_.close();
    // Several rates of a security on its rate day: the per-row statement takes whichever the
    // engine gives first, so the security's own statement decides, as with the per-row statements.
    for (const qint32 security : std::as_const(severalRates)) rates_.insert(security, rateOf(security));

    for (const QString& lots : std::as_const(lotsOrder)) {
        const PositionChunk& group = byLots.find(lots).value();
        // Groups are handled in sequence, so the cached opening text is rebuilt for each new
        // quantity.
        const QString text = openingText(lots.toDouble());
        showingStatementOnFailure(ctx_.op, [&] {
            setStatement(qOpening_, QStringLiteral("_31.sql"), text);
            chunkShape_.bind(qOpening_, group);
            qOpening_.bindDate(QStringLiteral("DAN30"), s.period.priorClose);
            // With several quantities, the statement's lists may pair a contract and a security of
            // two positions of the group into a third position of another quantity: only its own
            // statement values it.
            const bool severalQuantities = lotsOrder.size() > 1;
            for (qOpening_.open(); !qOpening_.eof(); qOpening_.next()) {
                const PositionIds ids = readIds(qOpening_);
                if (severalQuantities &&
                    holdings::quantityText(unsettled.value({ids.client, ids.security}, 0.0)) != lots)
                    continue;
                openings_.insert(ids, readHolding(qOpening_, "ZACETNO_STANJE"));
            }
            qOpening_.close();
        });
    }

    // The closing statement does not depend on the unsettled quantity, so one run covers the whole
    // chunk.
    setStatement(qClosing_, QStringLiteral("_37.sql"), closingText_);
    chunkShape_.bind(qClosing_, chunk);
    qClosing_.bindDate(QStringLiteral("DATUMDO"), s.period.to);
    for (qClosing_.open(); !qClosing_.eof(); qClosing_.next())
        closings_.insert(readIds(qClosing_), readHolding(qClosing_, "KONCNO_STANJE"));
    qClosing_.close();
}

// Without this call the hashes keep growing with every prepared chunk. Call it only after the
// prepared positions have been valued.
void HoldingsValuation::forget() {
    openings_.clear();
    closings_.clear();
    rates_.clear();
}

void HoldingsValuation::opening(const PositionKey& position, HoldingValues& values) {
    const ReportRun& s = run_;
    HoldingResult result;
    // A position missing from the hashes reads as a default HoldingResult with all zeros, and a
    // missing rate reads as 0. In that case `divideByRate` throws only when there is a nonzero
    // value to convert.
    if (!chunkShape_.perRow()) {
        securityRate_ = rates_.value(position.securityId, 0.0);
        result = openings_.value(idsOf(position));
        *lastStatement_ = openingText_;
    } else {
        double unsettledLots = 0;
        if (changeoverDay_) {
            showingStatementOnFailure(ctx_.op, [&] {
                setStatement(qUnsettled_, QStringLiteral("_31dog.sql"), unsettledText_);
                qUnsettled_.bindInt(QStringLiteral("SFVP"), position.securityId);
                qUnsettled_.bindInt(QStringLiteral("SFOSB"), position.clientId);
                qUnsettled_.bindDate(QStringLiteral("DATUMOD"), s.period.from);
                qUnsettled_.open();
                unsettledLots = std::nearbyint(qUnsettled_.number(QStringLiteral("VP")));
                qUnsettled_.close();
            });
        }

        // The rate is read for every position, even one whose value will turn out to be zero.
        // `closing` reuses it through `securityRate_`.
        securityRate_ = rateOf(position.securityId);

        const QString text = openingText(unsettledLots);
        showingStatementOnFailure(ctx_.op, [&] {
            setStatement(qOpening_, QStringLiteral("_31.sql"), text);
            qOpening_.bindInt(QStringLiteral("SFOSB"), position.clientId);
            qOpening_.bindInt(QStringLiteral("SFVP"), position.securityId);
            qOpening_.bindDate(QStringLiteral("DAN30"), s.period.priorClose);
            qOpening_.bindInt(QStringLiteral("IDPOG"), position.contractId);
            qOpening_.open();
            result = readHolding(qOpening_, "ZACETNO_STANJE");
            qOpening_.close();
        });
    }
    values.openingValue = RoundToUnits(result.value);
    values.openingQuantity = RoundToUnits(result.quantity);
    // Only the value is converted into the security's currency; the quantity is left as it is.
    // Rows of activity 'L' keep the value as the statement computed it.
    if (s.client().holdingsInSecurityCurrency && result.activity != QLatin1String("L"))
        values.openingValue = divideByRate(values.openingValue, position);
}

// Reads nothing but the rate that the preceding `opening` of this same position left in
// `securityRate_`.
void HoldingsValuation::closing(const PositionKey& position, HoldingValues& values) {
    const ReportRun& s = run_;
    HoldingResult result;
    if (!chunkShape_.perRow()) {
        result = closings_.value(idsOf(position));
        *lastStatement_ = closingText_;
    } else {
        setStatement(qClosing_, QStringLiteral("_37.sql"), closingText_);
        qClosing_.bindInt(QStringLiteral("SFOSB"), position.clientId);
        qClosing_.bindInt(QStringLiteral("SFVP"), position.securityId);
        qClosing_.bindInt(QStringLiteral("IDPOG"), position.contractId);
        qClosing_.bindDate(QStringLiteral("DATUMDO"), s.period.to);
        qClosing_.open();
        result = readHolding(qClosing_, "KONCNO_STANJE");
        qClosing_.close();
    }
    // Both figures are rounded to whole units before the division, and the result of the division
    // is rounded again inside `divideByRate`.
    values.closingValue = RoundToUnits(result.value);
    values.accruedInterest = RoundToUnits(result.interest);
    if (s.client().holdingsInSecurityCurrency && result.activity != QLatin1String("L")) {
        values.closingValue = divideByRate(values.closingValue, position);
        values.accruedInterest = divideByRate(values.accruedInterest, position);
    }
}
