/*
 * Writes one run's report rows to a spreadsheet workbook and to a fixed-width trace file in
 * Windows-1250, each first created as a temporary file beside its target. The calls are expected
 * in order: create, then writeRows, then saveFiles and putInPlace, or openWorkbook, which does
 * both. Impl keeps the open sheet, the open trace file and the two temporary paths between these
 * calls. Every failure is shown to the operator and thrown. Impl's destructor removes any
 * temporary file whose name it still holds, so a file survives only once saveFiles has handed it
 * over.
 */
#include "workbook/ReportOutput.h"

#include "run/OutputFiles.h"
#include "run/TextFile.h"
#include "store/Query.h"
#include "workbook/ReportRow.h"
#include "workbook/ReportStatements.h"
#include "workbook/Spreadsheet.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

constexpr double kColumnWidth = 25;

/// A message the operator reads for an output file that could not be written.
QString outputFailure(const QString& what, const QString& path, const QString& reason) {
    return what + QStringLiteral(" ") + path + QStringLiteral(": ") + reason;
}

} // namespace

// The two temporary paths also mark ownership: while a path is non-empty, the destructor deletes
// that file. saveFiles clears both paths when it returns them to the caller.
struct ReportOutput::Impl {
    std::unique_ptr<SpreadsheetFile> sheet;
    QString workbookTemp; ///< the new workbook until it is put in place
    QString traceTemp;    ///< the new TEVRA.TXT until it is put in place
    std::unique_ptr<QFile> trace;

    // The sheet and the trace file are released first, so their files are closed before they are
    // removed. A run that failed, or that never reached saveFiles, leaves no temporary files
    // behind.
    ~Impl() {
        sheet.reset();
        trace.reset();
        if (!workbookTemp.isEmpty()) QFile::remove(workbookTemp);
        if (!traceTemp.isEmpty()) QFile::remove(traceTemp);
    }
};

// The separator comes from the default QLocale, which is the user's, until setDecimalPoint
// replaces it.
ReportOutput::ReportOutput(const ReportRun& run, const Context& ctx)
    : run_(run), ctx_(ctx), impl_(std::make_unique<Impl>()), decimalPoint_(QLocale().decimalPoint()) {}

ReportOutput::~ReportOutput() = default;

// fail never returns, so code after a call to fail runs only when the condition that led to it was
// false.
void ReportOutput::fail(const QString& message) {
    ctx_.op.showMessage(message);
    throw std::runtime_error(message.toStdString());
}

void ReportOutput::create() {
    const QString tracePath = run_.traceFile();
    // Short names beside the targets, so that putting them in place is a rename within one folder.
    QString reason;
    // run_.number goes to createTemporaryBeside unchanged. When no file can be made, `reason`
    // receives the cause for the message.
    const auto workbookTemp = createTemporaryBeside(run_.workbook, &reason, run_.number);
    if (!workbookTemp)
        fail(outputFailure(QStringLiteral("Delovnega zvezka ni mogoče ustvariti:"), run_.workbook, reason));
    impl_->workbookTemp = *workbookTemp;
    // The temporary path is already stored at this point, so a spreadsheet error here still has
    // the file removed by Impl's destructor.
    try {
        impl_->sheet = std::make_unique<SpreadsheetFile>(impl_->workbookTemp);
        // Columns are 1-based and row 1 holds the labels, so the report rows start at row 2.
        for (int c = 1; c <= kReportColumns; ++c) impl_->sheet->setColumnWidth(c, kColumnWidth);
        for (int c = 1; c <= kReportColumns; ++c) impl_->sheet->writeText(1, c, columnLabels()[c - 1]);
    } catch (const SpreadsheetError& e) {
        fail(outputFailure(QStringLiteral("Delovnega zvezka ni mogoče ustvariti:"), run_.workbook, e.reason()));
    }

    const auto traceTemp = createTemporaryBeside(tracePath, &reason, run_.number);
    if (traceTemp) impl_->traceTemp = *traceTemp;
    // The QFile is built even when there is no temporary path. Short-circuit evaluation skips
    // open() in that case, and the message then uses createTemporaryBeside's reason instead of the
    // QFile's error.
    impl_->trace = std::make_unique<QFile>(impl_->traceTemp);
    if (!traceTemp || !impl_->trace->open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(outputFailure(QStringLiteral("Datoteke ni mogoče ustvariti:"), tracePath,
                           traceTemp ? impl_->trace->errorString() : reason));
}

// Needs a successful create. Row N of the query goes to sheet row N + 1.
int ReportOutput::writeRows() {
    const QString statement = reportout::reportRowsByName(run_.number);
    int sheetRow = 1; // below the labels
    try {
        if (!impl_->sheet || !impl_->trace) throw std::runtime_error("the workbook is not open");
        store::Query query(ctx_.db);
        query.setSql(statement);
        // total_ is counted before iterating so that the progress display has its denominator. An
        // empty result only shows a message; the workbook then keeps just its labels and the
        // method returns 0.
        total_ = query.rowCount();
        if (total_ == 0) ctx_.op.showMessage(QStringLiteral("Po izločitvi ničelnih vrstic ni podatkov za v Excel"));
        written_ = 0;
        std::optional<ReportRowReader> reader; // columns are known once the first row is there
        for (query.open(); !query.eof(); query.next()) {
            // The reader is built at the first row because its constructor requires the query to
            // be on a row.
            if (!reader) reader.emplace(query);
            const ReportRow row = reader->read();
            // The check runs before any cell of this row is written, so a field the outputs cannot
            // hold stops the run instead of being written cut or changed.
            if (const auto field = unwritableField(row, decimalPoint_))
                throw std::runtime_error(QStringLiteral("Polja %1 v vrstici poročila (K14 %2, K16 %3, K25 %4) ni mogoče "
                                                        "zapisati: %5.")
                                             .arg(field->label, row.k14.trimmed(), row.k16.trimmed(), row.k25.trimmed(),
                                                  field->reason)
                                             .toStdString());
            ++sheetRow;
            const auto cells = worksheetCells(row, run_.reference, decimalPoint_);
            for (int c = 1; c <= kReportColumns; ++c) {
                const SheetCell& cell = cells[c - 1];
                if (cell.kind == SheetCell::Kind::Number)
                    impl_->sheet->writeNumber(sheetRow, c, cell.number, cell.codeFormat);
                else
                    impl_->sheet->writeText(sheetRow, c, cell.text, cell.codeFormat);
            }
            // Each line ends in CR LF. A short write counts as a failure, so a full disk stops the
            // run.
            const QByteArray line = toWindows1250(traceLine(row, run_.reference, decimalPoint_) + QStringLiteral("\r\n"));
            if (impl_->trace->write(line) != line.size())
                throw std::runtime_error(impl_->trace->errorString().toStdString());
            ++written_;
            showRowCount();
        }
        query.close();
    } catch (const std::exception&) {
        ctx_.op.showMessage(statement);
        throw;
    }
    return written_;
}

void ReportOutput::showRowCount() {
    ctx_.op.showProgress(QStringLiteral("Excel: ") + QString::number(written_) + QStringLiteral("./.") +
                             QString::number(total_),
                         written_, total_);
}

QList<Replacement> ReportOutput::saveFiles() {
    const QString path = run_.workbook;
    const QString what = QStringLiteral("Delovnega zvezka ni bilo mogoče shraniti v");
    if (!impl_->sheet) fail(outputFailure(what, path, QStringLiteral("the workbook was not created")));
    try {
        // The sheet is moved out of Impl, so it is destroyed when this block ends whether save
        // succeeds or not. A second call then finds no sheet and fails.
        std::unique_ptr<SpreadsheetFile> sheet = std::move(impl_->sheet);
        sheet->save();
    } catch (const SpreadsheetError& e) {
        fail(outputFailure(what, path, e.reason()));
    }
    if (!impl_->trace) fail(outputFailure(what, path, QStringLiteral("the trace file was not created")));
    {
        std::unique_ptr<QFile> trace = std::move(impl_->trace);
        // Checking error() after the flush also catches a write that failed earlier. The QFile is
        // destroyed, and so closed, when this block ends.
        if (!trace->flush() || trace->error() != QFileDevice::NoError) {
            const QString reason = trace->errorString();
            fail(outputFailure(QStringLiteral("Datoteke ni bilo mogoče shraniti:"),
                               run_.traceFile(), reason));
        }
    }
    // The workbook comes first, then the trace file. Clearing the paths hands the files to the
    // caller, so Impl's destructor no longer deletes them.
    const QList<Replacement> files{{impl_->workbookTemp, path},
                                   {impl_->traceTemp, run_.traceFile()}};
    impl_->workbookTemp.clear();
    impl_->traceTemp.clear();
    return files;
}

// Old name: OdpriExcel.
void ReportOutput::openWorkbook(bool show) {
    const QString path = run_.workbook;
    const QString what = QStringLiteral("Delovnega zvezka ni bilo mogoče shraniti v");
    // Workbook and TEVRA.TXT change together: both complete on disk, then both put in place, or neither.
    PlacedOutputs placed;
    // Report number 0 goes into the journal. If placement fails, fail throws before commit, so
    // `placed` is never committed.
    if (const auto problem = putInPlace(saveFiles(), 0, &placed)) fail(what + QStringLiteral(" ") + *problem);
    placed.commit();
    // The workbook is shown only after both files are in place and committed.
    if (show) ctx_.op.showFile(path);
}

std::optional<QString> ReportOutput::putInPlace(const QList<Replacement>& files, qint64 reportNumber,
                                                PlacedOutputs* placed) {
    // The callback shows each target's file name while it is being placed. The row-count display
    // comes back afterwards whether placement succeeded or not.
    const auto problem = placeTogether(
        files, reportNumber,
        [&](const Replacement& f) { ctx_.op.showProgress(QStringLiteral("Shranjevanje ") + QFileInfo(f.target).fileName()); },
        placed);
    // The panel shows the row count again, as after the last row.
    showRowCount();
    return problem;
}
