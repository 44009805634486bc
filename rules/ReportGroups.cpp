#include "rules/ReportGroups.h"

const QStringList& sectorGroupFamilies() {
    static const QStringList families = {QStringLiteral("S.14"), QStringLiteral("S.15"), QStringLiteral("S.24"),
                                         QStringLiteral("S.25"), QStringLiteral("S.94"), QStringLiteral("S.13")};
    return families;
}

bool isSectorGroupSector(const QString& sector) { return sectorGroupFamilies().contains(sector.left(4)); }
