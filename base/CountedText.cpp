/*
 * Picks the noun form from the last two digits of the count's absolute value.
 */
#include "base/CountedText.h"

QString countForm(qint64 count, const CountForms& forms) {
    // For example, 102 gives 2 and the dual, 111 gives 11 and fiveOrMore, and -3 gives 3 and
    // threeOrFour.
    const qint64 lastTwo = (count < 0 ? -count : count) % 100;
    const char* form = lastTwo == 1 ? forms.one
                       : lastTwo == 2 ? forms.two
                       : lastTwo == 3 || lastTwo == 4 ? forms.threeOrFour
                                                      : forms.fiveOrMore;
    return QString::fromUtf8(form);
}

QString countedText(qint64 count, const CountForms& forms) {
    // The number is written as given, including a minus sign.
    return QString::number(count) + u' ' + countForm(count, forms);
}
