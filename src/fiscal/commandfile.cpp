/*
 * Builds the lines of a fiscal command file from a Document and writes them out. Each FiscalLines
 * function joins a command code, the shared Header and ";"-separated fields, passing free text
 * through CommandFieldText and numbers through numberText. BuildReceiptCommands opens a receipt or
 * a reversal, then adds either the rows (through FiscalSaleOfRow and SettleFiscalSales) or a
 * single invoice-payment sale, and closes. On a failure it returns early with ok false, a message
 * and possibly a row to focus. CommandFilePath names the file inside CommandFileFolder, and
 * WriteCommandFile stores the lines as Windows-1251.
 */
#include "fiscal/commandfile.h"

#include "fiscal/fdeviceutils.h"
#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/textfile.h"

#include <QDir>

namespace {

// Placed directly after the command code in every line built here.
const QString Header = QStringLiteral(",1,______,_,__;");

QString numberText(const QString &text)
{
    QString out;
    // A text JsonNumberText accepts goes out in the form it writes to out. Anything else is still
    // sent, but neutralised as free text so it cannot add fields or lines.
    return JsonNumberText(text, out) ? out : CommandFieldText(text);
}

} // namespace

QString CommandFieldText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // Line and paragraph separators, NEL, tab, vertical tab and form feed become blanks, and
        // ";" becomes ",". Each character is replaced by one character, so the length is kept.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar(0x2028)
            || c == QChar(0x2029) || c == QChar(0x85) || c == QChar(0x0B) || c == QChar(0x0C))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char(';'))
            c = QLatin1Char(',');
    }
    return out;
}

namespace FiscalLines {

QString openReceipt(const QString &uniqueSaleNumber)
{
    // An empty number still leaves an empty last field after "0;".
    return QStringLiteral("48") + Header + QStringLiteral("1;1;1;0;") + CommandFieldText(uniqueSaleNumber);
}

QString openReversal(bool withUniqueSaleNumber, const StornoData &storno)
{
    QString time = storno.time;
    // Colons are dropped, so "14:05:30" becomes "140530", written straight after the ddMMyy date
    // in the same field.
    time.remove(QLatin1Char(':'));
    const QString tail = QString::number(storno.receiptNumber) + QLatin1Char(';')
        + storno.date.toString(QStringLiteral("ddMMyy")) + CommandFieldText(time) + QLatin1Char(';')
        + CommandFieldText(storno.fmNumber) + QStringLiteral(";;");
    // Only reason 1 is sent as 1; every other value is sent as 0.
    const QString reason = storno.reason == 1 ? QStringLiteral("1") : QStringLiteral("0");
    // Both forms keep the same field layout; without the number, that field is simply empty.
    if (withUniqueSaleNumber)
        return QStringLiteral("46") + Header + QStringLiteral("1;1;1;") + CommandFieldText(storno.uniqueSaleNumber)
            + QStringLiteral(";;") + reason + QLatin1Char(';') + tail;
    return QStringLiteral("46") + Header + QStringLiteral("1;1;1;;;") + reason + QLatin1Char(';') + tail;
}

QString saleLine(const QString &name, const QString &price, const QString &quantity, int taxGroup)
{
    // The price goes in unchanged, so callers pass a finished decimal text; only the name and the
    // quantity are processed.
    return QStringLiteral("S") + Header + CommandFieldText(name) + QLatin1Char(';') + price + QLatin1Char(';')
        + numberText(quantity) + QStringLiteral(";1;1;") + QString::number(taxGroup) + QStringLiteral(";0;0;");
}

QString discountLine(const QString &percent)
{
    return QStringLiteral("C") + Header + QStringLiteral("1;") + numberText(percent) + QLatin1Char(';');
}

QString textLine(const QString &text)
{
    return QStringLiteral("P") + Header + CommandFieldText(text) + QStringLiteral(";;;;;");
}

QString closeLine() { return QStringLiteral("T") + Header; }

QString dailyReportLine(bool zeroing)
{
    // Zeroing writes 1 in the field, otherwise 0.
    return QStringLiteral("Z") + Header + (zeroing ? QStringLiteral("1;") : QStringLiteral("0;"));
}

QString cashLine(bool input, const QString &amount)
{
    // Input writes 0, output writes 1.
    return QStringLiteral("I") + Header + (input ? QStringLiteral("0;") : QStringLiteral("1;")) + numberText(amount)
        + QStringLiteral(";;;;");
}

} // namespace FiscalLines

CommandFileBuild BuildReceiptCommands(const Document &doc, const CommandFileOptions &options, const StornoData *storno)
{
    CommandFileBuild result;
    const int taxGroup = FiscalTaxGroup(doc.vatRate);
    double factor = 1.0;
    // A conversion that fails stops before any line is made, with the message set by
    // FiscalCurrencyFactor.
    if (!FiscalCurrencyFactor(doc, options.currency, factor, result.message))
        return result;
    // Net prices are scaled by GetVatMultiplier for the rate and gross prices by 1; both are then
    // scaled by the currency factor.
    const double multiplier = (doc.pricesWithVAT ? 1.0 : GetVatMultiplier(doc.vatRate)) * factor;
    const bool bg = doc.language == slBG;
    double paid = 0; // checked once the rows are, so a row at fault is named first

    // The rows as the device is told them, made to ring the document's total.
    const auto addRows = [&](bool receipt) {
        QList<FiscalSale> sales;
        for (int i = 0; i < doc.rows.size(); ++i) {
            // A receipt stops at an unnamed row and focuses it; a reversal (receipt false) lets
            // such rows through.
            if (receipt && doc.rows.at(i).name.isEmpty()) {
                result.message = bg ? QStringLiteral("Моля, въведете име на стока!") : QStringLiteral("Please, fill items!");
                result.row = i;
                return false;
            }
            FiscalSale sale;
            if (!FiscalSaleOfRow(doc.rows.at(i), i, multiplier, FiscalDiscountForm::Percent, doc.language, sale,
                                 result.message)) {
                result.row = i;
                return false;
            }
            sales << sale;
        }
        // The paid total is checked only after every row passes, so a faulty row is reported
        // first.
        if (!FiscalPaidTotal(doc, factor, paid, result.message))
            return false;
        // A command file has no amount on the sub-total and no price modifier: the sales
        // ring the document's total through their own lines.
        if (!SettleFiscalSales(sales, qRound64(paid * 100.0), FiscalCarriers::UnitSale)) {
            result.message = FiscalTotalUnreachableMessage(doc);
            return false;
        }
        const bool longNames = receipt && options.printLongNames;
        for (const FiscalSale &sale : sales) {
            // A sale that is not rung appears only as text: its name in 36-character pieces, then
            // its detail.
            if (!sale.rung) {
                for (const QString &piece : SplitIntoChunks(sale.text, 36))
                    result.lines << FiscalLines::textLine(piece);
                result.lines << FiscalLines::textLine(sale.detail);
                continue;
            }
            // A carrier is a sale of quantity 1: its price is its line.
            const double price = sale.settled != 0 ? double(sale.cents + sale.settled) / 100.0 : sale.price;
            result.lines << FiscalLines::saleLine(sale.text, RoundedDecimalText(price, 2), sale.quantityText, taxGroup);
            if (sale.percentLine)
                result.lines << FiscalLines::discountLine(sale.discount);
            // With long names on a receipt, a name over 21 characters is also printed in full as
            // text lines of at most 36 characters.
            if (longNames && sale.text.size() > 21)
                for (const QString &piece : SplitIntoChunks(sale.text, 36))
                    result.lines << FiscalLines::textLine(piece);
            if (sale.atRowTotal)
                result.lines << FiscalLines::textLine(sale.detail);
        }
        return true;
    };

    // A credit note without storno data takes the else branch and is built as an ordinary receipt.
    if (doc.kind == btCredit && storno) {
        result.lines << FiscalLines::openReversal(options.uniqueSaleNumber, *storno);
        if (!addRows(false))
            return result;
    } else {
        result.lines << FiscalLines::openReceipt(
            options.uniqueSaleNumber ? options.serialNumber + QStringLiteral("-0001-") + SevenDigitSaleNumber(doc.number)
                                     : QString());
        // Printing an invoice replaces the rows with one sale of the paid total at quantity 1,
        // plus a text line with the document number and date.
        if (options.printInvoice && doc.kind == btInvoice) {
            if (!FiscalPaidTotal(doc, factor, paid, result.message))
                return result;
            result.lines << QStringLiteral("S") + Header + QStringLiteral("ПЛАЩАНЕ ПО ФАКТУРА;") + RoundedDecimalText(paid, 2)
                    + QStringLiteral(";1.000;1;1;") + QString::number(taxGroup) + QStringLiteral(";0;0;");
            result.lines << QStringLiteral("P") + Header + QStringLiteral("N ")
                    + CommandFieldText(DocumentNumber10(doc.number)) + QStringLiteral(" от ")
                    + CommandFieldText(doc.date) + QStringLiteral(" г.;;;;;");
        } else if (!addRows(true)) {
            return result;
        }
    }
    // Reached only when nothing failed; every failure returned above with ok false and the lines
    // built up to that point.
    result.lines << FiscalLines::closeLine();
    result.ok = true;
    return result;
}

QString CommandFileFolder()
{
    QString folder = FiscalConnection.CommandFolder.trimmed();
    // An empty or blank setting falls back to the data folder.
    if (folder.isEmpty())
        folder = DataFiles.DataFolder;
    // The trailing "/" lets callers append a file name directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString CommandFilePath(const QString &docNumber)
{
    const QString number = docNumber.trimmed();
    // " 42 " gives "42.inp"; an empty number or one with any non-digit, such as "INV-5", gives
    // "fiscal.inp".
    const bool digits = !number.isEmpty() && IsAllDigits(number);
    return CommandFileFolder() + (digits ? number : QStringLiteral("fiscal")) + QStringLiteral(".inp");
}

bool WriteCommandFile(const QString &path, const QStringList &lines)
{
    QString error;
    // On failure the message shows the path with native separators and adds the writer's reason
    // when there is one.
    if (writeTextFile(path, lines, TextEncoding::Windows1251, &error))
        return true;
    ShowSysMessage(QStringLiteral("Командният файл за фискалното устройство не може да бъде записан: ")
                   + QDir::toNativeSeparators(path) + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
    return false;
}
