#pragma once

#include <array>

/// The steps of a report run in their order, as the engine announces them to the operator.
enum class RunStep {
    Preparing,  ///< checks, settling earlier runs, reserving the report number
    Collecting, ///< the detail rows of TEMP_TEVRA1, one per position
    Grouping,   ///< the report rows of TEMP_TEVRA
    Completing, ///< the remaining fields of each report row
    Checking,   ///< zero rows removed, the report's checks
    Writing,    ///< the workbook and TEVRA.TXT, row by row
    Delivering, ///< the outputs put in place together
    Count
};

/// What the operator reads about a step, and its share of a whole run.
struct RunStepInfo {
    RunStep step;
    const char* name;      ///< in words, for the window ("Zbiranje podatkov")
    const char* unitOne;   ///< what the step counts, after "od 1" ("pozicije"); empty when it counts nothing
    const char* unitMany;  ///< after "od N" ("pozicij")
    int weight;            ///< share of a whole run in per mille
};

/// One entry per step, in the order of RunStep. The weights are the steps' shares of a run measured by
/// the benchmark at demo scale 100 (collection about half of a run, completion a fifth, the workbook
/// and the grouping a tenth each); they add up to 1000.
inline constexpr std::array<RunStepInfo, static_cast<int>(RunStep::Count)> kRunSteps{{
    {RunStep::Preparing, "Priprava", "", "", 10},
    {RunStep::Collecting, "Zbiranje podatkov", "pozicije", "pozicij", 540},
    {RunStep::Grouping, "Grupiranje v vrstice poročila", "", "", 100},
    {RunStep::Completing, "Dopolnjevanje vrstic poročila", "vrstice", "vrstic", 210},
    {RunStep::Checking, "Kontrole poročila", "", "", 30},
    {RunStep::Writing, "Pisanje delovnega zvezka", "vrstice", "vrstic", 100},
    {RunStep::Delivering, "Shranjevanje datotek", "", "", 10},
}};

inline constexpr const RunStepInfo& runStepInfo(RunStep step) { return kRunSteps[static_cast<int>(step)]; }
