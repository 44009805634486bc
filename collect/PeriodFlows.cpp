/*
 * Builds the SQL texts of four period flows for one position or a chunk of positions, and runs
 * them: issue purchases, maturities, purchases with commission, and sales. The constructor takes
 * the options from the run, sets the chunk size and builds each text once, so texts and queries
 * are reused for every position. KeyShape shapes every text: for one position it uses parameters,
 * for a chunk it uses key lists, key columns and GROUP BY. In chunk mode `prepare` runs all four
 * statements and files each row under its position ids in `chunkResults_`, and the per-kind
 * methods only look those up; per row, each per-kind method runs its own statement. Every run
 * first copies its text to the caller's `lastStatement`, and an SQL error shows the step number
 * and text before it is rethrown.
 */
#include "collect/PeriodFlows.h"

#include "rules/Rounding.h"
#include "collect/MissingRate.h"
#include "store/SqlPieces.h"
#include "store/SqlError.h"
#include "rules/ClientVariants.h"

#include <cmath>

namespace flows {
namespace {

// The ZOZE switch touches only the purchase statement: it joins the STO costs and, in the euro
// period, selects PROVIZIJA_PSL. The VERUVI switch appends `veruviFilterPiece` to all four
// statements.
bool isZoze(const FlowOptions& o) { return o.client.zozeRules; }
bool isVeruvi(const FlowOptions& o) { return o.client.veruviFilter; }

// The lists are pasted into the text as they stand, so they must already be comma-separated SQL
// literals; a blank list adds no condition. Only the purchase and sale statements call this.
void addExclusions(SqlPieces& s, const FlowOptions& o) {
    if (!o.sfdogExclusionList.trimmed().isEmpty())
        s << "AND D.SFDOG NOT IN (" << o.sfdogExclusionList << ")";
    if (!o.idpogExclusionList.trimmed().isEmpty())
        s << "AND D.IDPOG NOT IN (" << o.idpogExclusionList << ")";
}

/// One position's client; a chunk's positions are grouped by their clients instead.
void addClient(SqlPieces& s, const FlowOptions& o) {
    if (o.shape.perRow()) s << "AND P.SFOSB=:SFOSB";
}

/// The position's conditions on the trades (alias `d`, joined with POG P): its security, contract and client.
void addPosition(SqlPieces& s, const FlowOptions& o, const char* d) {
    const QString a = QLatin1String(d);
    const QString security = a + QStringLiteral(".SFVP"), contract = a + QStringLiteral(".IDPOG");
    const KeyShape& k = o.shape;
    // This piece opens the WHERE clause, so every statement must call `addPosition` right after
    // its FROM list and before any other AND condition.
    s << (k.perRow() ? QStringLiteral("WHERE %1=:SFVP").arg(security) : QStringLiteral("WHERE ") + k.securities().in(security))
      << QStringLiteral("AND %1=P.IDPOG").arg(contract)
      << (k.perRow() ? QStringLiteral("AND %1=:IDPOG").arg(contract) : QStringLiteral("AND ") + k.contracts().in(contract));
    addClient(s, o);
}

} // namespace

QString issueStatement(const FlowOptions& o) {
    SqlPieces s;
    // The same LOT*GLVVLT amount is divided by TCJVLT in the euro period and multiplied by it
    // otherwise. A TCJVLT of 0 is replaced by 1 so the division cannot fail.
    if (o.euroPeriod)
        s << "SELECT  ROUND(SUM(D.LOT*D.GLVVLT/(CASE WHEN D.TcjVlt=0 THEN 1 ELSE D.TcjVlt END)),2) IZDAJA";
    else
        s << "SELECT  ROUND(SUM(D.LOT*D.GLVVLT*D.TCJVLT), 2) IZDAJA";
    const KeyShape& k = o.shape;
    // Key columns must follow the aggregates and precede FROM; `readIds` finds each chunk row's
    // position through them.
    k.addKeyColumns(s, "P.SFOSB", "D.SFVP", "D.IDPOG");
    // Per row, K is the listing with the largest SFKTC up to :DATUMDO for :SFVP. For a chunk,
    // `listing` builds the same thing for every security of the chunk.
    s << "FROM DOG D,  TRG T1" << ", POG P, OSB O"
      << k.listingAfterComma(", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC WHERE "
                             "KTC.DAN<= :DATUMDO  AND KTC.SFVP=:SFVP)   ) K",
                             "DATUMDO");
    addPosition(s, o, "D");
    // SFTRZ='1' here is the opposite of the purchase statement's test on T1.SFTRZ, so a trade is
    // never counted both as an issue purchase and as a purchase.
    s << "AND P.SFOSB=O.SFOSB" << "AND D.SFTRG=T1.SFTRG" << "AND D.ZPD>= :DATUMOD" << "AND D.ZPD<= :DATUMDO"
      << "AND D.SFDJV IN (" << o.sfdjvList << ")" << "AND D.SFVP=K.SFVP" << "AND (D.SFFIS IS NULL OR D.SFFIS<>'G')"
      << "AND D.SFPDG IN ('A','N')" << "AND T1.SFTRZ='1'";
    if (isVeruvi(o)) s << veruviFilterPiece("D");
    k.addGrouping(s, "P.SFOSB", "D.SFVP", "D.IDPOG");
    return s.text();
}

// In the Oracle form each row is divided by its own rate inside the SUM, so DOSPETJE is final. The
// other form returns the undivided sum with the rate as TECAJ, and `maturities` does the division.
QString maturityStatement(const FlowOptions& o) {
    SqlPieces s;
    if (o.oracle) {
        // Equivalent rewrite, not a fix: the rate day correlates on sfvp.sfvltnmn (= v1.sfvlt), found once per row.
        s << "SELECT ROUND(SUM(KPN.GLVOBR * Z.VP /" << "(SELECT max(v1.tcj) FROM vln v1" << "WHERE v1.sfvln = '0'"
          << "AND dan = (SELECT MAX (v2.dan) FROM vln v2" << "WHERE v2.dan <= kpn.zdndan AND v2.sfvln = '0'"
          << "AND v2.sfvlt=sfvp.sfvltnmn)" << "AND v1.sfvlt=sfvp.sfvltnmn)" << "), 0) DOSPETJE";
    } else {
        // Equivalent rewrite, not a fix: the rate day correlates on max(sfvp.sfvltnmn) (= v1.sfvlt), as above.
        s << "SELECT ROUND(SUM(KPN.GLVOBR * Z.VP), 0) DOSPETJE" << ",            (SELECT max(v1.tcj) FROM vln v1"
          << "WHERE v1.sfvln = '0'" << "AND dan = (SELECT MAX (v2.dan) FROM vln v2"
          << "WHERE v2.dan <= max(kpn.zdndan) AND v2.sfvln = '0'" << "AND v2.sfvlt=max(sfvp.sfvltnmn))"
          << "AND v1.sfvlt=max(sfvp.sfvltnmn))" << "TECAJ";
    }
    const KeyShape& k = o.shape;
    s << ", MAX(SFVP.SFGLVENT) SFGLVENT";
    k.addKeyColumns(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
    // KPN keeps, per security, only the rows at the latest ZDNDAN that lies between :DAN1 and
    // :DATUMDO. `step` binds :DAN1 to the period's month start, so only that stretch counts.
    s << "FROM DOG Z" << ", POG P, SFVP SFVP, OSB O"
      << ", (SELECT ZDNDAN, SFVP, GLVOBR FROM KPN K1 WHERE K1.ZDNDAN=(SELECT MAX(K2.ZDNDAN) FROM KPN K2 WHERE "
         "K2.ZDNDAN<= :DATUMDO AND K2.ZDNDAN >= :DAN1 AND K1.SFVP=K2.SFVP)) KPN"
      << k.listingAfterComma(", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC WHERE "
                             "KTC.DAN<= :DATUMDO AND KTC.SFVP=:SFVP)   ) K",
                             "DATUMDO");
    addPosition(s, o, "Z");
    // Only DOG rows of the largest IDOBD are summed; no trade-date range applies here, unlike the
    // other three statements.
    s << "AND P.SFOSB=O.SFOSB" << "AND Z.SFDJV IN (" << o.sfdjvList << ")" << "AND Z.SFVP=K.SFVP"
      << "AND Z.SFVP=KPN.SFVP" << "AND Z.SFVP=SFVP.SFVP" << "AND Z.DAN<= :DATUMDO" << "AND KPN.ZDNDAN>= :DAN1"
      << "AND KPN.ZDNDAN<= :DATUMDO" << "AND Z.IDOBD=(SELECT MAX(IDOBD) FROM OBD)"
      << "AND (Z.SFPDG IS NULL or Z.SFPDG<>'.')";
    if (isVeruvi(o)) s << veruviFilterPiece("Z");
    k.addGrouping(s, "P.SFOSB", "Z.SFVP", "Z.IDPOG");
    return s.text();
}

QString purchaseStatement(const FlowOptions& o) {
    SqlPieces s;
    s << "SELECT";
    if (o.euroPeriod) {
        // In the euro period, trades dated before :DATUMOD are also divided by TCJTVL.
        s << "ROUND(SUM(D.VP*D.GLVVLT/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END / CASE WHEN D.DAN< :DATUMOD  "
             "THEN D.TCJTVL ELSE 1 END   ), 2)  NAKUP";
        if (!isZoze(o)) {
            // Worked example of PROVIZIJA: LOT 100, GLVVLT 50, TCJVLT 1, SFDJV 'C', PVZPRJ 0.3,
            // PVZPLC 0.2. That gives 5000 × (0.3 + 0.2) × 0.01 = 25. PVZPRJ counts only for
            // activities 'C' and 'X'.
            s << ", ROUND(SUM(D.LOT*D.GLVVLT/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END *"
              << "(CASE WHEN D.SFDJV='C' THEN D.PVZPRJ ELSE 0.0 END+CASE WHEN D.SFDJV='X' THEN D.PVZPRJ ELSE 0.0 "
                 "END+D.PVZPLC)*0.01   / CASE WHEN D.DAN< :DATUMOD  THEN CASE WHEN D.TCJTVL=0 THEN 1 ELSE D.TCJTVL "
                 "END ELSE 1 END    ), 2) PROVIZIJA"
              << ", ROUND(SUM(D.LOT*D.GLVVLT/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END *D.PVZPLC*0.01), 2) "
                 "PROVIZIJA_PLACANA";
        } else {
            // PROVIZIJA_PSL is read by `readPurchase` only under the same condition that selects
            // it here, ZOZE in the euro period.
            s << ", ROUND(SUM(D.LOT*D.GLVVLT/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END *"
              << "(CASE WHEN D.SFDJV='C' THEN D.PVZPRJ ELSE 0.0 END+CASE WHEN D.SFDJV='X' THEN D.PVZPRJ ELSE 0.0 "
                 "END+D.PVZPLC)*0.01   / CASE WHEN D.DAN< :DATUMOD  THEN D.TCJTVL ELSE 1 END  ), 2)   PROVIZIJA"
              << ", ROUND(SUM(D.LOT*D.GLVVLT/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END *D.PVZPLC*0.01), 2) "
                 "PROVIZIJA_PLACANA"
              << ", SUM(STO.VRD) PROVIZIJA_PSL";
        }
    } else {
        s << "ROUND(SUM(D.VP*D.GLVVLT*D.TCJVLT), 0)  NAKUP"
          << ", ROUND(SUM(D.LOT*D.GLVVLT*D.TCJVLT*(CASE WHEN D.SFDJV='C' THEN D.PVZPRJ ELSE 0.0 END+ CASE WHEN "
             "D.SFDJV='X' THEN D.PVZPRJ ELSE 0.0 END+D.PVZPLC)*0.01), 2) PROVIZIJA"
          << ", ROUND(SUM(D.LOT*D.GLVVLT*D.TCJVLT*D.PVZPLC*0.01), 0) PROVIZIJA_PLACANA";
    }
    s << ", ROUND(SUM(PSL.PVZPRJDOD), 0) PROVIZIJAPSL";
    o.shape.addKeyColumns(s, "P.SFOSB", "D.SFVP", "D.IDPOG");
    s << "FROM  DOG D, PSL PSL, TRG T1" << ", POG P, OSB O";
    // STO is summed per IDPSL before the join, so the outer join at most pairs each PSL with one
    // row. It cannot multiply the trade rows inside the sums.
    if (isZoze(o)) s << ", (select idpsl, sum(tcjvlt*vrd) vrd from sto group by idpsl) STO";
    addPosition(s, o, "D");
    // Purchases also take SFPDG 'B', which the issue statement does not.
    s << "AND P.SFOSB=O.SFOSB" << "AND D.ZPD>= :DATUMOD" << "AND D.SFDJV IN (" << o.sfdjvList << ")"
      << "AND D.SFPDG IN ('A','N', 'B')";
    addExclusions(s, o);
    s << "AND D.ZPD<= :DATUMDO" << "AND D.SFTRG=T1.SFTRG" << "AND (T1.SFTRZ IS NULL OR T1.SFTRZ<>'1')"
      << "AND (D.SFFIS IS NULL OR D.SFFIS<>'G')"
      << "AND D.IDPSL=PSL.IDPSL  AND (PSL.PTFVP IS NULL OR PSL.PTFVP<>'N' )";
    // The (+) outer join keeps trades whose PSL has no STO row; their STO.VRD is NULL, which SUM
    // skips.
    if (isZoze(o)) s << "AND PSL.IDPSL=STO.IDPSL(+)";
    if (isVeruvi(o)) s << veruviFilterPiece("D");
    o.shape.addGrouping(s, "P.SFOSB", "D.SFVP", "D.IDPOG");
    return s.text();
}

// The sale statement has no market join, so sales on any market count. ABS here and `fabs` in
// `sales` leave PRODAJA non-negative whatever the sign of the summed VP.
QString saleStatement(const FlowOptions& o) {
    SqlPieces s;
    s << "SELECT";
    if (o.euroPeriod)
        s << "ROUND(ABS(SUM(D.VP*D.GLVVLT/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END / CASE WHEN D.DAN< :DATUMOD  "
             "THEN (CASE WHEN D.TCJTVL=0 THEN 1 ELSE D.TCJTVL END) ELSE 1 END )   ), 2)  PRODAJA";
    else
        s << "ROUND(ABS(SUM(D.VP*(D.GLVVLT)*D.TCJVLT)), 2)  PRODAJA";
    o.shape.addKeyColumns(s, "P.SFOSB", "D.SFVP", "D.IDPOG");
    s << "FROM  DOG D, PSL PSL" << ", POG P, OSB O";
    addPosition(s, o, "D");
    s << "AND P.SFOSB=O.SFOSB" << "AND D.ZPD >= :DATUMOD"
      << "AND D.SFDJV IN (" << o.sfdjvList << ")" << "AND D.SFPDG IN ('a','P', 'b', '{')";
    addExclusions(s, o);
    s << "AND D.ZPD <= :DATUMDO" << "AND D.IDPSL=PSL.IDPSL  AND (PSL.PTFVP IS NULL OR PSL.PTFVP<>'N' )"
      << "AND (D.SFFIS IS NULL OR D.SFFIS<>'G')";
    if (isVeruvi(o)) s << veruviFilterPiece("D");
    o.shape.addGrouping(s, "P.SFOSB", "D.SFVP", "D.IDPOG");
    return s.text();
}

} // namespace flows

// The shape stays at its default of 0 places, one position per statement; only the constructor
// widens it.
FlowOptions PeriodFlows::optionsFrom(const ReportRun& run) {
    FlowOptions o;
    o.client = run.client();
    o.sfdjvList = run.activities;
    o.sfdogExclusionList = run.reference.documentTypeExclusions;
    o.idpogExclusionList = run.reference.contractExclusions;
    o.euroPeriod = run.euroPeriod;
    o.oracle = run.reference.oracle;
    return o;
}

PeriodFlows::PeriodFlows(const ReportRun& run, const Context& ctx, QString* lastStatement)
    : run_(run), ctx_(ctx), lastStatement_(lastStatement), options_(optionsFrom(run)), qIssue_(ctx.db),
      qMaturity_(ctx.db), qPurchase_(ctx.db), qSale_(ctx.db) {
    // This must run before the four text builders, since `places` decides whether each text uses
    // parameters or key lists.
    if (!run.perRowStatements) options_.shape.places = run.chunkPlaces;
    issueText_ = flows::issueStatement(options_);
    maturityText_ = flows::maturityStatement(options_);
    purchaseText_ = flows::purchaseStatement(options_);
    saleText_ = flows::saleStatement(options_);
}

template <typename Read>
void PeriodFlows::step(const char* number, store::Query& query, const char* traceName, const QString& text,
                       const PositionKey* position, const PositionChunk* chunk, Read&& read) {
    // The text goes to `lastStatement_` before anything can fail, so a caller that catches the
    // error still sees which statement it was.
    const PeriodValues& period = run_.period;
    *lastStatement_ = text;
    try {
        query.setSql(text);
        ctx_.trace.write(QLatin1String(traceName), text);
        // For a chunk, the three id lists are bound; for one position, the three ids. The dates
        // are bound for every statement, though only the maturity statement names :DAN1 and it
        // does not name :DATUMOD.
        if (chunk) {
            options_.shape.bind(query, *chunk);
        } else {
            query.bindInt(QStringLiteral("SFOSB"), position->clientId);
            query.bindInt(QStringLiteral("SFVP"), position->securityId);
            query.bindInt(QStringLiteral("IDPOG"), position->contractId);
        }
        query.bindDate(QStringLiteral("DATUMOD"), period.from);
        query.bindDate(QStringLiteral("DATUMDO"), period.to);
        query.bindDate(QStringLiteral("DAN1"), period.monthStart);
        for (query.open(); !query.eof(); query.next()) {
            read();
            // A per-row statement has no GROUP BY, so it yields one aggregate row. An empty result
            // calls `read` zero times and leaves the result at its zeros.
            if (!chunk) break;
        }
        query.close();
    } catch (const store::SqlError&) {
        // The message joins the step number and the text with a CR; the rethrow lets the caller
        // end the run.
        ctx_.op.showMessage(QLatin1String(number) + QChar(13) + text);
        throw;
    }
}

template <typename Read>
FlowResult PeriodFlows::result(const char* number, store::Query& query, const char* traceName, const QString& text,
                               const PositionKey& position, Read&& read) {
    // A position with no rows in the chunk's results gets a default FlowResult (all zeros, empty
    // unit) from `value`. Its maturities then become 0 because the unit is not '%'.
    if (!options_.shape.perRow()) {
        *lastStatement_ = text; // the statement whose values the position takes
        return chunkResults_.value(idsOf(position));
    }
    FlowResult r;
    step(number, query, traceName, text, &position, nullptr, [&] { read(r); });
    return r;
}

namespace {
void readIssue(const store::Query& q, FlowResult& r) { r.issue = q.number(QStringLiteral("IZDAJA")); }

void readMaturity(const store::Query& q, FlowResult& r, bool oracle) {
    r.maturity = q.number(QStringLiteral("DOSPETJE"));
    // TECAJ exists only in the non-Oracle text, so reading it under the Oracle form would ask for
    // a missing column.
    if (!oracle) r.maturityRate = q.number(QStringLiteral("TECAJ"));
    r.principalUnit = q.text(QStringLiteral("SFGLVENT")).trimmed();
}

void readPurchase(const store::Query& q, FlowResult& r, bool settlementCosts) {
    r.purchase = q.number(QStringLiteral("NAKUP"));
    r.commission = q.number(QStringLiteral("PROVIZIJA"));
    if (settlementCosts) r.settlementCosts = q.number(QStringLiteral("PROVIZIJA_PSL"));
}

void readSale(const store::Query& q, FlowResult& r) { r.sale = q.number(QStringLiteral("PRODAJA")); }
} // namespace

void PeriodFlows::prepare(const PositionChunk& chunk) {
    // An empty chunk would bind empty key lists, so it runs nothing. Results add to those of
    // earlier chunks until `forget`.
    if (options_.shape.perRow() || chunk.isEmpty()) return;
    const bool oracle = options_.oracle;
    const bool settlementCosts = options_.client.zozeRules && options_.euroPeriod;
    // Each statement writes its own fields into the shared entry for a position's ids, so after
    // the four steps one FlowResult holds all flows of that position.
    step("3.2", qIssue_, "_32.sql", issueText_, nullptr, &chunk,
         [&] { readIssue(qIssue_, chunkResults_[readIds(qIssue_)]); });
    step("3.3", qMaturity_, "_33.sql", maturityText_, nullptr, &chunk,
         [&] { readMaturity(qMaturity_, chunkResults_[readIds(qMaturity_)], oracle); });
    step("3.4", qPurchase_, "_34.sql", purchaseText_, nullptr, &chunk,
         [&] { readPurchase(qPurchase_, chunkResults_[readIds(qPurchase_)], settlementCosts); });
    step("3.5", qSale_, "_35.sql", saleText_, nullptr, &chunk,
         [&] { readSale(qSale_, chunkResults_[readIds(qSale_)]); });
}

void PeriodFlows::issuePurchases(const PositionKey& position, FlowValues& values) {
    const FlowResult r =
        result("3.2", qIssue_, "_32.sql", issueText_, position, [&](FlowResult& f) { readIssue(qIssue_, f); });
    values.issuePurchases = RoundToUnits(r.issue);
}

void PeriodFlows::maturities(const PositionKey& position, FlowValues& values) {
    const FlowResult r = result("3.3", qMaturity_, "_33.sql", maturityText_, position,
                                [&](FlowResult& f) { readMaturity(qMaturity_, f, options_.oracle); });
    double amount = RoundToUnits(r.maturity);
    // Only securities whose principal is stated in percent have maturities.
    if (r.principalUnit != QLatin1String("%") || amount == 0) {
        values.maturities = 0;
        return;
    }
    if (!options_.oracle) {
        if (r.maturityRate == 0 || !std::isfinite(r.maturityRate)) {
            throw MissingRate(QStringLiteral("zapadlih glavnic"), position.securityId, position.isin,
                              run_.period.from, run_.period.to);
        }
        // Worked example: DOSPETJE 12000 with TECAJ 1.2 gives 10000. The amount is rounded both
        // before and after the division.
        amount = RoundToUnits(amount / r.maturityRate);
    }
    values.maturities = amount;
}

void PeriodFlows::purchases(const PositionKey& position, FlowValues& values) {
    const bool settlementCosts = options_.client.zozeRules && options_.euroPeriod;
    const FlowResult r = result("3.4", qPurchase_, "_34.sql", purchaseText_, position,
                                [&](FlowResult& f) { readPurchase(qPurchase_, f, settlementCosts); });
    values.purchases = RoundToUnits(r.purchase);
    double commission = RoundToUnits(r.commission);
    // Commission and settlement costs are rounded separately and then added, so the sum can differ
    // from rounding their total.
    if (settlementCosts) commission += RoundToUnits(r.settlementCosts);
    values.commission = commission;
}

void PeriodFlows::sales(const PositionKey& position, FlowValues& values) {
    const FlowResult r =
        result("3.5", qSale_, "_35.sql", saleText_, position, [&](FlowResult& f) { readSale(qSale_, f); });
    values.sales = RoundToUnits(std::fabs(r.sale));
}
