#include "run/ReportNumber.h"

#include "run/StepErrors.h"
#include "store/Query.h"
#include "store/RunRegister.h"
#include "store/SqlPieces.h"
#include "store/WorkTableWriter.h"
#include "store/WorkTables.h"

// Old name: VrniNovIdPor.
qint64 nextReportNumber(const Context& ctx) {
    // The highest number of the report rows and of the run register (numbers of runs that left no
    // report rows are not given again); a value that is not a whole number stops here.
    return showingStatementOnFailure(ctx.op, [&] { return store::followingReportNumber(ctx.db); });
}

QString detailRowsStatement(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT * FROM TEMP_TEVRA1 " << " WHERE " << reportNumberCondition(idPor);
    return s.text();
}

// Old name: DolociIdPor.
qint64 prepareReportRun(const Context& ctx) {
    const qint64 number = nextReportNumber(ctx);
    showingStatementOnFailure(ctx.op, [&] {
        store::WorkTableWriter detail(ctx.db, QStringLiteral("TEMP_TEVRA1"));
        detail.open(detailRowsStatement(number));
    });
    return number;
}
