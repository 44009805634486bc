#include "run/PrintableText.h"

#include <algorithm>

namespace {

bool hidden(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString printableText(const QString& text, bool keepLineEnds) {
    auto escaped = [&](char16_t c) { return hidden(c) && !(keepLineEnds && c == u'\n'); };
    // Most texts have nothing to escape, so no copy is built for them.
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return escaped(c.unicode()); })) return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!escaped(c)) {
            out += ch;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c < 0x100) {
            // The width depends on the code. ESC (0x1B) becomes \x1B, while U+202E, above 0xFF,
            // takes the four-digit form below.
            out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, u'0');
        } else {
            out += QStringLiteral("\\u") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
        }
    }
    return out;
}
