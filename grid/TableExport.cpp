/*
 * Writes a dataset's fields and records into dBase, Paradox or fixed-length text files, and lists
 * every export format with a factory for its writer. The three writers here follow the same call
 * order: create() with the target name and field list, then append() once per record with values
 * in field order, then close(), which moves the finished temporary file into place. abandon()
 * drops the temporary file instead; create() and each destructor call it, so a writer that is
 * never closed leaves the previous file untouched. Text goes out as Windows-1250 bytes, and column
 * names are shortened and made unique per format through columnNames().
 */
#include "grid/TableExport.h"

#include "grid/PendingExportFile.h"
#include "grid/TableExportSheets.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>

#include <shapefil.h>
extern "C" {
#include <paradox.h>
}

#include <cstring>
#include <vector>

namespace {

// Widest text column each format accepts. Fixed-length text also uses the dBase limit for its text
// columns.
constexpr int MaxDbfText = 254;
constexpr int MaxParadoxText = 255;
// Longest column name in bytes. The Paradox limit also applies to names in the fixed-length text
// schema.
constexpr int DbfFieldName = 10;
constexpr int ParadoxFieldName = 25;

// Both an invalid and a null QVariant count as empty, and each writer stores them as its format's
// null or as blanks.
bool isNull(const QVariant& value) { return isEmptyExportValue(value); }

/// The file a dBase table of this name is written to: the name with the extension .dbf.
QString dbfFileName(const QString& fileName) {
    // Only the last dot of the file name part starts an extension, and a leading dot does not:
    // "out/report.txt" gives "out/report.dbf", "a.b.c" gives "a.b.dbf", ".hidden" gives
    // ".hidden.dbf".
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.path() + u'/' + base + QStringLiteral(".dbf");
}

/// Puts a finished export file in place of the previous one (which stays when that fails).
void commitPending(PendingExportFile& pending) {
    QString reason;
    if (!pending.commit(&reason)) throw TableExportError(QStringLiteral("Pisanje datoteke ni uspelo: %1").arg(reason));
}

// Typed dates and date-times are used directly. Text is read from its first ten characters, first
// as ISO and then as day.month.year. When both fail the invalid QDate is returned, and callers
// then write null or empty text.
QDate dateOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate) return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime().date();
    const QString text = value.toString();
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid()) date = QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
    return date;
}

QDateTime dateTimeOf(const QVariant& value) { return exportDateTime(value); }

// Text is read from its first eight characters as hours:minutes:seconds. Anything else gives an
// invalid time.
QTime timeOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QTime) return value.toTime();
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime().time();
    return QTime::fromString(value.toString().left(8), QStringLiteral("HH:mm:ss"));
}

/// Text of a value as a text column stores it.
QString textOf(const QVariant& value, FieldKind kind) {
    switch (kind) {
    case FieldKind::Date:
        return dateOf(value).toString(QStringLiteral("dd.MM.yyyy"));
    case FieldKind::DateTime:
        return dateTimeOf(value).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case FieldKind::Time:
        return timeOf(value).toString(QStringLiteral("HH:mm:ss"));
    case FieldKind::Boolean:
        // A single letter keeps a boolean within a one-character column.
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return value.toString();
    }
}

// The field's size is used when positive, otherwise the limit, and the result is clamped to
// 1..limit. With limit 254, size 0 gives 254 and size 300 gives 254.
int textSize(const ExportField& field, int limit) {
    return std::clamp(field.size > 0 ? field.size : limit, 1, limit);
}

/// Unique column names no longer than `limit` bytes.
std::vector<QByteArray> columnNames(const QList<ExportField>& fields, int limit) {
    std::vector<QByteArray> names;
    QSet<QByteArray> used;
    for (const ExportField& f : fields) {
        QByteArray name = exportWindows1250(f.name).left(limit);
        if (name.isEmpty()) name = "F";
        for (int n = 1; used.contains(name.toUpper()); ++n) {
            const QByteArray suffix = '_' + QByteArray::number(n);
            name = exportWindows1250(f.name).left(limit - suffix.size()) + suffix;
        }
        used.insert(name.toUpper());
        names.push_back(name);
    }
    return names;
}

// Writes a dBase table through the shapelib DBF functions into a pending temporary file.
class DbfWriter : public TableWriter {
public:
    ~DbfWriter() override { abandon(); }

    // Calling abandon() first drops any unfinished earlier file, so a writer can be created again.
    void create(const QString& fileName, const QList<ExportField>& fields) override {
        abandon();
        fields_ = fields;
        // The library names its file after the given one with the extension .dbf.
        const QString target = dbfFileName(fileName);
        QString reason;
        // An empty temporary path means the pending file could not be started, and `reason` says
        // why.
        const QString temporary = pending_.begin(target, QStringLiteral(".dbf"), &reason);
        if (temporary.isEmpty()) throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(target, reason));
        dbf_ = DBFCreateEx(QFile::encodeName(temporary).constData(), "LDID/200");
        if (!dbf_) throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti").arg(fileName));
        const std::vector<QByteArray> names = columnNames(fields, DbfFieldName);
        for (int i = 0; i < fields.size(); ++i) {
            const ExportField& f = fields[i];
            // Each kind gets a dBase type and width. DateTime and Time stay string columns of
            // width 19 and 8, the lengths of "yyyy-MM-dd HH:mm:ss" and "HH:mm:ss".
            DBFFieldType type = FTString;
            int width = 0;
            int decimals = 0;
            switch (f.kind) {
            case FieldKind::SmallInt:
                type = FTInteger, width = 6;
                break;
            case FieldKind::Integer:
                type = FTInteger, width = 11;
                break;
            case FieldKind::LargeInt:
                type = FTDouble, width = 19;
                break;
            case FieldKind::Float:
            case FieldKind::Currency:
                type = FTDouble, width = 20, decimals = f.decimals;
                break;
            case FieldKind::Date:
                type = FTDate, width = 8;
                break;
            case FieldKind::Boolean:
                type = FTLogical, width = 1;
                break;
            case FieldKind::DateTime:
                width = 19;
                break;
            case FieldKind::Time:
                width = 8;
                break;
            default:
                width = textSize(f, MaxDbfText);
                break;
            }
            // A negative result means the library rejected the field, and the table is not used
            // further.
            if (DBFAddField(dbf_, names[size_t(i)].constData(), type, width, decimals) < 0)
                throw TableExportError(QStringLiteral("Polja %1 ni mogoče dodati v %2").arg(f.name, fileName));
        }
        fileName_ = fileName;
    }

    // Each call adds one record at the current record count. Values are matched to fields by
    // position, and a missing trailing value is an invalid QVariant, so it is written as null.
    void append(const QVariantList& values) override {
        const int row = DBFGetRecordCount(dbf_);
        for (int i = 0; i < fields_.size(); ++i) {
            const ExportField& f = fields_[i];
            const QVariant value = values.value(i);
            int ok = 0;
            if (isNull(value)) {
                ok = DBFWriteNULLAttribute(dbf_, row, i);
            } else {
                switch (f.kind) {
                case FieldKind::SmallInt:
                case FieldKind::Integer:
                    ok = DBFWriteIntegerAttribute(dbf_, row, i, value.toInt());
                    break;
                case FieldKind::LargeInt:
                case FieldKind::Float:
                case FieldKind::Currency:
                    ok = DBFWriteDoubleAttribute(dbf_, row, i, value.toDouble());
                    break;
                case FieldKind::Date: {
                    const QDate d = dateOf(value);
                    // The date is packed as year*10000 + month*100 + day, which gives eight digits
                    // for four-digit years and fills the width-8 date column. An unreadable date
                    // is stored as null.
                    ok = d.isValid() ? DBFWriteIntegerAttribute(dbf_, row, i, d.year() * 10000 + d.month() * 100 + d.day())
                                     : DBFWriteNULLAttribute(dbf_, row, i);
                    break;
                }
                case FieldKind::Boolean:
                    ok = DBFWriteLogicalAttribute(dbf_, row, i, value.toBool() ? 'T' : 'F');
                    break;
                case FieldKind::DateTime:
                    ok = writeText(row, i, dateTimeOf(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                default:
                    ok = writeText(row, i, textOf(value, f.kind));
                    break;
                }
            }
            // A zero result from any write call stops the export with the value and field named.
            if (!ok)
                throw TableExportError(QStringLiteral("Vrednost %1 ne gre v polje %2 datoteke %3")
                                           .arg(value.toString(), f.name, fileName_));
        }
    }

    // The handle is closed before the commit so the file is complete on disk when it replaces the
    // previous one.
    void close() override {
        if (dbf_) DBFClose(dbf_);
        dbf_ = nullptr;
        commitPending(pending_);
    }

    /// Ends without putting the file in place.
    void abandon() {
        if (dbf_) DBFClose(dbf_);
        dbf_ = nullptr;
        pending_.discard();
    }

private:
    // Text is cut to the column width stored in the file, so over-long text is truncated rather
    // than rejected.
    int writeText(int row, int column, const QString& text) {
        const QByteArray bytes = exportWindows1250(text).left(fieldWidth(column));
        return DBFWriteStringAttribute(dbf_, row, column, bytes.constData());
    }
    int fieldWidth(int column) const {
        int width = 0;
        DBFGetFieldInfo(dbf_, column, nullptr, &width, nullptr);
        return width;
    }

    DBFHandle dbf_ = nullptr;
    QList<ExportField> fields_;
    QString fileName_;
    PendingExportFile pending_;
};

// Paradox type of a column, its byte length and its byte offset within one record buffer.
struct ParadoxColumn {
    char type = pxfAlpha;
    int length = 0;
    int offset = 0;
};

// Writes a Paradox table with pxlib, building each record as a raw byte buffer.
class ParadoxWriter : public TableWriter {
public:
    ~ParadoxWriter() override { abandon(); }

    void create(const QString& fileName, const QList<ExportField>& fields) override {
        abandon();
        fields_ = fields;
        // The static local makes PX_boot run once per process, on the first create().
        static const bool booted = [] {
            PX_boot();
            return true;
        }();
        (void)booted;
        QString reason;
        const QString temporary = pending_.begin(fileName, QStringLiteral(".db"), &reason);
        if (temporary.isEmpty()) throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(fileName, reason));
        px_ = PX_new();
        if (!px_) throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti").arg(fileName));
        const std::vector<QByteArray> names = columnNames(fields, ParadoxFieldName);
        // The field array comes from the library's own allocator and has at least one entry, even
        // when there are no fields.
        auto* defs = static_cast<pxfield_t*>(
            px_->malloc(px_, sizeof(pxfield_t) * size_t(std::max<qsizetype>(fields.size(), 1)), "export fields"));
        columns_.clear();
        // Offsets add up the lengths in field order. Integer, SmallInt and Date fields get offsets
        // 0, 4 and 6, and a record size of 10.
        int offset = 0;
        for (int i = 0; i < fields.size(); ++i) {
            ParadoxColumn c;
            switch (fields[i].kind) {
            case FieldKind::SmallInt:
                c = {pxfShort, 2};
                break;
            case FieldKind::Integer:
                c = {pxfLong, 4};
                break;
            case FieldKind::LargeInt:
            case FieldKind::Float:
                c = {pxfNumber, 8};
                break;
            case FieldKind::Currency:
                c = {pxfCurrency, 8};
                break;
            case FieldKind::Date:
                c = {pxfDate, 4};
                break;
            case FieldKind::DateTime:
                c = {pxfTimestamp, 8};
                break;
            case FieldKind::Time:
                c = {pxfTime, 4};
                break;
            case FieldKind::Boolean:
                c = {pxfLogical, 1};
                break;
            default:
                c = {pxfAlpha, textSize(fields[i], MaxParadoxText)};
                break;
            }
            c.offset = offset;
            offset += c.length;
            columns_.push_back(c);
            defs[i].px_fname = PX_strdup(px_, names[size_t(i)].constData());
            defs[i].px_ftype = c.type;
            defs[i].px_flen = c.length;
            defs[i].px_fdc = 0;
        }
        recordSize_ = offset;
        // On failure the document is deleted and px_ cleared, so release() will not close it a
        // second time.
        if (PX_create_file(px_, defs, int(fields.size()), QFile::encodeName(temporary).constData(),
                           pxfFileTypNonIndexDB) < 0) {
            PX_delete(px_);
            px_ = nullptr;
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti").arg(fileName));
        }
        // Texts are written as Windows-1250 bytes; the header names that code page.
        PX_set_value(px_, "codepage", 1250);
        // The table name inside the file is the base name without its last suffix, converted to
        // Latin-1.
        PX_set_tablename(px_, QFileInfo(fileName).completeBaseName().toLatin1().constData());
        fileName_ = fileName;
    }

    void append(const QVariantList& values) override {
        // A fresh zeroed buffer is used for each record. It is at least one byte long, even when
        // there are no fields.
        std::vector<char> record(size_t(std::max(recordSize_, 1)), 0);
        for (int i = 0; i < fields_.size(); ++i) {
            const QVariant value = values.value(i);
            if (isNull(value)) continue; // a Paradox null is all zero bytes
            const ParadoxColumn& c = columns_[size_t(i)];
            char* data = record.data() + c.offset;
            switch (c.type) {
            case pxfShort:
                PX_put_data_short(px_, data, c.length, short(value.toInt()));
                break;
            case pxfLong:
                PX_put_data_long(px_, data, c.length, value.toInt());
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_put_data_double(px_, data, c.length, value.toDouble());
                break;
            case pxfDate: {
                const QDate d = dateOf(value);
                // An unreadable date leaves the zero bytes in place, which is null.
                if (d.isValid()) PX_put_data_long(px_, data, c.length, int(daysSinceEpoch(d)));
                break;
            }
            case pxfTimestamp: {
                const QDateTime dt = dateTimeOf(value);
                if (dt.isValid())
                    PX_put_data_double(px_, data, c.length,
                                       double(daysSinceEpoch(dt.date())) * 86400000.0 +
                                           double(dt.time().msecsSinceStartOfDay()));
                break;
            }
            case pxfTime: {
                const QTime t = timeOf(value);
                // Time is stored as milliseconds since midnight, so 01:00:00 is 3,600,000.
                if (t.isValid()) PX_put_data_long(px_, data, c.length, t.msecsSinceStartOfDay());
                break;
            }
            case pxfLogical:
                PX_put_data_byte(px_, data, c.length, value.toBool() ? 1 : 0);
                break;
            default: {
                // Alpha fields hold the code page's bytes padded with zeros; the library's own
                // recoding would drop Windows-1250 text, so the bytes are placed directly.
                const QByteArray bytes = exportWindows1250(value.toString()).left(c.length);
                // Text shorter than the column leaves the rest of the buffer's zero bytes as
                // padding.
                std::memcpy(data, bytes.constData(), size_t(bytes.size()));
                break;
            }
            }
        }
        // A negative result from the library stops the export.
        if (PX_put_record(px_, record.data()) < 0)
            throw TableExportError(QStringLiteral("Vrstice ni mogoče zapisati v %1").arg(fileName_));
    }

    void close() override {
        // The document is closed and deleted before the commit, so the finished file replaces the
        // previous one.
        release();
        commitPending(pending_);
    }

    /// Ends without putting the file in place.
    void abandon() {
        release();
        pending_.discard();
    }

    /// Days since 1 January of year 1, that day counting as 1.
    static qint64 daysSinceEpoch(const QDate& date) { return date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1; }

private:
    // Does nothing when no document is open, so close(), abandon() and the destructor can all call
    // it.
    void release() {
        if (!px_) return;
        PX_close(px_);
        PX_delete(px_);
        px_ = nullptr;
    }

    PendingExportFile pending_;
    pxdoc_t* px_ = nullptr;
    QList<ExportField> fields_;
    std::vector<ParadoxColumn> columns_;
    int recordSize_ = 0;
    QString fileName_;
};

// Maps a kind to its type word in the text schema. LargeInt shares LONGINT with Integer, and
// unlisted kinds are CHAR.
QString schemaType(FieldKind kind) {
    switch (kind) {
    case FieldKind::SmallInt:
        return QStringLiteral("SHORT");
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        return QStringLiteral("LONGINT");
    case FieldKind::Float:
        return QStringLiteral("FLOAT");
    case FieldKind::Currency:
        return QStringLiteral("CURRENCY");
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldKind::Time:
        return QStringLiteral("TIME");
    case FieldKind::Boolean:
        return QStringLiteral("BOOL");
    default:
        return QStringLiteral("CHAR");
    }
}

// Writes records as fixed-width lines into a .txt file, with a .sch schema beside it that
// describes each column's type, width and offset.
class FixedTextWriter : public TableWriter {
public:
    ~FixedTextWriter() override { abandon(); }

    void create(const QString& fileName, const QList<ExportField>& fields) override {
        abandon();
        fields_ = fields;
        // The schema first: it names the table, the code page and each column's place in a line.
        QSaveFile schema(schemaFileName(fileName));
        if (!schema.open(QIODevice::WriteOnly))
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti").arg(schema.fileName()));
        // The section header is the table's base name in brackets. All lines end with CR LF.
        QByteArray text = '[' + exportWindows1250(QFileInfo(fileName).completeBaseName()) + "]\r\n";
        text += "FILETYPE = FIXED\r\nCHARSET = WINDOWS-1250\r\nDATEFORMAT = DD.MM.YYYY\r\n";
        const std::vector<QByteArray> names = columnNames(fields, ParadoxFieldName);
        int offset = 0;
        for (int i = 0; i < fields.size(); ++i) {
            const int width = fixedTextWidth(fields[i]);
            const int decimals = isNumericKind(fields[i].kind) ? fields[i].decimals : 0;
            // %1 is the field number from 1. The name and type fill %2 and %3. Width, decimals and
            // offset are zero-padded to two digits. An Integer field named ID at offset 6 gives
            // "Field2 = ID,LONGINT,11,00,06".
            text += QStringLiteral("Field%1 = %2,%3,%4,%5,%6\r\n")
                        .arg(i + 1)
                        .arg(fromWindows1250(names[size_t(i)]), schemaType(fields[i].kind))
                        .arg(width, 2, 10, QChar(u'0'))
                        .arg(decimals, 2, 10, QChar(u'0'))
                        .arg(offset, 2, 10, QChar(u'0'))
                        .toLatin1();
            offset += width;
        }
        schema.write(text);
        if (!schema.commit()) throw TableExportError(QStringLiteral("Pisanje datoteke %1 ni uspelo").arg(schema.fileName()));

        QString reason;
        // The data file is begun only after the schema has been committed.
        const QString temporary = pending_.begin(fileName, QStringLiteral(".txt"), &reason);
        if (temporary.isEmpty()) throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(fileName, reason));
        file_.setFileName(temporary);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti").arg(fileName));
        fileName_ = fileName;
    }

    // Builds one CR LF terminated line. Each cell is padded with spaces to its column width:
    // numeric kinds right-aligned, the others left-aligned, and an empty value as all spaces.
    void append(const QVariantList& values) override {
        QByteArray line;
        for (int i = 0; i < fields_.size(); ++i) {
            const ExportField& f = fields_[i];
            const int width = fixedTextWidth(f);
            const QVariant value = values.value(i);
            QByteArray cell;
            if (!isNull(value)) {
                // Float and Currency use the field's decimals. Other numeric kinds are written as
                // whole numbers. Everything else becomes text through textOf().
                if (f.kind == FieldKind::Float || f.kind == FieldKind::Currency)
                    cell = QByteArray::number(value.toDouble(), 'f', f.decimals);
                else if (isNumericKind(f.kind))
                    cell = QByteArray::number(value.toLongLong());
                else
                    cell = exportWindows1250(textOf(value, f.kind));
            }
            // An over-wide number stops the export, because cutting it would change the value. A
            // SmallInt value of 1234567 has seven bytes against width 6 and throws. Over-wide text
            // is cut instead.
            if (cell.size() > width) {
                if (isNumericKind(f.kind))
                    throw TableExportError(QStringLiteral("Vrednost %1 ne gre v polje %2 datoteke %3")
                                               .arg(value.toString(), f.name, fileName_));
                cell.truncate(width);
            }
            line += isNumericKind(f.kind) ? cell.rightJustified(width, ' ') : cell.leftJustified(width, ' ');
        }
        line += "\r\n";
        // A short write stops the export with the device's error text.
        if (file_.write(line) != line.size())
            throw TableExportError(QStringLiteral("Pisanje v datoteko %1 ni uspelo: %2").arg(fileName_, file_.errorString()));
    }

    void close() override {
        if (file_.isOpen()) file_.close();
        commitPending(pending_);
    }

    /// Ends without putting the file in place.
    void abandon() {
        if (file_.isOpen()) file_.close();
        pending_.discard();
    }

private:
    PendingExportFile pending_;
    QFile file_;
    QList<ExportField> fields_;
    QString fileName_;
};

} // namespace

bool isEmptyExportValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

// Typed values are used directly. Text is tried on its first 19 characters with a space separator,
// then as ISO, and then as a date alone at the start of that day. The result is invalid when all
// of these fail.
QDateTime exportDateTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate) return value.toDate().startOfDay();
    const QString text = value.toString();
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (!dt.isValid()) dt = dateOf(value).startOfDay();
    return dt;
}

TableExportError::TableExportError(const QString& message) : std::runtime_error(message.toStdString()) {}

// The list is built once. Its first entry is the fallback for exportFormat() and the starting
// value of the summary window's lastExportFormat_. Each entry holds an id, a dialog filter, an
// extension and a factory that makes a fresh writer.
const QList<ExportFormat>& exportFormats() {
    static const QList<ExportFormat> formats{
        {QStringLiteral("csv"), QStringLiteral("CSV za slovenske preglednice, ločilo ; (*.csv)"), QStringLiteral(".csv"),
         [] { return makeCsvWriter(CsvDialect::Slovenian); }},
        {QStringLiteral("csv-comma"), QStringLiteral("CSV, ločilo vejica, decimalna pika (*.csv)"), QStringLiteral(".csv"),
         [] { return makeCsvWriter(CsvDialect::Comma); }},
        {QStringLiteral("xlsx"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral(".xlsx"), makeXlsxWriter},
        {QStringLiteral("dbf"), QStringLiteral("dBase (*.dbf)"), QStringLiteral(".dbf"),
         []() -> std::unique_ptr<TableWriter> { return std::make_unique<DbfWriter>(); }},
        {QStringLiteral("db"), QStringLiteral("Paradox (*.db)"), QStringLiteral(".db"),
         []() -> std::unique_ptr<TableWriter> { return std::make_unique<ParadoxWriter>(); }},
        {QStringLiteral("txt"), QStringLiteral("Besedilo s stalno dolžino polj (*.txt)"), QStringLiteral(".txt"),
         []() -> std::unique_ptr<TableWriter> { return std::make_unique<FixedTextWriter>(); }},
    };
    return formats;
}

// An unknown id falls back to the first format.
const ExportFormat& exportFormat(const QString& id) {
    for (const ExportFormat& f : exportFormats())
        if (f.id == id) return f;
    return exportFormats().first();
}

// Only the last suffix is replaced: "out/data.2.txt" gives "out/data.2.sch".
QString schemaFileName(const QString& textFileName) {
    const QFileInfo info(textFileName);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".sch");
}

// NUL bytes become '?', so text cannot end early in zero-terminated dBase strings or zero-padded
// Paradox fields.
QByteArray exportWindows1250(const QString& text) {
    QByteArray bytes = toWindows1250(text);
    bytes.replace('\0', '?');
    return bytes;
}

// Widths fit the longest text each kind produces here: 10 for dd.MM.yyyy, 19 for date-times and 8
// for times. Text columns use textSize() with the dBase limit.
int fixedTextWidth(const ExportField& field) {
    switch (field.kind) {
    case FieldKind::SmallInt:
        return 6;
    case FieldKind::Integer:
        return 11;
    case FieldKind::LargeInt:
        return 20;
    case FieldKind::Float:
    case FieldKind::Currency:
        return 20;
    case FieldKind::Date:
        return 10;
    case FieldKind::DateTime:
        return 19;
    case FieldKind::Time:
        return 8;
    case FieldKind::Boolean:
        return 1;
    default:
        return textSize(field, MaxDbfText);
    }
}
