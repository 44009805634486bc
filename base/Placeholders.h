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
