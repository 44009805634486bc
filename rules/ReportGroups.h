#pragma once

#include <QString>

/// True when a sector belongs to the families reported per sector rather than per client
/// (households, non-profit institutions, general government and their foreign counterparts):
/// the first four characters are one of S.14, S.15, S.24, S.25, S.94, S.13.
bool isSectorGroupSector(const QString& sector);
