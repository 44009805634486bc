#pragma once

// Which rows of a dataset a grid shows: those whose field contains a text, or whose value lies in a
// range. The rules here are pure; GridDataset applies them and every tool then works on the rows shown.

#include <QString>
#include <QVariant>

class GridField;

/// A filter on one field: a text the field's shown text contains (regardless of case, č finds Č),
/// or a range "from"–"to" of numbers, days or texts (an empty end is open). NULL never matches.
struct GridFilter {
    QString fieldName = {};
    QString text = {};
    QString from = {};
    QString to = {};

    static GridFilter containing(const QString& field, const QString& text) { return {field, text}; }
    static GridFilter range(const QString& field, const QString& from, const QString& to) {
        return {field, {}, from, to};
    }

    /// True when the filter selects nothing (no field, or neither a text nor a range end).
    bool isEmpty() const { return fieldName.isEmpty() || (text.isEmpty() && from.isEmpty() && to.isEmpty()); }
    bool isRange() const { return text.isEmpty(); }
    bool operator==(const GridFilter&) const = default;
};

/// What is wrong with the filter for this field ("»abc« ni število."), or an empty text.
QString filterProblem(const GridField& field, const GridFilter& filter);

/// True when the field's value passes the filter (a filter with a problem passes nothing).
bool filterMatches(const GridField& field, const QVariant& value, const GridFilter& filter);

/// The filter as the grid's band says it: `Naziv vsebuje »žagar«`, `Znesek od 1.000 do 5.000`.
QString filterDescription(const QString& fieldLabel, const GridFilter& filter);
