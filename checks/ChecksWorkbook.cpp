/*
 * Writes a report's check results as an xlsx workbook of two sheets, findings then comparison,
 * using libxlsxwriter in constant-memory mode. Sheet wraps one worksheet and must be filled
 * strictly row after row: each cell is written at the current row, and next() moves on.
 * findingsSheet and comparisonSheet lay out their sheets through Sheet, and writeWorkbookFile
 * builds the shared formats and turns any WriteError into a returned reason. PendingChecksWorkbook
 * writes into a temporary file beside the target, on a worker thread or deferred until waited for,
 * and then either renames it into place (commit) or hands it over (finishedFile); the destructor
 * removes a temporary left behind.
 */
#include "checks/ChecksWorkbook.h"

#include "base/SystemFiles.h"
#include "run/OutputFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <xlsxwriter.h>

namespace {

// Thrown by every failing library call inside the sheet writers and caught only in
// writeWorkbookFile, where it becomes the returned reason.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void check(lxw_error error, const char* what) {
    // The message joins the step name with the library's text, so a failure reads like "number: "
    // followed by the library's reason.
    if (error != LXW_NO_ERROR) throw WriteError(std::string(what) + ": " + lxw_strerror(error));
}

/// One worksheet written row after row (the writer keeps only the current row in memory).
class Sheet {
public:
    Sheet(lxw_workbook* book, const char* name, lxw_format* bold, lxw_format* whole, lxw_format* fraction,
          lxw_format* percent, lxw_format* title)
        : sheet_(workbook_add_worksheet(book, name)), bold_(bold), whole_(whole), fraction_(fraction),
          percent_(percent), title_(title) {
        // A null worksheet (for example a rejected name) aborts the workbook through the same path
        // as any other write error.
        if (!sheet_) throw WriteError("worksheet");
    }

    void width(int first, int last, double w) { check(worksheet_set_column(sheet_, lxw_col_t(first), lxw_col_t(last), w, nullptr), "column"); }
    void text(int col, const QString& value, lxw_format* format = nullptr) {
        // Empty text leaves the cell blank instead of writing an empty string cell.
        if (value.isEmpty()) return;
        // The copy is taken because the parameter is const; a NUL character cannot appear in the
        // sheet's XML, so it becomes a space.
        const QByteArray utf8 = QString(value).replace(QChar(0), u' ').toUtf8();
        check(worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(col), utf8.constData(), format), "text");
    }
    void label(int col, const QString& value) { text(col, value, bold_); }
    /// A number that is not finite stays an empty cell: spreadsheet readers refuse a file holding one.
    void amount(int col, double value) {
        if (!std::isfinite(value)) return;
        // Whole numbers get the format without decimals and others the two-decimal one: 1200 shows
        // as 1,200 and 12.5 as 12.50.
        check(worksheet_write_number(sheet_, lxw_row_t(row_), lxw_col_t(col), value,
                                     value == std::trunc(value) ? whole_ : fraction_),
              "number");
    }
    void share(int col, double value) {
        if (!std::isfinite(value)) return;
        check(worksheet_write_number(sheet_, lxw_row_t(row_), lxw_col_t(col), value, percent_), "number");
    }
    void value(int col, const QVariant& v) {
        // Only a double goes through amount(); every other variant type, integers included, is
        // written as its text.
        if (v.typeId() == QMetaType::Double) amount(col, v.toDouble());
        else text(col, v.toString());
    }
    /// The title row: frozen, with filters over the columns down to the last row written.
    void titles(const QStringList& names) {
        // Remembered so that finish() can put the autofilter over this row.
        titleRow_ = row_;
        for (int c = 0; c < names.size(); ++c) text(c, names[c], title_);
        columns_ = int(names.size());
        // Freezing below the title row keeps it, and the identity lines above it, in view while
        // scrolling.
        worksheet_freeze_panes(sheet_, lxw_row_t(row_ + 1), 0);
    }
    // Must be called after each written row; with constant memory, a row already left behind can
    // no longer be written to.
    void next() { ++row_; }
    void finish() {
        // row_ points past the last written row, so the filter ends at row_ - 1; with no data rows
        // that equals the title row, and the max keeps the range from ending above it.
        if (titleRow_ >= 0)
            check(worksheet_autofilter(sheet_, lxw_row_t(titleRow_), 0, lxw_row_t(std::max(row_ - 1, titleRow_)),
                                       lxw_col_t(columns_ - 1)),
                  "filter");
    }

private:
    lxw_worksheet* sheet_;
    lxw_format *bold_, *whole_, *fraction_, *percent_, *title_;
    int row_ = 0;
    int titleRow_ = -1;
    int columns_ = 0;
};

// Total and both-reports rows get fixed words; one-sided rows name the report number they appear
// in.
QString presenceText(Presence p, const ReportComparison& c) {
    switch (p) {
    case Presence::Total: return QStringLiteral("Skupaj");
    case Presence::Both: return QStringLiteral("V obeh");
    case Presence::OnlyCurrent: return QStringLiteral("Samo v %1").arg(c.current);
    case Presence::OnlyOther: return QStringLiteral("Samo v %1").arg(c.other);
    }
    // Reached only for a value outside the listed enumerators, which then leaves the cell blank.
    return {};
}

/// The report's identity, one line a cell in the first column (the text runs on over the empty cells).
void identity(Sheet& s, const QString& heading, const ReportIdentity& id) {
    // Day and month without leading zeros, 24-hour time with seconds.
    const QString time = QStringLiteral("d.M.yyyy HH:mm:ss");
    s.label(0, heading);
    s.next();
    s.text(0, QStringLiteral("Poročilo št. %1, obdobje %2").arg(id.idPor).arg(id.periodCode));
    s.next();
    // An unfinished report gets an extra bold line warning that the rows may be partial; otherwise
    // the identity block is one line shorter.
    if (!id.unfinishedState.isEmpty()) {
        s.label(0, QStringLiteral("Izdelava poročila ni končana (stanje %1): vrstice so lahko le del poročila.")
                       .arg(id.unfinishedState));
        s.next();
    }
    s.text(0, QStringLiteral("Poročevalec: %1, matična številka %2").arg(id.institution, id.reporterRegNo));
    s.next();
    s.text(0, QStringLiteral("Čas poročila: %1, čas kontrole: %2").arg(id.written.toString(time), id.checkedAt.toString(time)));
    s.next();
}

// Column titles of the six key fields, in the same order as key() writes them.
const QStringList& keyTitles() {
    static const QStringList titles = {QStringLiteral("1.4."), QStringLiteral("1.5."), QStringLiteral("1.6."),
                                       QStringLiteral("1.7."), QStringLiteral("2.5."), QStringLiteral("3.13.")};
    return titles;
}

// Writes the six key fields into consecutive columns starting at first; an empty field leaves its
// cell blank.
void key(Sheet& s, int first, const ReportKey& k) {
    s.text(first, k.form);
    s.text(first + 1, k.clientCountry);
    s.text(first + 2, k.client);
    s.text(first + 3, k.clientRegNo);
    s.text(first + 4, k.isin);
    s.text(first + 5, k.marketCountry);
}

// Columns: 0 rule, 1 severity, 2 report number, 3–8 the key, 9 field, 10 value, 11 reference, 12
// message, 13 finding id, 14–16 confirmation; the seventeen titles match this order.
void findingsSheet(Sheet& s, const ReportCheckResult& r) {
    s.width(0, 3, 14);
    s.width(2, 2, 10);
    s.width(5, 5, 34);
    s.width(7, 7, 15);
    s.width(9, 11, 14);
    s.width(12, 12, 90);
    s.width(13, 13, 14);
    s.width(14, 15, 18);
    s.width(16, 16, 60);
    identity(s, QStringLiteral("Kontrole poročila"), r.identity);
    // QString::arg fills the lowest-numbered placeholder first, so the calls in this order fill %1
    // to %5 even though %4 appears before %3 in the text.
    s.label(0, QStringLiteral("Napake: %1, opozorila: %2 (nepotrjenih %4), primerjanih vrstic: %3. %5")
                   .arg(r.errors())
                   .arg(r.warnings())
                   .arg(r.rowsCompared())
                   .arg(r.unconfirmedWarnings())
                   .arg(r.previousText()));
    s.next();
    // The second next() leaves an empty row between the summary and the title row.
    s.next();
    s.titles(QStringList{QStringLiteral("Pravilo"), QStringLiteral("Resnost"), QStringLiteral("Poročilo")} +
             keyTitles() +
             QStringList{QStringLiteral("Polje"), QStringLiteral("Vrednost"), QStringLiteral("Primerjava"),
                         QStringLiteral("Sporočilo"), QStringLiteral("Oznaka"), QStringLiteral("Potrdil"),
                         QStringLiteral("Potrjeno"), QStringLiteral("Komentar potrditve")});
    s.next();
    for (const Finding& f : r.findings) {
        s.text(0, f.ruleId);
        s.text(1, severityText(f.severity));
        // The report number is written as a number, getting the whole-number format.
        s.amount(2, f.idPor);
        key(s, 3, f.key);
        s.text(9, f.field);
        s.value(10, f.value);
        // A finding without a reference number leaves column 11 blank.
        if (f.reference) s.amount(11, *f.reference);
        s.text(12, f.message);
        s.text(13, findingId(f));
        // Confirmation columns stay blank for an unconfirmed finding.
        if (f.confirmation) {
            s.text(14, f.confirmation->by);
            // A nonzero carriedFrom adds the report number the confirmation came from after the
            // time.
            s.text(15, f.confirmation->at.toString(QStringLiteral("d.M.yyyy HH:mm:ss")) +
                           (f.confirmation->carriedFrom
                                ? QStringLiteral(" (poročilo %1)").arg(f.confirmation->carriedFrom)
                                : QString()));
            s.text(16, f.confirmation->comment);
        }
        s.next();
    }
    s.finish();
}

/// One line per row key (totals first, then the largest change first): the key, then for each amount
/// field this report's amount, the other's, the difference and the relative change. A field that is
/// 0 in both reports stays blank.
void comparisonSheet(Sheet& s, const ReportCheckResult& r) {
    // Column 0 holds the presence and columns 1–6 the key, so the amount fields start at 7, four
    // columns each.
    constexpr int kFirstAmount = 7;
    s.width(0, 0, 14);
    s.width(1, 2, 6);
    s.width(3, 3, 34);
    s.width(4, 5, 15);
    s.width(6, 6, 6);
    // All four columns of every amount field get the same width.
    s.width(kFirstAmount, kFirstAmount + 4 * kAmountFields - 1, 13);
    identity(s, QStringLiteral("Primerjava poročil"), r.identity);
    // Without a comparison the sheet holds only the identity and one explanatory line.
    const ReportComparison* c = r.comparison ? &*r.comparison : nullptr;
    if (!c) {
        s.text(0, QStringLiteral("Ni končanega poročila prejšnjega obdobja za primerjavo."));
        s.next();
        return;
    }
    // The suffix is added only when the compared report is the previous one found for this report,
    // telling whether it was sent or only the last finished one.
    s.text(0, QStringLiteral("Primerjano s poročilom št. %1, obdobje %2%3")
                  .arg(c->other)
                  .arg(c->otherPeriod)
                  .arg(r.previous && *r.previous == c->other
                           ? (r.previousSent
                                  ? QStringLiteral(" (poslano poročilo prejšnjega obdobja)")
                                  : QStringLiteral(
                                        " (zadnje končano poročilo prejšnjega obdobja; nobeno ni poslano)"))
                           : QString()));
    s.next();
    s.text(0, QStringLiteral("Enota zneskov: %1, primerjanega poročila: %2%3")
                  .arg(amountUnitText(c->currentUnit), amountUnitText(c->otherUnit),
                       c->sameUnit() ? QString() : QStringLiteral(" (enoti nista enaki: razlike niso primerljive)")));
    s.next();
    s.next();
    QStringList titles = QStringList{QStringLiteral("Vrsta")} + keyTitles();
    // Four titles per field, in the same order as line() writes them: this report's amount, the
    // other's, the difference and the change.
    for (const QString& field : amountLabels())
        titles << QStringLiteral("%1 (%2)").arg(field).arg(c->current) << QStringLiteral("%1 (%2)").arg(field).arg(c->other)
               << field + QStringLiteral(" razlika") << field + QStringLiteral(" sprememba");
    s.titles(titles);
    s.next();
    // Writes one row: presence, key, then for field f the columns from 7 + 4·f, so field 2 fills
    // columns 15 to 18.
    auto line = [&](const ComparisonRow& row) {
        s.text(0, presenceText(row.presence, *c));
        key(s, 1, row.key);
        for (int f = 0; f < kAmountFields; ++f) {
            // A field zero in both reports leaves all four of its columns blank.
            if (row.current[size_t(f)] == 0 && row.other[size_t(f)] == 0) continue;
            const int column = kFirstAmount + 4 * f;
            s.amount(column, row.current[size_t(f)]);
            s.amount(column + 1, row.other[size_t(f)]);
            s.amount(column + 2, row.difference(f));
            // The change column stays blank when relativeChange gives no value.
            if (const auto change = row.relativeChange(f)) s.share(column + 3, *change);
        }
        s.next();
    };
    // The totals row always comes right under the titles, before the per-key rows.
    line(c->totals);
    for (const ComparisonRow& row : c->rows) line(row);
    s.finish();
}

/// Writes the whole workbook into `file`. Returns an empty text, or the reason it could not.
QString writeWorkbookFile(const QString& file, const ReportCheckResult& result) {
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row as the writer moves past it, which is why Sheet only
    // ever writes forward.
    options.constant_memory = LXW_TRUE;
    // The file name is converted with the platform's file-name encoding.
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!book) return QStringLiteral("the workbook cannot be created");
    try {
        // Formats belong to the workbook and are freed with it; all sheets share them.
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* title = workbook_add_format(book);
        format_set_bold(title);
        format_set_bottom(title, LXW_BORDER_THIN);
        lxw_format* whole = workbook_add_format(book);
        format_set_num_format(whole, "#,##0");
        lxw_format* fraction = workbook_add_format(book);
        format_set_num_format(fraction, "#,##0.00");
        lxw_format* percent = workbook_add_format(book);
        format_set_num_format(percent, "0.0%");
        // The findings sheet is written completely before the comparison sheet is added.
        Sheet findings(book, "Ugotovitve", bold, whole, fraction, percent, title);
        findingsSheet(findings, result);
        Sheet comparison(book, "Primerjava", bold, whole, fraction, percent, title);
        comparisonSheet(comparison, result);
    } catch (const WriteError& e) {
        // After a write error the workbook is freed without closing, so no complete file is
        // produced and the caller discards it.
        lxw_workbook_free(book);
        return QString::fromUtf8(e.what());
    }
    // Closing writes out the file; it can still fail, and its reason is returned as well.
    if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR) return QString::fromUtf8(lxw_strerror(error));
    return {};
}

/// Renames the finished `temp` to `path`; removes it when that fails.
QString putInPlace(const QString& temp, const QString& path) {
    // replaceFile gives a reason only on failure; the temporary is then removed so it is not left
    // behind.
    if (const auto failure = replaceFile(temp, path)) {
        QFile::remove(temp);
        return *failure;
    }
    return {};
}

} // namespace

// A temporary object: commit() waits for the writing and puts the file in place, and the
// destructor then has nothing left to remove.
QString writeChecksWorkbook(const QString& path, const ReportCheckResult& result) {
    return PendingChecksWorkbook(path, result).commit();
}

PendingChecksWorkbook::PendingChecksWorkbook(const QString& path, const ReportCheckResult& result,
                                             qint64 reportNumber)
    : path_(path) {
    // Named as the run's other temporary outputs, so that a later run removes it when this process
    // is killed.
    temp_ = createTemporaryBeside(path, &failure_, reportNumber).value_or(QString());
    // When no temporary could be created failure_ already holds the reason and no writing is
    // started; commit() just returns it.
    if (temp_.isEmpty()) return;
    // The file name is copied while result is captured by reference, so result must stay alive
    // until the future is consumed; this is captured to record the writing time.
    auto write = [file = temp_, &result, this] {
        QElapsedTimer timer;
        timer.start();
        QString reason = writeWorkbookFile(file, result);
        writingSeconds_ = double(timer.nsecsElapsed()) / 1e9;
        return reason;
    };
    // With one processor to run on, a second thread only slows the report's own outputs down: the
    // workbook is then written by commit(), after them.
    const auto policy = QThread::idealThreadCount() > 1 ? std::launch::async : std::launch::deferred;
    try {
        // With the deferred policy the lambda runs inside wait(), on the calling thread.
        writing_ = std::async(policy, write);
    } catch (const std::system_error&) {
        // std::async reports a thread that cannot be started with system_error; the writing then
        // falls back to running on the caller.
        writing_ = std::async(std::launch::deferred, write); // no thread to be had
    }
}

PendingChecksWorkbook::~PendingChecksWorkbook() {
    // Waiting first ensures the worker has finished with the file and with this object before the
    // temporary is removed.
    wait();
    // temp_ is non-empty only when neither commit() nor finishedFile() has finished with it.
    if (!temp_.isEmpty()) QFile::remove(temp_);
}

void PendingChecksWorkbook::wait() {
    // get() leaves the future invalid, so later calls return at once.
    if (!writing_.valid()) return;
    try {
        const QString reason = writing_.get();
        // A failure recorded earlier, such as from creating the temporary, is kept over the
        // writer's reason.
        if (failure_.isEmpty()) failure_ = reason;
    } catch (const std::exception& e) {
        // Exceptions other than WriteError escaping the writer, such as allocation failure, are
        // rethrown by get() and kept as the reason.
        if (failure_.isEmpty()) failure_ = QString::fromLocal8Bit(e.what());
    }
}

std::optional<QString> PendingChecksWorkbook::finishedFile(QString* failure) {
    // Marked done first, so a later commit() only returns failure_ and cannot rename the file
    // handed over here.
    done_ = true;
    wait();
    if (temp_.isEmpty() || !failure_.isEmpty()) {
        if (!temp_.isEmpty()) QFile::remove(temp_);
        temp_.clear();
        *failure = failure_.isEmpty() ? QStringLiteral("the workbook was not written") : failure_;
        return std::nullopt;
    }
    // Clearing temp_ keeps the destructor from deleting the file the caller now owns.
    return std::exchange(temp_, QString());
}

QString PendingChecksWorkbook::commit() {
    // A repeated call, or one after finishedFile(), returns the stored reason without touching any
    // file.
    if (done_) return failure_;
    done_ = true;
    wait();
    if (temp_.isEmpty()) return failure_;
    // The rename happens only after a successful write; a failed write's temporary is removed
    // instead.
    if (failure_.isEmpty())
        failure_ = putInPlace(temp_, path_);
    else
        QFile::remove(temp_);
    temp_.clear();
    return failure_;
}
