/*
 * Checks ISINs and domestic registration numbers by their check digits: isinCheckDigit validates
 * the first eleven characters and computes the Luhn digit that isValidIsin compares with the
 * twelfth, and registrationNumberProblem picks the tax or company form by length and compares the
 * digit that mod11CheckDigit gives.
 */
#include "rules/CheckDigits.h"

namespace {

bool isCapitalOrDigit(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

bool allDigits(QStringView text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    // An empty view gives false, so an empty part of a number counts as a format problem.
    return !text.isEmpty();
}

/// The mod-11 check digit over `digits` with weights counting down to 2; -1 when the remainder
/// leaves none (11 - remainder would be 11), 10 folds to 0.
int mod11CheckDigit(QStringView digits) {
    int sum = 0;
    // Weights start at the count plus one, so seven digits take 8 to 2 and six take 7 to 2; for
    // 1234567 the sum is 112, remainder 2, so the check digit is 9.
    int weight = int(digits.size()) + 1;
    for (QChar c : digits) sum += (c.unicode() - u'0') * weight--;
    const int check = 11 - sum % 11;
    if (check == 11) return -1;
    return check % 10;
}

} // namespace

int isinCheckDigit(const QString& body) {
    if (body.size() != 11) return -1;
    for (int i = 0; i < 11; ++i) {
        const QChar c = body[i];
        if (i < 2 ? !(c >= u'A' && c <= u'Z') : !isCapitalOrDigit(c)) return -1;
    }
    // Letters become two digits (A = 10 ... Z = 35); from the right, every other digit is doubled.
    int digits[22];
    int n = 0;
    // Each letter adds two digits, so eleven characters fill at most the 22 slots.
    for (QChar c : body) {
        if (c.isDigit()) {
            digits[n++] = c.unicode() - u'0';
        } else {
            const int v = c.unicode() - u'A' + 10;
            digits[n++] = v / 10;
            digits[n++] = v % 10;
        }
    }
    int sum = 0;
    bool twice = true;
    for (int i = n - 1; i >= 0; --i) {
        const int d = digits[i] * (twice ? 2 : 1);
        sum += d / 10 + d % 10;
        twice = !twice;
    }
    // The outer modulo turns a sum that is already a multiple of ten into 0; US037833100 gives a
    // sum of 45, so its digit is 5.
    return (10 - sum % 10) % 10;
}

bool isValidIsin(const QString& isin) {
    if (isin.size() != 12 || !isin[11].isDigit()) return false;
    const int check = isinCheckDigit(isin.left(11));
    return check >= 0 && check == isin[11].unicode() - u'0';
}

RegistrationNumberProblem registrationNumberProblem(const QString& number) {
    const QString n = number.trimmed();
    if (n.size() == 8) {
        if (!allDigits(n) || n[0] == u'0') return RegistrationNumberProblem::Format;
        const int check = mod11CheckDigit(QStringView(n).left(7));
        return check == n[7].unicode() - u'0' ? RegistrationNumberProblem::None : RegistrationNumberProblem::CheckDigit;
    }
    if (n.size() != 7 && n.size() != 10) return RegistrationNumberProblem::Format;
    if (!allDigits(QStringView(n).left(7))) return RegistrationNumberProblem::Format;
    if (n.size() == 10 && !(isCapitalOrDigit(n[7]) && allDigits(QStringView(n).mid(8))))
        return RegistrationNumberProblem::Format;
    const int check = mod11CheckDigit(QStringView(n).left(6));
    return check == n[6].unicode() - u'0' ? RegistrationNumberProblem::None : RegistrationNumberProblem::CheckDigit;
}
