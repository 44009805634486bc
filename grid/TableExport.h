#pragma once

// File tables written by the export tool: dBase (.dbf), Paradox (.db) and fixed-length text (.txt
// with a schema description .sch beside it), with texts in Windows-1250; and CSV (for a Slovenian
// spreadsheet or comma-separated) and .xlsx in UTF-8 (TableExportSheets). The formats are listed
// once, in exportFormats(), which the export dialog and the tests read.
//
// A writer is given the field definitions once, then one row of values at a time; the rows written
// so far stay in the file when the export is stopped early and closed; a failed export keeps the
// previous file.

#include "base/Windows1250.h"
#include "grid/GridDataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <stdexcept>


/// One column of an exported table.
struct ExportField {
    QString name;
    FieldKind kind = FieldKind::String;
    int size = 0;     ///< characters of a text column
    int decimals = 0; ///< decimals of a float or currency column
};

/// Failure to create or write an export file.
class TableExportError : public std::runtime_error {
public:
    explicit TableExportError(const QString& message);
};

class TableWriter {
public:
    virtual ~TableWriter() = default;
    /// Creates the file (replacing an existing one) with these columns. Throws TableExportError.
    virtual void create(const QString& fileName, const QList<ExportField>& fields) = 0;
    /// Appends one row, values in column order (null or invalid values stay empty).
    virtual void append(const QVariantList& values) = 0;
    /// Finishes the file and puts it in place of the previous one (it is written under a hidden name
    /// until then). A writer destroyed without close() leaves the previous file as it was.
    virtual void close() = 0;
};

/// One export format: its name, what the save dialog offers, the file's extension and its writer.
struct ExportFormat {
    QString id;        ///< stable name of the format ("csv")
    QString caption;   ///< the save dialog's choice, with its pattern
    QString extension; ///< added to a file name without one (".csv")
    std::unique_ptr<TableWriter> (*makeWriter)();
};

/// Every export format, the default first: CSV for a Slovenian spreadsheet (";" and a decimal
/// comma), CSV with commas, .xlsx, dBase, Paradox, fixed-length text.
const QList<ExportFormat>& exportFormats();
/// The format named `id`; the default one for an unknown name.
const ExportFormat& exportFormat(const QString& id);

/// The schema description file that accompanies a fixed-length text table ("X.txt" -> "X.sch").
QString schemaFileName(const QString& textFileName);
/// Windows-1250 bytes of a text for an exported table: characters the code page lacks, and NUL,
/// become '?'.
QByteArray exportWindows1250(const QString& text);
/// Column widths of a fixed-length text table for each kind (text columns: their size).
int fixedTextWidth(const ExportField& field);

/// Whether an exported value is empty (invalid or null).
bool isEmptyExportValue(const QVariant& value);
/// A date column's value as a dataset holds it: a date, a date-time or the text of one (ISO or
/// dd.mm.yyyy); invalid when it is none of these.
QDateTime exportDateTime(const QVariant& value);
