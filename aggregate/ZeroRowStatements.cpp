/*
 * Builds the text of the zero-row step's three statements, each ending with the condition that
 * limits it to report number idPor; nothing here runs them.
 */
#include "aggregate/ZeroRowStatements.h"
#include "store/SqlPieces.h"
#include "store/WorkTables.h"

namespace zerorows {

// The delete needs all five amount columns at exactly 0, so a row with any nonzero amount stays.
QString deleteZeroRows(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "DELETE FROM TEMP_TEVRA " << "WHERE  K34=0 AND K35=0 AND  K31=0 AND K37=0 AND K311=0  " << " AND "
      << reportNumberCondition(idPor);
    return s.text();
}

// A row with K311 above 0 never matches the delete, so this lift only touches rows that stay.
QString liftClosingValue(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "UPDATE TEMP_TEVRA " << "SET K37=1" << " " << "WHERE  K37=0 AND K311>0  " << " AND "
      << reportNumberCondition(idPor);
    return s.text();
}

QString liftOpeningValue(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "UPDATE TEMP_TEVRA " << "SET K31=1" << " " << "WHERE  K31=0 AND ZACLOT>0  " << " AND "
      << reportNumberCondition(idPor);
    return s.text();
}

} // namespace zerorows
