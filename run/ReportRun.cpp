/*
 * Derives a run's period values and euro flag from its dates and the euro changeover date. It then
 * assembles the ReportRun value from these plus the start-up state. Month bounds and the period
 * code come from the month of `from`, not from `to`.
 */
#include "run/ReportRun.h"

#include "run/Dates.h"

PeriodValues periodValues(const QDate& from, const QDate& to, const QDate& euroChangeoverDate) {
    PeriodValues p;
    p.from = from;
    p.to = to;
    const int y = from.year();
    const int m = from.month();
    p.monthStart = QDate(y, m, 1);
    p.monthEnd = QDate(y, m, DaysInMonth(y, m));
    p.code = periodCodeOf(from);
    // The prior close is the last day of the month before the month of `from`. For a January start
    // it is 31 December of the previous year.
    const int py = m == 1 ? y - 1 : y;
    const int pm = m == 1 ? 12 : m - 1;
    p.priorClose = QDate(py, pm, DaysInMonth(py, pm));
    // On the changeover day itself, the prior close is that same day rather than the previous
    // month end.
    if (euroChangeoverDate.isValid() && from == euroChangeoverDate) p.priorClose = from;
    return p;
}

bool inEuroPeriod(const QDate& from, const QDate& euroChangeoverDate) { return from >= euroChangeoverDate; }

ReportRun reportRun(qint64 number, const QDate& from, const QDate& to, const QString& activities,
                    const QString& workbook, const RunState& startUp) {
    ReportRun run;
    run.number = number;
    run.period = periodValues(from, to, startUp.reference.euroChangeover);
    run.euroPeriod = inEuroPeriod(from, startUp.reference.euroChangeover);
    run.activities = activities;
    run.workbook = workbook;
    run.programFolder = startUp.programFolder;
    run.reference = startUp.reference;
    return run;
}
