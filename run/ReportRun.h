#pragma once

#include "run/RunState.h"

#include <QDate>
#include <QString>

/// One report run as a value: built by the engine once the run's report number is reserved, then
/// handed to every step as `const&`. Everything a step reads about the run is here; what a step
/// produces is its return value.
struct ReportRun {
    qint64 number = 0;     ///< IDPOR
    PeriodValues period;   ///< from the run's own dates
    bool euroPeriod = false; ///< the period starts on or after the euro changeover
    QString activities;    ///< activity codes as the statements use them (" 'W' , 'L' ")
    QString workbook;      ///< the output workbook as the operator named it
    QString programFolder; ///< with a trailing separator: TEVRA.TXT, the list of clients without a sector
    ReferenceValues reference;
    /// The bank's statements, one position or report row per statement, instead of one statement
    /// per kind for a chunk of positions or rows.
    bool perRowStatements = false;
    /// The most contracts, securities or clients (report rows' securities and clients) one
    /// set-based statement names in each of its key lists (Oracle takes at most 1000 expressions
    /// in one IN list).
    int chunkPlaces = 500;
    /// The most rows one statement writes to a work table (fewer where their values would pass
    /// the writer's budget of placeholders).
    int rowsPerWrite = 100;

    /// Rows written to a work table by one statement: one with the per-row statements.
    int rowsWrittenTogether() const { return perRowStatements ? 1 : rowsPerWrite; }

    /// The fixed-width trace file of the report rows.
    QString traceFile() const { return programFolder + QStringLiteral("TEVRA.TXT"); }
    const ClientVariant& client() const { return reference.client; }
};

/// Period values of a run from its two dates and the euro changeover date.
PeriodValues periodValues(const QDate& from, const QDate& to, const QDate& euroChangeoverDate);

/// Whether a period starting on `from` is reported in euro (on or after the changeover day).
bool inEuroPeriod(const QDate& from, const QDate& euroChangeoverDate);

/// The value of a run of report `number` over `from`..`to` with the activity list `activities`,
/// writing `workbook`; the euro flag and period values come from its own dates.
ReportRun reportRun(qint64 number, const QDate& from, const QDate& to, const QString& activities,
                    const QString& workbook, const RunState& startUp);
