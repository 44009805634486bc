/*
 * Turns report rows of TEMP_TEVRA into worksheet cells and into fixed-width trace lines.
 * ReportRowReader finds the 33 column positions by name once, and read() takes them in a fixed
 * order into a ReportRow. worksheetCells and traceLine then shape the same row for the two
 * outputs. unwritableField rejects non-finite amounts, amounts wider than 15 positions and
 * overlong identifiers, which is what keeps every trace line at kTraceLineWidth characters.
 * traceLayout describes the line's offsets and widths and has to follow traceLine's field order.
 */
#include "workbook/ReportRow.h"

#include "rules/ReporterIdentity.h"
#include "rules/Rounding.h"
#include "store/Query.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

/// The columns a report row is read from, in the order ReportRowReader keeps their positions.
const std::array<QString, 33>& reportRowColumns() {
    using namespace Qt::Literals::StringLiterals;
    // This order must match the sequence of t() and n() calls in read(), which take field_ entries
    // by position. ZACLOT is last, making 33 entries, the size of field_.
    static const std::array<QString, 33> columns = {
        u"K11"_s,  u"K12"_s,  u"K13"_s,  u"K14"_s,  u"K15"_s,  u"K16"_s,  u"K17"_s,  u"K18"_s,  u"K21"_s,
        u"K22"_s,  u"K23"_s,  u"K24"_s,  u"K25"_s,  u"K26"_s,  u"K27"_s,  u"K28"_s,  u"K29"_s,  u"K210"_s,
        u"K31"_s,  u"K32"_s,  u"K33"_s,  u"K34"_s,  u"K35"_s,  u"K36"_s,  u"K37"_s,  u"K38"_s,  u"K39"_s,
        u"K310"_s, u"K311"_s, u"K312"_s, u"K313"_s, u"K314"_s, u"ZACLOT"_s};
    return columns;
}

} // namespace

ReportRowReader::ReportRowReader(const store::Query& query) : query_(query) {
    // Each column is looked up once per reader, not once per row.
    for (size_t i = 0; i < field_.size(); ++i) field_[i] = query.fieldIndex(reportRowColumns()[i]);
}

// Every t() or n() call consumes the next position. The comma operator evaluates its operands left
// to right, so the chained assignments keep the column order; function arguments would not.
ReportRow ReportRowReader::read() const {
    int i = 0;
    auto t = [&] { return query_.textAt(field_[i++]); };
    auto n = [&] { return query_.numberAt(field_[i++]); };
    ReportRow r;
    // In the order of reportRowColumns().
    r.k11 = t(), r.k12 = t(), r.k13 = t(), r.k14 = t(), r.k15 = t(), r.k16 = t(), r.k17 = t(), r.k18 = t();
    r.k21 = t(), r.k22 = t(), r.k23 = t(), r.k24 = t(), r.k25 = t(), r.k26 = t(), r.k27 = t();
    // Positions 16 (K28) and 18 (K210), K31 to K312, and ZACLOT are read as numbers. K29, K313 and
    // K314 are read as text.
    r.k28 = n();
    r.k29 = t();
    r.k210 = n();
    r.k31 = n(), r.k32 = n(), r.k33 = n(), r.k34 = n(), r.k35 = n(), r.k36 = n(), r.k37 = n(), r.k38 = n();
    r.k39 = n(), r.k310 = n(), r.k311 = n(), r.k312 = n();
    r.k313 = t(), r.k314 = t();
    r.zaclot = n();
    return r;
}

// Builds a new reader on each call, so the column lookups are repeated for every row.
ReportRow readReportRow(const store::Query& q) { return ReportRowReader(q).read(); }

// There are 32 labels, in the order worksheetCells fills the columns. ZACLOT has no worksheet
// column.
const std::array<QString, kReportColumns>& columnLabels() {
    static const std::array<QString, kReportColumns> labels = {
        QStringLiteral("1.1."), QStringLiteral("1.2."), QStringLiteral("1.3."),  QStringLiteral("1.4."),
        QStringLiteral("1.5."), QStringLiteral("1.6."), QStringLiteral("1.7."),  QStringLiteral("1.8."),
        QStringLiteral("2.1."), QStringLiteral("2.2."), QStringLiteral("2.3."),  QStringLiteral("2.4."),
        QStringLiteral("2.5."), QStringLiteral("2.6."), QStringLiteral("2.7."),  QStringLiteral("2.8."),
        QStringLiteral("2.9."), QStringLiteral("2.10."), QStringLiteral("3.1."), QStringLiteral("3.2."),
        QStringLiteral("3.3."), QStringLiteral("3.4."), QStringLiteral("3.5."),  QStringLiteral("3.6."),
        QStringLiteral("3.7."), QStringLiteral("3.8."), QStringLiteral("3.9."),  QStringLiteral("3.10."),
        QStringLiteral("3.11."), QStringLiteral("3.12."), QStringLiteral("3.13."), QStringLiteral("3.14.")};
    return labels;
}

// For example, 1234.0 gives "1234", 0.5 with "," gives "0,5", 1e20 gives "1E20" and -0.0 gives
// "0", because it compares equal to 0.
QString generalNumberText(double value, const QString& decimalPoint) {
    if (value == 0) return QStringLiteral("0");
    // A whole number of up to 15 digits is its integer in the general format: no formatting of a double.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(static_cast<qint64>(value));
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 reads 1E20, 1.5e-07 reads 1,5E-7 (the exponent without sign or leading zeros when positive).
        QString mantissa = s.left(e);
        int exponent = s.mid(e + 1).toInt();
        s = mantissa + u'E' + QString::number(exponent);
    }
    // The separator is replaced only after the exponent is rebuilt, and the exponent part contains
    // no dot.
    s.replace(u'.', decimalPoint);
    return s;
}

namespace {

SheetCell textCell(const QString& text) { return {SheetCell::Kind::Text, text, 0, false}; }
SheetCell numberCell(double v) { return {SheetCell::Kind::Number, {}, v, false}; }

// Only a non-empty string of ASCII digits becomes a number. For example, "036" becomes 36, which
// the "000" format shows as 036. "EUR" and "" stay text, still with codeFormat set.
SheetCell codeCell(const QString& code) {
    bool digits = !code.isEmpty();
    for (QChar c : code) digits = digits && c >= u'0' && c <= u'9';
    if (digits) return {SheetCell::Kind::Number, {}, code.toDouble(), true};
    return {SheetCell::Kind::Text, code, 0, true};
}

/// printf's "%-w.ws": cut to `width` characters and padded with blanks to it.
QString fixed(const QString& text, int width) {
    // For example, ("AB", 3) gives "AB " and ("ABCD", 3) gives "ABC".
    return text.size() == width ? text : text.left(width).leftJustified(width, u' ');
}

/// A text without the blanks a fixed-length column (DB2's CHAR) pads it with.
QString withoutTrailingBlanks(const QString& text) {
    // Only blanks (U+0020) at the end are removed; leading blanks and other whitespace stay.
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ') --n;
    return text.left(n);
}

/// The issued quantity 2.8. in its 15 positions: the whole number it rounds to as the amounts do
/// (to nearest, halves to even), zeros in front, a minus sign in the first position. Wider when it
/// does not fit (the run then stops, see unwritableField).
QString issuedQuantity(double v) {
    // The markers for non-finite and too-large values are 16 characters long, one more than the
    // field, so they can never pass for a valid quantity. For example, 12.5 rounds to 12 and gives
    // "000000000000012"; -3.6 gives "-00000000000004".
    if (!std::isfinite(v)) return QString(kTraceAmountWidth + 1, u'*');
    const double whole = std::nearbyint(v);
    // A whole number of 1e15 or more has at least 16 digits.
    if (std::fabs(whole) >= 1e15) return QString(kTraceAmountWidth + 1, u'9');
    const long long n = static_cast<long long>(whole);
    const QString digits = QString::number(n < 0 ? -n : n);
    if (n < 0) return u'-' + digits.rightJustified(kTraceAmountWidth - 1, u'0');
    return digits.rightJustified(kTraceAmountWidth, u'0');
}

/// printf's "%15.0f". A whole amount (the usual case) is written as its integer, which gives the
/// same text without the general floating-point formatting.
QString amount(double v) {
    // Below 1e14 there are at most 14 digits plus a sign, so 15 positions always suffice. For
    // example, -1234 gives eleven blanks and then "-1234". Negative zero goes to asprintf, which
    // prints its sign.
    if (v == std::trunc(v) && std::fabs(v) < 1e14 && !(v == 0 && std::signbit(v))) {
        // Right-aligned in 15 positions: digits from the right, then the sign, blanks before.
        char16_t buffer[15];
        std::fill(std::begin(buffer), std::end(buffer), u' ');
        unsigned long long magnitude = static_cast<unsigned long long>(std::fabs(v));
        int i = 15;
        do {
            buffer[--i] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (v < 0) buffer[--i] = u'-';
        return QString(reinterpret_cast<const QChar*>(buffer), 15);
    }
    // Fractions, larger magnitudes and non-finite values go to printf's own formatting. A result
    // wider than 15 characters is caught by unwritableField.
    return QString::asprintf("%15.0f", v);
}

/// A text as the fixed-width line can hold it: one character per position, so control characters
/// (CR, LF, TAB, NUL, ...) become blanks and a character outside the 16-bit range becomes "?".
QString lineText(const QString& text) {
    const auto fits = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F && !c.isSurrogate(); };
    // Most texts need no change and are returned as they are.
    if (std::all_of(text.cbegin(), text.cend(), fits)) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character in two QChars. It becomes a single "?" so that each
        // character still takes one position. A lone surrogate also becomes "?", and a control
        // character becomes a blank.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += u'?';
            ++i;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate()) {
            out += c.unicode() < 0x20 || c.unicode() == 0x7F ? u' ' : u'?';
        } else {
            out += c;
        }
    }
    return out;
}

/// The row with every text made fit for the fixed-width line.
ReportRow lineTexts(const ReportRow& r) {
    // Only the text fields are changed; the numbers are left for the amount formatting.
    ReportRow c = r;
    for (QString* t : {&c.k11, &c.k12, &c.k13, &c.k14, &c.k15, &c.k16, &c.k17, &c.k18, &c.k21, &c.k22, &c.k23,
                       &c.k24, &c.k25, &c.k26, &c.k27, &c.k29, &c.k313, &c.k314})
        *t = lineText(*t);
    return c;
}

} // namespace

// The column order follows columnLabels. 3.6 (k36) is a number cell here even though the trace
// line leaves it out. 2.8 and 3.12 are written as text in the general number form.
std::array<SheetCell, kReportColumns> worksheetCells(const ReportRow& r, const ReferenceValues& s, const QString& dp) {
    // For example, " 12345678" becomes "1234567" when short registration numbers are set;
    // otherwise K12 is written as read.
    const QString k12 = s.client.shortRegistrationNumbers ? r.k12.trimmed().left(7) : r.k12;
    return {textCell(r.k11),
            textCell(k12),
            textCell(r.k13),
            textCell(r.k14),
            textCell(countryAbbreviation(s.countries, r.k15)),
            textCell(NormaliseSector(r.k16)),
            textCell(r.k17),
            textCell(NormaliseSector(r.k18)),
            textCell(countryAbbreviation(s.countries, r.k21)),
            textCell(r.k22),
            textCell(r.k23),
            textCell(NormaliseSector(r.k24)),
            textCell(r.k25),
            textCell(r.k26),
            textCell(r.k27),
            textCell(generalNumberText(r.k28, dp)),
            codeCell(r.k29),
            numberCell(r.k210),
            numberCell(r.k31),
            numberCell(r.k32),
            numberCell(r.k33),
            numberCell(r.k34),
            numberCell(r.k35),
            numberCell(r.k36),
            numberCell(r.k37),
            numberCell(r.k38),
            numberCell(r.k39),
            numberCell(r.k310),
            numberCell(r.k311),
            textCell(generalNumberText(r.k312, dp)),
            textCell(countryAbbreviation(s.countries, r.k313)),
            codeCell(r.k314)};
}

QString traceLine(const ReportRow& row, const ReferenceValues& s, const QString& dp) {
    // The row's texts are cleaned first. Country abbreviations come from the reference values, not
    // from the row, so each is cleaned separately below.
    const ReportRow r = lineTexts(row);
    QString line;
    line.reserve(kTraceLineWidth);
    // Period and registration number lose only their trailing blanks. unwritableField stops a run
    // where either is longer than its field, so fixed never has to cut them.
    line += fixed(withoutTrailingBlanks(r.k11), kTracePeriodWidth);
    line += fixed(withoutTrailingBlanks(r.k12), kTraceReporterWidth);
    line += fixed(r.k13.left(1), 1);
    line += fixed(r.k14.left(3), 3);
    line += fixed(lineText(countryAbbreviation(s.countries, r.k15)).left(3), 3);
    // NormaliseSector's result is fitted to the field width again, because its length may differ
    // from its input's.
    line += fixed(NormaliseSector(r.k16.left(60)), 60);
    line += fixed(r.k17.left(7), 7);
    line += fixed(NormaliseSector(r.k18.left(5)), 5);
    line += fixed(lineText(countryAbbreviation(s.countries, r.k21)).left(3), 3);
    line += fixed(r.k22.left(60), 60);
    line += fixed(r.k23.left(7), 7);
    line += fixed(NormaliseSector(r.k24.left(5)), 5);
    line += fixed(r.k25.left(12), 12);
    line += fixed(r.k26.left(60), 60);
    line += fixed(r.k27.left(8), 8);
    // This field does not go through fixed: its 15 positions rely on unwritableField having
    // rejected wider texts.
    line += issuedQuantity(r.k28);
    line += fixed(r.k29.left(3), 3);
    // k36 is left out on purpose. These twelve amounts of 15 positions each make the 12 * 15 term
    // of kTraceLineWidth.
    for (double v : {r.k210, r.k31, r.k32, r.k33, r.k34, r.k35, r.k37, r.k38, r.k39, r.k310, r.k311, r.k312})
        line += amount(v);
    line += fixed(lineText(countryAbbreviation(s.countries, r.k313)).left(3), 3);
    line += fixed(r.k314.left(3), 3);
    // rightJustified pads but never cuts, so a ZACLOT text wider than 15 characters is prevented
    // only by unwritableField.
    line += generalNumberText(r.zaclot, dp).rightJustified(kTraceAmountWidth);
    return line;
}

// Each text is built with the same function that traceLine uses, so the width test sees exactly
// what would be written. Fields are checked in order and the first failure is returned. 3.6 has
// width 0 because only its finiteness matters, for its worksheet cell.
std::optional<UnwritableField> unwritableField(const ReportRow& r, const QString& dp) {
    const struct {
        const char* label;
        double value;
        int width; ///< in the trace line, 0 where it is not there
        QString text;
    } amounts[] = {{"2.8.", r.k28, kTraceAmountWidth, issuedQuantity(r.k28)},
                   {"2.10.", r.k210, kTraceAmountWidth, amount(r.k210)},
                   {"3.1.", r.k31, kTraceAmountWidth, amount(r.k31)},
                   {"3.2.", r.k32, kTraceAmountWidth, amount(r.k32)},
                   {"3.3.", r.k33, kTraceAmountWidth, amount(r.k33)},
                   {"3.4.", r.k34, kTraceAmountWidth, amount(r.k34)},
                   {"3.5.", r.k35, kTraceAmountWidth, amount(r.k35)},
                   {"3.6.", r.k36, 0, {}},
                   {"3.7.", r.k37, kTraceAmountWidth, amount(r.k37)},
                   {"3.8.", r.k38, kTraceAmountWidth, amount(r.k38)},
                   {"3.9.", r.k39, kTraceAmountWidth, amount(r.k39)},
                   {"3.10.", r.k310, kTraceAmountWidth, amount(r.k310)},
                   {"3.11.", r.k311, kTraceAmountWidth, amount(r.k311)},
                   {"3.12.", r.k312, kTraceAmountWidth, amount(r.k312)},
                   {"ZACLOT", r.zaclot, kTraceAmountWidth, generalNumberText(r.zaclot, dp)}};
    for (const auto& a : amounts) {
        // A spreadsheet cannot hold an infinite or undefined number; the line's fields have their widths.
        if (!std::isfinite(a.value))
            return UnwritableField{QLatin1String(a.label), QStringLiteral("ni končno število")};
        // For example, an amount of 1e14 already has 15 digits plus a possible sign. A value of
        // 1e16 reaches asprintf and gives 17 characters, which exceeds 15.
        if (a.width > 0 && a.text.size() > a.width)
            return UnwritableField{QLatin1String(a.label), QStringLiteral("presega %1 mest").arg(a.width)};
    }
    // Identifiers are never cut: a shorter period or registration number would be another one.
    const struct {
        const char* label;
        QString text;
        int width;
    } texts[] = {{"1.1.", withoutTrailingBlanks(lineText(r.k11)), kTracePeriodWidth},
                 {"1.2.", withoutTrailingBlanks(lineText(r.k12)), kTraceReporterWidth}};
    // These texts are cleaned in the same order as in traceLine. For example, " 1234567890" has 11
    // characters and fits; one more character stops the run.
    for (const auto& t : texts)
        if (t.text.size() > t.width)
            return UnwritableField{QLatin1String(t.label),
                                   QStringLiteral("'%1' je daljše od %2 znakov").arg(t.text).arg(t.width)};
    return std::nullopt;
}

// Built once. The offsets are running sums of the widths: 1.1 starts at 0, 1.2 at 6 and 1.3 at 17.
// The pieces must follow traceLine's order and widths for the offsets to be right.
const QList<TraceField>& traceLayout() {
    static const QList<TraceField> layout = [] {
        const struct {
            const char* field;
            int width;
            const char* format;
        } pieces[] = {
            {"1.1.", kTracePeriodWidth, "period code YYYYMM; a longer value stops the run"},
            {"1.2.", kTraceReporterWidth, "a blank and the reporter's registration number (7, 8 or 10 characters), "
                                          "blanks after; a longer value stops the run"},
            {"1.3.", 1, "first character"},
            {"1.4.", 3, "first 3 characters, blanks after"},
            {"1.5.", 3, "country abbreviation (DRZ.KRT): first 3 characters, blanks after (SI gives \"SI \")"},
            {"1.6.", 60, "client name or sector, first 60 characters, blanks after"},
            {"1.7.", 7, "first 7 characters, blanks after"},
            {"1.8.", 5, "sector of the first 5 characters, blanks after"},
            {"2.1.", 3, "country abbreviation: first 3 characters, blanks after"},
            {"2.2.", 60, "first 60 characters, blanks after"},
            {"2.3.", 7, "first 7 characters, blanks after"},
            {"2.4.", 5, "sector of the first 5 characters, blanks after"},
            {"2.5.", 12, "first 12 characters, blanks after"},
            {"2.6.", 60, "first 60 characters, blanks after"},
            {"2.7.", 8, "first 8 characters, blanks after"},
            {"2.8.", kTraceAmountWidth, "whole number (rounded as the amounts), zeros in front, a minus sign in the "
                                        "first position; more than 15 positions stops the run"},
            {"2.9.", 3, "first 3 characters, blanks after"},
            {"2.10.", kTraceAmountWidth, "whole number (rounded to nearest, halves to even), blanks in front; more "
                                         "than 15 positions stops the run"},
            {"3.1.", kTraceAmountWidth, "as 2.10."},
            {"3.2.", kTraceAmountWidth, "as 2.10."},
            {"3.3.", kTraceAmountWidth, "as 2.10."},
            {"3.4.", kTraceAmountWidth, "as 2.10."},
            {"3.5.", kTraceAmountWidth, "as 2.10."},
            {"3.7.", kTraceAmountWidth, "as 2.10. (3.6. is not in the line)"},
            {"3.8.", kTraceAmountWidth, "as 2.10."},
            {"3.9.", kTraceAmountWidth, "as 2.10."},
            {"3.10.", kTraceAmountWidth, "as 2.10."},
            {"3.11.", kTraceAmountWidth, "as 2.10."},
            {"3.12.", kTraceAmountWidth, "as 2.10."},
            {"3.13.", 3, "country abbreviation: first 3 characters, blanks after"},
            {"3.14.", 3, "first 3 characters, blanks after"},
            {"ZACLOT", kTraceAmountWidth, "general number (up to 15 significant digits, the user's decimal "
                                          "separator), blanks in front; wider stops the run"},
        };
        QList<TraceField> fields;
        int offset = 0;
        for (const auto& p : pieces) {
            fields.append({QLatin1String(p.field), offset, p.width, QString::fromUtf8(p.format)});
            offset += p.width;
        }
        return fields;
    }();
    return layout;
}
