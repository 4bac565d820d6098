#include "fiscal/fiscalreceipt.h"

#include "document/totals.h"
#include "foundation/formatting.h"
#include "foundation/texthelpers.h"
#include "foundation/options.h"
#include "foundation/tables.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

// A figure typed in a control: the locale's notation, or "." / "," as the separator.
bool parseFigure(const QString &text, double &value)
{
    if (TryParseNumber(text, value))
        return true;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// A number as JsonNumberText writes it.
bool jsonNumberValue(const QString &text, double &value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value);
}

// Value rounded half away from zero to Digits decimals, without trailing zeros
// ("2.000" gives "2", "1.250" gives "1.25").
QString decimalNumberText(double value, int digits)
{
    QString text = RoundedDecimalText(value, digits);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString dotted(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

QString figureMessage(TSystemLanguage language, int index, const char *whatBG, const char *whatEN,
                      const QString &text)
{
    if (language == slBG)
        return QStringLiteral("Ред %1: %2 „%3“ не е число.").arg(index + 1).arg(QString::fromUtf8(whatBG), text);
    return QStringLiteral("Row %1: the %2 \"%3\" is not a number.").arg(index + 1).arg(QLatin1String(whatEN), text);
}

JsonValue saleItem(const QString &text, const QString &quantity, int taxGroup, const QString &unitPrice)
{
    JsonValue item = JsonValue::object();
    item.append(QStringLiteral("text"), JsonValue::string(text));
    item.append(QStringLiteral("quantity"), JsonValue::number(quantity));
    item.append(QStringLiteral("taxGroup"), JsonValue::number(QString::number(taxGroup)));
    item.append(QStringLiteral("unitPrice"), JsonValue::number(unitPrice));
    return item;
}

JsonValue commentItem(const QString &text)
{
    JsonValue item = JsonValue::object();
    item.append(QStringLiteral("type"), JsonValue::string(QStringLiteral("comment")));
    item.append(QStringLiteral("text"), JsonValue::string(text));
    return item;
}

QString paymentType(int paymentMethod)
{
    if (paymentMethod == 2)
        return QStringLiteral("card");
    if (paymentMethod == 6)
        return QStringLiteral("coupons");
    return QStringLiteral("cash");
}

} // namespace

double GetVatMultiplier(const QString &rateText)
{
    bool ok = false;
    const double rate = QLocale::c().toDouble(rateText.trimmed(), &ok);
    return ((ok ? rate : 0.0) + 100.0) / 100.0;
}

void SplitIntoChunks(const QString &Text, QStringList &List, int Len)
{
    if (Text.isEmpty())
        return;
    if (Len < 1) {
        // A device that names no length gets the text whole rather than a loop that
        // never advances.
        List << Text;
        return;
    }
    List.reserve(List.size() + Text.size() / Len + 1);
    // A chunk ends on a whole character: an emoji is never split between two lines.
    for (qsizetype start = 0; start < Text.size();) {
        qsizetype end = WholeCharacterCut(Text, start + Len);
        if (end <= start)
            end = start + 2; // a one-character chunk holds the whole pair
        List << Text.mid(start, end - start);
        start = end;
    }
}

QStringList SplitIntoChunks(const QString &Text, int Len)
{
    QStringList list;
    SplitIntoChunks(Text, list, Len);
    return list;
}

int FiscalTaxGroup(const QString &rateText)
{
    const QString rate = rateText.trimmed();
    if (rate == QLatin1String("20"))
        return 2;
    if (rate == QLatin1String("9"))
        return 4;
    return 1;
}

QString SevenDigitSaleNumber(const QString &docNumber)
{
    if (docNumber.size() >= 7)
        return docNumber.right(7);
    return QString(7 - docNumber.size(), QLatin1Char('0')) + docNumber;
}

bool JsonNumberText(const QString &text, QString &out)
{
    static const QRegularExpression json(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    const QString t = dotted(text.trimmed());
    if (json.match(t).hasMatch()) {
        out = t;
        return true;
    }
    double value = 0;
    if (!parseFigure(text, value))
        return false;
    out = QString::number(value, 'g', 15);
    return true;
}

QString ReversalDateTimeText(const QDate &date, const QString &time)
{
    QString digits = time.trimmed();
    digits.remove(QLatin1Char(':'));
    QTime t;
    if (digits.size() == 6)
        t = QTime::fromString(digits, QStringLiteral("HHmmss"));
    else if (digits.size() == 4)
        t = QTime::fromString(digits, QStringLiteral("HHmm"));
    if (!t.isValid())
        t = QTime(0, 0);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + t.toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral(".000Z");
}

bool FiscalPaidTotal(const Document &doc, double factor, double &paid, QString &message)
{
    const bool bg = doc.language == slBG;
    QString totalText;
    double documentTotal = 0;
    if (!JsonNumberText(doc.totals().total, totalText) || !jsonNumberValue(totalText, documentTotal)) {
        message = bg ? QStringLiteral("Общата сума „%1“ не е число.").arg(doc.totals().total)
                     : QStringLiteral("The total \"%1\" is not a number.").arg(doc.totals().total);
        return false;
    }
    paid = RoundToDigits(2, true, documentTotal * factor);
    if (paid <= 0) {
        message = bg ? QStringLiteral("Фискален бон се издава само за сума над нула, а общата сума е %1.")
                           .arg(doc.totals().total)
                     : QStringLiteral("A fiscal receipt needs a total above zero; the total is %1.").arg(doc.totals().total);
        return false;
    }
    return true;
}

QString FiscalTotalUnreachableMessage(const Document &doc)
{
    return doc.language == slBG
        ? QStringLiteral("Редовете на документа не могат да бъдат маркирани така, че бонът да даде общата сума %1.")
              .arg(doc.totals().total)
        : QStringLiteral("The rows of the document cannot be rung so that the receipt gives the total %1.")
              .arg(doc.totals().total);
}

void FiscalSale::tellAtRowTotal()
{
    quantity = 1;
    quantityText = QStringLiteral("1");
    price = double(rowCents) / 100.0;
    percentLine = false;
    atRowTotal = true;
    cents = rowCents;
}

QString FiscalRoundingText()
{
    return QStringLiteral("Закръгляне");
}

bool SettleFiscalSales(QList<FiscalSale> &sales, qint64 paidCents, FiscalCarriers carriers)
{
    const auto carries = [&](const FiscalSale &s) {
        return s.rung && (carriers == FiscalCarriers::AnySale || (s.quantity == 1 && !s.percentLine));
    };
    if (paidCents <= 0)
        return false; // no device rings a receipt of 0 or less
    for (;;) {
        qint64 rung = 0;
        for (FiscalSale &s : sales) {
            s.settled = 0;
            if (s.rung)
                rung += s.cents;
        }
        const qint64 difference = paidCents - rung;
        if (difference == 0)
            return true;
        // The carriers, largest line first; of equal lines the later one first.
        QList<FiscalSale *> order;
        for (qsizetype i = sales.size() - 1; i >= 0; --i)
            if (carries(sales[i]))
                order << &sales[i];
        std::stable_sort(order.begin(), order.end(),
                         [](const FiscalSale *a, const FiscalSale *b) { return a->cents > b->cents; });
        if (difference > 0) {
            if (!order.isEmpty()) {
                order.first()->settled = difference;
                return true;
            }
            FiscalSale rounding;
            rounding.text = FiscalRoundingText();
            rounding.quantityText = QStringLiteral("1");
            rounding.cents = rounding.rowCents = difference;
            rounding.price = rounding.devicePrice = double(difference) / 100.0;
            sales.append(rounding);
            return true;
        }
        const qint64 need = -difference;
        if (!order.isEmpty() && order.first()->cents - 1 >= need) {
            order.first()->settled = difference;
            return true;
        }
        // What the carriers give when each line above `level` comes down to it.
        const auto takenAt = [&](qint64 level) {
            qint64 taken = 0;
            for (const FiscalSale *s : order)
                taken += std::max<qint64>(0, s->cents - level);
            return taken;
        };
        if (!order.isEmpty() && takenAt(1) >= need) {
            // No one line can take it: the largest lines come down to one level, the
            // highest that still takes it all, and what that takes too much goes back a
            // cent a line.
            qint64 low = 1;
            qint64 high = order.first()->cents;
            while (low < high) {
                const qint64 middle = low + (high - low + 1) / 2;
                if (takenAt(middle) >= need)
                    low = middle;
                else
                    high = middle - 1;
            }
            qint64 excess = takenAt(low) - need;
            for (FiscalSale *s : order) {
                if (s->cents <= low)
                    break;
                s->settled = low - s->cents;
                if (excess > 0) {
                    ++s->settled;
                    --excess;
                }
            }
            return true;
        }
        // Not enough room: the row that rings the most over its own total (else the
        // largest) goes out at its row total, as a carrier of its own. A carrier that
        // already rings its row total gains nothing by it.
        FiscalSale *next = nullptr;
        for (FiscalSale &s : sales) {
            if (!s.rung || s.atRowTotal || s.row < 0 || s.rowCents <= 0 || (carries(s) && s.cents == s.rowCents))
                continue;
            const qint64 over = s.cents - s.rowCents;
            if (!next || over > next->cents - next->rowCents
                || (over == next->cents - next->rowCents && s.rowCents >= next->rowCents))
                next = &s;
        }
        if (next) {
            next->tellAtRowTotal();
            continue;
        }
        // Every row rings its own total and they still come to more than the total: there
        // are more rows than cents to ring them with (three rows of 0,005 make 0,02, and no
        // sale rings less than a cent). The smallest row (of equal ones the later) is told
        // in comments only, as a row of 0 is, and its value goes with the rest.
        FiscalSale *told = nullptr;
        for (FiscalSale &s : sales)
            if (s.rung && s.row >= 0 && (!told || s.cents <= told->cents))
                told = &s;
        if (!told)
            return false;
        told->rung = false;
    }
}

bool FiscalCashAmount(const QString &typed, qint64 &cents, QString &text)
{
    double value = 0;
    if (!parseFigure(typed, value))
        return false;
    cents = qRound64(RoundToDigits(2, true, value) * 100.0);
    // The amount as typed when the device keeps it whole, else as it is rounded.
    static const QRegularExpression twoDecimals(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,2})?$"));
    if (!JsonNumberText(typed, text) || !twoDecimals.match(text).hasMatch())
        text = RoundedDecimalText(double(cents) / 100.0, 2);
    return true;
}

qint64 FiscalLineCents(double quantity, double price, double discountPercent)
{
    const double line = RoundToDigits(2, true, quantity * price);
    const double off = discountPercent != 0 ? RoundToDigits(2, true, line * discountPercent / 100.0) : 0.0;
    return qRound64((line - off) * 100.0);
}

bool FiscalSaleOfRow(const DocumentRow &row, int index, double multiplier, FiscalDiscountForm form,
                     TSystemLanguage language, FiscalSale &out, QString &message)
{
    out = FiscalSale();
    out.row = index;
    out.text = row.name;
    double price = 0;
    if (!parseFigure(row.price, price)) {
        message = figureMessage(language, index, "цената", "price", row.price);
        return false;
    }
    double quantity = 0;
    if (!parseFigure(row.quantity, quantity)) {
        message = figureMessage(language, index, "количеството", "quantity", row.quantity);
        return false;
    }
    double discount = 0;
    out.hasDiscount = TryParseNumber(row.discount, discount) && discount != 0;
    out.discount = dotted(row.discount.trimmed());
    out.discountPercent = out.hasDiscount ? discount : 0.0;
    // The row's total as the document counts it: its line-total caption.
    double lineTotal = 0;
    if (!parseFigure(row.lineTotal, lineTotal)) {
        if (out.hasDiscount && quantity != 0) {
            message = figureMessage(language, index, "сумата", "line total", row.lineTotal);
            return false;
        }
        lineTotal = RoundToDigits(SystemOptions.CurrencyRowTotalDecimals, true, LineTotal(price, discount, quantity));
    }
    out.rowCents = qRound64(RoundToDigits(2, true, lineTotal * multiplier) * 100.0);

    // The device keeps three decimals of a quantity, and the window counts a quantity of
    // 0 as one unit: the sale says what both count. A quantity too small for three
    // decimals is the smallest the device keeps, not a quantity of 0.
    out.quantity = RoundToDigits(3, true, quantity);
    if (quantity == 0)
        out.quantity = 1;
    else if (out.quantity == 0)
        out.quantity = std::copysign(0.001, quantity);
    out.quantityText = decimalNumberText(out.quantity, 3);
    out.devicePrice = RoundToDigits(2, true, price * multiplier);
    out.detail = decimalNumberText(quantity == 0 ? 1.0 : quantity, 6) + QStringLiteral(" x ")
        + RoundedDecimalText(price * multiplier, std::max(2, DecimalsOfNumber(row.price)))
        + (out.hasDiscount ? QStringLiteral(" -") + out.discount + QLatin1Char('%') : QString());

    if (form == FiscalDiscountForm::Percent) {
        out.price = out.devicePrice;
        out.percentLine = out.hasDiscount;
        out.cents = FiscalLineCents(out.quantity, out.price, out.discountPercent);
    } else {
        if (!out.hasDiscount)
            out.price = out.devicePrice;
        else if (quantity == 0) // the window's line total of such a row is the discounted price itself
            out.price = RoundToDigits(2, true, price * multiplier * (100.0 - discount) / 100.0);
        else
            out.price = RoundToDigits(2, true, lineTotal / out.quantity * multiplier);
        out.cents = FiscalLineCents(out.quantity, out.price);
    }
    // The unit price carries the row while its per-unit rounding misses the row's total by
    // less than one unit at that price; no device rings a sale at 0 or less.
    if (out.price > 0 && out.cents > 0 && qAbs(out.cents - out.rowCents) < qRound64(out.price * 100.0))
        return true;
    if (out.rowCents > 0)
        out.tellAtRowTotal();
    else
        out.rung = false;
    return true;
}

FiscalCurrency FiscalDeviceCurrency()
{
    constexpr int Euro = 1;
    if (SystemOptions.Currency == Euro)
        return {Euro, SystemOptions.Fixings[size_t(Euro)]};
    return {0, QString()};
}

bool FiscalCurrencyFactor(const Document &doc, const FiscalCurrency &device, double &factor, QString &message)
{
    factor = 1.0;
    if (doc.printCurrency == device.index)
        return true;
    const auto code = [](int index) { return CurrencyCodes().value(index, QStringLiteral("?")); };
    // The lev value of one unit of a currency; the lev itself is 1.
    const auto levValue = [&](int index, const QString &rate, double &value) {
        if (index == 0) {
            value = 1.0;
            return true;
        }
        if (parseFigure(rate, value) && value > 0)
            return true;
        message = doc.language == slBG
            ? QStringLiteral("Фискалното устройство води сметките си в %1, а документът е в %2. Въведете курса на %3, "
                             "за да бъде изпратен бонът.")
                  .arg(code(device.index), code(doc.printCurrency), code(index))
            : QStringLiteral("The fiscal device keeps its accounts in %1 and the document is in %2. Enter the rate of "
                             "%3 to send the receipt.")
                  .arg(code(device.index), code(doc.printCurrency), code(index));
        return false;
    };
    double documentLev = 0;
    double deviceLev = 0;
    if (!levValue(doc.printCurrency, doc.fixing, documentLev) || !levValue(device.index, device.rate, deviceLev))
        return false;
    factor = documentLev / deviceLev;
    return true;
}

FiscalReceiptBuild BuildFiscalReceipt(const Document &doc, const TFUDeviceObject &device,
                                      const FiscalReceiptOptions &options, const StornoData *storno)
{
    FiscalReceiptBuild result;
    const bool credit = doc.kind == btCredit;
    double factor = 1.0;
    if (!FiscalCurrencyFactor(doc, options.currency, factor, result.message))
        return result;
    // Prices become the device's prices with VAT in the device's currency in one step.
    const double multiplier = (doc.pricesWithVAT ? 1.0 : GetVatMultiplier(doc.vatRate)) * factor;
    const int taxGroup = FiscalTaxGroup(doc.vatRate);
    const bool bg = doc.language == slBG;

    // The total is checked once the rows are, so a row at fault is named first.
    double paid = 0;
    QString total;
    const auto paidTotal = [&] {
        if (!FiscalPaidTotal(doc, factor, paid, result.message))
            return false;
        total = RoundedDecimalText(paid, 2);
        return true;
    };

    JsonValue items = JsonValue::array();
    const auto addComments = [&](const QString &text) {
        for (const QString &piece : SplitIntoChunks(text, device.CommentTextMaxLength))
            items.append(commentItem(piece));
    };
    if (options.printInvoice && doc.kind == btInvoice) {
        if (!paidTotal())
            return result;
        items.append(saleItem(QStringLiteral("Плащане по фактура"), QStringLiteral("1"), taxGroup, total));
        items.append(commentItem(QStringLiteral("N:") + DocumentNumber10(doc.number)
                                 + QStringLiteral(" от дата: ") + doc.date + QStringLiteral(" г.")));
    } else {
        QList<FiscalSale> sales;
        for (int i = 0; i < doc.rows.size(); ++i) {
            const DocumentRow &row = doc.rows.at(i);
            if (row.name.isEmpty()) {
                result.message = bg ? QStringLiteral("Моля, въведете име на стока!") : QStringLiteral("Please, fill items!");
                result.row = i;
                return result;
            }
            FiscalSale sale;
            if (!FiscalSaleOfRow(row, i, multiplier, FiscalDiscountForm::InUnitPrice, doc.language, sale, result.message)) {
                result.row = i;
                return result;
            }
            sales << sale;
        }
        if (!paidTotal())
            return result;

        // The unit prices are rounded one by one, the total once: the device would refuse
        // a payment that differs from its items, so the difference is settled where the
        // device counts it.
        const qint64 paidCents = qRound64(paid * 100.0);
        qint64 subTotalCents = 0;
        // An amount on the sub-total needs a sale to stand on: rows that ring nothing
        // (each below half a cent) are settled on the sales as on any other device.
        const bool anySale = std::any_of(sales.cbegin(), sales.cend(), [](const FiscalSale &s) { return s.rung; });
        if (options.features.subTotalAmountModifiers && anySale) {
            subTotalCents = paidCents;
            for (const FiscalSale &sale : sales)
                if (sale.rung)
                    subTotalCents -= sale.cents;
        } else if (!SettleFiscalSales(sales, paidCents, FiscalCarriers::AnySale)) {
            result.message = FiscalTotalUnreachableMessage(doc);
            return result;
        }

        for (const FiscalSale &sale : sales) {
            if (!sale.rung) {
                // Nothing to ring: the paper still shows the row, and its value is
                // settled with the rest.
                addComments(sale.text);
                addComments(sale.detail);
                continue;
            }
            const QString unitPrice = RoundedDecimalText(sale.price, 2);
            JsonValue item = saleItem(sale.text, sale.quantityText, taxGroup, unitPrice);
            if (sale.settled != 0) {
                item.append(QStringLiteral("priceModifierValue"),
                            JsonValue::number(RoundedDecimalText(double(qAbs(sale.settled)) / 100.0, 2)));
                item.append(QStringLiteral("priceModifierType"),
                            JsonValue::string(sale.settled > 0 ? QStringLiteral("surcharge-amount")
                                                               : QStringLiteral("discount-amount")));
            }
            items.append(std::move(item));
            if (sale.row < 0)
                continue;
            if (options.printLongNames && sale.text.size() > device.ItemTextMaxLength)
                addComments(sale.text);
            if (sale.atRowTotal)
                addComments(sale.detail);
            else if (sale.hasDiscount)
                items.append(commentItem(RoundedDecimalText(sale.devicePrice, 2) + QStringLiteral(" -") + sale.discount
                                         + QStringLiteral("% TO = ") + unitPrice));
        }
        if (subTotalCents != 0) {
            JsonValue correction = JsonValue::object();
            correction.append(QStringLiteral("type"), JsonValue::string(subTotalCents > 0 ? QStringLiteral("surcharge-amount")
                                                                                          : QStringLiteral("discount-amount")));
            correction.append(QStringLiteral("amount"),
                              JsonValue::number(RoundedDecimalText(double(qAbs(subTotalCents)) / 100.0, 2)));
            if (options.features.subTotalModifiersNeedTaxGroup)
                correction.append(QStringLiteral("taxGroup"), JsonValue::number(QString::number(taxGroup)));
            items.append(std::move(correction));
        }
    }

    JsonValue payment = JsonValue::object();
    payment.append(QStringLiteral("amount"), JsonValue::number(total));
    payment.append(QStringLiteral("paymentType"), JsonValue::string(paymentType(doc.paymentMethod)));
    JsonValue payments = JsonValue::array();
    payments.append(std::move(payment));

    JsonValue body = JsonValue::object();
    if (credit && storno) {
        body.append(QStringLiteral("uniqueSaleNumber"), JsonValue::string(storno->uniqueSaleNumber));
        body.append(QStringLiteral("receiptNumber"), JsonValue::string(QString::number(storno->receiptNumber)));
        body.append(QStringLiteral("receiptDateTime"), JsonValue::string(ReversalDateTimeText(storno->date, storno->time)));
        body.append(QStringLiteral("fiscalMemorySerialNumber"), JsonValue::string(storno->fmNumber));
        body.append(QStringLiteral("reason"),
                    JsonValue::string(storno->reason == 1 ? QStringLiteral("refund") : QStringLiteral("operator-error")));
    } else {
        body.append(QStringLiteral("uniqueSaleNumber"),
                    JsonValue::string(device.SerialNumber + QStringLiteral("-0001-") + SevenDigitSaleNumber(doc.number)));
    }
    body.append(QStringLiteral("items"), std::move(items));
    body.append(QStringLiteral("payments"), std::move(payments));
    result.body = std::move(body);
    result.ok = true;
    return result;
}
