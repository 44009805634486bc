/*
 * Builds the SQL of the grouping step on the work tables: deleting and opening a report's rows in
 * TEMP_TEVRA, and two aggregating SELECTs over the detail rows in TEMP_TEVRA1. Detail rows of the
 * sector families are grouped per sector, and all other rows per client; groupReportRows runs the
 * sector statement first, then the client statement. When `withoutClientName` is set, K16 leaves
 * the GROUP BY and is read as MAX(K16), so rows that differ only in K16 fall into one report row.
 */
#include "aggregate/GroupingStatements.h"
#include "rules/ReportGroups.h"
#include "store/SqlPieces.h"
#include "store/WorkTables.h"

namespace grouping {

namespace {
QString k16Piece(bool withoutClientName) {
    // Without the MAX, K16 must be a GROUP BY column for the statement to be valid, which both
    // GROUP BY texts below keep.
    return withoutClientName ? QStringLiteral(",MAX(K16) K16 ") : QStringLiteral(",K16 K16 ");
}

} // namespace

QString deleteReportRows(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "DELETE FROM TEMP_TEVRA " << " WHERE " << reportNumberCondition(idPor);
    return s.text();
}

QString reportRows(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT * FROM TEMP_TEVRA " << " WHERE " << reportNumberCondition(idPor);
    return s.text();
}

QString sectorGroupRows(qint64 idPor, bool withoutClientName) {
    SqlPieces s(SqlPieces::AsWritten);
    // Columns outside the GROUP BY are taken as MAX or SUM. SFOSB here is the largest client
    // number of the sector's rows, not one client of its own.
    s << "SELECT  MAX(DATUM) DATUM " << ", MAX(CTRL) CTRL" << ",MAX(IDPOR) IDPOR" << ",MAX(SFOSB) SFOSB"
      << ",MAX(SFVP) SFVP" << ",MAX(SFSOS) SFSOS" << ",K15 K15 " << ",MAX(K11) K11 " << ",MAX(K12) K12 "
      << ",MAX(K13) K13 " << ",MAX(K14) K14 " << k16Piece(withoutClientName) << ",MAX(K17) K17" << ",MAX(K21) K21"
      << ",K25 K25" << ",SUM(K31) K31" << ",SUM(K32) K32" << ",SUM(K33) K33" << ",SUM(K34) K34" << ",SUM(K35) K35"
      << ",SUM(K37) K37 " << ",SUM(K39) K39 " << ",SUM(K310) K310 " << ",SUM(K311) K311 " << ",SUM(ZACLOT) ZACLOT "
      << ",K313 K313 " << ",SEKTORIZACIJA SEKTORIZACIJA " << ",OBLIKA OBLIKA";
    s << " FROM TEMP_TEVRA1 ";
    s << " WHERE " << reportNumberCondition(idPor);
    s << " AND " << sectorFamilyCondition() << "  ";
    // Detail rows with a NULL OBLIKA go into neither statement and so into no report row.
    s << " AND OBLIKA IS NOT NULL";
    // The columns of reportGroupColumns(true, ...), as the statement has always spelled them.
    s << (withoutClientName ? " GROUP BY  OBLIKA, SEKTORIZACIJA, K15, K313, K25 "
                            : " GROUP BY  OBLIKA, SEKTORIZACIJA, K15, K16, K313, K25  ");
    return s.text();
}

QString clientGroupRows(qint64 idPor, bool withoutClientName) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT  MAX(DATUM) DATUM " << ", MAX(CTRL) CTRL " << ",MAX(IDPOR) IDPOR " << ",SFOSB SFOSB "
      << ",MAX(SFVP) SFVP" << ",MAX(SFSOS) SFSOS " << ",K15 K15 " << ",MAX(K11) K11 " << ",MAX(K12) K12 "
      << ",MAX(K13) K13 " << ",MAX(K14) K14 " << k16Piece(withoutClientName) << ",MAX(K17) K17 " << ",MAX(K21) K21 "
      << ",K25 K25 " << ",SUM(K31) K31 " << ",SUM(K32) K32 " << ",SUM(K33) K33 " << ",SUM(K34) K34 "
      << ",SUM(K35) K35 " << ",SUM(K37) K37 " << ",SUM(K39) K39 " << ",MAX(K310) K310 " << ",SUM(K311) K311 "
      << ",SUM(ZACLOT) ZACLOT " << ",K313 K313 " << ",MAX(SEKTORIZACIJA) SEKTORIZACIJA " << ",OBLIKA OBLIKA ";
    s << " FROM TEMP_TEVRA1 ";
    s << " WHERE " << reportNumberCondition(idPor);
    // Detail rows of clients without a sector belong here too: NOT (...) alone is not true for a NULL sector.
    // The client grouping has always written two blanks before the last family.
    s << " AND (SEKTORIZACIJA IS NULL OR NOT " << sectorFamilyCondition("  OR ") << ")  ";
    s << " AND OBLIKA IS NOT NULL ";
    // The columns of reportGroupColumns(false, ...), as the statement has always spelled them.
    s << (withoutClientName ? " GROUP BY   SFOSB, OBLIKA,  K15, K313, K25 "
                            : " GROUP BY  SFOSB, OBLIKA,  K15, K16, K313, K25  ");
    return s.text();
}

} // namespace grouping
