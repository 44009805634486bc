#include "aggregate/GroupingStatements.h"
#include "rules/ReportGroups.h"
#include "store/WorkTables.h"

namespace grouping {

namespace {
QString k16Piece(bool withoutClientName) {
    return withoutClientName ? QStringLiteral(",MAX(K16) K16 ") : QStringLiteral(",K16 K16 ");
}
} // namespace

QString deleteReportRows(qint64 idPor) {
    return QStringLiteral("DELETE FROM TEMP_TEVRA ") + QStringLiteral(" WHERE ") + reportNumberCondition(idPor);
}

QString reportRows(qint64 idPor) {
    return QStringLiteral("SELECT * FROM TEMP_TEVRA ") + QStringLiteral(" WHERE ") + reportNumberCondition(idPor);
}

QString sectorGroupRows(qint64 idPor, bool withoutClientName) {
    QString s;
    s += QStringLiteral("SELECT  MAX(DATUM) DATUM ");
    s += QStringLiteral(", MAX(CTRL) CTRL");
    s += QStringLiteral(",MAX(IDPOR) IDPOR");
    s += QStringLiteral(",MAX(SFOSB) SFOSB");
    s += QStringLiteral(",MAX(SFVP) SFVP");
    s += QStringLiteral(",MAX(SFSOS) SFSOS");
    s += QStringLiteral(",K15 K15 ");
    s += QStringLiteral(",MAX(K11) K11 ");
    s += QStringLiteral(",MAX(K12) K12 ");
    s += QStringLiteral(",MAX(K13) K13 ");
    s += QStringLiteral(",MAX(K14) K14 ");
    s += k16Piece(withoutClientName);
    s += QStringLiteral(",MAX(K17) K17");
    s += QStringLiteral(",MAX(K21) K21");
    s += QStringLiteral(",K25 K25");
    s += QStringLiteral(",SUM(K31) K31");
    s += QStringLiteral(",SUM(K32) K32");
    s += QStringLiteral(",SUM(K33) K33");
    s += QStringLiteral(",SUM(K34) K34");
    s += QStringLiteral(",SUM(K35) K35");
    s += QStringLiteral(",SUM(K37) K37 ");
    s += QStringLiteral(",SUM(K39) K39 ");
    s += QStringLiteral(",SUM(K310) K310 ");
    s += QStringLiteral(",SUM(K311) K311 ");
    s += QStringLiteral(",SUM(ZACLOT) ZACLOT ");
    s += QStringLiteral(",K313 K313 ");
    s += QStringLiteral(",SEKTORIZACIJA SEKTORIZACIJA ");
    s += QStringLiteral(",OBLIKA OBLIKA");
    s += QStringLiteral(" FROM TEMP_TEVRA1 ");
    s += QStringLiteral(" WHERE ") + reportNumberCondition(idPor);
    s += QStringLiteral(" AND ") + sectorFamilyCondition() + QStringLiteral("  ");
    s += QStringLiteral(" AND OBLIKA IS NOT NULL");
    s += QStringLiteral(" GROUP BY  ") + reportGroupColumns(true, withoutClientName).join(QStringLiteral(", ")) + u' ';
    return s;
}

QString clientGroupRows(qint64 idPor, bool withoutClientName) {
    QString s;
    s += QStringLiteral("SELECT  MAX(DATUM) DATUM ");
    s += QStringLiteral(", MAX(CTRL) CTRL ");
    s += QStringLiteral(",MAX(IDPOR) IDPOR ");
    s += QStringLiteral(",SFOSB SFOSB ");
    s += QStringLiteral(",MAX(SFVP) SFVP");
    s += QStringLiteral(",MAX(SFSOS) SFSOS ");
    s += QStringLiteral(",K15 K15 ");
    s += QStringLiteral(",MAX(K11) K11 ");
    s += QStringLiteral(",MAX(K12) K12 ");
    s += QStringLiteral(",MAX(K13) K13 ");
    s += QStringLiteral(",MAX(K14) K14 ");
    s += k16Piece(withoutClientName);
    s += QStringLiteral(",MAX(K17) K17 ");
    s += QStringLiteral(",MAX(K21) K21 ");
    s += QStringLiteral(",K25 K25 ");
    s += QStringLiteral(",SUM(K31) K31 ");
    s += QStringLiteral(",SUM(K32) K32 ");
    s += QStringLiteral(",SUM(K33) K33 ");
    s += QStringLiteral(",SUM(K34) K34 ");
    s += QStringLiteral(",SUM(K35) K35 ");
    s += QStringLiteral(",SUM(K37) K37 ");
    s += QStringLiteral(",SUM(K39) K39 ");
    s += QStringLiteral(",MAX(K310) K310 ");
    s += QStringLiteral(",SUM(K311) K311 ");
    s += QStringLiteral(",SUM(ZACLOT) ZACLOT ");
    s += QStringLiteral(",K313 K313 ");
    s += QStringLiteral(",MAX(SEKTORIZACIJA) SEKTORIZACIJA ");
    s += QStringLiteral(",OBLIKA OBLIKA ");
    s += QStringLiteral(" FROM TEMP_TEVRA1 ");
    s += QStringLiteral(" WHERE ") + reportNumberCondition(idPor);
    // Detail rows of clients without a sector belong here too: NOT (...) alone is not true for a NULL sector.
    s += QStringLiteral(" AND (SEKTORIZACIJA IS NULL OR NOT ") + sectorFamilyCondition() + QStringLiteral(")  ");
    s += QStringLiteral(" AND OBLIKA IS NOT NULL ");
    s += QStringLiteral(" GROUP BY  ") + reportGroupColumns(false, withoutClientName).join(QStringLiteral(", ")) + u' ';
    return s;
}

} // namespace grouping
