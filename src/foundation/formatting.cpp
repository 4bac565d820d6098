/*
 * Number and date text helpers. roundDecimal rounds through decimal digit strings, and every
 * formatter passes its result through it with a digit count taken from SystemOptions or
 * AppFormatSettings, swapping '.' for the locale's separator. Parsing goes through the default
 * QLocale with group separators rejected, and the throwing ParseDate and ParseNumber wrap their
 * Try counterparts. The key filters and ValidatePastedNumber keep numeric edits to digits, a sign
 * and one separator.
 */
#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/options.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Rounds value as a person reads it: first to 15 significant digits (all a double
// holds reliably), which turns both a typed 1.045 (stored as 1.04499…) and a computed
// 1.15 * 3 (3.4499999999999997) back into the decimal they stand for, then at the given
// digit. Returns sign, integer digits and exactly `digits` decimals joined with '.',
// without a minus sign when the result is zero.
std::string roundDecimal(double value, int digits, bool halfAwayFromZero)
{
    // A negative digit count is treated as zero.
    if (digits < 0)
        digits = 0;
    char buf[64];
    // Example: 1.045 gives "1.04500000000000e+00", 15 significant digits with a signed exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr); // "-d.ddddddddddddddde+XX"

    size_t pos = 0;
    const bool negative = sci[0] == '-';
    if (negative)
        ++pos;
    const size_t ePos = sci.find('e');
    std::string mantissa;
    for (size_t i = pos; i < ePos; ++i)
        if (sci[i] != '.')
            mantissa += sci[i];
    // The exponent as to_chars wrote it ("+XX" or "-XX"), read without the C library.
    int exponent = 0;
    const char *expBegin = sci.data() + ePos + 1;
    if (*expBegin == '+')
        ++expBegin;
    // from_chars does not take a leading '+' for integers, which is why it is skipped.
    std::from_chars(expBegin, sci.data() + sci.size(), exponent);

    std::string intPart;
    std::string fracPart;
    // Exponent 2 on mantissa "12345…" splits into "123" and "45…". Exponent -3 on "125…" gives "0"
    // and "00125…", which is 0.00125.
    if (exponent >= 0) {
        const size_t intLen = static_cast<size_t>(exponent) + 1;
        if (mantissa.size() < intLen)
            mantissa.append(intLen - mantissa.size(), '0');
        intPart = mantissa.substr(0, intLen);
        fracPart = mantissa.substr(intLen);
    } else {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    }
    // Trailing zeros go first, so the rest below holds only real digits and the exact-half test is
    // exact.
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();

    bool roundUp = false;
    if (static_cast<int>(fracPart.size()) > digits) {
        const std::string rest = fracPart.substr(static_cast<size_t>(digits));
        fracPart.resize(static_cast<size_t>(digits));
        // Example: 1.045 at 2 digits leaves "04" with rest "5". Half away from zero rounds up to
        // "1.05".
        if (rest[0] > '5') {
            roundUp = true;
        } else if (rest[0] == '5') {
            const bool exactHalf = rest.find_first_not_of('0', 1) == std::string::npos;
            if (halfAwayFromZero || !exactHalf) {
                roundUp = true;
            } else {
                // Otherwise the half goes to the even digit: 0.125 gives "0.12" and 0.135 gives
                // "0.14". At zero digits, the last integer digit decides, so 2.5 gives 2 and 3.5
                // gives 4.
                const char last = digits > 0 ? fracPart.back() : intPart.back();
                roundUp = ((last - '0') % 2) == 1;
            }
        }
    } else {
        fracPart.append(static_cast<size_t>(digits) - fracPart.size(), '0');
    }

    std::string all = intPart + fracPart;
    if (roundUp) {
        // The carry runs left through nines: 9.995 at 2 digits turns "999" into "1000", which
        // reads "10.00".
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<size_t>(i)] == '9') {
            all[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++all[static_cast<size_t>(i)];
        else
            all.insert(all.begin(), '1');
    }
    const size_t intLen = all.size() - static_cast<size_t>(digits);
    std::string out = all.substr(0, intLen);
    if (digits > 0)
        out += '.' + all.substr(intLen);
    // A result of all zeros loses its sign, so -0.001 at 2 digits gives "0.00".
    if (negative && all.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

QString localized(const std::string &text)
{
    QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // The text holds at most one '.', the one roundDecimal put there.
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}

QString formatDigits(double value, int digits)
{
    // Infinities and NaN skip rounding and the locale separator.
    if (!std::isfinite(value))
        return QString::number(value);
    return localized(roundDecimal(value, digits, true));
}

QLocale parsingLocale()
{
    QLocale loc;
    // With group separators rejected, text such as "1 000" fails to parse.
    loc.setNumberOptions(loc.numberOptions() | QLocale::RejectGroupSeparator);
    return loc;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

QString DecimalSeparator()
{
    const QString sep = QLocale().decimalPoint();
    // An empty locale separator falls back to '.'.
    return sep.isEmpty() ? QStringLiteral(".") : sep;
}

double RoundToDigits(int Digits, bool HalfUp, double Value)
{
    if (!std::isfinite(Value))
        return Value;
    const std::string text = roundDecimal(Value, Digits, HalfUp);
    double result = 0.0;
    // from_chars reads '.' whatever the locale, so the result is the double nearest the rounded
    // text.
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

QString RoundedDecimalText(double Value, int Digits)
{
    if (!std::isfinite(Value))
        return QString::number(Value);
    return QString::fromStdString(roundDecimal(Value, Digits, true));
}

QString FormatFloatDigits(int Digits, double Value)
{
    // -1 picks AppFormatSettings.CurrencyDecimals.
    return formatDigits(Value, Digits == -1 ? AppFormatSettings.CurrencyDecimals : Digits);
}

QString FormatPriceForPrint(double Value)
{
    return formatDigits(Value, SystemOptions.PriceDecimalsForPrint);
}

QString FormatRowTotal(double Value)
{
    return formatDigits(Value, SystemOptions.CurrencyRowTotalDecimals);
}

QString FormatTwoDecimals(double Value) { return formatDigits(Value, 2); }

QString FormatQuantity(double Value)
{
    return formatDigits(Value, SystemOptions.QuantityDecimals);
}

QString VATPriceHint(const QString &PriceText, double VAT)
{
    if (VAT <= 0)
        return QString();
    const QString t = PriceText.trimmed();
    // Empty text or a lone "-" counts as 0, so the hint shows while a price is being typed; other
    // unparsable text throws. Example: price 10 with VAT 20 gives 10 * 120 / 100 = 12.
    const double price = (t.isEmpty() || t == QLatin1String("-")) ? 0.0 : ParseNumber(t);
    return QStringLiteral("Цената + ДДС ") + FormatTwoDecimals(VAT) + QStringLiteral(" % е ")
        + FormatFloatDigits(-1, price * (100 + VAT) / 100) + QLatin1Char(' ')
        + SystemOptions.CurrencySufix;
}

QString PriceWithoutVAT(const QString &PriceText, double VAT)
{
    // VAT 0 is taken as 20, so a price of 12 gives 10.
    if (VAT == 0)
        VAT = 20;
    const double price = ParseNumber(PriceText);
    return FormatFloatDigits(-1, price * 100 / (VAT + 100));
}

QString EURToBGN(const QString &PriceText)
{
    return FormatFloatDigits(-1, ParseNumber(PriceText) * EURFixing);
}

bool TryParseDate(const QString &Text, QDate &Date)
{
    // The order is day, month, year, split by the date separator of AppFormatSettings. For
    // example, with '.' as that separator, "5.3.7" gives 5 March 2007.
    const QStringList parts = Text.trimmed().split(AppFormatSettings.DateSeparator);
    if (parts.size() != 3)
        return false;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString &p = parts[i];
        const int maxLen = i == 2 ? 4 : 2;
        if (p.isEmpty() || p.size() > maxLen)
            return false;
        for (QChar c : p)
            if (!isAsciiDigit(c))
                return false;
        values[i] = p.toInt();
    }
    int year = values[2];
    // A year of one or two digits means 2000 onward; three or four digits are taken as written.
    if (parts[2].size() <= 2)
        year += 2000;
    const QDate d(year, values[1], values[0]);
    // QDate rejects impossible days, such as "29.02.23" when '.' is the separator.
    if (!d.isValid())
        return false;
    Date = d;
    return true;
}

QDate ParseDate(const QString &Text)
{
    QDate d;
    if (!TryParseDate(Text, d))
        throw std::invalid_argument(("'" + Text + "' is not a valid date").toStdString());
    return d;
}

bool TryParseNumber(const QString &Text, double &Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = parsingLocale().toDouble(t, &ok);
    // Infinity and NaN are refused even when the locale accepts them.
    if (!ok || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

double ParseNumber(const QString &Text)
{
    double v = 0;
    if (!TryParseNumber(Text, v))
        throw std::invalid_argument(("'" + Text + "' is not a valid number").toStdString());
    return v;
}

bool IsNumber(const QString &Text)
{
    double v = 0;
    return TryParseNumber(Text, v);
}

bool IsAllDigits(const QString &Text)
{
    // Empty or whitespace-only text passes, because no character is checked.
    for (QChar c : Text.trimmed())
        if (!isAsciiDigit(c))
            return false;
    return true;
}

QString RepeatString(const QString &S, int Count)
{
    return Count <= 0 ? QString() : S.repeated(Count);
}

QString PadLeft(const QString &S, int Width, const QString &Pad)
{
    const qsizetype missing = Width - S.size();
    // Each missing place gets one whole Pad, so a longer Pad makes the result wider than Width.
    return missing <= 0 ? S : Pad.repeated(missing) + S;
}

void FilterDigitKey(QChar &Key)
{
    const ushort k = Key.unicode();
    // Digits and a few control codes pass unchanged; any other key becomes QChar(0).
    if (isAsciiDigit(Key) || k == 8 || k == 22 || k == 24 || k == 26)
        return;
    Key = QChar(0);
}

void FilterNumericKey(const QString &Text, QChar &Key)
{
    const QString sep = DecimalSeparator();
    const bool isSeparatorKey = Key == QLatin1Char('.') || Key == QLatin1Char(',');
    // '.' and ',' become the locale separator while the text has none. Once it has one, a
    // separator key falls through and becomes QChar(0).
    if (isSeparatorKey && !Text.contains(sep)) {
        Key = sep.at(0);
        return;
    }
    const ushort k = Key.unicode();
    if (isAsciiDigit(Key) || Key == QLatin1Char('-') || k == 3 || k == 8 || k == 22 || k == 24
        || k == 26)
        return;
    Key = QChar(0);
}

QString ValidatePastedNumber(const QString &Text, const QString &PreviousText, int MaxDecimals)
{
    const QString sep = DecimalSeparator();
    QString s = Text.trimmed();
    // Both separators are unified, and spaces and no-break spaces are dropped. For example, "1
    // 234.5" becomes "1234,5" under a comma locale.
    s.replace(QLatin1Char('.'), sep);
    s.replace(QLatin1Char(','), sep);
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));

    const qsizetype p = s.indexOf(sep);
    if (p >= 0 && s.size() - p - sep.size() > MaxDecimals)
        return s.chopped(1);
    // An empty text or a lone "-" is accepted as unfinished input. Anything else that fails to
    // parse shows a message and keeps PreviousText.
    if (s.isEmpty() || s == QLatin1String("-") || IsNumber(s))
        return s;
    ShowSysMessage(QStringLiteral("Опитвате се да поставите невалидна стойност!"));
    return PreviousText;
}
