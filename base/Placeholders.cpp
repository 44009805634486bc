/*
 * Finds named placeholders in a single left-to-right scan that copies quoted text untouched. Each
 * placeholder's name is upper-cased and handed to a callback, which returns the name to write.
 * normalisePlaceholders writes names unchanged and collects them, while nameEachOccurrence gives
 * repeated names new ones.
 */
#include "base/Placeholders.h"

#include <QHash>
#include <QSet>

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isNameChar(QChar c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

// Only ASCII a to z shift by 32 to A to Z; any other character, such as 'č', stays, so the length
// never changes.
QString upperPlaceholderName(QStringView name) {
    QString out = name.toString();
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    }
    return out;
}

namespace {

/// Copies `sql`, handing each placeholder's upper-case name to `rename`, which gives the name to write.
template <typename Rename>
QString rewritePlaceholders(const QString& sql, Rename rename) {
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
        // The check on the previous character skips casts: in "x::int", the first ':' is followed
        // by ':' and the second follows one.
        if (c == u':' && i + 1 < sql.size() && (isAsciiLetter(sql[i + 1]) || sql[i + 1] == u'_') &&
            (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            out += u':';
            out += rename(upperPlaceholderName(QStringView(sql).mid(i + 1, j - i - 1)));
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

// With names null, this only upper-cases the placeholders.
QString normalisePlaceholders(const QString& sql, QStringList* names) {
    QSet<QString> seen;
    return rewritePlaceholders(sql, [&](const QString& name) {
        if (names && !seen.contains(name)) {
            seen.insert(name);
            names->append(name);
        }
        return name;
    });
}

// The first pass gathers every name already in the text, so a generated name cannot clash. For ":A
// :A :A__2", the second A becomes A__2_ because A__2 already exists. Occurrences are then A,
// A__2_, A__2, and parameters are A, A, A__2. Both output lists must not be null.
QString nameEachOccurrence(const QString& sql, QStringList* occurrences, QStringList* parameters) {
    QSet<QString> names;
    rewritePlaceholders(sql, [&](const QString& name) {
        names.insert(name);
        return name;
    });
    QHash<QString, int> seen;
    return rewritePlaceholders(sql, [&](const QString& name) {
        // operator[] inserts 0 for a name on its first appearance, so the first occurrence keeps
        // its name.
        int& count = seen[name];
        QString written = name;
        if (++count > 1) {
            written = name + QStringLiteral("__") + QString::number(count);
            while (names.contains(written)) written += u'_';
            names.insert(written);
        }
        occurrences->append(written);
        parameters->append(name);
        return written;
    });
}
