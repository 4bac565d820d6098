#pragma once
// The arithmetic of the change calculator: the document total is an amount in euro,
// the customer pays in leva or in euro, and the answer is the change, the amount still
// owed or that the sum is exact. Leva and euro convert at the fixed rate, to the cent,
// half away from zero like every other amount of the program.
#include <QString>
#include <optional>

// Lev amount in euro, rounded to the cent.
double BGNToEURCents(double amount);
// Euro amount in leva, rounded to the cent.
double EURToBGNCents(double amount);

enum class PaidCurrency { BGN = 0, EUR = 1 };

// The result text for a total and a paid sum as the two edits hold them. nullopt when
// the display must stay as it is: a total of 0, or a text that is not a number.
std::optional<QString> ChangeText(const QString &totalText, const QString &paidText,
                                  PaidCurrency currency);

// The key filter of the calculator's edits: "," and "." become the locale's separator,
// a second separator is refused, and only digits, "-" and Backspace pass. QChar(0) means
// the key is dropped.
QChar FilterCalculatorKey(const QString &text, QChar key);
// The total as the main window shows it, with every character but digits, "-" and the
// decimal separator removed.
QString CleanTotalText(const QString &text);
