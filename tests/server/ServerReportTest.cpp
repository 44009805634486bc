#include "ReportCases.h"
#include "ServerBackOffice.h"

#include "demo/DemoBackOffice.h"

#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using server::ReportResult;
using server::ServerBackOffice;

/// The first lines in which two texts differ, as "line n: expected | actual", empty when they agree.
std::string differences(const QStringList& expected, const QStringList& actual) {
    std::string out;
    int shown = 0;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()) && shown < 8; ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
        if (e == a) continue;
        out += "line " + std::to_string(i + 1) + ": " + e.toStdString() + " | " + a.toStdString() + "\n";
        ++shown;
    }
    if (expected.size() != actual.size())
        out += std::to_string(expected.size()) + " lines | " + std::to_string(actual.size()) + " lines\n";
    return out;
}

/// TEVRA.TXT as a sorted list of lines. The report rows are written in the order of K16 alone;
/// rows with the same K16 come in the engine's order (on Oracle too), so the comparison takes the
/// lines as a set here and checks the order on the workbook below.
QStringList sortedLines(const QByteArray& text) {
    QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    lines.sort();
    return lines;
}

/// The workbook's lines with its report rows in K16 order as written, and rows of equal K16
/// (column 6) in one fixed order.
QStringList tiesInOneOrder(const QStringList& cells) {
    QStringList head;
    QMap<int, QStringList> rows; // row number -> its cells without the row number
    for (const QString& line : cells) {
        const QStringList f = line.split(u'\t');
        bool isRow = false;
        const int row = f.first().toInt(&isRow);
        if (isRow && row > 1) rows[row].append(f.mid(1).join(u'\t'));
        else head.append(line);
    }
    auto k16 = [](const QStringList& rowCells) {
        for (const QString& c : rowCells)
            if (c.startsWith(QLatin1String("6\t"))) return c;
        return QString();
    };
    QList<QStringList> ordered = rows.values();
    for (qsizetype begin = 0; begin < ordered.size();) {
        qsizetype end = begin + 1;
        while (end < ordered.size() && k16(ordered[end]) == k16(ordered[begin])) ++end;
        std::sort(ordered.begin() + begin, ordered.begin() + end,
                  [](const QStringList& a, const QStringList& b) { return a.join(u'|') < b.join(u'|'); });
        begin = end;
    }
    for (qsizetype i = 0; i < ordered.size(); ++i)
        for (const QString& c : std::as_const(ordered[i])) head.append(QString::number(i + 2) + u'\t' + c);
    return head;
}

/// The report through the server equals the report through SQLite: exit status, TEVRA.TXT and
/// every workbook cell.
void expectSameReport(const ReportResult& sqlite, const ReportResult& server, const std::string& label) {
    EXPECT_EQ(sqlite.status, 0) << label;
    EXPECT_EQ(server.status, 0) << label;
    EXPECT_FALSE(sqlite.trace.isEmpty()) << label;
    EXPECT_GT(sqlite.cells.size(), 40) << label;
    EXPECT_EQ(differences(sortedLines(sqlite.trace), sortedLines(server.trace)), "")
        << label << " (TEVRA.TXT: SQLite | server)";
    EXPECT_EQ(differences(tiesInOneOrder(sqlite.cells), tiesInOneOrder(server.cells)), "")
        << label << " (workbook: SQLite | server)";
}

/// Every client variant through both statement families (a driver name containing DB2 chooses
/// the DB2 statements), and the periods around the euro changeover for the default variant.
TEST(ServerReport, EveryClientVariantAndBothStatementFamiliesEqualTheSqliteReport) {
    int n = 0;
    for (const ReportCase& c : variantPeriodCases()) {
        demo::GeneratorOptions options;
        options.today = server::demoToday();
        options.clientId = c.setting;
        ServerBackOffice bo(QStringLiteral("variant%1").arg(++n), options);
        ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
        const QString from = c.from, to = c.to;
        for (const QString& driverName : {QString(), QStringLiteral("DB2")}) {
            const std::string label = c.label() + (driverName.isEmpty() ? " Oracle statements" : " DB2 statements");
            const QString database = bo.copy(driverName.isEmpty() ? QStringLiteral("oracle") : QStringLiteral("db2"));
            ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
            const ReportResult sqlite = server::runReport(server::sqliteAlias(bo.file(), driverName), from, to);
            const ReportResult onServer = server::runReport(server::serverAlias(database, driverName), from, to);
            expectSameReport(sqlite, onServer, label);
        }
    }
}

/// Ten times the demo back office: the same report through both paths.
TEST(ServerReport, ScaleTenEqualsTheSqliteReport) {
    demo::GeneratorOptions options;
    options.today = server::demoToday();
    options.scale = 10;
    ServerBackOffice bo(QStringLiteral("scale10"), options);
    ASSERT_TRUE(bo.ok()) << bo.error().toStdString();
    const QString from = QStringLiteral("2024-05-01"), to = QStringLiteral("2024-05-31");
    const ReportResult sqlite = server::runReport(server::sqliteAlias(bo.file()), from, to);
    const ReportResult onServer = server::runReport(server::serverAlias(bo.database()), from, to);
    expectSameReport(sqlite, onServer, "scale 10");
}

} // namespace
