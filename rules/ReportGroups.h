#pragma once

#include <QString>
#include <QStringList>

/// True when a sector belongs to the families reported per sector rather than per client
/// (households, non-profit institutions, general government and their foreign counterparts):
/// the first four characters are one of S.14, S.15, S.24, S.25, S.94, S.13.
bool isSectorGroupSector(const QString& sector);

/// The same families as a condition on the detail rows' SEKTORIZACIJA (LIKE over each family).
QString sectorFamilyCondition();

/// The detail-row columns whose values make one report row: per sector (SEKTORIZACIJA) or per
/// client (SFOSB), with form, client country, the client's name unless the variant groups without
/// it, market country and security. Grouping groups by them; the browser finds a report row's
/// detail rows by them.
QStringList reportGroupColumns(bool sectorGroup, bool withoutClientName);
