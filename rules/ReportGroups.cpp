/*
 * Keeps the one list of sector families that the membership test, the SQL condition and the
 * grouping columns all use, so the statements and the C++ checks agree. The grouping columns
 * decide between per-sector and per-client rows and whether the client's name takes part.
 */
#include "rules/ReportGroups.h"

const QStringList& sectorGroupFamilies() {
    static const QStringList families = {QStringLiteral("S.14"), QStringLiteral("S.15"), QStringLiteral("S.24"),
                                         QStringLiteral("S.25"), QStringLiteral("S.94"), QStringLiteral("S.13")};
    return families;
}

// Compares the first four characters: "S.1411" gives "S.14" and matches, while "S.1" and "S.16" do
// not.
bool isSectorGroupSector(const QString& sector) { return sectorGroupFamilies().contains(sector.left(4)); }

QString sectorFamilyCondition(const char* lastJoint) {
    const QStringList& families = sectorGroupFamilies();
    QString terms;
    for (qsizetype i = 0; i < families.size(); ++i) {
        // lastJoint goes only between the fifth and sixth families; every other pair is joined by
        // " OR ".
        if (i > 0) terms += QLatin1String(i + 1 == families.size() ? lastJoint : " OR ");
        terms += QStringLiteral("SEKTORIZACIJA LIKE '") + families[i] + QStringLiteral("%'");
    }
    // The parentheses keep the OR terms together when the caller adds the condition to a longer
    // WHERE.
    return u'(' + terms + u')';
}

QStringList reportGroupColumns(bool sectorGroup, bool withoutClientName) {
    // In the order of the grouping's GROUP BY, which is the order the report rows are written in.
    QStringList columns = sectorGroup ? QStringList{QStringLiteral("OBLIKA"), QStringLiteral("SEKTORIZACIJA")}
                                      : QStringList{QStringLiteral("SFOSB"), QStringLiteral("OBLIKA")};
    columns.append(QStringLiteral("K15"));
    if (!withoutClientName) columns.append(QStringLiteral("K16"));
    // Market country and security always come last, after the optional client name.
    columns.append({QStringLiteral("K313"), QStringLiteral("K25")});
    return columns;
}
