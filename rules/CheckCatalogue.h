#pragma once

#include <QString>
#include <vector>

/// How serious a finding is.
enum class Severity {
    Error,   ///< the report is not fit to send
    Warning, ///< plausible but unusual: the operator confirms it
    Notice,  ///< a check that could not be made, and why
};

/// The word the findings show for a severity ("Napaka", "Opozorilo", "Obvestilo").
QString severityText(Severity severity);

/// The ids of the rules.
namespace rule {
inline constexpr const char* Isin = "E01";           ///< 2.5. not a valid ISIN
inline constexpr const char* Country = "E02";        ///< 1.5., 2.1., 3.13. not in the country table
inline constexpr const char* Sector = "E03";         ///< 1.6., 1.8., 2.4. not a report sector code
inline constexpr const char* RegNo = "E04";          ///< 1.2., 1.7. domestic number fails format or check digit
inline constexpr const char* Negative = "E05";       ///< 3.1., 3.7., 3.11. negative
inline constexpr const char* Required = "E06";       ///< a required field is empty
inline constexpr const char* NotFinite = "E07";      ///< an amount is infinite or not a number
inline constexpr const char* Revaluation = "W01";    ///< 3.6. large against 3.1. and 3.7.
inline constexpr const char* MissingPrice = "W02";   ///< 3.7. set to 1 for a quantity held
inline constexpr const char* Continuity = "W03";     ///< 3.1. differs from the previous report's 3.7.
inline constexpr const char* Disappeared = "W04";    ///< a holding of the previous report has no row
inline constexpr const char* Appeared = "W05";       ///< a new row with an opening amount
inline constexpr const char* Unsectored = "W06";     ///< a client without a sector in the report
inline constexpr const char* NotCompared = "I01";    ///< continuity not checked, and why
} // namespace rule

/// One rule of the catalogue.
struct CheckRule {
    QString id;
    Severity severity;
    QString explanation; ///< one line, in the program's language
};

/// Every rule the checks apply, errors first.
const std::vector<CheckRule>& checkCatalogue();

/// The rule of an id; nullptr for an unknown id.
const CheckRule* findCheckRule(const QString& id);
