#include "rules/ReportGroups.h"

namespace {
const char* const kFamilies[] = {"S.14", "S.15", "S.24", "S.25", "S.94", "S.13"};
} // namespace

bool isSectorGroupSector(const QString& sector) {
    const QString head = sector.left(4);
    for (const char* f : kFamilies)
        if (head == QLatin1String(f)) return true;
    return false;
}

QString sectorFamilyCondition() {
    QStringList likes;
    for (const char* f : kFamilies) likes.append(QStringLiteral("SEKTORIZACIJA LIKE '%1%'").arg(QLatin1String(f)));
    return u'(' + likes.join(QStringLiteral(" OR ")) + u')';
}

QStringList reportGroupColumns(bool sectorGroup, bool withoutClientName) {
    // In the order of the grouping's GROUP BY, which is the order the report rows are written in.
    QStringList columns = sectorGroup ? QStringList{QStringLiteral("OBLIKA"), QStringLiteral("SEKTORIZACIJA")}
                                      : QStringList{QStringLiteral("SFOSB"), QStringLiteral("OBLIKA")};
    columns.append(QStringLiteral("K15"));
    if (!withoutClientName) columns.append(QStringLiteral("K16"));
    columns.append({QStringLiteral("K313"), QStringLiteral("K25")});
    return columns;
}
