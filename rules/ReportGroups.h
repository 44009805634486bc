#pragma once

#include <QString>
#include <QStringList>

/// The sector families reported per sector rather than per client (households, non-profit
/// institutions, general government and their foreign counterparts), in the order the grouping
/// statements name them: S.14, S.15, S.24, S.25, S.94, S.13.
const QStringList& sectorGroupFamilies();

/// True when the first four characters of a sector are one of the sector families.
bool isSectorGroupSector(const QString& sector);

/// The same families as a condition on the detail rows' SEKTORIZACIJA: "(SEKTORIZACIJA LIKE
/// 'S.14%' OR ...)"; `lastJoint` goes before the last family.
QString sectorFamilyCondition(const char* lastJoint = " OR ");

/// The detail-row columns whose values make one report row: per sector (SEKTORIZACIJA) or per
/// client (SFOSB), with form, client country, the client's name unless the variant groups without
/// it, market country and security. Grouping groups by them; the browser finds a report row's
/// detail rows by them.
QStringList reportGroupColumns(bool sectorGroup, bool withoutClientName);
