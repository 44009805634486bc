/*
 * Tests the report output stage both end to end and field by field. In the end-to-end test, detail
 * positions from a fixture script are grouped, completed and stripped of zero rows, then written
 * to a workbook and to the fixed-width trace file TEVRA.TXT. The workbook is read back through a
 * Python script that uses openpyxl, so the cells are checked by a reader other than the writer,
 * and the trace bytes are compared with hand-worked lines. Other tests check single-field
 * formatting of trace lines and cells, that a failed run leaves earlier files untouched, that a
 * path that cannot be saved is reported, that the README layout table matches traceLayout(), and
 * that titled fields line up with the workbook columns.
 */
#include "rules/ClientVariants.h"
#include "rules/ColumnTitles.h"
#include "../aggregate/ReportHarness.h"
#include "aggregate/ReportSteps.h"
#include "run/TextFile.h"
#include "workbook/ReportOutput.h"
#include "workbook/ReportRow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <limits>

namespace {

// The interpreter path is fixed. haveOpenpyxl and readWorkbook both run it, so on a machine where
// python3 lives elsewhere the whole-report test is skipped.
const QString kPython = QStringLiteral("/usr/bin/python3");

bool haveOpenpyxl() {
    // QProcess::execute returns the process exit code, or a negative value when the program cannot
    // start or crashes. Only a successful import counts, and a missing interpreter also leads to a
    // skip.
    return QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

/// The workbook as the reader script prints it (read by a real spreadsheet reader, not by our writer).
QStringList readWorkbook(const QString& path) {
    QProcess p;
    // The reader script is found relative to the fixtures folder, in its sibling "workbook".
    p.start(kPython, {FixtureDb::fixturesDir() + QStringLiteral("/../workbook/read_workbook.py"), path});
    // The test waits at most 60 seconds for the script.
    p.waitForFinished(60000);
    // A nonzero exit puts the script's stderr into the failure message. The output read so far is
    // still returned, so the cell expectations then fail on what is missing.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Each line is tab-separated. It is "sheets" with a count, "width" with a column and a width
    // or "-", or a cell given as row, column, kind, value and number format.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened yields "<missing>" instead of an empty array, so a comparison
    // fails with a readable value even when empty bytes are expected.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The text is cut first and then filled with spaces on the right. pad("S.11", 5) gives "S.11 ",
// and a name longer than 60 keeps only its first 60 characters.
QString pad(const QString& text, int width) { return text.left(width).leftJustified(width, u' '); }
// Right-aligned in 15 positions with the sign kept: num(150) is twelve spaces then "150", and
// num(-5) is thirteen spaces then "-5".
QString num(long long v) { return QStringLiteral("%1").arg(v, 15); }

/// One expected cell: "s:text" for a text, "n:number" for a number, "c:number" for a number under "000".
struct Expected {
    // Index 0 is column 1, so cells[c - 1] is compared with column c.
    QStringList cells; ///< columns 1 to 32; empty string for an empty cell
    // The exact expected line of TEVRA.TXT as text, before Windows-1250 encoding and the CRLF are
    // added.
    QString trace;
};

const QString kDomestic = QStringLiteral("Domači izdajatelj d.d.");
// This name is longer than 60 characters: the workbook cell keeps it whole, while the trace field
// holds only its first 60.
const QString kLongName = QStringLiteral("Zelo dolgo ime podjetja za posredovanje z vrednostnimi papirji d.o.o. Ljubljana");

QString head(const char* form, const char* country) {
    // The trace form of the first five cells, which every row shares. For example, head("SRN",
    // "AUT") is "202403 1234567   2SRNAUT".
    return QStringLiteral("202403 1234567   2") + QLatin1String(form) + QLatin1String(country);
}
/// ZACLOT at the end of a line: its text form right-aligned in 15 positions.
QString lots(const char* text) { return QString::fromUtf8(text).rightJustified(15); }

QStringList cells(std::initializer_list<const char*> list) {
    QStringList out;
    // The literals are read as UTF-8 so that names such as "Domači" keep their letters.
    for (const char* c : list) out.append(QString::fromUtf8(c));
    return out;
}

/// The report of tests/fixtures/report/positions.sql, worked out by hand, in order of K16.
QList<Expected> expectedReport() {
    // The issuer name padded to its 60 trace positions, shared by every row whose issuer is the
    // domestic one.
    const QString dom = pad(kDomestic, 60);
    // Concatenates the trace amounts at 15 positions each, so the twelve amounts of a row make 180
    // characters.
    auto amounts = [](std::initializer_list<long long> v) {
        QString s;
        for (long long x : v) s += num(x);
        return s;
    };
    // Each row pairs 32 cells with its trace line. The trace amounts are columns 18–23 and 25–30
    // rounded to whole numbers: 0.7 gives 1, while 0.4 and 0.25 give 0. Column 24 (for example -5)
    // has no trace field. A code under the "000" format is zero-padded to three digits, so 36
    // becomes 036. The quantity of column 16 is zero-padded to 15. A sector such as S.1313 becomes
    // "S.13 ". ZACLOT ends the line with a comma decimal point, as in "2,5".
    return {
        {cells({"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:Brez Sektorja", "", "", "s:SVN",
                "s:Domači izdajatelj d.d.", "s:5000001", "s:S.11", "s:SI0000000012", "s:XYZ", "s:ES", "s:500", "s:XAU",
                "n:4", "n:1", "n:0", "n:0", "n:0", "n:1", "n:1", "n:1", "n:0", "n:0", "n:0", "n:0.4", "s:0", "s:SVN",
                "s:XAU"}),
         head("TRR", "SVN") + pad("Brez Sektorja", 60) + pad("", 7) + pad("", 5) + "SVN" + dom + "5000001" +
             pad("S.11", 5) + "SI0000000012" + pad("XYZ", 60) + pad("ES", 8) + "000000000000500" + "XAU" +
             amounts({4, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}) + "SVN" + "XAU" + lots("2,5")},
        {cells({"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:Kmetija Horvat", "", "s:S.11", "s:SVN", "",
                "", "", "s:SI0000000013", "", "", "s:0", "", "n:1", "n:1", "n:0", "n:0", "n:0", "n:0", "n:7", "n:7",
                "n:0", "n:0", "n:0", "n:1", "s:0", "s:SVN", ""}),
         head("TRR", "SVN") + pad("Kmetija Horvat", 60) + pad("", 7) + pad("S.11", 5) + "SVN" + pad("", 60) +
             pad("", 7) + pad("", 5) + "SI0000000013" + pad("", 60) + pad("", 8) + "000000000000000" + pad("", 3) +
             amounts({1, 1, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0}) + "SVN" + pad("", 3) + lots("1")},
        {cells({"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:Občina", "s:9000003", "s:S.1313", "s:SVN",
                "s:Domači izdajatelj d.d.", "s:5000001", "s:S.11", "s:SI0000000014", "s:KRN", "s:ES", "s:2000", "c:36",
                "n:10", "n:10", "n:5", "n:3", "n:7", "n:2", "n:-5", "n:12", "n:0", "n:0", "n:0", "n:20", "s:0",
                "s:SVN", "c:36"}),
         head("TRR", "SVN") + pad(QStringLiteral("Občina"), 60) + "9000003" + pad("S.13", 5) + "SVN" + dom +
             "5000001" + pad("S.11", 5) + "SI0000000014" + pad("KRN", 60) + pad("ES", 8) + "000000000002000" + "036" +
             amounts({10, 10, 5, 3, 7, 2, 12, 0, 0, 0, 20, 0}) + "SVN" + "036" + lots("20")},
        {cells({"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:S.14", "", "s:S.14", "s:SVN",
                "s:Domači izdajatelj d.d.", "s:5000001", "s:S.11", "s:SI0000000010", "s:ABC", "s:ES", "s:1000",
                "c:978", "n:1", "n:150", "n:0", "n:0", "n:20", "n:10", "n:0", "n:160", "n:40", "n:0", "n:3", "n:15",
                "s:0", "s:SVN", "c:978"}),
         head("TRR", "SVN") + pad("S.14", 60) + pad("", 7) + pad("S.14", 5) + "SVN" + dom + "5000001" +
             pad("S.11", 5) + "SI0000000010" + pad("ABC", 60) + pad("ES", 8) + "000000000001000" + "978" +
             amounts({1, 150, 0, 0, 20, 10, 160, 40, 0, 3, 15, 0}) + "SVN" + "978" + lots("12")},
        {cells({"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:S.15", "", "s:S.15", "s:SVN",
                "s:Domači izdajatelj d.d.", "s:5000001", "s:S.11", "s:SI0000000012", "s:XYZ", "s:ES", "s:500",
                "s:XAU", "n:4", "n:0", "n:0", "n:0", "n:30", "n:0", "n:0", "n:30", "n:20", "n:0", "n:0", "n:3",
                "s:0", "s:SVN", "s:XAU"}),
         head("TRR", "SVN") + pad("S.15", 60) + pad("", 7) + pad("S.15", 5) + "SVN" + dom + "5000001" +
             pad("S.11", 5) + "SI0000000012" + pad("XYZ", 60) + pad("ES", 8) + "000000000000500" + "XAU" +
             amounts({4, 0, 0, 0, 30, 0, 30, 20, 0, 0, 3, 0}) + "SVN" + "XAU" + lots("0")},
        {cells({"s:202403", "s: 1234567", "s:2", "s:SRN", "s:AUT", "s:S.25", "", "s:S.25", "s:SVN",
                "s:Domači izdajatelj d.d.", "s:5000001", "s:S.11", "s:SI0000000010", "s:ABC", "s:ES", "s:1000",
                "c:978", "n:1", "n:2000", "n:0", "n:0", "n:500", "n:0", "n:0", "n:2500", "n:1000", "n:0", "n:0",
                "n:25", "s:0", "s:SVN", "c:978"}),
         head("SRN", "AUT") + pad("S.25", 60) + pad("", 7) + pad("S.25", 5) + "SVN" + dom + "5000001" +
             pad("S.11", 5) + "SI0000000010" + pad("ABC", 60) + pad("ES", 8) + "000000000001000" + "978" +
             amounts({1, 2000, 0, 0, 500, 0, 2500, 1000, 0, 0, 25, 0}) + "SVN" + "978" + lots("20")},
        {QStringList{"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:" + kLongName, "", "s:S.11", "s:SVN",
                     "s:" + kDomestic, "s:5000001", "s:S.11", "s:SI0000000012", "s:XYZ", "s:ES", "s:500", "s:XAU",
                     "n:4", "n:3", "n:0", "n:0", "n:0", "n:0", "n:0", "n:3", "n:0", "n:0.25", "n:0", "n:3", "s:0",
                     "s:SVN", "s:XAU"},
         head("TRR", "SVN") + kLongName.left(60) + pad("", 7) + pad("S.11", 5) + "SVN" + dom + "5000001" +
             pad("S.11", 5) + "SI0000000012" + pad("XYZ", 60) + pad("ES", 8) + "000000000000500" + "XAU" +
             amounts({4, 3, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0}) + "SVN" + "XAU" + lots("3")},
        {cells({"s:202403", "s: 1234567", "s:2", "s:TRR", "s:SVN", "s:Zupan d.o.o.", "s:8000002", "s:S.11", "s:SVN",
                "s:Domači izdajatelj d.d.", "s:5000001", "s:S.11", "s:SI0000000010", "s:ABC", "s:ES", "s:1000",
                "c:978", "n:1", "n:1000", "n:0", "n:0", "n:300", "n:300", "n:0", "n:1000", "n:150", "n:5", "n:0.7",
                "n:100", "s:1", "s:SVN", "c:978"}),
         head("TRR", "SVN") + pad("Zupan d.o.o.", 60) + "8000002" + pad("S.11", 5) + "SVN" + dom + "5000001" +
             pad("S.11", 5) + "SI0000000010" + pad("ABC", 60) + pad("ES", 8) + "000000000001000" + "978" +
             amounts({1, 1000, 0, 0, 300, 300, 1000, 150, 5, 1, 100, 1}) + "SVN" + "978" + lots("100")},
    };
}

/// One cell of the reader's output in the form of Expected::cells.
QString cellForm(const QString& kind, const QString& value, const QString& format) {
    // A text cell passes through unchanged, whatever the cell's format.
    if (kind == QLatin1String("s")) return QStringLiteral("s:") + value;
    QString v = value;
    // The reader prints whole floats as "4.0". Dropping ".0" makes them compare as "4", while 0.4
    // stays as it is.
    if (v.endsWith(QLatin1String(".0"))) v.chop(2);
    // The "c:" tag checks the cell's number format along with its value: 36 under "000" must be
    // "c:36", not "n:36".
    return (format == QLatin1String("000") ? QStringLiteral("c:") : QStringLiteral("n:")) + v;
}

TEST(ReportOutput, WholeReportFromDetailRowsToWorkbookAndTraceFile) {
    // The check depends on the independent reader, so without openpyxl the test is skipped rather
    // than failed.
    if (!haveOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (install python3-openpyxl)";
    ReportHarness h;
    ASSERT_TRUE(h.fixture.runScriptFile(QStringLiteral("report/positions.sql"))) << h.fixture.error().toStdString();
    // The aggregate steps turn the fixture's detail positions into report rows. After
    // removeZeroRows, the eight rows of expectedReport remain.
    groupReportRows(h.run, h.ctx);
    completeReportRows(h.run, h.ctx);
    removeZeroRows(h.run, h.ctx);
    // The workbook goes into the fixture's folder, which is also where the leftover ".tevra-"
    // files are looked for at the end.
    h.run.workbook = h.fixture.dir() + QStringLiteral("/porocilo.xlsx");
    {
        // The inner scope ends the output object's life before the files and the harness's record
        // are checked.
        ReportOutput out(h.run, h.ctx);
        // The comma is the decimal point seen in cells such as "1234,5" and in ZACLOT values such
        // as "2,5".
        out.setDecimalPoint(QStringLiteral(","));
        out.create();
        // Eight is the number of hand-worked rows in expectedReport.
        EXPECT_EQ(out.writeRows(), 8);
        // The shown file reaches the harness, which records it in shownFiles.
        out.openWorkbook(true);
    }
    EXPECT_EQ(h.op.shownFiles, QStringList{h.run.workbook});
    // The last progress text counts the rows written against the total, 8 of 8.
    EXPECT_EQ(h.op.progress.last(), "Excel: 8./.8");
    EXPECT_TRUE(h.op.messages.isEmpty()) << h.op.messages.join(u'|').toStdString();

    const QList<Expected> expected = expectedReport();
    const QStringList lines = readWorkbook(h.run.workbook);
    QHash<QPair<int, int>, QString> got;
    int widthsChecked = 0;
    for (const QString& line : lines) {
        const QStringList f = line.split(u'\t');
        // The workbook must hold exactly one sheet.
        if (f[0] == QLatin1String("sheets")) {
            EXPECT_EQ(f[1], "1");
        } else if (f[0] == QLatin1String("width")) {
            // Columns 1 to 32 must have width 25.71. Any further reported column must have no
            // width set, shown by the reader as "-".
            EXPECT_EQ(f[2], f[1].toInt() <= 32 ? QStringLiteral("25.71") : QStringLiteral("-")) << "column " << f[1].toStdString();
            ++widthsChecked;
        } else {
            got.insert({f[0].toInt(), f[1].toInt()}, cellForm(f[2], f[3], f[4]));
        }
    }
    // 32 set widths plus one unset column give 33 width lines.
    EXPECT_EQ(widthsChecked, 33);
    // Row 1 holds the column labels as text, so the data rows start at row 2.
    for (int c = 1; c <= 32; ++c) EXPECT_EQ(got.value({1, c}), "s:" + columnLabels()[c - 1]);
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 1; c <= 32; ++c)
            EXPECT_EQ(got.value({r + 2, c}), expected[r].cells[c - 1]) << "row " << r + 2 << " column " << c;
    // Nothing follows the last expected row in column 1.
    EXPECT_FALSE(got.contains({expected.size() + 2, 1}));

    QByteArray trace;
    // The trace file holds Windows-1250 bytes, with CRLF after every line including the last.
    for (const Expected& e : expected) trace += toWindows1250(e.trace) + "\r\n";
    // TEVRA.TXT is written in the program folder, not beside the workbook.
    EXPECT_EQ(fileBytes(h.run.programFolder + "TEVRA.TXT"), trace);
    // No hidden or visible file whose name contains ".tevra-" may remain in the workbook's folder
    // after the run.
    EXPECT_EQ(QDir(h.fixture.dir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tevra-")),
              QStringList());
}

TEST(ReportRowFormats, TraceAmountsReadAsPrintfWholeNumbers) {
    ReferenceValues s;
    ReportRow r;
    // Whole amounts take a shortcut past printf; every kind must still read as "%15.0f" does.
    for (double v : {0.0, -0.0, 7.0, -7.0, 2.5, -3.5, 1234567.49, 99999999999999.0, -99999999999999.0}) {
        r.k210 = v;
        // The next amount gets the opposite sign, so one line checks both a value and its
        // negation.
        r.k31 = -v;
        const QString line = traceLine(r, s, QStringLiteral(","));
        // twelve amounts from k210 on, then k313 and k314 (3 each) and ZACLOT (15)
        const qsizetype k210 = line.size() - 15 - 6 - 12 * 15;
        EXPECT_EQ(line.mid(k210, 15), QString::asprintf("%15.0f", v)) << v;
        EXPECT_EQ(line.mid(k210 + 15, 15), QString::asprintf("%15.0f", -v)) << v;
    }
    // Wider amounts do not fit their 15 positions: the run stops naming the field.
    r.k31 = 0;
    // Each value needs 16 or more positions: 1e15 has 16 digits, and -123456789012345 has 15
    // digits plus its sign.
    for (double v : {1e15, -123456789012345.0, 1e20}) {
        r.k210 = v;
        // Returns the first field that cannot be written; a value is expected here.
        const auto field = unwritableField(r, QStringLiteral(","));
        ASSERT_TRUE(field) << v;
        EXPECT_EQ(field->label, QStringLiteral("2.10.")) << v;
    }
}

TEST(ReportRowFormats, TraceAndCellsOfSingleFields) {
    ReferenceValues s;
    ReportRow r;
    // The leading space is part of the number, and the cell keeps it unless a client variant
    // changes it.
    r.k12 = QStringLiteral(" 5026024123");
    r.k18 = QStringLiteral("S.1311");
    r.k16 = QStringLiteral("Adamič Šuštar Žiga");
    const struct {
        double k28;
        const char* piece16;
        const char* cell16;
    } quantities[] = {{2000000, "000000002000000", "2000000"},
                      {3000000000.0, "000003000000000", "3000000000"},
                      {2.5, "000000000000002", "2,5"},
                      {1234.5, "000000000001234", "1234,5"},
                      {1235.5, "000000000001236", "1235,5"},
                      {-7, "-00000000000007", "-7"},
                      {999999999999999, "999999999999999", "999999999999999"},
                      {-99999999999999, "-99999999999999", "-99999999999999"}};
    // Index 15 is field 16, so this is where the issued quantity sits in the line.
    const int piece16 = traceLayout()[15].offset;
    for (const auto& q : quantities) {
        r.k28 = q.k28;
        const QString line = traceLine(r, s, QStringLiteral(","));
        EXPECT_EQ(line.mid(piece16, 15), QLatin1String(q.piece16)) << q.k28;
        // Every line has the fixed width, whatever the value.
        EXPECT_EQ(line.size(), kTraceLineWidth) << q.k28;
        EXPECT_FALSE(unwritableField(r, QStringLiteral(","))) << q.k28;
        EXPECT_EQ(worksheetCells(r, s, QStringLiteral(","))[15].text, QLatin1String(q.cell16));
    }
    // The issued quantity follows the amounts' rule: what does not fit its 15 positions stops the run.
    for (double v : {1e16, 1e300, -999999999999999.0, std::numeric_limits<double>::infinity()}) {
        r.k28 = v;
        const auto field = unwritableField(r, QStringLiteral(","));
        ASSERT_TRUE(field) << v;
        EXPECT_EQ(field->label, QStringLiteral("2.8.")) << v;
    }
    r.k28 = 0;
    const QString line = traceLine(r, s, QStringLiteral(","));
    // Field index 5 holds the name, padded to 60 even though it contains Š, Ž and č.
    EXPECT_EQ(line.mid(traceLayout()[5].offset, 60), pad(r.k16, 60));
    // The trace shows only "S.13" of sector S.1311, padded to five positions.
    EXPECT_EQ(line.mid(traceLayout()[7].offset, 5), "S.13 ");
    // This name encodes to one byte per character, so the byte length equals the character count.
    EXPECT_EQ(toWindows1250(line).size(), line.size());
    // The workbook cell keeps the full sector.
    EXPECT_EQ(worksheetCells(r, s, ",")[7].text, "S.1311");
    EXPECT_EQ(worksheetCells(r, s, ",")[1].text, " 5026024123");
    // Under the ZOV client variant, the cell of column 2 becomes "5026024".
    s.client = clientVariantFor(QStringLiteral("ZOV"));
    EXPECT_EQ(worksheetCells(r, s, ",")[1].text, "5026024");
    // The trace still carries the full number, right-aligned, whichever variant is chosen.
    EXPECT_TRUE(traceLine(r, s, ",").startsWith("       5026024123"));

    const struct {
        double v;
        const char* text;
    } numbers[] = {{1, "1"}, {0.5, "0,5"}, {-1234567.25, "-1234567,25"}, {0, "0"}, {1e20, "1E20"},
                   {123456789012345, "123456789012345"}, {-999999999999999, "-999999999999999"},
                   {1e15, "1E15"}, {1234567890123456, "1,23456789012346E15"}, {-0.0, "0"}};
    // Whole numbers up to 15 digits print plainly. From 1e15 on, the text switches to E notation
    // with at most 15 significant digits, as in "1,23456789012346E15". -0.0 prints as "0".
    for (const auto& n : numbers) EXPECT_EQ(generalNumberText(n.v, ","), QLatin1String(n.text)) << n.v;
}

TEST(ReportOutput, AFailedRunKeepsThePreviousWorkbookAndTraceFile) {
    ReportHarness h;
    h.run.workbook = h.fixture.dir() + QStringLiteral("/porocilo.xlsx");
    const QString tracePath = h.run.programFolder + QStringLiteral("TEVRA.TXT");
    // Both files are filled with "previous" first, so any change to them shows.
    for (const QString& path : {h.run.workbook, tracePath}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    // Without the work table, the SELECT in writeRows fails with SqlError.
    h.exec(QStringLiteral("ALTER TABLE TEMP_TEVRA RENAME TO TEMP_TEVRA_OLD"));
    {
        ReportOutput out(h.run, h.ctx);
        out.create();
        EXPECT_THROW(out.writeRows(), store::SqlError);
    }
    // The failing statement reaches the operator exactly as it was sent.
    EXPECT_EQ(h.op.messages, QStringList{" SELECT * FROM  TEMP_TEVRA  WHERE IDPOR=1 ORDER BY K16 "});
    EXPECT_EQ(fileBytes(h.run.workbook), "previous");
    EXPECT_EQ(fileBytes(tracePath), "previous");
    // The failed run leaves both earlier files untouched and no ".tevra-" file behind.
    EXPECT_EQ(QDir(h.fixture.dir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tevra-")),
              QStringList());
}

TEST(ReportOutput, AWorkbookThatCannotBeSavedIsReportedWithItsPath) {
    ReportHarness h;
    // A folder of the chosen name: the new workbook cannot take its place.
    h.run.workbook = h.fixture.dir() + QStringLiteral("/porocilo.xlsx");
    // The subfolder keeps the folder non-empty, so the workbook cannot take its place.
    ASSERT_TRUE(QDir().mkpath(h.run.workbook + QStringLiteral("/x")));
    ReportOutput out(h.run, h.ctx);
    out.create();
    // No fixture script was run, so there are no rows to write.
    out.writeRows();
    EXPECT_THROW(out.openWorkbook(true), std::runtime_error);
    // The first message is the one about an empty report after zero rows are removed. The second
    // is the save failure, which names the path.
    ASSERT_EQ(h.op.messages.size(), 2);
    EXPECT_EQ(h.op.messages[0], "Po izločitvi ničelnih vrstic ni podatkov za v Excel");
    EXPECT_TRUE(h.op.messages[1].startsWith("Delovnega zvezka ni bilo mogoče shraniti v " + h.run.workbook + ": "))
        << h.op.messages[1].toStdString();
    // A workbook that was not saved is never shown.
    EXPECT_TRUE(h.op.shownFiles.isEmpty());
}

} // namespace

namespace {

/// The README's layout table of TEVRA.TXT is the program's own, field by field.
TEST(ReportRowFormats, ReadmeLayoutTableIsTheTraceLayout) {
    QFile readme(FixtureDb::sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QStringList expected;
    int width = 0;
    for (const TraceField& f : traceLayout()) {
        // Each layout field becomes one Markdown table row: "| field | offset | width | format |".
        expected.append(QStringLiteral("| %1 | %2 | %3 | %4 |").arg(f.field).arg(f.offset).arg(f.width).arg(f.format));
        width += f.width;
    }
    // The field widths must add up to the full line width.
    EXPECT_EQ(width, kTraceLineWidth);
    const qsizetype start = text.indexOf(expected.first());
    ASSERT_GE(start, 0) << "README has no layout table starting " << expected.first().toStdString();
    // The README rows must follow one another in layout order, starting at the first field's row,
    // with no other lines between them.
    const QStringList rows = text.mid(start).split(u'\n').mid(0, expected.size());
    EXPECT_EQ(rows, expected);
}

} // namespace

TEST(ReportFieldTitles, TheTitledFieldsAreTheWorkbooksColumnsAndTheirWorkTableColumns) {
    const std::vector<ReportField>& fields = reportFields();
    // There is one titled field per workbook column label, in the same order.
    ASSERT_EQ(fields.size(), columnLabels().size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].number, columnLabels()[i]);
        // The work-table column is "K" plus the field number without its dots, so "2.10." becomes
        // "K210".
        EXPECT_EQ(fields[i].column, u'K' + QString(fields[i].number).remove(u'.')) << fields[i].number.toStdString();
        EXPECT_FALSE(fields[i].name.isEmpty());
        const ColumnTitle title = columnTitle(fields[i].column, ShownRows::Report);
        // The report title must begin with the number, a space and the name.
        EXPECT_TRUE(title.title.startsWith(fields[i].number + u' ' + fields[i].name)) << title.title.toStdString();
    }
    // Only the country fields whose two tables hold different codings say which one they show.
    for (const char* column : {"K15", "K21"})
        EXPECT_NE(columnTitle(QLatin1String(column), ShownRows::Detail).title,
                  columnTitle(QLatin1String(column), ShownRows::Report).title);
    // K313 holds the same coding in both tables, so its two titles are equal.
    EXPECT_EQ(columnTitle(QStringLiteral("K313"), ShownRows::Detail).title,
              columnTitle(QStringLiteral("K313"), ShownRows::Report).title);
    // An unknown column gets an empty title.
    EXPECT_TRUE(columnTitle(QStringLiteral("NO_SUCH"), ShownRows::Report).title.isEmpty());
}
