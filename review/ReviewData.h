#pragma once

#include "review/ShownReport.h"
#include "run/Context.h"

#include <QList>
#include <optional>
#include <QString>

/// The review of the last report: completes the detail rows of the highest report number in
/// TEMP_TEVRA1 with client names, sector, security code and the lots at both ends of the period.
class ReviewData {
public:
    explicit ReviewData(Context& ctx) : ctx_(ctx) {}

    /// Recomputes the period values and SfdjvList from the window's values, completes the rows
    /// and returns the review's report number (0 for an empty table). A failing statement is
    /// shown with its text and passed on; rows already completed keep their values.
    qint64 complete(const QDate& from, const QDate& to, const QList<bool>& ticked);

    /// Completes the rows of one known report with that run's own period and activities.
    void complete(const ShownReport& report);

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
    void completeRows(qint64 reportNumber, const QDate& to);

    Context& ctx_;
};
