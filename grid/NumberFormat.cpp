/*
 * Formats a double by the first ";"-separated section of a display format. The '0' and '#'
 * characters after the point give the most decimals, leading '0's there the decimals always kept,
 * the '0's before the point the least whole digits, and a ',' before the point turns on thousands
 * grouping. A value that is not finite, or an empty section, falls back to QString::number.
 */
#include "grid/NumberFormat.h"

#include <QRegularExpression>

#include <cmath>

QString formatNumber(double value, const QString& format) {
    if (!std::isfinite(value)) return QString::number(value);
    const QString section = format.section(u';', 0, 0);
    if (section.isEmpty()) {
        QString text = QString::number(value, 'g', 15);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    const qsizetype point = section.indexOf(u'.');
    const QString intPart = point < 0 ? section : section.left(point);
    const QString fracPart = point < 0 ? QString() : section.mid(point + 1);
    const int maxDecimals = int(fracPart.count(u'0') + fracPart.count(u'#'));
    int minDecimals = 0;
    // Counts the '0's after the point up to the first character that is neither '0' nor '#', so
    // ".0#0" keeps two decimals and shows at most three.
    for (QChar c : fracPart) {
        if (c == u'0') ++minDecimals;
        else if (c != u'#') break;
    }
    const bool grouping = intPart.contains(u',');
    const int minIntDigits = int(intPart.count(u'0'));

    // Rounds the magnitude to the most decimals; trailing zeros beyond the kept ones are chopped
    // below, so 1.5 under "0.0##" gives "1.500" and then "1.5".
    QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    QString whole = digits;
    QString frac;
    if (const qsizetype p = digits.indexOf(u'.'); p >= 0) {
        whole = digits.left(p);
        frac = digits.mid(p + 1);
    }
    while (frac.size() > minDecimals && frac.endsWith(u'0')) frac.chop(1);
    // With no '0' before the point a lone "0" whole part is dropped: 0.5 under "#.##" becomes
    // ".5", and the text turns into "0" only when both parts end up empty.
    if (whole == QLatin1String("0") && minIntDigits == 0) whole.clear();
    while (whole.size() < minIntDigits) whole.prepend(u'0');
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    }
    QString text = whole;
    if (!frac.isEmpty()) text += u'.' + frac;
    if (text.isEmpty()) text = QStringLiteral("0");
    // A negative value that rounds to all zeros gets no sign: -0.001 under "0.00" prints "0.00".
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (value < 0 && !zero) text.prepend(u'-');
    return text;
}
