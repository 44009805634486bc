// Export of a dataset to file tables, read back with the libraries that read those formats.

#include "grid/TableExport.h"
#include "grid/ProgressWindow.h"
#include "grid/SummaryWindow.h"
#include "grid/TableExportSheets.h"

#include "../GridTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <shapefil.h>
extern "C" {
#include <paradox.h>
}

#include <QFileDialog>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class Export : public ::testing::Test {
protected:
    // Three clients cover a name with Slovenian letters, a negative ID, a fractional and a
    // negative amount, and NULL in both NAME and DATUM, so each format is checked on empty cells
    // and non-ASCII text.
    void SetUp() override {
        LocalTable::setPrivateDir(db.path());
        db.exec(QStringLiteral("CREATE TABLE CLIENTS (NAME VARCHAR(12), ID INTEGER, AMOUNT FLOAT, DATUM DATE)"));
        db.exec(QStringLiteral("INSERT INTO CLIENTS VALUES ('Adamič Šuštar', 7, 1234.5, '2024-03-05'), "
                               "('Žiga', -2, 0.125, NULL), (NULL, 3, -7, '1999-12-31')"));
        source = GridDataset::forTable(db.db(), QStringLiteral("CLIENTS"));
        source->open();
        source->fieldByName("DATUM").setKind(FieldKind::Date);
        // A field shown through a handler is exported as its display text.
        source->fieldByName("ID").setOnGetText([](const GridField&, const QVariant& v) {
            return QStringLiteral("#") + v.toString();
        });
        // This display width is what the dBase export uses as the ID column's width.
        source->fieldByName("ID").setDisplayWidth(4);
    }
    // Every exported file goes into the test database's directory.
    QString file(const char* name) const { return db.path() + u'/' + QLatin1String(name); }

    TestDatabase db;
    std::unique_ptr<GridDataset> source;
    GridSummaryWindow window;
};

// Text cells in the dBase file are Windows-1250 bytes, turned back into a QString here.
QString dbfText(DBFHandle dbf, int row, int field) {
    return fromWindows1250(QByteArray(DBFReadStringAttribute(dbf, row, field)));
}

} // namespace

TEST_F(Export, CsvReadsBackAsUtf8WithAHeaderRowForASlovenianSpreadsheetByDefault) {
    // Both CSV variants are written to the same path in turn, each run replacing the file. The
    // default uses ';', decimal commas and day.month.year dates; the comma variant uses ',',
    // decimal points and ISO dates. Both write a NULL as an empty field, end lines with CR LF and
    // give ID its handler text.
    EXPECT_EQ(exportFormats().first().id, QStringLiteral("csv")) << "the default format";
    const struct {
        const char* format;
        const char* expected;
    } formats[] = {
        {"csv", "NAME;ID;AMOUNT;DATUM\r\nAdamič Šuštar;#7;1234,5;05.03.2024\r\nŽiga;#-2;0,125;\r\n;#3;-7;31.12.1999\r\n"},
        {"csv-comma", "NAME,ID,AMOUNT,DATUM\r\nAdamič Šuštar,#7,1234.5,2024-03-05\r\nŽiga,#-2,0.125,\r\n,#3,-7,1999-12-31\r\n"},
    };
    for (const auto& f : formats) {
        ASSERT_TRUE(window.exportTo(*source, file("clients.csv"), exportFormat(QLatin1String(f.format))));
        QFile csv(file("clients.csv"));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "the byte order mark of UTF-8";
        EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), QString::fromUtf8(f.expected)) << f.format;
    }
    const struct {
        const char* text;
        QChar separator;
        const char* field;
    } cases[] = {{"a,b", u',', "\"a,b\""}, {"a,b", u';', "a,b"}, {"a;b", u';', "\"a;b\""},
                 {"rekel \"da\"", u',', "\"rekel \"\"da\"\"\""}, {"dve\nvrstici", u';', "\"dve\nvrstici\""}, {"č", u';', "č"}};
    // csvField() quotes a value only when it holds the separator, a quote or a line break, and
    // doubles inner quotes; "a,b" stays bare when ';' separates.
    for (const auto& c : cases)
        EXPECT_EQ(csvField(QString::fromUtf8(c.text), c.separator), QString::fromUtf8(c.field)) << c.text;
}

TEST_F(Export, TheDialogOffersTheFormatsAndRemembersTheLastChosen) {
    QString offered;
    QStringList filters;
    // The save dialog is modal, so the zero-delay timer runs inside it: it records the filter
    // offered and the full filter list, picks the wanted format and a name without extension, and
    // accepts.
    auto choose = [&](const ExportFormat& format, const QString& name) {
        QTimer::singleShot(0, [&, name] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            offered = dialog->selectedNameFilter();
            filters = dialog->nameFilters();
            dialog->selectNameFilter(format.caption);
            dialog->selectFile(file(name.toUtf8().constData()));
            QMetaObject::invokeMethod(dialog, "accept"); // the Save button
        });
        window.exportDataset(*source);
    };
    choose(exportFormat(QStringLiteral("csv-comma")), QStringLiteral("first"));
    // The first export offers the first format; the second is offered csv-comma, the one chosen
    // the time before, and each file gets its format's extension.
    EXPECT_EQ(offered, exportFormats().first().caption) << "CSV for a Slovenian spreadsheet at first";
    EXPECT_EQ(filters.size(), exportFormats().size());
    EXPECT_TRUE(QFile::exists(file("first.csv"))) << "the format's extension added";
    choose(exportFormat(QStringLiteral("xlsx")), QStringLiteral("second"));
    EXPECT_EQ(offered, exportFormat(QStringLiteral("csv-comma")).caption) << "the format chosen last";
    EXPECT_TRUE(QFile::exists(file("second.xlsx")));
}

TEST_F(Export, XlsxReadsBackWithNumbersAndDates) {
    ASSERT_TRUE(window.exportTo(*source, file("clients.xlsx"), exportFormat(QStringLiteral("xlsx"))));
    QProcess reader;
    // The workbook is read with openpyxl through python3; each row prints as repr() of its cells
    // joined by '|', with None as empty, so text shows quoted, numbers bare and dates as datetime
    // values.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl, sys\n"
                                 "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                                 "    print('|'.join('' if v is None else repr(v) for v in row))\n"),
                  file("clients.xlsx")});
    // Allows the reader up to 60 seconds.
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("'NAME'|'ID'|'AMOUNT'|'DATUM'"),
                           QStringLiteral("'Adamič Šuštar'|'#7'|1234.5|datetime.datetime(2024, 3, 5, 0, 0)"),
                           QStringLiteral("'Žiga'|'#-2'|0.125|"),
                           QStringLiteral("|'#3'|-7|datetime.datetime(1999, 12, 31, 0, 0)")}));
}

TEST_F(Export, DBaseReadsBackWithWindows1250Texts) {
    ASSERT_TRUE(window.exportTo(*source, file("clients.dbf"), exportFormat(QStringLiteral("dbf"))));
    // The export walks the source to its end and leaves it there.
    EXPECT_TRUE(source->eof());
    DBFHandle dbf = DBFOpen(QFile::encodeName(file("clients.dbf")).constData(), "rb");
    ASSERT_TRUE(dbf);
    EXPECT_EQ(DBFGetRecordCount(dbf), 3);
    ASSERT_EQ(DBFGetFieldCount(dbf), 4);
    // DBFGetFieldInfo() writes a field name of up to 11 characters plus its terminator, so the
    // buffer has 12 bytes.
    char name[12];
    int width = 0;
    // ID goes out as a string field whose width comes from its display width of 4.
    EXPECT_EQ(DBFGetFieldInfo(dbf, 1, name, &width, nullptr), FTString);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(DBFGetFieldInfo(dbf, 3, name, nullptr, nullptr), FTDate);
    EXPECT_EQ(dbfText(dbf, 0, 0), QStringLiteral("Adamič Šuštar"));
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf, 1, 0)).size(), 4); // "Žiga": one byte a letter
    EXPECT_EQ(dbfText(dbf, 1, 1), QStringLiteral("#-2"));
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, 2), 1234.5);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 2), 0.125);
    // dBase stores dates as eight digits year, month, day; the NULL name and NULL date come back
    // as NULL attributes rather than empty values.
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf, 0, 3)), QByteArray("20240305"));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 2, 0));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 1, 3));
    DBFClose(dbf);
}

TEST_F(Export, ParadoxReadsBack) {
    ASSERT_TRUE(window.exportTo(*source, file("clients.db"), exportFormat(QStringLiteral("db"))));
    pxdoc_t* px = PX_new();
    ASSERT_EQ(PX_open_file(px, QFile::encodeName(file("clients.db")).constData()), 0);
    ASSERT_EQ(PX_get_num_records(px), 3);
    ASSERT_EQ(PX_get_num_fields(px), 4);
    pxfield_t* fields = PX_get_fields(px);
    EXPECT_EQ(fields[0].px_ftype, pxfAlpha);
    EXPECT_EQ(fields[2].px_ftype, pxfNumber);
    EXPECT_EQ(fields[3].px_ftype, pxfDate);
    // Fields sit back to back in a record, so AMOUNT begins after NAME's and ID's lengths, and
    // DATUM, a 4-byte day count, right after AMOUNT's 8 bytes.
    std::vector<char> record(size_t(PX_get_recordsize(px)));
    ASSERT_TRUE(PX_get_record(px, 0, record.data()));
    char* text = nullptr;
    ASSERT_GT(PX_get_data_alpha(px, record.data(), fields[0].px_flen, &text), 0);
    EXPECT_EQ(fromWindows1250(QByteArray(text)), QStringLiteral("Adamič Šuštar"));
    // The library allocated the text, so it is freed through the document's own free function.
    px->free(px, text);
    const int amountAt = fields[0].px_flen + fields[1].px_flen;
    double amount = 0;
    ASSERT_GT(PX_get_data_double(px, record.data() + amountAt, 8, &amount), 0);
    EXPECT_DOUBLE_EQ(amount, 1234.5);
    long days = 0;
    ASSERT_GT(PX_get_data_long(px, record.data() + amountAt + 8, 4, &days), 0);
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(days + 1721425, &year, &month, &day);
    EXPECT_EQ(QDate(year, month, day), QDate(2024, 3, 5));
    PX_close(px);
    PX_delete(px);
}

TEST_F(Export, FixedTextFollowsItsSchema) {
    ASSERT_TRUE(window.exportTo(*source, file("clients.txt"), exportFormat(QStringLiteral("txt"))));
    // The schema is a separate file beside the data, named by schemaFileName(); its first lines
    // name the table and declare fixed-width records.
    QFile schema(schemaFileName(file("clients.txt")));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    const QList<QByteArray> schemaLines = schema.readAll().split('\n');
    EXPECT_EQ(schemaLines[0].trimmed(), QByteArray("[clients]"));
    EXPECT_EQ(schemaLines[1].trimmed(), QByteArray("FILETYPE = FIXED"));

    // Each column is cut out of the lines at the offset and width its schema line gives.
    struct Column {
        QByteArray name;
        int width;
        int offset;
    };
    QList<Column> columns;
    // Only lines starting "Field" describe columns: after the '=' come five comma-separated parts,
    // of which the first is the name, the third the width and the fifth the offset.
    for (const QByteArray& line : schemaLines) {
        if (!line.startsWith("Field")) continue;
        const QList<QByteArray> parts = line.mid(line.indexOf('=') + 1).trimmed().split(',');
        ASSERT_EQ(parts.size(), 5);
        columns.append({parts[0], parts[2].toInt(), parts[4].toInt()});
    }
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0].name, QByteArray("NAME"));

    QFile data(file("clients.txt"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = data.readAll().split('\n');
    // Splitting on '\n' leaves the three rows plus an empty piece after the last line break; each
    // row keeps its '\r' before the '\n', as the last check confirms.
    ASSERT_EQ(lines.size(), 4); // three rows, each ending CR LF
    const auto cell = [&](int row, int c) {
        // Each cell is its bytes at the column's offset and width, decoded from Windows-1250 and
        // stripped of padding.
        return fromWindows1250(lines[row].mid(columns[c].offset, columns[c].width)).trimmed();
    };
    EXPECT_EQ(cell(0, 0), QStringLiteral("Adamič Šuštar"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("Žiga"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("#-2"));
    EXPECT_DOUBLE_EQ(cell(0, 2).toDouble(), 1234.5);
    EXPECT_EQ(cell(0, 3), QStringLiteral("05.03.2024"));
    EXPECT_EQ(cell(1, 3), QString());
    EXPECT_TRUE(lines[0].endsWith('\r'));
}

TEST_F(Export, CancelStopsAndRestoresTheSource) {
    QTimer::singleShot(0, [] { ProgressWindow::instance().cancelButton()->click(); });
    // Unlike the summary copy, exportTo() reports the stop by returning false rather than
    // throwing, and the source's controls and the progress window are restored.
    EXPECT_FALSE(window.exportTo(*source, file("part.dbf"), exportFormat(QStringLiteral("dbf"))));
    EXPECT_FALSE(source->controlsDisabled());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    DBFHandle dbf = DBFOpen(QFile::encodeName(file("part.dbf")).constData(), "rb");
    ASSERT_TRUE(dbf);
    EXPECT_EQ(DBFGetRecordCount(dbf), 1); // the rows written so far stay
    DBFClose(dbf);
}

TEST_F(Export, CancelAtTheLastRowKeepsTheRowsWritten) {
    // Cancelling at step 3, the last of the three rows, still returns false but leaves all three
    // records.
    const CancelAtStep cancel(3);
    EXPECT_FALSE(window.exportTo(*source, file("last.dbf"), exportFormat(QStringLiteral("dbf"))));
    EXPECT_FALSE(source->controlsDisabled());
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    DBFHandle dbf = DBFOpen(QFile::encodeName(file("last.dbf")).constData(), "rb");
    ASSERT_TRUE(dbf);
    EXPECT_EQ(DBFGetRecordCount(dbf), 3);
    DBFClose(dbf);
}

TEST(ExportWriters, NumberTooWideForItsFieldIsAnError) {
    QTemporaryDir dir;
    auto writer = exportFormat(QStringLiteral("txt")).makeWriter();
    // A SmallInt field with width and decimals 0: 12345 fits, while 1234567 makes append() throw
    // TableExportError.
    writer->create(dir.filePath(QStringLiteral("n.txt")), {{QStringLiteral("S"), FieldKind::SmallInt, 0, 0}});
    writer->append({12345});
    EXPECT_THROW(writer->append({1234567}), TableExportError);
}

TEST(ExportWriters, AFailedExportKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    // Run for every format: an old file sits at the target path, a writer is started on it, fed a
    // value too wide and destroyed without close(); the old content must stay throughout, and no
    // hidden ".tevra-*" working file may be left.
    for (const ExportFormat& f : exportFormats()) {
        SCOPED_TRACE(f.id.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old") + f.extension);
        {
            QFile previous(path);
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
            previous.write("previous export");
        }
        {
            auto writer = f.makeWriter();
            writer->create(path, {{QStringLiteral("S"), FieldKind::SmallInt, 0, 0}});
            writer->append({12});
            // A value that does not fit fails the export (dBase and text); the writer ends without close(),
            // as every writer does when an export fails or is stopped.
            try {
                writer->append({1234567});
            } catch (const TableExportError&) {
            }
            QFile now(path);
            ASSERT_TRUE(now.open(QIODevice::ReadOnly));
            EXPECT_EQ(now.readAll(), QByteArray("previous export")) << "the previous file stays while writing";
        }
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("previous export"));
        // The pattern starts with a dot, so QDir::Hidden is needed for entryList() to list such
        // files on Unix-like systems.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".tevra-*")}, QDir::Files | QDir::Hidden), QStringList());

        // A finished export takes its place.
        auto writer = f.makeWriter();
        writer->create(path, {{QStringLiteral("S"), FieldKind::SmallInt, 0, 0}});
        writer->append({12});
        // Only close() puts the new content in place of the previous file.
        writer->close();
        QFile replaced(path);
        ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
        EXPECT_NE(replaced.readAll(), QByteArray("previous export"));
    }
}

// Exported texts take one byte per character: what Windows-1250 lacks, and NUL (which would end
// a text in the file formats), becomes '?'; the bytes read back as the text.
TEST(ExportWriters, TextsBecomeOneWindows1250BytePerCharacter) {
    const QString text = QStringLiteral("Šuštar Ž€ 日") + QChar(0) + QStringLiteral("x");
    const QByteArray bytes = exportWindows1250(text);
    EXPECT_EQ(bytes, QByteArray("\x8au\x9atar \x8e\x80 ??x"));
    // fromWindows1250() maps the bytes back to the letters the code page has.
    EXPECT_EQ(fromWindows1250(QByteArray("\x8au\x9atar")), QStringLiteral("Šuštar"));
}
