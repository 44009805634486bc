#pragma once

#include <QString>

/// What a step's progress text says in words: the step's name and, where the text counts rows
/// ("3.4  96 / 1708", "Excel: 654./.654"), how far it is in percent (-1 when it does not count).
struct ProgressReading {
    QString step;
    int percent = -1;
};

/// Reads a progress text of the report run or the review.
ProgressReading readProgress(const QString& text);
