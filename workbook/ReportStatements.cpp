#include "workbook/ReportStatements.h"
#include "store/WorkTables.h"

namespace reportout {

QString reportRowsByName(qint64 idPor) {
    return QStringLiteral(" SELECT * FROM  TEMP_TEVRA ") + QStringLiteral(" WHERE ") + reportNumberCondition(idPor) +
           QStringLiteral(" ORDER BY K16 ");
}

} // namespace reportout
