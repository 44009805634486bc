#pragma once

#include "review/ShownReport.h"
#include "run/Context.h"
#include "run/ReportRun.h"

#include <QList>
#include <optional>
#include <QString>

/// The review of the last report: completes the detail rows of the highest report number in
/// TEMP_TEVRA1 with client names, sector, security code and the lots at both ends of the period.
class ReviewData {
public:
    explicit ReviewData(const Context& ctx) : ctx_(ctx) {}

    /// Completes the rows of report `review.number` with the period and activities of that value
    /// (the review's own, built from the run that made the report). A failing statement is shown
    /// with its text and passed on; rows already completed keep their values.
    void complete(const ReportRun& review);

    /// The review of a report whose detail rows stay as delivered: makes the tables TEMP_TEVRA1 (with
    /// the columns and text widths of the work table) and DRZ in `copy`, a database of its own (an
    /// empty SQLite one), copies the report's rows and the countries there, and completes the copy as
    /// complete() completes the work table, which is only read. displayStatement() shows it on `copy`.
    void completeCopy(const ReportRun& review, store::Database& copy);

    /// The highest report number in TEMP_TEVRA1 (0 for an empty table).
    qint64 lastReportNumber();

    /// The last report whose run finished, with that run's period and activities, from the run
    /// register; empty when the register holds no finished run.
    std::optional<ShownReport> lastFinishedReport();

    /// Whether the run register knows report `number` as a run that did not finish.
    bool unfinishedRun(qint64 number);

    /// The statement the review window shows (19 columns).
    static QString displayStatement(qint64 reportNumber);

private:
    /// Completes the rows of TEMP_TEVRA1 in `target` (the work table, or a copy), with the
    /// back office's values read through the review's own connection.
    void completeIn(const ReportRun& review, store::Database& target);
    /// Copies report `number`'s rows of TEMP_TEVRA1 and the table DRZ into `copy`.
    void copyReport(qint64 number, store::Database& copy);

    const Context& ctx_;
};
