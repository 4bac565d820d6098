/*
 * Turns the two calculator edits into a change message: both amounts are parsed, reduced to whole
 * cents and compared in the currency paid, with a euro total first converted to leva when leva are
 * paid. The key filter and the cleaner keep the edits to ASCII digits, minus and one locale
 * decimal separator.
 */
#include "document/changecalc.h"

#include "foundation/formatting.h"
#include "foundation/options.h"

#include <cmath>

namespace {

// Whole cents of an amount, half away from zero.
long long toCents(double amount) { return std::llround(RoundToDigits(2, true, amount) * 100); }

// Formats a cent count back as an amount: 1234 becomes the two-decimal text of 12.34.
QString cents(long long value) { return FormatTwoDecimals(static_cast<double>(value) / 100); }

} // namespace

double BGNToEURCents(double amount) { return RoundToDigits(2, true, amount / EURFixing); }

double EURToBGNCents(double amount) { return RoundToDigits(2, true, amount * EURFixing); }

std::optional<QString> ChangeText(const QString &totalText, const QString &paidText,
                                  PaidCurrency currency)
{
    double total = 0;
    if (!TryParseNumber(totalText, total) || total == 0)
        return std::nullopt;
    double paid = 0;
    // An empty or blank paid text keeps paid at 0, so the answer is the whole total still owed.
    if (!paidText.trimmed().isEmpty() && !TryParseNumber(paidText, paid))
        return std::nullopt;

    // Compared in whole cents: amounts that read the same are the same.
    if (currency == PaidCurrency::EUR) {
        const long long diff = toCents(paid) - toCents(total);
        if (diff > 0)
            return QStringLiteral("РЕСТО: ") + cents(diff) + QStringLiteral(" EUR");
        if (diff < 0)
            return QStringLiteral("ОЩЕ: ") + cents(-diff) + QStringLiteral(" EUR");
        return QStringLiteral("СУМАТА Е ТОЧНА");
    }
    // Paying in leva, the euro total is converted to leva at the cent before the comparison, so
    // the difference is a count of lev cents.
    const long long diff = toCents(paid) - toCents(EURToBGNCents(total));
    if (diff > 0) {
        // The change is shown in euro, converted back from the lev cents, with the lev amount in
        // brackets after it.
        const double changeBGN = static_cast<double>(diff) / 100;
        return QStringLiteral("РЕСТО: ") + FormatTwoDecimals(BGNToEURCents(changeBGN))
            + QStringLiteral(" EUR (") + cents(diff) + QStringLiteral(" лв.)");
    }
    if (diff < 0)
        return QStringLiteral("ОЩЕ: ") + cents(-diff) + QStringLiteral(" лв.");
    return QStringLiteral("СУМАТА Е ТОЧНА");
}

QChar FilterCalculatorKey(const QString &text, QChar key)
{
    const QChar sep = DecimalSeparator().at(0);
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    if (key == sep)
        return text.contains(sep) ? QChar(0) : key;
    if (key.isDigit() && key.unicode() < 128)
        return key;
    // QChar(8) is Backspace, which passes so typed text can be deleted.
    if (key == QLatin1Char('-') || key == QChar(8))
        return key;
    return QChar(0);
}

QString CleanTotalText(const QString &text)
{
    const QChar sep = DecimalSeparator().at(0);
    QString out;
    for (QChar c : text)
        if ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('-') || c == sep)
            out += c;
    return out;
}
