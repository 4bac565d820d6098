/*
 * Computes, in whole cents, what a receipt rings, in two forms. rungByServer checks a JSON receipt
 * of items and payments and returns either the rung and printed totals or a refusal code and text.
 * rungByCommandFile adds up the S and C lines of a command file and returns -1 with the refusal
 * text when a line cannot be rung. Quantities are held in thousandths, and each line's product is
 * rounded half up to the cent.
 */
#include "support/fiscalrings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

qint64 centsOf(const QJsonValue &v)
{
    // A missing or non-numeric value gives 0; 19.99 gives 1999.
    return qRound64(v.toDouble() * 100);
}

ServerRing refused(const char *code, const char *text)
{
    // A ring that carries only a refusal code and text.
    ServerRing ring;
    ring.code = code;
    ring.text = text;
    return ring;
}

} // namespace

ServerRing rungByServer(const QByteArray &json, SubTotalAmounts device)
{
    const QJsonObject body = QJsonDocument::fromJson(json).object();
    qint64 items = 0;
    qint64 dropped = 0;
    int sales = 0;
    // Items are checked in order and the first refusal ends the check. A missing type counts as
    // "sale", and comments are skipped.
    for (const QJsonValue &v : body.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        const QString type = item.value(QLatin1String("type")).toString(QStringLiteral("sale"));
        if (type == QLatin1String("comment"))
            continue;
        if (type == QLatin1String("sale")) {
            // A missing quantity counts as 1, and one that rounds to zero thousandths also counts
            // as 1. A negative quantity is refused only after the price check, so a zero price is
            // reported first.
            qint64 milli = qRound64(item.value(QLatin1String("quantity")).toDouble(1) * 1000);
            if (milli == 0)
                milli = 1000;
            const qint64 cents = centsOf(item.value(QLatin1String("unitPrice")));
            if (cents <= 0)
                return refused("E403", "Sale at zero price");
            if (milli < 0)
                return refused("E403", "Sale line of zero or less");
            // Example: quantity 1.5 at 3.33 gives (1500 × 333 + 500) / 1000 = 500 cents.
            qint64 line = (milli * cents + 500) / 1000;
            const QString modifier = item.value(QLatin1String("priceModifierType")).toString();
            const double value = item.value(QLatin1String("priceModifierValue")).toDouble();
            // Amount modifiers are converted to cents. Percent modifiers apply to the line already
            // rounded: 500 cents with discount-percent 10 loses 50, leaving 450.
            if (modifier == QLatin1String("surcharge-amount"))
                line += qRound64(value * 100);
            else if (modifier == QLatin1String("discount-amount"))
                line -= qRound64(value * 100);
            else if (modifier == QLatin1String("surcharge-percent"))
                line += qRound64(line * value / 100);
            else if (modifier == QLatin1String("discount-percent"))
                line -= qRound64(line * value / 100);
            else if (!modifier.isEmpty())
                return refused("E400", "Unknown price modifier type");
            if (line <= 0)
                return refused("E403", "Sale line of zero or less");
            items += line;
            ++sales;
        } else if (type == QLatin1String("surcharge-amount") || type == QLatin1String("discount-amount")) {
            // The device kind decides how a subtotal amount is handled. Refused rejects it, and
            // NeedsTaxGroup requires a taxGroup key. Drops rings it but keeps it out of the
            // printed total; any other kind counts it in both totals.
            if (device == SubTotalAmounts::Refused)
                return refused("E400", "This device takes no amount on the subtotal");
            if (device == SubTotalAmounts::NeedsTaxGroup && !item.contains(QLatin1String("taxGroup")))
                return refused("E411", "Subtotal amount modifier requires a taxGroup for this device");
            const qint64 amount = centsOf(item.value(QLatin1String("amount")));
            const qint64 signedAmount = type == QLatin1String("surcharge-amount") ? amount : -amount;
            items += signedAmount;
            if (device == SubTotalAmounts::Drops)
                dropped += signedAmount;
        } else {
            return refused("E400", "Unknown item type");
        }
    }
    // Checked after all items, so a receipt of subtotal amounts alone is refused with E403.
    if (sales == 0)
        return refused("E403", "No sale to apply the subtotal to");
    qint64 paid = 0;
    for (const QJsonValue &v : body.value(QLatin1String("payments")).toArray())
        paid += centsOf(v.toObject().value(QLatin1String("amount")));
    // The payments must match the rung total to the cent.
    if (paid != items)
        return refused("E403", "Value overflow or underflow");
    ServerRing ring;
    ring.ok = true;
    ring.rung = items;
    // The printed total differs from the rung total only by the amounts the Drops kind left out.
    ring.printed = items - dropped;
    return ring;
}

qint64 rungByCommandFile(const QStringList &lines, QString *refusal)
{
    // Every S or C line must carry this exact text right after its letter. After trimming, lines
    // starting with any other letter are ignored, and `refusal` is written only when -1 is
    // returned.
    const QString header = QStringLiteral(",1,______,_,__;");
    qint64 total = 0;
    qint64 lastLine = 0;
    int sales = 0;
    for (const QString &line : lines) {
        const QString l = line.trimmed();
        const bool sale = l.startsWith(QLatin1Char('S'));
        if (!sale && !l.startsWith(QLatin1Char('C')))
            continue;
        if (l.mid(1, header.size()) != header) {
            *refusal = QStringLiteral("no header: ") + l;
            return -1;
        }
        const QStringList f = l.mid(1 + header.size()).split(QLatin1Char(';'));
        if (sale) {
            // After the header, fields are split on ";". Field 1 is the price and field 2 the
            // quantity, and either one rounding to zero or less refuses the line.
            const qint64 cents = qRound64(f.value(1).toDouble() * 100);
            const qint64 milli = qRound64(f.value(2).toDouble() * 1000);
            if (cents <= 0 || milli <= 0) {
                *refusal = l;
                return -1;
            }
            lastLine = (milli * cents + 500) / 1000;
            total += lastLine;
            ++sales;
        } else {
            // A C line takes a percentage off the last sale line only, rounded: a 500-cent line
            // with 10 loses 50. lastLine does not change, so a second C line works from the same
            // base. A C line before any sale, or one of 100 or more, is refused.
            const qint64 off = qRound64(double(lastLine) * f.value(1).toDouble() / 100);
            if (lastLine - off <= 0) {
                *refusal = l;
                return -1;
            }
            total -= off;
        }
    }
    if (sales == 0) {
        *refusal = QStringLiteral("no sale line");
        return -1;
    }
    return total;
}

qint64 rungByCommandFile(const QByteArray &file, QString *refusal)
{
    QStringList lines;
    // Bytes are read as Latin-1; a "\r" left at a line's end is removed by the trim in the list
    // form.
    for (const QByteArray &line : file.split('\n'))
        lines << QString::fromLatin1(line);
    return rungByCommandFile(lines, refusal);
}
