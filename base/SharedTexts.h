#pragma once

#include <QSet>
#include <QString>

/// Keeps each distinct text once for a long list of rows: `share` gives back the kept copy, whose
/// characters every equal text then shares. A report's rows repeat a few countries, forms and
/// sectors thousands of times.
class SharedTexts {
public:
    QString share(const QString& text) {
        if (text.isEmpty()) return text; // null stays null, empty stays empty
        return *texts_.insert(text);
    }

private:
    QSet<QString> texts_;
};
