/*
 * Writes exported tables as UTF-8 CSV or as an .xlsx workbook through libxlsxwriter, behind the
 * TableWriter interface. Each writer gets a temporary name from PendingExportFile::begin in
 * create(), writes the header and then one row per append() into it, and in close() hands it to
 * commit() to take the place of the named file. The destructor and a repeated create() first
 * abandon any unfinished file. For CSV, csvText turns each value into text by field kind and
 * dialect and csvField quotes it; the .xlsx writer instead writes numbers and dates as typed
 * cells. Every failure surfaces as a TableExportError.
 */
#include "grid/TableExportSheets.h"

#include "grid/PendingExportFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

namespace {

/// Puts a finished export file in place of the previous one (which stays when that fails).
void commit(PendingExportFile& pending) {
    // commit() fills the reason only when it fails; the previous file is then left untouched.
    QString reason;
    if (!pending.commit(&reason)) throw TableExportError(QStringLiteral("Pisanje datoteke ni uspelo: ") + reason);
}

// Returns an empty string for null or invalid values. A numeric value that does not convert, or a
// date that exportDateTime cannot read, falls through to the value's own text rather than being
// dropped.
QString csvText(const QVariant& value, FieldKind kind, CsvDialect dialect) {
    if (isEmptyExportValue(value)) return QString();
    const bool slovenian = dialect == CsvDialect::Slovenian;
    if (isNumericKind(kind)) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) {
            // Up to 15 significant digits: 1234.5 gives "1234.5", and in the Slovenian dialect
            // "1234,5". With the ';' separator, csvField leaves that comma unquoted.
            QString text = QString::number(number, 'g', 15);
            if (slovenian) text.replace(u'.', u',');
            return text;
        }
    }
    if (kind == FieldKind::Date) {
        const QDateTime dt = exportDateTime(value);
        if (dt.isValid()) return dt.date().toString(slovenian ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("yyyy-MM-dd"));
    }
    if (kind == FieldKind::DateTime) {
        const QDateTime dt = exportDateTime(value);
        if (dt.isValid())
            return dt.toString(slovenian ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return value.toString();
}

class CsvWriter : public TableWriter {
public:
    explicit CsvWriter(CsvDialect dialect)
        : dialect_(dialect), separator_(dialect == CsvDialect::Slovenian ? u';' : u',') {}
    ~CsvWriter() override { abandon(); }

    void create(const QString& fileName, const QList<ExportField>& fields) override {
        // Drops a file still unfinished from an earlier create(), so that one is never committed.
        abandon();
        // Kept for append(), which writes exactly this many fields per row.
        fields_ = fields;
        QString reason;
        const QString temporary = pending_.begin(fileName, QStringLiteral(".csv"), &reason);
        if (temporary.isEmpty())
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(fileName, reason));
        file_.setFileName(temporary);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(fileName, file_.errorString()));
        // The byte order mark tells spreadsheet programs that the text is UTF-8.
        QStringList header;
        for (const ExportField& f : fields) header.append(csvField(f.name, separator_));
        write(QByteArray("\xEF\xBB\xBF") + header.join(separator_).toUtf8() + "\r\n");
    }

    void append(const QVariantList& values) override {
        QStringList line;
        // Driven by the field count, not by the value count: missing values come back from
        // value(i) as invalid and are written as empty fields, and extra values are ignored.
        for (int i = 0; i < fields_.size(); ++i)
            line.append(csvField(csvText(values.value(i), fields_[i].kind, dialect_), separator_));
        write(line.join(separator_).toUtf8() + "\r\n");
    }

    void close() override {
        // Does nothing when create() never succeeded in starting a pending file.
        if (!pending_.active()) return;
        // The file must be closed and flushed before commit moves it into place.
        if (file_.isOpen()) file_.close();
        commit(pending_);
    }

private:
    /// Ends without putting the file in place.
    void abandon() {
        if (file_.isOpen()) file_.close();
        pending_.discard();
    }

    void write(const QByteArray& bytes) {
        // A short write counts as a failure, just like an error, so a partly written row is never
        // silently accepted.
        if (file_.write(bytes) != bytes.size())
            throw TableExportError(QStringLiteral("Pisanje v datoteko %1 ni uspelo: %2")
                                       .arg(file_.fileName(), file_.errorString()));
    }

    CsvDialect dialect_;
    QChar separator_;
    QList<ExportField> fields_;
    PendingExportFile pending_;
    QFile file_;
};

class XlsxWriter : public TableWriter {
public:
    ~XlsxWriter() override { abandon(); }

    void create(const QString& fileName, const QList<ExportField>& fields) override {
        // Closes and discards any workbook still open from an earlier create() before starting a
        // new one.
        abandon();
        fields_ = fields;
        fileName_ = fileName;
        QString reason;
        const QString temporary = pending_.begin(fileName, QStringLiteral(".xlsx"), &reason);
        if (temporary.isEmpty())
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(fileName, reason));
        const QByteArray path = QFile::encodeName(temporary);
        workbook_ = workbook_new(path.constData());
        if (!workbook_) throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče ustvariti").arg(fileName));
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        bold_ = workbook_add_format(workbook_);
        format_set_bold(bold_);
        date_ = workbook_add_format(workbook_);
        // Both date formats belong to the workbook; append() picks one of them by the column kind.
        format_set_num_format(date_, "dd.mm.yyyy");
        dateTime_ = workbook_add_format(workbook_);
        format_set_num_format(dateTime_, "dd.mm.yyyy hh:mm:ss");
        for (int c = 0; c < fields.size(); ++c) {
            worksheet_write_string(sheet_, 0, lxw_col_t(c), fields[c].name.toUtf8().constData(), bold_);
            // The column width comes from the field size, clamped to 10..40: a size of 0 or 5
            // gives 10, and 60 gives 40.
            worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), std::clamp(fields[c].size, 10, 40), nullptr);
        }
        // Row 0 holds the bold header, so data starts at row 1.
        row_ = 1;
    }

    void append(const QVariantList& values) override {
        // Without a worksheet (create() failed or close() already ran), rows are dropped quietly.
        if (!sheet_) return;
        for (int c = 0; c < fields_.size(); ++c) {
            const QVariant value = values.value(c);
            if (isEmptyExportValue(value)) continue;
            const FieldKind kind = fields_[c].kind;
            const auto col = lxw_col_t(c);
            bool number = false;
            // Only numeric kinds try the conversion. For other kinds, number stays false, so the
            // cell goes on to the date or text branches.
            const double v = isNumericKind(kind) ? value.toDouble(&number) : 0.0;
            if (number) {
                worksheet_write_number(sheet_, row_, col, v, nullptr);
                continue;
            }
            if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
                const QDateTime dt = exportDateTime(value);
                if (dt.isValid()) {
                    // Seconds are whole; milliseconds of the value are not carried into the cell.
                    lxw_datetime when = {dt.date().year(), dt.date().month(), dt.date().day(),
                                         dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                    worksheet_write_datetime(sheet_, row_, col, &when, kind == FieldKind::Date ? date_ : dateTime_);
                    continue;
                }
            }
            worksheet_write_string(sheet_, row_, col, value.toString().toUtf8().constData(), nullptr);
        }
        ++row_;
    }

    void close() override {
        if (!workbook_) return;
        const lxw_error error = workbook_close(workbook_);
        // The pointers are cleared before the error check, so the destructor's abandon() does not
        // close the same workbook a second time.
        workbook_ = nullptr;
        sheet_ = nullptr;
        if (error != LXW_NO_ERROR) {
            // On a write error, the temporary file is discarded before throwing, so the previous
            // file stays in place.
            pending_.discard();
            throw TableExportError(QStringLiteral("Datoteke %1 ni mogoče shraniti: %2")
                                       .arg(fileName_, QString::fromUtf8(lxw_strerror(error))));
        }
        commit(pending_);
    }

private:
    /// Ends without putting the file in place (the workbook is freed, its file removed).
    void abandon() {
        if (workbook_) workbook_close(workbook_);
        workbook_ = nullptr;
        sheet_ = nullptr;
        pending_.discard();
    }

    QList<ExportField> fields_;
    PendingExportFile pending_;
    QString fileName_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    lxw_row_t row_ = 1;
};

} // namespace

QString csvField(const QString& text, QChar separator) {
    // Only text holding the separator, a quote, CR or LF is quoted; an empty string stays empty.
    // Example: say "hi" becomes "say ""hi""".
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

std::unique_ptr<TableWriter> makeCsvWriter(CsvDialect dialect) { return std::make_unique<CsvWriter>(dialect); }
std::unique_ptr<TableWriter> makeXlsxWriter() { return std::make_unique<XlsxWriter>(); }
