#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

/// The setting of the approval policy in the database's settings table (TEVRA_SETTINGS).
inline constexpr const char* kFourEyesSetting = "FourEyes";
/// The file in the program folder that held the approval setting before the database did: a
/// FourEyes line left in it asks for the move, it decides nothing.
inline constexpr const char* kApprovalSettingsFile = "ODOBRITEV.INI";

/// A value of the setting FourEyes: yes, da, 1, true -> true; no, ne, 0, false -> false (case and
/// surrounding blanks ignored); nullopt for anything else.
std::optional<bool> fourEyesValue(const QString& value);

/// The value of the last FourEyes line of an ODOBRITEV.INI text (the key without case; blank lines
/// and lines starting with # or ; ignored, as is a comment after the value); nullopt when none.
std::optional<QString> fourEyesFileValue(const QString& settingsText);

/// What an ODOBRITEV.INI left in the program folder says.
struct ApprovalFileLine {
    bool unreadable = false;          ///< the file is there but cannot be read
    std::optional<QString> fourEyes;  ///< its FourEyes line's value
};

/// The approval policy in force for one approval.
struct ApprovalPolicy {
    bool fourEyes = false;
    /// Why no report may be approved under it (it names the setting), empty when one may.
    QString refusal;
    /// The policy as the register records it with the approval ("FourEyes=yes").
    QString recorded;
};

/// The policy given by the rows of setting FourEyes (`values`; nullopt when they could not be
/// read, `readFailure` saying why) and, when the database has none, by what `file` shows of an
/// ODOBRITEV.INI left behind: no row means no four eyes unless the file still holds the setting,
/// which must then be moved to the database first.
ApprovalPolicy approvalPolicyOf(const std::optional<QStringList>& values, const QString& readFailure,
                                const ApprovalFileLine& file);

/// What is unusual about a report period, as notices for the operator (none for a whole calendar
/// month that has ended by `today`): not one whole calendar month, lying in the future, or its
/// month not ended yet. Notices only: the period stays possible.
QStringList periodNotices(const QDate& from, const QDate& to, const QDate& today);

/// The workbook name proposed for a period starting on `from`: "TEVRA_YYYYMM.xlsx".
QString proposedWorkbookName(const QDate& from);

/// A YYYYMM in the file name of `path` (a year 1990 to 2099 and a month) that is not `periodCode`;
/// empty when the name holds none or only the period's own.
QString otherMonthInName(const QString& path, const QString& periodCode);
