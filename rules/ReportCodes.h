#pragma once

#include <QDate>
#include <QString>

/// True for a sector code the sector rules produce from an institutional sector code: S.11, S.12,
/// S.13, S.14 ... S.21 ... S.26 (third character 1 or 2, fourth 1 to 6), S.122 (fourth 2 and one
/// digit more), S.1311 to S.1314, and S.2 (the rest of the world). S.1 (the whole home economy),
/// codes with 9 in third place (the rules turn it into 2) and longer codes are not report codes.
bool isReportSectorCode(const QString& code);

/// True when a text stands for a sector code rather than a name ("S." and a digit).
bool looksLikeSectorCode(const QString& text);

/// The unit of a report's amounts, from its period and the euro changeover.
enum class AmountUnit {
    OldThousands, ///< thousands of the old currency: the period lies before the changeover
    Euro,         ///< the period lies on or after the changeover
    Unknown,      ///< the changeover falls inside the month after its first day, or the period is unreadable
};

/// The unit of the amounts of a report of the month `periodCode` (YYYYMM, field 1.1.).
AmountUnit amountUnitOf(const QString& periodCode, const QDate& euroChangeover);

/// The first day of the month `periodCode` (YYYYMM); an invalid date when the code is not one.
QDate periodMonth(const QString& periodCode);

/// The period code of the month before (202501 gives 202412); empty when the code is not one.
QString previousPeriodCode(const QString& periodCode);
