/*
 * Parses the row texts of a Document into numbers, gathers the line-total captions for the totals
 * calculator, pads document numbers to ten characters and counts the decimals that number texts
 * carry. Each numeric accessor goes through numberOrZero, so any text that TryParseNumber rejects
 * reads as 0.
 */
#include "document/document.h"

#include <algorithm>

#include "foundation/formatting.h"

namespace {

double numberOrZero(const QString &text)
{
    double value = 0;
    // Trims first so surrounding spaces do not fail the parse; an empty or unreadable text gives
    // 0.0 instead of an error.
    return TryParseNumber(text.trimmed(), value) ? value : 0.0;
}

} // namespace

double DocumentRow::quantityValue() const { return numberOrZero(quantity); }
double DocumentRow::priceValue() const { return numberOrZero(price); }
double DocumentRow::discountValue() const { return numberOrZero(discount); }

bool DocumentRow::isBlank() const
{
    return name.trimmed().isEmpty() && priceValue() == 0;
}

QStringList Document::lineTotals() const
{
    QStringList captions;
    captions.reserve(rows.size());
    for (const DocumentRow &row : rows)
        captions << row.lineTotal;
    return captions;
}

TotalsCaptions Document::totals() const
{
    return CorrectedTotals(lineTotals(), vatRate, pricesWithVAT, vatCorrectionCents);
}

QString DocumentNumber10(const QString &Number)
{
    // Example: "123" becomes "0000000123"; an 11-character number comes back unchanged.
    return Number.size() >= 10 ? Number : QString(10 - Number.size(), u'0') + Number;
}

int DecimalsOfNumber(const QString &text)
{
    const QString t = text.trimmed();
    // The later of the two separators counts: for "1.234,50" the comma at 5 wins over the dot at
    // 1, giving 8 - 5 - 1 = 2 decimals.
    const qsizetype at = std::max(t.lastIndexOf(QLatin1Char(',')), t.lastIndexOf(QLatin1Char('.')));
    if (at < 0)
        return 0;
    // Any non-digit after the separator, as in "12,5 kg", means no decimals are counted.
    for (qsizetype i = at + 1; i < t.size(); ++i)
        if (!t.at(i).isDigit())
            return 0;
    return int(t.size() - at - 1);
}

DocumentDigits DigitsOfRows(const QList<DocumentRow> &rows)
{
    DocumentDigits digits;
    for (const DocumentRow &row : rows) {
        digits.quantity = std::max(digits.quantity, DecimalsOfNumber(row.quantity));
        digits.price = std::max({digits.price, DecimalsOfNumber(row.price), DecimalsOfNumber(row.discount)});
        digits.lineTotal = std::max(digits.lineTotal, DecimalsOfNumber(row.lineTotal));
    }
    return digits;
}
