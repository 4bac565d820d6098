/*
 * Turns the captions the window shows into amounts and back. Row totals are summed from their
 * displayed captions, and the sum goes through TotalsFromNet or TotalsFromGross according to the
 * price mode. One-cent VAT corrections are then replayed on that result through CorrectVat. Every
 * amount added is read back from a caption formatted to two decimals, so the figures summed are
 * the figures shown. Rate and exchange-rate texts are parsed with either decimal separator
 * whatever the locale, and the print-currency factor chains two fixings through the lev.
 */
#include "document/totals.h"
#include "foundation/texthelpers.h"

#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/tables.h"

#include <QLocale>

#include <cmath>

namespace {

// A caption written by this program in the system number format; 0 when it is not one.
double captionValue(const QString &caption)
{
    // On failure the result is forced to 0 whatever value holds, so an empty or non-numeric
    // caption counts as nothing.
    double value = 0;
    return TryParseNumber(caption, value) ? value : 0.0;
}

// A number written with "." or "," as the decimal point, whatever the locale.
std::optional<double> parseEitherSeparator(const QString &text)
{
    // Commas become points before parsing, so "2,1" and "2.1" both give 2.1; "1.234,5" becomes
    // "1.234.5" and is refused for its two separators.
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty() || s.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    bool ok = false;
    // The C locale makes the reading independent of the system locale.
    const double value = QLocale::c().toDouble(s, &ok);
    // A non-finite result is refused as well, so no rate or fixing can be infinite or NaN.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> VatRateValue(const QString &rateText)
{
    const auto value = parseEitherSeparator(rateText);
    // Zero passes as a rate here; only negative values are refused. Whether a document has no VAT
    // is decided by IsZeroVatRate on the text.
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

// Compares the text, not the value: "0" marks no VAT, while "0.0" parses as 0 in VatRateValue and
// goes through the rate arithmetic instead.
bool IsZeroVatRate(const QString &rateText) { return rateText == QLatin1String("0"); }

double LineTotal(double price, double discount, double quantity)
{
    // The discount is a percentage of the price: price 10 with discount 15 gives 10 - 1.5 = 8.5.
    const double discounted = price - price * discount / 100;
    // A quantity of 0 yields the discounted unit price (8.5 above) rather than 0.
    return quantity != 0 ? discounted * quantity : discounted;
}

QString LineTotalCaption(double price, double discount, double quantity)
{
    return FormatRowTotal(LineTotal(price, discount, quantity));
}

double SumLineTotals(const QStringList &lineCaptions)
{
    double sum = 0;
    for (const QString &caption : lineCaptions) {
        double value = 0;
        // A caption that does not parse is skipped rather than failing the whole sum.
        if (TryParseNumber(caption, value))
            sum += value;
    }
    return sum;
}

TotalsCaptions TotalsFromNet(const QString &netCaption, const QString &rateText, bool recalcVat,
                             const QString &currentVatCaption)
{
    TotalsCaptions out{netCaption, currentVatCaption, QString()};
    const auto rate = VatRateValue(rateText);
    // No VAT: the total equals the net, and when the VAT is recalculated its caption becomes
    // AppFormatSettings.TotalFormat.
    if (IsZeroVatRate(rateText) || !rate) {
        if (recalcVat)
            out.vat = AppFormatSettings.TotalFormat;
        out.total = netCaption;
        return out;
    }
    const double net = captionValue(netCaption);
    // Net 100 at rate "20" gives VAT 20 and total 120. With recalcVat false the VAT caption passed
    // in stays, and the total is built from it.
    if (recalcVat)
        out.vat = FormatTwoDecimals(*rate * net / 100);
    // The total adds the VAT as re-read from its two-decimal caption, not the unrounded product.
    out.total = FormatTwoDecimals(captionValue(out.vat) + net);
    return out;
}

TotalsCaptions TotalsFromGross(const QString &grossCaption, const QString &rateText)
{
    TotalsCaptions out{QString(), QString(), grossCaption};
    const auto rate = VatRateValue(rateText);
    if (IsZeroVatRate(rateText) || !rate) {
        out.vat = AppFormatSettings.TotalFormat;
        out.net = grossCaption;
        return out;
    }
    const double gross = captionValue(grossCaption);
    // Gross 120 at rate 20 gives net 120 / 1.2 = 100 and VAT 20. Gross 10 gives net 8.333…, shown
    // as 8.33, so the VAT becomes 10 - 8.33 = 1.67.
    out.net = FormatTwoDecimals(gross / (*rate / 100 + 1));
    // The VAT is what is left, so net and VAT always add up to the total as shown.
    out.vat = FormatTwoDecimals(gross - captionValue(out.net));
    return out;
}

TotalsCaptions ComputeTotals(const QStringList &lineCaptions, const QString &rateText,
                             bool pricesWithVAT)
{
    // The sum is rounded to two decimals before either mode sees it.
    const QString sum = FormatTwoDecimals(SumLineTotals(lineCaptions));
    return pricesWithVAT ? TotalsFromGross(sum, rateText) : TotalsFromNet(sum, rateText, true);
}

TotalsCaptions CorrectVat(const TotalsCaptions &current, const QString &rateText, double delta)
{
    if (IsZeroVatRate(rateText) || !VatRateValue(rateText))
        return current;
    // The VAT moves by delta from its displayed value. TotalsFromNet then keeps that VAT and
    // rebuilds the total: net 100, VAT 20 and delta +0.01 give VAT 20.01 and total 120.01.
    const QString vat = FormatTwoDecimals(captionValue(current.vat) + delta);
    return TotalsFromNet(current.net, rateText, false, vat);
}

TotalsCaptions CorrectedTotals(const QStringList &lineCaptions, const QString &rateText, bool pricesWithVAT,
                               int correctionCents)
{
    TotalsCaptions t = ComputeTotals(lineCaptions, rateText, pricesWithVAT);
    // Each cent is a separate CorrectVat step that rounds again, so 3 cents take VAT 20.00 to
    // 20.03. A count of 0 returns ComputeTotals' result.
    const double delta = correctionCents < 0 ? -0.01 : 0.01;
    for (int i = 0; i < std::abs(correctionCents); ++i)
        t = CorrectVat(t, rateText, delta);
    return t;
}

QString NullVatReason(const QString &configuredText)
{
    // Only an empty configured text falls back to the built-in wording; any other text, blanks
    // included, is used as it stands.
    return configuredText.isEmpty() ? QStringLiteral("Неначислен ДДС съгласно чл.113 ал.9 от ЗДДС")
                                    : configuredText;
}

QString NullVatNoteText(const QString &reason)
{
    constexpr int maxLength = 200;
    if (reason.size() <= maxLength)
        return reason;
    // A longer reason becomes LeftWhole of 197 characters followed by "...", the three dots
    // filling out the 200.
    return LeftWhole(reason, maxLength - 3) + QStringLiteral("...");
}

std::optional<double> ParseFixing(const QString &text)
{
    const auto value = parseEitherSeparator(text);
    // A fixing divides prices, so it must be above zero; "0", "-1" or empty give nullopt.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

std::optional<double> PrintCurrencyFactor(int newIndex, int oldIndex,
                                          const std::array<QString, 18> &fixings, QString *error)
{
    // Equal indices give 1 without checking any fixing, even one that is missing.
    if (newIndex == oldIndex)
        return 1.0;
    // Prices go from the old currency to lev, then from lev to the new one; index 0 is
    // the lev itself.
    double factor = 1.0;
    // The old index comes first. Multiplying by its fixing turns an old-currency price into lev,
    // and dividing by the new fixing turns lev into the new currency. Old fixing 1.95583 to index
    // 0 gives a factor of 1.95583; the reverse gives 1/1.95583.
    for (const int index : {oldIndex, newIndex}) {
        // The lev contributes a factor of 1.
        if (index == 0)
            continue;
        // An index outside the table fails the whole conversion, with the message in the system
        // language.
        if (index < 0 || index >= int(fixings.size())) {
            if (error)
                *error = SystemOptions.SystemLanguage == slBG
                             ? QStringLiteral("Неизвестна валута. Цените не са превалутирани.")
                             : QStringLiteral("Unknown currency. The prices were not converted.");
            return std::nullopt;
        }
        const auto fixing = ParseFixing(fixings[size_t(index)]);
        if (!fixing) {
            if (error)
                *error = SystemOptions.SystemLanguage == slBG
                             ? QStringLiteral("Липсва или е невалиден курсът на %1. Цените не са превалутирани.")
                                   .arg(CurrencySymbolAt(index))
                             : QStringLiteral("The exchange rate of %1 is missing or invalid. The prices were not converted.")
                                   .arg(CurrencySymbolAt(index));
            return std::nullopt;
        }
        // Equal indices returned above, so comparing with oldIndex tells which side this fixing
        // belongs to.
        factor = index == oldIndex ? factor * *fixing : factor / *fixing;
    }
    return factor;
}
