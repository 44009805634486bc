#pragma once

#include <QString>
#include <QStringList>

/// The limits of the plausibility checks, from the settings file KONTROLE.INI in the program folder.
struct CheckThresholds {
    /// Largest revaluation (3.6.) as a share of the larger of opening (3.1.) and closing (3.7.).
    double revaluationShare = 0.25;
    /// ... when it is also larger than this amount (in the report's unit): a revaluation of one unit
    /// is what rounding to whole units or thousands leaves.
    double revaluationAmount = 1.0;
    /// Continuity: a difference is reported when it exceeds both this amount (in the report's unit)...
    double continuityAbsolute = 1.0;
    /// ... and this share of the previous closing amount.
    double continuityRelative = 0.01;
};

/// Bad lines of the settings file told one by one; the rest are counted.
inline constexpr qsizetype kToldProblems = 20;
/// How much of a bad line a message quotes.
inline constexpr qsizetype kProblemTextWidth = 200;

/// The name of the settings file.
inline constexpr const char* kCheckSettingsFile = "KONTROLE.INI";

/// Reads the settings text: lines `Key=value`, blank lines and lines starting with # or ; ignored,
/// as is a comment after the value (from # or ;).
/// Keys (case-insensitive): RevaluationPercent, RevaluationAmount, ContinuityAmount, ContinuityPercent; values are
/// non-negative numbers with a decimal point or comma. A bad line is reported in `problems` and the
/// default kept: the first kToldProblems bad lines one by one (each cut to kProblemTextWidth
/// characters of what it holds), then one line that counts the rest.
CheckThresholds parseCheckThresholds(const QString& text, QStringList* problems);

/// True when a revaluation is larger than the allowed share of the larger of opening and closing
/// and than the allowed amount.
bool revaluationTooLarge(double revaluation, double opening, double closing, const CheckThresholds& t);

/// True when an opening amount differs from the previous closing amount beyond both tolerances.
bool continuityBroken(double opening, double previousClosing, const CheckThresholds& t);
