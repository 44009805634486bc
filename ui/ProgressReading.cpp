/*
 * Turns a progress text into a step name and, when the text ends in a row count, a percentage.
 * Prefixes are tried in table order and the first match names the step. A text with no known
 * prefix returns at once, with an empty step and percent -1. The count is looked for only after a
 * step is found.
 */
#include "ui/ProgressReading.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// One table entry: a text prefix and the step name shown for it. Several prefixes share one step.
struct StepName {
    const char* prefix;
    const char* name;
};

// Prefixes of the progress texts, in the order the run sets them, with the step each belongs to.
constexpr StepName StepNames[] = {
    {"STANJE", "Dopolnjevanje pregleda"},
    {"Stanje+promet", "Zbiranje podatkov"},
    {"Polni temp", "Zbiranje podatkov"},
    {"V temp", "Zbiranje podatkov"},
    {"3.1 ", "Zbiranje podatkov"},
    {"3.2 ", "Zbiranje podatkov"},
    {"3.3 ", "Zbiranje podatkov"},
    {"3.4 ", "Zbiranje podatkov"},
    {"3.5 ", "Zbiranje podatkov"},
    {"3.7 ", "Zbiranje podatkov"},
    {"Grupiranje", "Grupiranje v vrstice poročila"},
    {"Ostala polja", "Dopolnjevanje vrstic poročila"},
    {"3.8 ", "Dopolnjevanje vrstic poročila"},
    {"3.12 ", "Dopolnjevanje vrstic poročila"},
    {"3.14 ", "Dopolnjevanje vrstic poročila"},
    {"1.8 ", "Dopolnjevanje vrstic poročila"},
    {"Polja:", "Dopolnjevanje vrstic poročila"},
    {"Excel:", "Pisanje delovnega zvezka"},
};

} // namespace

ProgressReading readProgress(const QString& text) {
    ProgressReading reading;
    for (const StepName& s : StepNames) {
        // Prefixes such as "3.1 " end in a space, so "3.12 " and "3.14 " are not caught by "3.1 ".
        if (text.startsWith(QLatin1String(s.prefix))) {
            reading.step = QString::fromUtf8(s.name);
            break;
        }
    }
    if (reading.step.isEmpty()) return reading;
    // "n / t", "n-/-t" and "n./.t": n rows of t done.
    static const QRegularExpression count(QStringLiteral("(\\d+)\\s*(?:/|-/-|\\./\\.)\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch m = count.match(text);
    if (m.hasMatch()) {
        const qint64 done = m.captured(1).toLongLong();
        const qint64 total = m.captured(2).toLongLong();
        // Integer percent: "3.4  96 / 1708" gives 9600 / 1708 = 5, and "Excel: 654./.654" gives
        // 100. A done count above the total is clamped to 100. A total of 0 leaves percent at -1.
        if (total > 0) reading.percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
    }
    return reading;
}
