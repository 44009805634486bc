/*
 * Measures an operator's text trimmed, as stored, and words the Slovenian refusal when it is
 * longer than its column's limit.
 */
#include "engine/TextLimits.h"

qsizetype storedLength(const QString& text) {
    return text.trimmed().size();
}

QString lengthProblem(const QString& text, int limit) {
    const qsizetype length = storedLength(text);
    if (length <= limit) return {};
    return QStringLiteral("%1, dovoljenih je največ %2").arg(countedText(length, kCharacterForms)).arg(limit);
}
