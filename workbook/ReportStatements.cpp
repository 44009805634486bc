/*
 * Builds the SELECT that gives writeRows one report number's TEMP_TEVRA rows, ordered by K16.
 */
#include "workbook/ReportStatements.h"
#include "store/SqlPieces.h"
#include "store/WorkTables.h"

namespace reportout {

QString reportRowsByName(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT * FROM  TEMP_TEVRA " << " WHERE " << reportNumberCondition(idPor) << " ORDER BY K16 ";
    return s.text();
}

} // namespace reportout
