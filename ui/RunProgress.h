#pragma once

#include "base/CountedText.h"
#include "run/RunSteps.h"

#include <QString>
#include <optional>

/// The progress of a whole report run as the window shows it: one value for the run that only moves
/// forward (each step weighted by its share of a run), the current step and its counter in words,
/// and the time left once the run has gone far enough to tell.
class RunProgress {
public:
    /// A new run starts at `nowMs` (any steady clock in milliseconds).
    void start(qint64 nowMs);
    /// The run enters `step`: the steps before it count as done.
    void enterStep(RunStep step);
    /// The current step has done `done` of `total` units (`total` 0: it does not count).
    void update(qint64 done, qint64 total);
    /// The run has ended with its outputs delivered.
    void finish();

    /// How far the whole run is, 0 to 1000; never less than before.
    int permille() const { return permille_; }
    RunStep step() const { return step_; }
    /// "Zbiranje podatkov: 1.240 od 3.589 pozicij", or the step's name alone when it does not count.
    QString stepText() const;
    /// Seconds left at `nowMs`, once the run is far and long enough for an estimate that holds.
    std::optional<qint64> secondsLeft(qint64 nowMs) const;
    /// "še približno 40 s", "še približno 3 min"; empty without an estimate.
    QString timeLeftText(qint64 nowMs) const;

private:
    void advanceTo(int value);

    RunStep step_ = RunStep::Preparing;
    qint64 done_ = 0;
    qint64 total_ = 0;
    int permille_ = 0;
    qint64 startedMs_ = 0;
};

/// A whole number with dots between thousands, as Slovenian texts write it ("3.589").
QString groupedNumber(qint64 value);

/// A count with its thousands grouped and the word in the form of its number (base's countForm):
/// "1 napaka", "2 napaki", "3 napake", "1.205 napak".
QString countedWord(qint64 count, const CountForms& forms);
/// The same with the four forms as a list (1, 2, 3 or 4, 5 or more).
QString countedWord(qint64 count, const char* const (&forms)[4]);
