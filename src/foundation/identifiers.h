#pragma once
// Check digits of the Bulgarian company identifier (EIK, 9 or 13 digits) and personal
// number (EGN, 10 digits). Blanks are ignored. Msg is always set to a Bulgarian
// verdict; the result is true only for a valid identifier.
#include <QByteArrayView>
#include <QString>

bool CheckEIK(const QString &Text, QString &Msg);
bool CheckEGN(const QString &Text, QString &Msg);
// The ninth digit of a company identifier whose first eight digits are `firstEight`; -1
// when they are not eight digits.
int EIKCheckDigit(const QString &firstEight);
// Whether `digits` (ASCII, without blanks) is an identifier that CheckEIK (9 or 13
// digits) or CheckEGN (10 digits) accepts. Makes no text: cheap enough for every line of
// the company register.
bool IsValidIdentifier(QByteArrayView digits);

// Weights of the EGN check digit, for digits 1 to 9.
inline constexpr int EGNWeights[9] = {2, 4, 8, 5, 10, 9, 7, 3, 6};
