#pragma once

#include "run/Context.h"
#include "run/OutputFiles.h"
#include "run/ReportRun.h"

#include <QString>
#include <memory>

/// The workbook and the trace file TEVRA.TXT of one run. Both are written to temporary files
/// beside their targets and put in place together only when both are complete, so a run that
/// fails leaves the previous workbook and trace file as they were, and the two always describe
/// the same report.
class ReportOutput {
public:
    ReportOutput(const ReportRun& run, const Context& ctx);
    ~ReportOutput();

    /// Creates the workbook with its field labels and column widths, and opens the trace file.
    // Old name: GlavaExcel.
    void create();
    /// Writes the run's report rows in order of K16 to the worksheet and the trace file; returns
    /// the number of rows written.
    // Old name: PrepisVExcel.
    int writeRows();
    /// Saves the workbook and flushes TEVRA.TXT, complete on disk under their temporary names, and
    /// hands both over with their targets (workbook first): the caller puts them in place and owns
    /// them from now on. A file that cannot be saved is told to the operator (path and reason) and
    /// passed on as an error.
    QList<Replacement> saveFiles();
    /// Puts finished files in place together (the progress names each), their previous contents
    /// kept in `placed` until it is committed; `reportNumber` goes into the journal. Returns the
    /// reason (target and cause) when they cannot be: nothing is replaced then.
    std::optional<QString> putInPlace(const QList<Replacement>& files, qint64 reportNumber, PlacedOutputs* placed);
    /// saveFiles, then both put in place together (both or neither); shows the workbook when `show` is set.
    void openWorkbook(bool show);

    /// The decimal separator of the text forms of numbers (the user's by default).
    void setDecimalPoint(const QString& decimalPoint) { decimalPoint_ = decimalPoint; }

private:
    struct Impl;
    [[noreturn]] void fail(const QString& message);
    void showRowCount();
    const ReportRun& run_;
    const Context& ctx_;
    std::unique_ptr<Impl> impl_;
    int written_ = 0; ///< rows written so far
    int total_ = 0;   ///< rows to write
    QString decimalPoint_;
};
