#pragma once

// Counts with the noun in the right Slovenian form: the language has a singular, a dual, a form for
// three and four, and one for five and more, chosen by the last two digits (101 napaka, 102 napaki,
// 103 napake, 111 napak).

#include <QString>

/// The four forms of a noun (or a phrase) after a number: "napaka", "napaki", "napake", "napak".
struct CountForms {
    const char* one;
    const char* two;
    const char* threeOrFour;
    const char* fiveOrMore;
};

/// The form `count` takes.
QString countForm(qint64 count, const CountForms& forms);
/// The count and the noun in its form: countedText(2, napake) is "2 napaki".
QString countedText(qint64 count, const CountForms& forms);

namespace count_forms {
inline constexpr CountForms errors{"napaka", "napaki", "napake", "napak"};
inline constexpr CountForms warnings{"opozorilo", "opozorili", "opozorila", "opozoril"};
inline constexpr CountForms rows{"vrstica", "vrstici", "vrstice", "vrstic"};
} // namespace count_forms
