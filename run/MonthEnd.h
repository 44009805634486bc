#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

/// The file of the approval setting in the program folder.
inline constexpr const char* kApprovalSettingsFile = "ODOBRITEV.INI";

/// Whether the approval setting asks for four eyes: a line `FourEyes=yes` (or da, 1, true; the key
/// without case; blank lines and lines starting with # or ; ignored, as is a comment after the value).
bool fourEyesRequired(const QString& settingsText);

/// What is unusual about a report period, as notices for the operator (none for a whole calendar
/// month that has ended by `today`): not one whole calendar month, lying in the future, or its
/// month not ended yet. Notices only: the period stays possible.
QStringList periodNotices(const QDate& from, const QDate& to, const QDate& today);

/// The workbook name proposed for a period starting on `from`: "TEVRA_YYYYMM.xlsx".
QString proposedWorkbookName(const QDate& from);

/// A YYYYMM in the file name of `path` (a year 1990 to 2099 and a month) that is not `periodCode`;
/// empty when the name holds none or only the period's own.
QString otherMonthInName(const QString& path, const QString& periodCode);
