#include "fiscal/commandfile.h"

#include "fiscal/fdeviceutils.h"
#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/textfile.h"

#include <QDir>

namespace {

const QString Header = QStringLiteral(",1,______,_,__;");

QString numberText(const QString &text)
{
    QString out;
    return JsonNumberText(text, out) ? out : CommandFieldText(text);
}

} // namespace

QString CommandFieldText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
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
    return QStringLiteral("48") + Header + QStringLiteral("1;1;1;0;") + CommandFieldText(uniqueSaleNumber);
}

QString openReversal(bool withUniqueSaleNumber, const StornoData &storno)
{
    QString time = storno.time;
    time.remove(QLatin1Char(':'));
    const QString tail = QString::number(storno.receiptNumber) + QLatin1Char(';')
        + storno.date.toString(QStringLiteral("ddMMyy")) + CommandFieldText(time) + QLatin1Char(';')
        + CommandFieldText(storno.fmNumber) + QStringLiteral(";;");
    const QString reason = storno.reason == 1 ? QStringLiteral("1") : QStringLiteral("0");
    if (withUniqueSaleNumber)
        return QStringLiteral("46") + Header + QStringLiteral("1;1;1;") + CommandFieldText(storno.uniqueSaleNumber)
            + QStringLiteral(";;") + reason + QLatin1Char(';') + tail;
    return QStringLiteral("46") + Header + QStringLiteral("1;1;1;;;") + reason + QLatin1Char(';') + tail;
}

QString saleLine(const QString &name, const QString &price, const QString &quantity, int taxGroup)
{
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
    return QStringLiteral("Z") + Header + (zeroing ? QStringLiteral("1;") : QStringLiteral("0;"));
}

QString cashLine(bool input, const QString &amount)
{
    return QStringLiteral("I") + Header + (input ? QStringLiteral("0;") : QStringLiteral("1;")) + numberText(amount)
        + QStringLiteral(";;;;");
}

} // namespace FiscalLines

CommandFileBuild BuildReceiptCommands(const Document &doc, const CommandFileOptions &options, const StornoData *storno)
{
    CommandFileBuild result;
    const int taxGroup = FiscalTaxGroup(doc.vatRate);
    double factor = 1.0;
    if (!FiscalCurrencyFactor(doc, options.currency, factor, result.message))
        return result;
    const double multiplier = (doc.pricesWithVAT ? 1.0 : GetVatMultiplier(doc.vatRate)) * factor;
    const bool bg = doc.language == slBG;

    const auto addRow = [&](int i, bool longNames) {
        const DocumentRow &row = doc.rows.at(i);
        FiscalRowFigures f;
        if (!FiscalRowFiguresOf(row, i, multiplier, doc.language, f, result.message)) {
            result.row = i;
            return false;
        }
        result.lines << FiscalLines::saleLine(row.name, RoundedDecimalText(f.devicePrice, 2), row.quantity, taxGroup);
        if (f.hasDiscount)
            result.lines << FiscalLines::discountLine(row.discount);
        if (longNames && row.name.size() > 21)
            for (const QString &piece : SplitIntoChunks(row.name, 36))
                result.lines << FiscalLines::textLine(piece);
        return true;
    };

    if (doc.kind == btCredit && storno) {
        result.lines << FiscalLines::openReversal(options.uniqueSaleNumber, *storno);
        for (int i = 0; i < doc.rows.size(); ++i)
            if (!addRow(i, false))
                return result;
    } else {
        result.lines << FiscalLines::openReceipt(
            options.uniqueSaleNumber ? options.serialNumber + QStringLiteral("-0001-") + SevenDigitSaleNumber(doc.number)
                                     : QString());
        if (options.printInvoice && doc.kind == btInvoice) {
            QString total = numberText(doc.totals().total);
            double value = 0;
            if (factor != 1.0 && TryParseNumber(doc.totals().total, value))
                total = RoundedDecimalText(RoundToDigits(2, true, value * factor), 2);
            result.lines << QStringLiteral("S") + Header + QStringLiteral("ПЛАЩАНЕ ПО ФАКТУРА;") + total
                    + QStringLiteral(";1.000;1;1;") + QString::number(taxGroup) + QStringLiteral(";0;0;");
            result.lines << QStringLiteral("P") + Header + QStringLiteral("N ")
                    + CommandFieldText(DocumentNumber10(doc.number)) + QStringLiteral(" от ")
                    + CommandFieldText(doc.date) + QStringLiteral(" г.;;;;;");
        } else {
            for (int i = 0; i < doc.rows.size(); ++i) {
                if (doc.rows.at(i).name.isEmpty()) {
                    result.message = bg ? QStringLiteral("Моля, въведете име на стока!") : QStringLiteral("Please, fill items!");
                    result.row = i;
                    return result;
                }
                if (!addRow(i, options.printLongNames))
                    return result;
            }
        }
    }
    result.lines << FiscalLines::closeLine();
    result.ok = true;
    return result;
}

QString CommandFileFolder()
{
    QString folder = FiscalConnection.CommandFolder.trimmed();
    if (folder.isEmpty())
        folder = DataFiles.DataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString CommandFilePath(const QString &docNumber)
{
    const QString number = docNumber.trimmed();
    const bool digits = !number.isEmpty() && IsAllDigits(number);
    return CommandFileFolder() + (digits ? number : QStringLiteral("fiscal")) + QStringLiteral(".inp");
}

bool WriteCommandFile(const QString &path, const QStringList &lines)
{
    QString error;
    if (writeTextFile(path, lines, TextEncoding::Windows1251, &error))
        return true;
    ShowSysMessage(QStringLiteral("Командният файл за фискалното устройство не може да бъде записан: ")
                   + QDir::toNativeSeparators(path) + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
    return false;
}
