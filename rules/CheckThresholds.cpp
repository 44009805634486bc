#include "rules/CheckThresholds.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

CheckThresholds parseCheckThresholds(const QString& text, QStringList* problems) {
    CheckThresholds t;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        auto problem = [&](const QString& what) {
            if (problems) problems->append(QStringLiteral("%1: vrstica %2: %3").arg(QLatin1String(kCheckSettingsFile)).arg(i + 1).arg(what));
        };
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            problem(QStringLiteral("pričakovano Ključ=vrednost: ") + line);
            continue;
        }
        const QString key = line.left(eq).trimmed().toLower();
        QString valueText = line.mid(eq + 1);
        for (QChar mark : {u';', u'#'}) valueText = valueText.section(mark, 0, 0); // a comment after the value
        valueText = valueText.trimmed();
        valueText.replace(u',', u'.');
        bool ok = false;
        const double value = valueText.toDouble(&ok);
        if (!ok || value < 0 || !std::isfinite(value)) {
            problem(QStringLiteral("vrednost ni nenegativno število: ") + line);
            continue;
        }
        if (key == QLatin1String("revaluationpercent"))
            t.revaluationShare = value / 100.0;
        else if (key == QLatin1String("revaluationamount"))
            t.revaluationAmount = value;
        else if (key == QLatin1String("continuityamount"))
            t.continuityAbsolute = value;
        else if (key == QLatin1String("continuitypercent"))
            t.continuityRelative = value / 100.0;
        else
            problem(QStringLiteral("neznan ključ: ") + line.left(eq).trimmed());
    }
    return t;
}

bool revaluationTooLarge(double revaluation, double opening, double closing, const CheckThresholds& t) {
    const double base = std::max(std::fabs(opening), std::fabs(closing));
    return std::fabs(revaluation) > t.revaluationAmount && std::fabs(revaluation) > t.revaluationShare * base;
}

bool continuityBroken(double opening, double previousClosing, const CheckThresholds& t) {
    const double difference = std::fabs(opening - previousClosing);
    return difference > t.continuityAbsolute && difference > t.continuityRelative * std::fabs(previousClosing);
}
