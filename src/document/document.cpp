#include "document/document.h"

#include "foundation/formatting.h"

namespace {

double numberOrZero(const QString &text)
{
    double value = 0;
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
    return Number.size() >= 10 ? Number : QString(10 - Number.size(), u'0') + Number;
}
