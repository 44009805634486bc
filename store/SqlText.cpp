/*
 * Rewrites Oracle-style statement text for other engines: column operands of "||" are wrapped in
 * COALESCE, and "(+)" outer-join conditions become LEFT JOINs built from the top-level FROM list.
 * Both work on the text alone, with helpers that skip quoted literals and track parenthesis depth,
 * so strings and subqueries are left alone. rewriteOuterJoins handles one condition per pass and
 * repeats until none is left. Its two-argument form may then turn the remaining comma joins into
 * CROSS JOINs.
 */
#include "store/SqlText.h"

#include <QRegularExpression>

namespace store {
namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isIdentChar(QChar c) {
    // The characters an unquoted name may contain; used for word boundaries and for finding where
    // an alias starts.
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#';
}

/// Index just past the quoted literal that starts at `i` (a single quote); '' inside is a quote.
qsizetype skipLiteral(const QString& s, qsizetype i) {
    // Example: in "'it''s' x" from 0, the doubled quote at 3 is stepped over and 7 is returned. An
    // unterminated literal returns the text's size.
    ++i;
    while (i < s.size()) {
        if (s[i] == u'\'') {
            if (i + 1 < s.size() && s[i + 1] == u'\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

struct FromItem {
    qsizetype begin; // first character of the item (after the comma or FROM)
    qsizetype end;   // one past its last character (at the comma or WHERE)
};

/// Position of a keyword at parenthesis depth 0 outside literals, at or after `from`; -1 when none.
qsizetype findTopLevelKeyword(const QString& s, const QString& keyword, qsizetype from) {
    int depth = 0;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'') {
            i = skipLiteral(s, i) - 1;
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (depth == 0 && (i == 0 || !isIdentChar(s[i - 1])) &&
                 s.mid(i, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0 &&
                 (i + keyword.size() >= s.size() || !isIdentChar(s[i + keyword.size()]))) {
            return i;
        }
    }
    return -1;
}

QString aliasOf(const QString& item) {
    const QString t = item.trimmed();
    qsizetype end = t.size();
    qsizetype start = end;
    while (start > 0 && isIdentChar(t[start - 1])) --start;
    return t.mid(start, end - start);
}

} // namespace

QString rewriteConcatenation(const QString& sql) {
    // Tokens: literals are copied whole; a name chain is a run of identifier characters and dots.
    struct Token {
        QString text;
        bool name = false;
    };
    QList<Token> tokens;
    // Digits, blanks and other signs become one-character tokens, so a number is never taken for a
    // name.
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'') {
            const qsizetype end = skipLiteral(sql, i);
            tokens.append({sql.mid(i, end - i), false});
            i = end;
        } else if (isAsciiLetter(c) || c == u'_') {
            qsizetype j = i;
            while (j < sql.size() && (isIdentChar(sql[j]) || sql[j] == u'.')) ++j;
            tokens.append({sql.mid(i, j - i), true});
            i = j;
        } else if (c == u'|' && i + 1 < sql.size() && sql[i + 1] == u'|') {
            tokens.append({QStringLiteral("||"), false});
            i += 2;
        } else {
            tokens.append({QString(c), false});
            ++i;
        }
    }
    // Gives the nearest token in that direction that is not blank, or -1 past either end.
    auto neighbour = [&](qsizetype k, int step) {
        for (k += step; k >= 0 && k < tokens.size(); k += step) {
            if (!tokens[k].text.trimmed().isEmpty()) return k;
        }
        return qsizetype(-1);
    };
    // A flag per token, so a name between two "||" is wrapped only once: "A.X || '-' || B" becomes
    // "COALESCE(A.X,'') || '-' || COALESCE(B,'')".
    QList<bool> wrap(tokens.size(), false);
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].text != QLatin1String("||")) continue;
        for (int step : {-1, 1}) {
            const qsizetype n = neighbour(k, step);
            if (n < 0 || !tokens[n].name) continue;
            // A function name followed by "(" is not a column.
            const qsizetype after = neighbour(n, 1);
            if (step == 1 && after >= 0 && tokens[after].text == QLatin1String("(")) continue;
            wrap[n] = true;
        }
    }
    QString out;
    for (qsizetype k = 0; k < tokens.size(); ++k)
        out += wrap[k] ? QStringLiteral("COALESCE(") + tokens[k].text + QStringLiteral(",'')") : tokens[k].text;
    return out;
}

namespace {

/// The top-level FROM list of a statement with its comma joins written as CROSS JOIN, so that a
/// LEFT JOIN after them joins the whole list (and its ON may name any item of it).
QString chainFromList(const QString& s) {
    const qsizetype fromPos = findTopLevelKeyword(s, QStringLiteral("FROM"), 0);
    const qsizetype wherePos = fromPos < 0 ? -1 : findTopLevelKeyword(s, QStringLiteral("WHERE"), fromPos);
    if (wherePos < 0) return s;
    // Each top-level comma is replaced by " CROSS JOIN" and the blank after it is kept. For
    // example, "FROM A a, B b LEFT JOIN ..." becomes "FROM A a CROSS JOIN B b LEFT JOIN ...".
    // Without a WHERE the text is returned unchanged.
    QString out = s.left(fromPos + 4);
    int depth = 0;
    for (qsizetype i = fromPos + 4; i < wherePos; ++i) {
        const QChar c = s[i];
        if (c == u'\'') {
            const qsizetype end = skipLiteral(s, i);
            out += QStringView(s).mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        if (c == u',' && depth == 0) out += QStringLiteral(" CROSS JOIN");
        else out += c;
    }
    return out + s.mid(wherePos);
}

} // namespace

QString rewriteOuterJoins(const QString& sql, bool chainJoins) {
    const QString rewritten = rewriteOuterJoins(sql);
    // Chaining is applied only when a condition was actually rewritten, so a statement without
    // "(+)" comes back exactly as given.
    return chainJoins && rewritten != sql ? chainFromList(rewritten) : rewritten;
}

QString rewriteOuterJoins(const QString& sql) {
    static const QRegularExpression condition(
        QStringLiteral(R"(([A-Za-z_][\w$#]*\.[A-Za-z_][\w$#]*)\s*=\s*([A-Za-z_][\w$#]*)\.([A-Za-z_][\w$#]*)\s*\(\+\))"));
    QString s = sql;
    // Each pass moves one item and replaces one condition with "1=1". The number of "(+)"
    // conditions therefore falls until the pattern no longer matches.
    for (;;) {
        const QRegularExpressionMatch m = condition.match(s);
        if (!m.hasMatch()) return s;
        const QString left = m.captured(1);
        const QString alias = m.captured(2);
        const QString right = alias + u'.' + m.captured(3);

        const qsizetype fromPos = findTopLevelKeyword(s, QStringLiteral("FROM"), 0);
        const qsizetype wherePos = fromPos < 0 ? -1 : findTopLevelKeyword(s, QStringLiteral("WHERE"), fromPos);
        // The original text is returned, not the partly rewritten one, so conditions rewritten in
        // earlier passes are given up as well. A condition before the WHERE counts as an unknown
        // shape.
        if (fromPos < 0 || wherePos < 0 || m.capturedStart() < wherePos) return sql; // not a shape we know

        // Split the FROM list at top-level commas.
        QList<FromItem> items;
        qsizetype begin = fromPos + 4;
        int depth = 0;
        for (qsizetype i = begin; i < wherePos; ++i) {
            const QChar c = s[i];
            if (c == u'\'') {
                i = skipLiteral(s, i) - 1;
                continue;
            }
            if (c == u'(') ++depth;
            else if (c == u')') --depth;
            else if (c == u',' && depth == 0) {
                items.append({begin, i});
                begin = i + 1;
            }
        }
        items.append({begin, wherePos});

        qsizetype found = -1;
        for (qsizetype k = 0; k < items.size(); ++k) {
            if (aliasOf(s.mid(items[k].begin, items[k].end - items[k].begin))
                    .compare(alias, Qt::CaseInsensitive) == 0) {
                found = k;
                break;
            }
        }
        // A single item cannot be joined to anything, and an alias not found among the items also
        // returns the original text.
        if (found < 0 || items.size() < 2) return sql;

        const QString joined = s.mid(items[found].begin, items[found].end - items[found].begin).trimmed();
        QStringList rest;
        for (qsizetype k = 0; k < items.size(); ++k) {
            if (k != found) rest.append(s.mid(items[k].begin, items[k].end - items[k].begin).trimmed());
        }
        const QString fromList = u' ' + rest.join(QStringLiteral(", ")) + QStringLiteral(" LEFT JOIN ") + joined +
                                 QStringLiteral(" ON ") + left + u'=' + right + u' ';

        // Example: "SELECT * FROM T1 A, T2 B WHERE A.K=B.K(+) AND A.D>0" becomes "SELECT * FROM T1
        // A LEFT JOIN T2 B ON A.K=B.K WHERE 1=1 AND A.D>0". The remaining items keep their order
        // ahead of the join.
        QString rewritten = s.left(fromPos + 4) + fromList + s.mid(wherePos, m.capturedStart() - wherePos) +
                            QStringLiteral("1=1") + s.mid(m.capturedEnd());
        s = rewritten;
    }
}

} // namespace store
