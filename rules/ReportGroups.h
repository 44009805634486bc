#pragma once

#include <QString>
#include <QStringList>

/// The sector families reported per sector rather than per client (households, non-profit
/// institutions, general government and their foreign counterparts), in the order the grouping
/// statements name them: S.14, S.15, S.24, S.25, S.94, S.13.
const QStringList& sectorGroupFamilies();

/// True when the first four characters of a sector are one of the sector families.
bool isSectorGroupSector(const QString& sector);
