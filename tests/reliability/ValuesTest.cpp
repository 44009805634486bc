#include "ReliabilitySupport.h"

#include "FixtureDb.h"
#include "workbook/ReportRow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace reliability;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

/// Names, ISINs and security marks full of what breaks statements, cells and fixed-width lines:
/// quotes, semicolons, comment dashes, CR/LF, TAB, NUL and characters Windows-1250 lacks.
const QStringList kHostileValues = {
    "UPDATE OSB SET NZV = 'O''Brien; DROP TABLE OSB; -- ' || char(13, 10) || 'd.o.o.' || char(9) || 'x' || "
    "char(0) || 'y € Ω 中 ' || char(128512) || ' Ž' || SFOSB WHERE SFOSB <> 2",
    "UPDATE SFVP SET KRT = 'K''R;--' || char(10) || char(128512) || SFVP",
    "UPDATE SFVP SET ISIN = 'S''' || char(9) || ';--' || char(0) || SFVP",
};

/// Offsets of the fixed-width trace line: the name fields (1.6. and 2.2.) and the twelve amounts.
const int kClientNameAt = traceLayout()[5].offset;
const int kIssuerNameAt = traceLayout()[9].offset;
const int kAmountsAt = traceLayout()[17].offset;

/// The trace file's lines without their CR LF.
QList<QByteArray> traceLines(const QString& path) {
    QList<QByteArray> lines = fileBytes(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

/// Two-letter and three-letter countries, long names with characters Windows-1250 lacks, a
/// ten-character registration number of the reporter, amounts at the edge of their 15 positions
/// and an issued quantity with a fraction: every line of TEVRA.TXT has the same length and every
/// field starts at its offset, holding what its format says.
TEST(Values, EveryTraceLineKeepsTheLayoutOverHostileData) {
    // Amounts at the edges, set after every step that writes a report row (the trigger's own
    // update does not fire it again).
    const QString edgeAmounts = QStringLiteral(
        "CREATE TRIGGER EDGE_%1 AFTER %1 ON TEMP_TEVRA BEGIN UPDATE TEMP_TEVRA SET "
        "K31 = CASE WHEN NEW.CTRL % 3 = 0 THEN 999999999999999 WHEN NEW.CTRL % 3 = 1 THEN -99999999999999 "
        "ELSE 0.5 END, K28 = 1234.5 WHERE rowid = NEW.rowid; END");
    ProgramHome home;
    ASSERT_EQ(home.exec({"UPDATE DRZ SET KRT = substr(KRT, 1, 2) WHERE SFDRZ IN (SELECT SFDRZ FROM DRZ ORDER BY SFDRZ "
                         "LIMIT (SELECT COUNT(*) / 2 FROM DRZ))",
                         "UPDATE OSB SET MTS = '5026024123' WHERE SFOSB = 2",
                         "UPDATE OSB SET NZV = 'Ωmega 中文 ☃ Ž ' || substr('xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                         "xxxxxxxxxxxxxxxxxxxxxxxxxxxx', 1, 20 + SFOSB % 70) WHERE SFOSB <> 2",
                         edgeAmounts.arg("INSERT"), edgeAmounts.arg("UPDATE")}),
              QString());
    ASSERT_EQ(runBatchIn(home.folder(), {"--from", "2024-05-01", "--to", "2024-05-31", "--out", home.output()}), 0);
    const QList<QByteArray> lines = traceLines(home.traceFile());
    ASSERT_GT(lines.size(), 10);
    QSet<QByteArray> countryWidths, edges;
    for (const QByteArray& line : lines) {
        ASSERT_EQ(line.size(), kTraceLineWidth) << line.toStdString();
        auto field = [&](int index) { return line.mid(traceLayout()[index].offset, traceLayout()[index].width); };
        auto matches = [&](int index, const char* pattern) {
            return QRegularExpression(QLatin1String(pattern)).match(QString::fromLatin1(field(index))).hasMatch();
        };
        EXPECT_EQ(field(0), "202405");
        EXPECT_EQ(field(1), " 5026024123");
        for (int country : {4, 8, 29}) {
            EXPECT_TRUE(matches(country, "^([A-Z]{2} |[A-Z]{3}|   )$")) << field(country).toStdString();
            if (!field(country).trimmed().isEmpty()) countryWidths.insert(QByteArray::number(field(country).trimmed().size()));
        }
        EXPECT_TRUE(matches(12, "^[A-Z]{2}[A-Z0-9 ]{10}$")) << field(12).toStdString();
        EXPECT_TRUE(matches(15, "^000000000001234$")) << field(15).toStdString();
        for (int amount = 17; amount <= 28; ++amount)
            EXPECT_TRUE(matches(amount, "^ *-?\\d+$")) << amount << ": " << field(amount).toStdString();
        if (field(18) == "999999999999999" || field(18) == "-99999999999999") edges.insert(field(18));
        EXPECT_TRUE(matches(31, "^ *-?[0-9][0-9,E-]*$")) << field(31).toStdString();
    }
    EXPECT_EQ(countryWidths, (QSet<QByteArray>{"2", "3"})) << "both kinds of abbreviation occur";
    EXPECT_EQ(edges.size(), 2) << "both amounts at the edge of the 15 positions occur";
}

TEST(Values, HostileTextsFlowThroughWithoutBreakingStatementsCellsOrLines) {
    ProgramHome home;
    ASSERT_EQ(home.exec(kHostileValues), QString());
    RecordingOperator op;
    Engine engine(op, home.folder());
    ASSERT_TRUE(engine.startUp({}, demoToday()).completed) << op.all().toStdString();
    const RunResult r = engine.runReport(mayInput(home.output()), false);
    ASSERT_EQ(r.status, RunStatus::Written) << op.all().toStdString() << r.message.toStdString();
    EXPECT_EQ(home.exec({"SELECT COUNT(*) FROM OSB", "SELECT COUNT(*) FROM SFVP"}), QString());

    // The trace file: one CR LF line per report row, fields where they belong.
    const QByteArray trace = fileBytes(home.traceFile());
    ASSERT_TRUE(trace.endsWith("\r\n"));
    QList<QByteArray> lines = trace.split('\n');
    lines.removeLast(); // after the last line end
    const int reportRows = home.workRows({engine.reportNumber()}).filter(QRegularExpression("^TEMP_TEVRA\\|")).size();
    EXPECT_EQ(lines.size(), reportRows);
    int hostileNames = 0;
    for (QByteArray line : lines) {
        ASSERT_TRUE(line.endsWith('\r'));
        line.chop(1);
        EXPECT_FALSE(line.contains('\r'));
        EXPECT_FALSE(line.contains('\0'));
        EXPECT_FALSE(line.contains('\t'));
        for (int i = 0; i < 12; ++i) {
            const QByteArray amount = line.mid(kAmountsAt + 15 * i, 15).trimmed();
            EXPECT_TRUE(QRegularExpression("^-?\\d+$").match(QString::fromLatin1(amount)).hasMatch())
                << "amount " << i << " of: " << line.toStdString();
        }
        // CR, LF, TAB and NUL each become one blank
        for (int at : {kClientNameAt, kIssuerNameAt}) {
            if (line.mid(at, 60).startsWith("O'Brien; DROP TABLE OSB; --   d.o.o. x y ")) ++hostileNames;
        }
    }
    EXPECT_GT(hostileNames, 0);

    // The workbook reads back in a spreadsheet reader with the texts as they were.
    if (QProcess::execute(kPython, {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (install python3-openpyxl)";
    QProcess reader;
    reader.start(kPython, {FixtureDb::sourceDir() + "/tests/reliability/read_cells.py", home.output()});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    int names = 0, marks = 0, isins = 0, rowsSeen = 0;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        const QJsonDocument doc = QJsonDocument::fromJson("[" + f[2].toUtf8() + "]");
        const QString value = doc.array().at(0).toVariant().toString();
        if (f[1] == QLatin1String("1") && f[0].toInt() > 1) ++rowsSeen;
        // The reader shows CR in the spreadsheet's own escape (_x000D_); a NUL is kept as a blank,
        // so nothing after it is lost.
        static const QRegularExpression name(QStringLiteral(
            "^O'Brien; DROP TABLE OSB; -- (\r|_x000D_)\nd\\.o\\.o\\.\tx y € Ω 中 \U0001F600 Ž\\d+$"));
        if ((f[1] == QLatin1String("6") || f[1] == QLatin1String("10")) && name.match(value).hasMatch()) ++names;
        if (f[1] == QLatin1String("14") && QRegularExpression("^K'R;--\n\U0001F600\\d+$").match(value).hasMatch())
            ++marks;
        if (f[1] == QLatin1String("13") && QRegularExpression("^S'\t;-- \\d+$").match(value).hasMatch()) ++isins;
    }
    EXPECT_EQ(rowsSeen, reportRows);
    EXPECT_GT(names, 0);
    EXPECT_GT(marks, 0);
    EXPECT_GT(isins, 0);
}

} // namespace
