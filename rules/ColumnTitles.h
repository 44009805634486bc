#pragma once

// What the windows call the columns they show: the report's fields 1.1. to 3.14. with their names,
// and the readable titles of the work tables', the review's and the browser's other columns. One
// list, read by the windows and the tests alike.

#include <QString>

#include <vector>

/// One field of the report: its number in the workbook, its work-table column and its name.
struct ReportField {
    QString number; ///< "3.1."
    QString column; ///< "K31"
    QString name;   ///< "Začetno stanje"
};

/// The report's fields in workbook order (1.1. to 3.14.).
const std::vector<ReportField>& reportFields();
/// The report field held in a work-table column ("K31"), or nullptr.
const ReportField* reportFieldOfColumn(const QString& column);

/// The rows a column is shown for: detail rows (TEMP_TEVRA1) and report rows (TEMP_TEVRA) hold the
/// client's and the issuer's country in different codings (the key "S" and its abbreviation "SVN").
enum class ShownRows { Detail, Report };

/// A column's title and the tooltip that explains it.
struct ColumnTitle {
    QString title;
    QString hint;
};

/// The title and tooltip of a column of the windows ("K31" is "3.1. Začetno stanje", the review's
/// ZACETNO_STANJE "Začetno stanje"); an empty title for a column the list does not know.
ColumnTitle columnTitle(const QString& column, ShownRows rows);
