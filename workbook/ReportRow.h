#pragma once

#include "run/ReportRun.h"

#include <QString>
#include <QList>
#include <array>
#include <optional>

namespace store {
class Query;
}

/// One report row of TEMP_TEVRA as the workbook and the trace file show it.
struct ReportRow {
    QString k11, k12, k13, k14, k15, k16, k17, k18;
    QString k21, k22, k23, k24, k25, k26, k27;
    double k28 = 0;
    QString k29;
    double k210 = 0;
    double k31 = 0, k32 = 0, k33 = 0, k34 = 0, k35 = 0, k36 = 0, k37 = 0, k38 = 0, k39 = 0, k310 = 0, k311 = 0,
           k312 = 0;
    QString k313, k314;
    double zaclot = 0;
};

/// Reads report rows from an open statement over TEMP_TEVRA, its columns found once by name.
class ReportRowReader {
public:
    /// `query` must be on a row; throws SqlError when a report column is missing.
    explicit ReportRowReader(const store::Query& query);
    /// The report row at the query's current row.
    ReportRow read() const;

private:
    const store::Query& query_;
    std::array<int, 33> field_;
};

/// The report row at the query's current row.
ReportRow readReportRow(const store::Query& query);

/// One worksheet cell of a report row.
struct SheetCell {
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    QString text;
    double number = 0;
    bool codeFormat = false; ///< shown under the number format "000"
};

/// Number of report fields, one worksheet column each.
constexpr int kReportColumns = 32;

/// The worksheet's label of each column ("1.1." to "3.14.").
const std::array<QString, kReportColumns>& columnLabels();

/// Columns 1 to 32 of a report row. The currency codes of columns 17 and 32 are numbers under the
/// format "000" when they are made of digits (as a spreadsheet holds a typed code), text otherwise.
std::array<SheetCell, kReportColumns> worksheetCells(const ReportRow& row, const ReferenceValues& reference,
                                                     const QString& decimalPoint);

/// Widths of the trace line's fields that are not a plain cut text.
inline constexpr int kTracePeriodWidth = 6;    ///< 1.1.: YYYYMM
inline constexpr int kTraceReporterWidth = 11; ///< 1.2.: a blank and up to 10 characters
inline constexpr int kTraceAmountWidth = 15;   ///< 2.8., 2.10., 3.x and ZACLOT
/// Every trace line has this many characters (one byte each in Windows-1250).
inline constexpr int kTraceLineWidth = 6 + 11 + 1 + 3 + 3 + 60 + 7 + 5 + 3 + 60 + 7 + 5 + 12 + 60 + 8 + 15 + 3 +
                                       12 * 15 + 3 + 3 + 15;

/// The fixed-width trace line of a report row (without its line end): every field at its width
/// (traceLayout), so every line has kTraceLineWidth characters once unwritableField found nothing.
QString traceLine(const ReportRow& row, const ReferenceValues& reference, const QString& decimalPoint);

/// A field of a row that the outputs cannot hold without changing its meaning: an amount that is
/// not finite or wider than its 15 positions, a period code or registration number longer than its field.
struct UnwritableField {
    QString label;  ///< the report field ("3.7.", "1.2.", "ZACLOT")
    QString reason; ///< why, in the program's language
};
/// The first field of a row the outputs cannot hold, or nullopt when every field fits.
std::optional<UnwritableField> unwritableField(const ReportRow& row, const QString& decimalPoint);

/// One field of the trace line as the README's layout table shows it.
struct TraceField {
    QString field; ///< report field label, or ZACLOT
    int offset = 0; ///< 0-based
    int width = 0;
    QString format;
};
/// The trace line's fields in order: offsets, widths and formats.
const QList<TraceField>& traceLayout();

/// The general text form of a number: up to 15 significant digits, no thousands separators,
/// `decimalPoint` between the whole and the fraction; exponent form for very large or small magnitudes.
QString generalNumberText(double value, const QString& decimalPoint);
