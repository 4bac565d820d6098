#pragma once
// Rounding, number formatting, parsing and the input filters of the numeric edits.
//
// Every amount turned into text goes through one decimal rounding routine: the value is
// taken as a person reads it (15 significant digits, so a typed 1.045 is 1.045 and not
// 1.04499999…, and a computed 1.15 * 3 is 3.45), rounded half away from zero at the
// requested digit, symmetric for negative values. A result that rounds to zero never
// carries a minus sign.
//
// Texts use the decimal separator of the default QLocale and never a group separator;
// parsing accepts no group separators either.
#include <QChar>
#include <QDate>
#include <QString>

// Rounds Value to Digits decimals. HalfUp: halves away from zero; otherwise halves to
// the even neighbour. Negative Digits count as 0.
double RoundToDigits(int Digits, bool HalfUp, double Value);

// Value rounded half away from zero to Digits decimals, as a text with "." as the
// separator and no exponent ("-0.125" at 2 gives "-0.13", "-0.001" gives "0.00").
QString RoundedDecimalText(double Value, int Digits);

// Value with Digits decimals; -1 means the price digits (AppFormatSettings.CurrencyDecimals).
QString FormatFloatDigits(int Digits, double Value);
// Unit prices of the printed document (SystemOptions.PriceDecimalsForPrint).
QString FormatPriceForPrint(double Value);
// Line totals (SystemOptions.CurrencyRowTotalDecimals).
QString FormatRowTotal(double Value);
// Totals, VAT amounts and amounts for fiscal devices: two decimals.
QString FormatTwoDecimals(double Value);
// Quantities (SystemOptions.QuantityDecimals).
QString FormatQuantity(double Value);

// Hint of a row's price edit: the price with VAT added; empty when VAT <= 0.
// Throws std::invalid_argument when PriceText is not a number ("-" and blank count as 0).
QString VATPriceHint(const QString &PriceText, double VAT);
// Price × 100 / (VAT + 100) with the price digits; a VAT of 0 counts as 20 %.
// Throws std::invalid_argument on a text that is not a number.
QString PriceWithoutVAT(const QString &PriceText, double VAT);
// Price × 1.95583 with the price digits. Throws std::invalid_argument on a bad text.
QString EURToBGN(const QString &PriceText);

// A date written day.month.year ("05.03.2024", "5.3.24"; a two-digit year is 20yy).
// Throws std::invalid_argument when the text is not a valid date.
QDate ParseDate(const QString &Text);
// Tries ParseDate; false instead of throwing.
bool TryParseDate(const QString &Text, QDate &Date);

// A number written with the locale's decimal separator (blanks around it allowed,
// group separators not). False on anything else, including infinities and NaN.
bool TryParseNumber(const QString &Text, double &Value);
// As TryParseNumber; throws std::invalid_argument on a text that is not a number.
double ParseNumber(const QString &Text);

bool IsNumber(const QString &Text);
// True when every character of the trimmed text is a decimal digit (empty gives true).
bool IsAllDigits(const QString &Text);
QString RepeatString(const QString &S, int Count);
QString PadLeft(const QString &S, int Width, const QString &Pad);

// Key filters of the numeric edits: a swallowed key becomes QChar(0).
// Digits only (plus Backspace, Ctrl+V, Ctrl+X, Ctrl+Z).
void FilterDigitKey(QChar &Key);
// Digits, "-" and one decimal separator ("." or "," become the locale's separator).
void FilterNumericKey(const QString &Text, QChar &Key);

// Cleans a pasted or typed number: separators unified, blanks removed, at most
// MaxDecimals decimals (one character dropped per call). A text that is not a number
// gives PreviousText and shows "Опитвате се да поставите невалидна стойност!".
QString ValidatePastedNumber(const QString &Text, const QString &PreviousText, int MaxDecimals);

// The locale's decimal separator as a text ("," in Bulgarian).
QString DecimalSeparator();
