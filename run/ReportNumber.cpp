#include "run/ReportNumber.h"

#include "run/Dates.h"
#include "run/StepErrors.h"
#include "store/Query.h"
#include "store/RunRegister.h"
#include "store/SqlPieces.h"
#include "store/WorkTableWriter.h"
#include "store/WorkTables.h"

PeriodValues periodValues(const QDate& from, const QDate& to, const QDate& euroChangeoverDate) {
    PeriodValues p;
    p.PeriodFrom = from;
    p.PeriodTo = to;
    const int y = from.year();
    const int m = from.month();
    p.MonthStart = QDate(y, m, 1);
    p.MonthEnd = QDate(y, m, DaysInMonth(y, m));
    p.PeriodCode = QString::asprintf("%4.4d%2.2d", y, m);
    const int py = m == 1 ? y - 1 : y;
    const int pm = m == 1 ? 12 : m - 1;
    p.PriorClose = QDate(py, pm, DaysInMonth(py, pm));
    if (euroChangeoverDate.isValid() && from == euroChangeoverDate) p.PriorClose = from;
    return p;
}

// Old name: VrniNovIdPor.
qint64 nextReportNumber(Context& ctx) {
    ctx.state.IdPor = 1;
    // The highest number of the report rows and of the run register (numbers of runs that left no
    // report rows are not given again); a value that is not a whole number stops here.
    showingStatementOnFailure(ctx.op, [&] { ctx.state.IdPor = store::followingReportNumber(ctx.db); });
    ctx.op.stateChanged();
    return ctx.state.IdPor;
}

QString detailRowsStatement(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT * FROM TEMP_TEVRA1 " << " WHERE " << reportNumberCondition(idPor);
    return s.text();
}

// Old name: DolociIdPor.
void prepareReportRun(Context& ctx, const QDate& from, const QDate& to) {
    ctx.state.period = periodValues(from, to, ctx.state.EuroChangeoverDate);
    nextReportNumber(ctx);
    showingStatementOnFailure(ctx.op, [&] {
        store::WorkTableWriter detail(ctx.db, QStringLiteral("TEMP_TEVRA1"));
        detail.open(detailRowsStatement(ctx.state.IdPor));
    });
}
