#include "grid/AmountText.h"

#include <QLocale>

#include <cmath>

QString groupedAmountText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    static const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    QString text = slovenian.toString(value, 'f', 6);
    const QChar point = slovenian.decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    // The locale writes a typographic minus; the grids and the rest of the program use '-'.
    text.replace(slovenian.negativeSign(), QStringLiteral("-"));
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}
