#pragma once

#include <QString>

/// A text as it may be printed on a terminal or shown in a message: every control character (C0,
/// DEL, C1, and the marks that reorder or hide text) is written as an escape such as \x1B or \u202E,
/// so that a value from the database or a file can neither move the cursor nor forge a line.
/// With `keepLineEnds` a line feed stays (a message of several lines); without it, it is \n too.
QString printableText(const QString& text, bool keepLineEnds = false);
