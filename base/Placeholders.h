#pragma once

// Named placeholders (":IDPOG") in statement texts, the same for the engine's statements and the
// grid's: a placeholder is ':' followed by an ASCII letter or '_' and then letters, digits, '_', '$'
// or '#' (not after another ':', so "x::int" has none); texts in single quotes and identifiers in
// double quotes hold none.

#include <QString>
#include <QStringList>

/// A placeholder name in upper case: only a to z change, so the text keeps its length.
QString upperPlaceholderName(QStringView name);

/// Upper-cases every placeholder (":idpog" becomes ":IDPOG") and collects the distinct names in
/// order of first appearance, so that parameter names match whatever the letter case.
QString normalisePlaceholders(const QString& sql, QStringList* names);

/// The same text with every placeholder named once: a placeholder that appears again gets a name
/// of its own (":SFVP_1" the second time becomes ":SFVP_1__2"). `occurrences` receives the names
/// written, in order, and `parameters` beside each the placeholder it stands for. An engine given
/// each value once per name then binds every occurrence by itself.
QString nameEachOccurrence(const QString& sql, QStringList* occurrences, QStringList* parameters);
