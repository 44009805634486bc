/*
 * Tracks how far a report run has got, in per mille: each step's weight from kRunSteps is its
 * share. advanceTo only lets the value rise. start resets the whole state, and enterStep and
 * update then move the value forward. The time left is extrapolated from the elapsed time and the
 * share done. Free helpers format counts with thousands grouped by dots.
 */
#include "ui/RunProgress.h"

#include <algorithm>

namespace {

/// Per mille of a run before `step`.
int weightBefore(RunStep step) {
    // The weights of the steps listed before `step`, in kRunSteps order; a step not in the list
    // gets the sum of all weights.
    int sum = 0;
    for (const RunStepInfo& info : kRunSteps) {
        if (info.step == step) break;
        sum += info.weight;
    }
    return sum;
}

/// An estimate is given once this much of a run is done and this long has passed: before, the
/// steps' shares and the first rows' speed say too little.
constexpr int kSteadyPermille = 100;
constexpr qint64 kSteadyMs = 2000;

} // namespace

QString groupedNumber(qint64 value) {
    QString digits = QString::number(value < 0 ? -value : value);
    // Dots are inserted from the right every three digits: 1234567 gives 1.234.567.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u'.');
    return value < 0 ? u'-' + digits : digits;
}

QString countedWord(qint64 count, const CountForms& forms) {
    return groupedNumber(count) + u' ' + countForm(count, forms);
}

QString countedWord(qint64 count, const char* const (&forms)[4]) {
    return countedWord(count, CountForms{forms[0], forms[1], forms[2], forms[3]});
}

void RunProgress::start(qint64 nowMs) {
    *this = RunProgress();
    startedMs_ = nowMs;
}

void RunProgress::enterStep(RunStep step) {
    step_ = step;
    done_ = 0;
    total_ = 0;
    advanceTo(weightBefore(step));
}

void RunProgress::update(qint64 done, qint64 total) {
    done_ = std::max<qint64>(done, 0);
    total_ = std::max<qint64>(total, 0);
    // For example, with 400 before the step and a weight of 400, 1240 of 3589 units done gives 400
    // + 400*1240/3589 = 400 + 138 = 538. A done count above total counts as total.
    if (total_ > 0)
        advanceTo(weightBefore(step_) + int(runStepInfo(step_).weight * std::min(done_, total_) / total_));
}

void RunProgress::finish() { advanceTo(1000); }

// The current value is the lower bound, so the value never moves back; it is capped at 1000.
void RunProgress::advanceTo(int value) { permille_ = std::clamp(value, permille_, 1000); }

QString RunProgress::stepText() const {
    const RunStepInfo& info = runStepInfo(step_);
    QString text = QString::fromUtf8(info.name);
    if (total_ > 0 && *info.unitMany)
        text += QStringLiteral(": ") + groupedNumber(std::min(done_, total_)) + QStringLiteral(" od ") + groupedNumber(total_) +
                u' ' + QString::fromUtf8(total_ % 100 == 1 ? info.unitOne : info.unitMany);
    return text;
}

std::optional<qint64> RunProgress::secondsLeft(qint64 nowMs) const {
    const qint64 elapsed = nowMs - startedMs_;
    // No estimate is given below 100 per mille, before 2 s have passed, or once the run is
    // complete.
    if (permille_ < kSteadyPermille || elapsed < kSteadyMs || permille_ >= 1000) return std::nullopt;
    // The time per per mille done is scaled to the part left, then rounded up to whole seconds.
    // For example, 20000 ms at 250 per mille gives 20000*750/250 = 60000 ms, which is 60 s.
    return (elapsed * (1000 - permille_) / permille_ + 999) / 1000;
}

QString RunProgress::timeLeftText(qint64 nowMs) const {
    const std::optional<qint64> left = secondsLeft(nowMs);
    if (!left) return QString();
    // Under a minute, seconds are rounded up to a multiple of 5 with a minimum of 5 (42 gives 45).
    // Otherwise minutes are rounded to the nearest (150 s gives 3 min).
    if (*left < 60) return QStringLiteral("še približno %1 s").arg(std::max<qint64>(5, (*left + 4) / 5 * 5));
    return QStringLiteral("še približno %1 min").arg((*left + 30) / 60);
}
