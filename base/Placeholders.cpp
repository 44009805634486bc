#include "base/Placeholders.h"

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isNameChar(QChar c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

QString upperPlaceholderName(QStringView name) {
    QString out = name.toString();
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    }
    return out;
}

QString normalisePlaceholders(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // To the closing quote; a doubled quote inside closes and opens again, which is the same.
            qsizetype end = sql.indexOf(c, i + 1);
            end = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && (isAsciiLetter(sql[i + 1]) || sql[i + 1] == u'_') &&
            (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            const QString name = upperPlaceholderName(QStringView(sql).mid(i + 1, j - i - 1));
            out += u':';
            out += name;
            if (names && !names->contains(name)) names->append(name);
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}
