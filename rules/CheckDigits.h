#pragma once

#include <QString>

/// The ISO 6166 check digit of the first eleven characters of an ISIN (letters count as 10 to 35,
/// then the Luhn sum over the digits); -1 when they are not two letters and nine alphanumerics.
int isinCheckDigit(const QString& body);

/// True for an ISIN: two capital letters, nine capital letters or digits, and its check digit.
bool isValidIsin(const QString& isin);

/// What is wrong with a domestic registration number.
enum class RegistrationNumberProblem {
    None,
    Format,     ///< not 7 or 10 characters of the company form, nor 8 digits of the tax form
    CheckDigit, ///< the check digit does not match (or the number can have none)
};

/// Checks a domestic registration number (blanks around it are ignored):
/// - 7 or 10 characters: the company number (matična številka), six digits, a check digit from
///   the weights 7 to 2 modulo 11, and in the 10-character form a unit of a digit or letter and two digits;
/// - 8 digits: the tax number (davčna številka), first digit not 0, a check digit from the
///   weights 8 to 2 modulo 11.
RegistrationNumberProblem registrationNumberProblem(const QString& number);
