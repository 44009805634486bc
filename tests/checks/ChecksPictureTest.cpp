// The picture of the findings workbook in the README: the demo's report of May 2024 checked against
// April's, its two worksheets read back from the file and drawn as a spreadsheet shows them.
//   TEVRA_DOCS_DIR=docs build/tests/checks/checks_picture_tests

#include "DemoHome.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One non-empty cell as the workbook holds it: row and column as the file numbers them, the text
// already formatted, bold taken from its font, and number set when the value is not a string.
struct Cell {
    int row, column;
    QString text;
    bool bold, number;
};

/// The first rows of each worksheet as the file holds them, numbers shown in their number format.
QList<QList<Cell>> readSheets(const QString& path, int rows) {
    // The script prints a SHEET line for each worksheet, then one tab-separated line for each
    // non-empty cell in the first rows. Numbers are formatted the Slovenian way: the percentage
    // format with one decimal and a comma, the two-decimal format with dot grouping and a decimal
    // comma (1234.5 becomes 1.234,50), anything else whole with dot grouping.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "for s in book.worksheets:\n"
        "    print('SHEET\\t' + s.title)\n"
        "    for row in s.iter_rows(max_row=int(sys.argv[2])):\n"
        "        for c in row:\n"
        "            v = c.value\n"
        "            if v is None: continue\n"
        "            f = c.number_format\n"
        "            if isinstance(v, str): t = v\n"
        "            elif f == '0.0%': t = ('%.1f %%' % (v * 100)).replace('.', ',')\n"
        "            elif f == '#,##0.00': t = '{:,.2f}'.format(v).replace(',', ' ').replace('.', ',').replace(' ', '.')\n"
        "            else: t = '{:,.0f}'.format(v).replace(',', '.')\n"
        "            print('%d\\t%d\\t%d\\t%d\\t%s' % (c.row, c.column, 1 if c.font.b else 0, 0 if isinstance(v, str) else 1, t))\n");
    QProcess p;
    // The script runs under the system python3 with openpyxl; a minute is allowed, and a non-zero
    // exit fails the test with the script's error output.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::number(rows)});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QList<Cell>> sheets;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f[0] == QLatin1String("SHEET")) {
            sheets.append(QList<Cell>());
            continue;
        }
        // Lines before the first SHEET line or with fewer than five fields are dropped; the text
        // is joined again from the fifth field on, so a tab inside a cell's text survives.
        if (f.size() < 5 || sheets.isEmpty()) continue;
        sheets.last().append({f[0].toInt(), f[1].toInt(), f.mid(4).join(u'\t'), f[2] == u'1', f[3] == u'1'});
    }
    return sheets;
}

/// Draws cells as a spreadsheet: column letters, row numbers, grid lines, the title row underlined.
QImage drawSheet(const QList<Cell>& cells, const QString& title, const QList<int>& widths, int titleRow) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    // The title band, header - rowHeight high, sits above a band of column letters; rows is the
    // largest row number read, so the image holds the letters band, every row and the title.
    const int rowHeight = fm.height() + 6, header = 34, rowNumbers = 28;
    int rows = 0;
    for (const Cell& c : cells) rows = std::max(rows, c.row);
    int width = rowNumbers;
    for (int w : widths) width += w;
    QImage image(width, header + rowHeight * (rows + 1) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.fillRect(0, 0, width, header - rowHeight, QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, width, header - rowHeight), Qt::AlignVCenter, title);
    // A column starts after the row-number strip and the widths of the columns before it; a column
    // past the list starts at the right edge.
    auto columnX = [&](int column) {
        int x = rowNumbers;
        for (int i = 1; i < column && i <= widths.size(); ++i) x += widths[i - 1];
        return x;
    };
    // top is where the letters band begins, so row r is drawn at top + r * rowHeight and row 1
    // sits right under the letters.
    const int top = header - rowHeight;
    p.fillRect(0, top, width, rowHeight, QColor(0xee, 0xee, 0xee));
    p.fillRect(0, top, rowNumbers, rowHeight * (rows + 1), QColor(0xee, 0xee, 0xee));
    p.setPen(QColor(0xcc, 0xcc, 0xcc));
    for (int r = 0; r <= rows + 1; ++r) p.drawLine(0, top + r * rowHeight, width, top + r * rowHeight);
    for (int c = 1; c <= widths.size() + 1; ++c) p.drawLine(columnX(c), top, columnX(c), image.height());
    p.setPen(Qt::darkGray);
    for (int c = 1; c <= widths.size(); ++c)
        p.drawText(QRect(columnX(c), top, widths[c - 1], rowHeight), Qt::AlignCenter, QString(QChar(u'A' + c - 1)));
    for (int r = 1; r <= rows; ++r)
        p.drawText(QRect(0, top + r * rowHeight, rowNumbers - 4, rowHeight), Qt::AlignRight | Qt::AlignVCenter, QString::number(r));
    // The frozen title row: a heavier line under it.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    p.drawLine(0, top + (titleRow + 1) * rowHeight, width, top + (titleRow + 1) * rowHeight);
    // The filled cells are collected first, so each text cell can tell whether its right-hand
    // neighbour is empty.
    QSet<std::pair<int, int>> filled;
    for (const Cell& c : cells) filled.insert({c.row, c.column});
    for (const Cell& c : cells) {
        // Cells past the list of widths are not drawn.
        if (c.column > widths.size()) continue;
        QFont f = font;
        f.setBold(c.bold);
        p.setFont(f);
        p.setPen(c.row == titleRow ? QColor(0x1f, 0x4e, 0x79) : Qt::black);
        const QRect box(columnX(c.column) + 4, top + c.row * rowHeight, widths[c.column - 1] - 8, rowHeight);
        // Text runs on over an empty neighbour as in a spreadsheet; numbers stay right-aligned in their cell.
        const bool runsOn = !c.number && !filled.contains({c.row, c.column + 1});
        // Running-on text gets a box up to the image's right edge and is cut at 560 pixels; any
        // other text is cut to its own cell.
        const QRect wide(box.left(), box.top(), runsOn ? width - box.left() : box.width(), box.height());
        p.save();
        p.setClipRect(wide);
        p.drawText(wide, (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   fm.elidedText(c.text, Qt::ElideRight, runsOn ? 560 : box.width()));
        p.restore();
    }
    return image;
}

TEST(ChecksPicture, FindingsWorkbookOfTheDemo) {
    DemoHome home;
    // April is reported first so that May's run has a previous report to compare with and writes
    // the findings workbook read below.
    EXPECT_EQ(home.report("2024-04-01", "2024-04-30", home.path(QStringLiteral("TEVRA_202404.xlsx"))), 0);
    EXPECT_EQ(home.report("2024-05-01", "2024-05-31", home.path(QStringLiteral("TEVRA_202405.xlsx"))), 0);
    // Only the first 22 rows of each sheet are read, and the workbook must have two sheets: the
    // findings and the comparison.
    const QList<QList<Cell>> sheets = readSheets(home.path(QStringLiteral("TEVRA_202405_checks.xlsx")), 22);
    ASSERT_EQ(sheets.size(), 2);
    // The widths list the columns to draw; the title rows, 7 and 8, get the heavier line and the
    // title colour.
    const QImage findings = drawSheet(sheets[0], QStringLiteral("TEVRA_202405_checks.xlsx — Ugotovitve"),
                                      {70, 80, 70, 50, 50, 200, 80, 120, 50, 50, 100, 90, 560}, 7);
    const QImage comparison = drawSheet(sheets[1], QStringLiteral("TEVRA_202405_checks.xlsx — Primerjava"),
                                        {90, 50, 50, 200, 80, 120, 50, 90, 90, 90, 90, 90, 90, 90, 90}, 8);
    // The two sheets are stacked with a 16-pixel gap, as wide as the wider of them.
    QImage both(std::max(findings.width(), comparison.width()), findings.height() + comparison.height() + 16, QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        QPainter p(&both);
        p.drawImage(0, 0, findings);
        p.drawImage(0, findings.height() + 16, comparison);
    }
    const QString docs = qEnvironmentVariable("TEVRA_DOCS_DIR");
    // With TEVRA_DOCS_DIR set the picture goes into that folder; otherwise it stays in the demo's
    // own folder.
    const QString target = docs.isEmpty() ? home.path(QStringLiteral("checks-workbook.png"))
                                          : docs + QStringLiteral("/checks-workbook.png");
    EXPECT_TRUE(both.save(target));
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none was chosen; a QGuiApplication is enough for
    // fonts and painting into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
