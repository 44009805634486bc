#pragma once

#include "checks/ReportChecks.h"

#include <QString>
#include <future>
#include <optional>

/// Writes the findings workbook of a report: a sheet of the findings and a sheet of the
/// comparison, each with the report's identity at the top, a frozen title row, filters and
/// thousands separators. The file is written beside `path` and put in place only when complete.
/// Returns an empty text, or the reason it could not be written.
QString writeChecksWorkbook(const QString& path, const ReportCheckResult& result);

/// The findings workbook written on a worker thread while the run writes the report's own outputs.
/// It is written under a hidden name beside `path` and put in place by commit(); a workbook never
/// committed (the report failed) is removed. `result` must outlive this object. The writing touches
/// no database and no operator, only the file. On a single processor it is done by commit().
class PendingChecksWorkbook {
public:
    /// `reportNumber`: the report run that writes it (its hidden file is named by the run), 0 for none.
    PendingChecksWorkbook(const QString& path, const ReportCheckResult& result, qint64 reportNumber = 0);
    ~PendingChecksWorkbook();
    PendingChecksWorkbook(const PendingChecksWorkbook&) = delete;
    PendingChecksWorkbook& operator=(const PendingChecksWorkbook&) = delete;

    /// Waits for the writing and puts the workbook in place. Returns an empty text, or the reason
    /// it could not be written. Only the first call puts it in place.
    QString commit();
    /// Waits for the writing and hands the finished file (under its hidden name beside the path)
    /// over instead of putting it in place: the caller puts it in place with the report's outputs
    /// and owns it from now on. Nullopt with the reason in `failure` when it could not be written.
    std::optional<QString> finishedFile(QString* failure);
    /// Seconds the worker spent writing (known once commit() has returned).
    double writingSeconds() const { return writingSeconds_; }

private:
    void wait();

    QString path_;
    QString temp_;
    QString failure_;
    std::future<QString> writing_;
    double writingSeconds_ = 0;
    bool done_ = false;
};
