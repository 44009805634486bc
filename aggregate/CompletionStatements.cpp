/*
 * Builds the SQL of the completion step from SqlPieces. The statements cover the report rows to
 * visit, the issuer look-up, income and gross dividends per report row, the securities that have
 * deals or dividends in the period, and the count of direct-investment holdings. The income and
 * dividend statements share addRowFilter, so both select deals by the same rules. A non-zero
 * `places` swaps each single :SFVP or :SFOSB parameter for a key list, adds KEY_SFVP and KEY_SFOSB
 * columns and groups by security and client, so one statement answers a whole chunk.
 */
#include "aggregate/CompletionStatements.h"
#include "rules/ClientVariants.h"
#include "store/KeyList.h"
#include "store/SqlPieces.h"
#include "store/WorkTables.h"

namespace completion {

namespace {

// Builds the IN condition over the parameters SFVP_1.. that store::KeyList provides for `places`
// keys.
QString securitiesIn(int places, const char* column) {
    return store::KeyList(QStringLiteral("SFVP"), places).in(QLatin1String(column));
}
QString clientsIn(int places, const char* column) {
    return store::KeyList(QStringLiteral("SFOSB"), places).in(QLatin1String(column));
}

/// "column IN (the contracts of the clients :SFOSB_1..)": implied by the join with POG P and the
/// client list, it lets an engine reach the deals (or holdings) by the chunk's contracts instead of
/// walking every deal of the period.
QString contractsOfClients(int places, const char* column) {
    return QLatin1String(column) + QStringLiteral(" IN (SELECT P2.IDPOG FROM POG P2 WHERE ") + clientsIn(places, "P2.SFOSB") + u')';
}

/// The deal's activity and its settlement in the period (parameters DATUMOD, DATUMDO), joined to
/// what comes before by `keyword`.
void addDealActivityAndPeriod(SqlPieces& s, const QString& sfdjvList, const char* keyword = " AND") {
    // `keyword` is " WHERE" when these pieces open the condition, as in securitiesWithIncomeDeals,
    // and " AND" when they follow others.
    s << keyword << " D.SFDJV IN (" << sfdjvList << ")  ";
    s << " AND D.ZPD >= :DATUMOD ";
    s << " AND D.ZPD <= :DATUMDO ";
}

/// The deal's kind: settled ('=' or '@') and not a 'G' deal.
void addDealKind(SqlPieces& s) {
    s << " AND D.SFPDG IN ('=', '@') ";
    // The IS NULL test is needed because SFFIS<>'G' alone is not true for a NULL SFFIS, which
    // would drop those deals.
    s << " AND (D.SFFIS IS NULL OR D.SFFIS<>'G') ";
}

/// A KPN row's dividend falls in the period.
const char* const kDividendInPeriod = "PRVDAN>= :DATUMOD AND ZDNDAN <= :DATUMDO";

/// The pieces that follow each income and dividend statement's own WHERE pieces.
void addRowFilter(SqlPieces& s, const IncomeFilter& f) {
    // securityCondition has already opened the WHERE, so every piece here starts with AND.
    s << " AND D.IDPOG=P.IDPOG ";
    addDealActivityAndPeriod(s, f.sfdjvList);
    if (f.sectorGroup) {
        // Relies on the caller having put OSB O in the FROM list whenever sectorGroup is set.
        s << " AND P.SFOSB=O.SFOSB ";
        // The clients of the report row itself: those whose detail rows were grouped into it.
        s << " AND P.SFOSB IN (SELECT T.SFOSB FROM TEMP_TEVRA1 T WHERE " << reportNumberCondition(f.idPor, "T")
          << " AND COALESCE(T.OBLIKA,'')=:OBLIKA AND COALESCE(T.SEKTORIZACIJA,'')=:SEKTOR"
             " AND COALESCE(T.K15,'')=:K15 AND COALESCE(T.K313,'')=:K313 AND COALESCE(T.K25,'')=:K25";
        // K16 is matched only when it is a grouping key, as in sectorGroupRows, which groups by
        // K16 only when client names are kept.
        if (f.keyHasClientName) s << " AND COALESCE(T.K16,'')=:K16";
        s << ")";
    } else if (f.places) {
        // Only the client group uses key lists: the chunk's clients, and their contracts as a
        // second condition on the deal.
        s << " AND " << clientsIn(f.places, "P.SFOSB") << " ";
        s << " AND " << contractsOfClients(f.places, "D.IDPOG") << " ";
    } else {
        s << " AND P.SFOSB=:SFOSB ";
    }
    addDealKind(s);
    if (f.sectorGroup && f.veruvi) s << " " << veruviFilterPiece("D") << " ";
    // The grouping gives one row per security and client pair, which readChunk keys by KEY_SFVP
    // and KEY_SFOSB.
    if (f.places) s << " GROUP BY D.SFVP, P.SFOSB";
}

/// The row's security, or the securities of the key list.
QString securityCondition(const IncomeFilter& f) {
    return f.places ? QStringLiteral(" WHERE ") + securitiesIn(f.places, "D.SFVP") + u' ' : QStringLiteral(" WHERE D.SFVP=:SFVP ");
}

} // namespace

QString reportRows(qint64 idPor, const QString& identityColumn) {
    SqlPieces s(SqlPieces::AsWritten);
    // The identity column follows T.*, so it can be read by the name the caller passes.
    s << "SELECT T.*, " << identityColumn << " FROM TEMP_TEVRA T " << " WHERE " << reportNumberCondition(idPor);
    return s.text();
}

QString issuerStatement(int places) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT O.MTS     MTS ";
    s << ", O.NZV       NZV ";
    s << ", S.CFI       VRSTA_PAPIRJA";
    s << ", S.KRT       OZNAKA_PAPIRJA";
    s << ", S.LOTEMS    IZDANIH_LOTOV";
    s << ", V.ST        VALUTA_NOMINALE";
    s << ", S.GLVNMN    NOMINALNA_VREDNOST";
    s << ", O.SFSOS     SIFSIF_IZDAJATELJA";
    s << ", O.SEKTORIZACIJA   SEKTOR_IZDAJATELJA ";
    // KEY_SFVP is added only for the key list, so readIssuers can tell which security a row
    // belongs to.
    if (places) s << ", S.SFVP KEY_SFVP ";
    s << " FROM SFVP S, OSB O, VLT V ";
    if (places) s << " WHERE " << securitiesIn(places, "S.SFVP") << " ";
    else s << " WHERE S.SFVP=:SFVP ";
    // Inner joins: a security without a matching OSB or VLT row yields no row and so the empty
    // issuer values.
    s << "   AND S.SFOSBIZD=O.SFOSB ";
    s << "   AND S.SFVLTNMN=V.SFVLT ";
    return s.text();
}

QString incomeStatement(const IncomeFilter& filter, bool euroPeriod) {
    SqlPieces s(SqlPieces::AsWritten);
    if (euroPeriod)
        s << " SELECT  MAX(D.TCJVLT) TCJVLT, max(d.idpog) idpog, ROUND(SUM(case when "
             "d.sfglvent ='%' then (d.obrvlt * d.lot) else d.got end/CASE WHEN D.TCJVLT=0 "
             "THEN 1 ELSE D.TCJVLT END ), 2) DOHODEK ";
    else
        s << " SELECT  MAX(D.TCJVLT) TCJVLT, max(d.idpog) idpog, ROUND(SUM(D.GOT*D.TCJVLT), 2) DOHODEK ";
    if (filter.places) s << ", D.SFVP KEY_SFVP, P.SFOSB KEY_SFOSB ";
    s << " FROM DOG D  ";
    s << ", POG P ";
    if (filter.sectorGroup) s << ", OSB O ";
    s << securityCondition(filter);
    addRowFilter(s, filter);
    return s.text();
}

QString dividendStatement(const IncomeFilter& filter) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT SUM(D.LOT * K.OBROBRBRT) BRUTODIVIDENDE  ";
    s << ", SUM(D.LOT * (K.OBROBRBRT - STRTUJ - OBROBR) ) DAVEK ";
    if (filter.places) s << ", D.SFVP KEY_SFVP, P.SFOSB KEY_SFOSB ";
    s << " FROM DOG D  ";
    s << ", POG P ";
    if (filter.places)
        s << ", (SELECT OBROBRBRT, STRTUJ, OBROBR,  SFVP FROM KPN WHERE " << securitiesIn(filter.places, "SFVP")
          << " AND " << kDividendInPeriod << ") K ";
    else
        s << ", (SELECT OBROBRBRT, STRTUJ, OBROBR,  SFVP FROM KPN WHERE SFVP= :SFVP AND " << kDividendInPeriod << ") K ";
    if (filter.sectorGroup) s << ", OSB O ";
    s << securityCondition(filter);
    // Each deal of a security is counted once per KPN row of that security in the period,
    // multiplying its lots by that row's OBROBRBRT.
    s << " AND D.SFVP = K.SFVP ";
    addRowFilter(s, filter);
    return s.text();
}

QString securitiesWithIncomeDeals(const QString& sfdjvList) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT DISTINCT D.SFVP KEY_SFVP FROM DOG D ";
    addDealActivityAndPeriod(s, sfdjvList, " WHERE");
    addDealKind(s);
    return s.text();
}

QString securitiesWithDividends() {
    SqlPieces s(SqlPieces::AsWritten);
    // No client or deal conditions: any KPN row of the period puts its security in the list.
    s << " SELECT DISTINCT SFVP KEY_SFVP FROM KPN WHERE " << kDividendInPeriod;
    return s.text();
}

QString directInvestmentStatement(const QString& sfdjvList, bool veruvi, int places) {
    SqlPieces s(SqlPieces::AsWritten);
    // Counts the holding records that meet all conditions below.
    s << " SELECT COUNT(Z.IDPOG) AS NEPOSREDNE_NALOZBE ";
    if (places) s << ", Z.SFVP KEY_SFVP, P.SFOSB KEY_SFOSB ";
    s << " FROM VPSHST Z, SFVP S, FIN F ";
    s << ", POG P, OSB O ";
    s << " WHERE ";
    // Holdings are taken as of the last day of the period only, so DATUMOD is not a parameter
    // here.
    s << " Z.DAN = :DATUMDO ";
    s << " AND Z.IDPOG=P.IDPOG ";
    s << " AND Z.SFDJV IN (" << sfdjvList << ")  ";
    if (places) s << " AND " << clientsIn(places, "P.SFOSB") << " AND " << contractsOfClients(places, "Z.IDPOG") << " ";
    else s << " AND P.SFOSB=:SFOSB ";
    s << " AND P.SFOSB=O.SFOSB ";
    s << " AND Z.SFVP=S.SFVP ";
    s << " AND S.SFFIN=F.SFFIN  ";
    if (places) s << " AND " << securitiesIn(places, "Z.SFVP");
    else s << " AND Z.SFVP=:SFVP";
    s << " AND F.SFLST='L'  ";
    // A holding must be at least a tenth of the lots issued. Example: LOTEMS 1000 passes a holding
    // of 100 and refuses 99.9.
    s << " AND Z.LOT >= 0.1*S.LOTEMS ";
    if (veruvi) s << " " << veruviFilterPiece("Z") << " ";
    if (places) s << " GROUP BY Z.SFVP, P.SFOSB";
    return s.text();
}

} // namespace completion
