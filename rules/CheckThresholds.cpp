/*
 * Reads the check limits from the settings text, keeping each default whose line is missing or bad
 * and collecting messages for bad lines. It also provides the two plausibility tests that compare
 * amounts with those limits, and each test flags a value only when it exceeds both the absolute
 * and the relative limit.
 */
#include "rules/CheckThresholds.h"

#include <algorithm>
#include <cmath>

CheckThresholds parseCheckThresholds(const QString& text, QStringList* problems) {
    CheckThresholds t;
    qsizetype told = 0, unreported = 0; // bad lines told one by one, and those beyond
    // Line by line over the text itself (CR LF, LF or a lone CR): a huge file of bad lines costs no
    // list of its lines.
    qsizetype i = 0;
    // The bound includes text.size(), so a text ending in a line break, or an empty one, yields a
    // last empty line, which is skipped; i counts every line, so messages give line i + 1.
    for (qsizetype start = 0; start <= text.size(); ++i) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
        const QString line = QStringView(text).sliced(start, end - start).trimmed().toString();
        start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        // Does nothing when problems is null; past kToldProblems messages it only counts.
        auto problem = [&](const QString& what) {
            if (!problems) return;
            if (told >= kToldProblems) {
                ++unreported;
                return;
            }
            ++told;
            problems->append(QStringLiteral("%1: vrstica %2: %3")
                                 .arg(QLatin1String(kCheckSettingsFile))
                                 .arg(i + 1)
                                 .arg(what.left(kProblemTextWidth)));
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
        // A decimal comma becomes a point, so 12,5 reads as 12.5; percent keys are then divided by
        // 100, so RevaluationPercent=30 gives 0.30. A repeated key overwrites the earlier value.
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
    // unreported grows only when problems is set, so problems is not null here.
    if (unreported > 0)
        problems->append(QStringLiteral("%1: še %2 neveljavnih vrstic").arg(QLatin1String(kCheckSettingsFile)).arg(unreported));
    return t;
}

bool revaluationTooLarge(double revaluation, double opening, double closing, const CheckThresholds& t) {
    const double base = std::max(std::fabs(opening), std::fabs(closing));
    // With defaults, opening 100, closing 80 and revaluation 30 give base 100, and 30 exceeds both
    // 1 and 25; a revaluation of exactly 25 is not flagged.
    return std::fabs(revaluation) > t.revaluationAmount && std::fabs(revaluation) > t.revaluationShare * base;
}

bool continuityBroken(double opening, double previousClosing, const CheckThresholds& t) {
    const double difference = std::fabs(opening - previousClosing);
    // With defaults, a previous closing of 1000 flags an opening of 1011 but not 1010, whose
    // difference of 10 does not exceed 10; a previous closing of 0 leaves only the one-unit limit.
    return difference > t.continuityAbsolute && difference > t.continuityRelative * std::fabs(previousClosing);
}
