/*
 * Rounds amounts for the report and maps institutional sector codes to report sector codes. Small
 * non-zero amounts never round to zero.
 */
#include "rules/Rounding.h"

#include <cmath>

double RoundToUnits(double x) {
    const double magnitude = std::fabs(x);
    // 0.3 gives 1, -0.05 gives -1, 0.04 falls through to 0, and 2.5 gives 2.
    if (x != 0.0 && magnitude >= 0.05 && magnitude <= 1.0) return x > 0 ? 1.0 : -1.0;
    return std::nearbyint(x); // the default rounding mode sends an exact half to the even neighbour
}

double ScaleToThousands(bool euroPeriod, double x) {
    if (euroPeriod) return x;
    if (x == 0.0) return 0.0;
    // 250 gives 1, and 1500 gives 2 because 1.5 rounds to even.
    if (x > 0.0 && x <= 1000.0) return 1.0;
    if (x >= -1000.0 && x < 0.0) return -1.0;
    return std::nearbyint(x / 1000.0);
}

// S.94 gives S.24 and S.122 stays. S.11x stops at S.11, and S.1315 gives S.13.
QString NormaliseSector(const QString& code) {
    if (!code.startsWith(QLatin1String("S."))) return code;
    for (const char* six : {"S.1312", "S.1311", "S.1313", "S.1314"}) {
        if (code.startsWith(QLatin1String(six))) return code.left(6);
    }
    if (code.startsWith(QLatin1String("S.13"))) return QStringLiteral("S.13");
    QString out;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        out += (i == 2 && c == u'9') ? QChar(u'2') : c;
        if (i == 3) {
            if (c == u'1' || c == u'3' || c == u'4' || c == u'5' || c == u'6') break;
        }
        if (i == 4 && code[3] == u'2') break;
    }
    return out;
}
