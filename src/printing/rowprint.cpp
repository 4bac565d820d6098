// Printing the rows: the row band prints once per document row and the row handler
// writes that row into each of its objects; the currency texts and conversions the
// amounts are printed with.
#include "foundation/formatting.h"
#include "foundation/tables.h"
#include "printing/docprint.h"
#include "printing/report/barcode.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

bool foreignCurrency(TPrintLanguage language, int currency)
{
    // Only English printing with a currency id from 1 to CurrencyCount − 1 counts as foreign. Id 0
    // never does.
    return language == plEN && currency >= 1 && currency < CurrencyCount;
}

// A discount percent as a person writes it: shortest form, the locale's separator.
QString discountText(double discount)
{
    // Fifteen significant digits with trailing zeros dropped, e.g. 12.5 gives "12.5", or "12,5" in
    // a locale with a decimal comma, and 10 gives "10".
    return QLocale().toString(discount, 'g', 15);
}

} // namespace

int EffectivePrintMode(int printMode, int printCurrency)
{
    // Mode 1 holds only with currency 0 and mode 2 only with currency 1. Any other pairing falls
    // back to mode 0, e.g. mode 2 with currency 0 gives 0. Other modes pass through unchanged.
    if ((printMode == 1 && printCurrency != 0) || (printMode == 2 && printCurrency != 1))
        return 0;
    return printMode;
}

void ConvertToSecondCurrency(const QString &S, QString &R)
{
    // Passes the system print mode as it stands, without EffectivePrintMode.
    ConvertToSecondCurrency(S, R, SystemOptions.PrintMode);
}

void ConvertToSecondCurrency(const QString &S, QString &R, int printMode)
{
    double value = 0;
    // Text that is not a number throws PrintError and leaves R unchanged.
    if (!TryParseNumber(S, value))
        throw PrintError(u"Невалидна стойност за лева"_s);
    if (printMode == 1)
        value /= EURFixing;
    else if (printMode == 2)
        value *= EURFixing;
    // Rounded to two digits before formatting. Modes other than 1 and 2 format the parsed value
    // unchanged.
    R = FormatRowTotal(RoundToDigits(2, true, value));
}

QString TDocPrint::GetCurrencySymbol(TPrintLanguage ALanguage) const
{
    if (ALanguage == plEN)
        return foreignCurrency(ALanguage, FInvoiceCurrencyId) ? CurrencyCodeAt(FInvoiceCurrencyId) : u"BGN"_s;
    if (ALanguage != plPrimary)
        return QString();
    switch (EffectivePrintMode(SystemOptions.PrintMode, FInvoiceCurrencyId)) {
    case 0:
        return CurrencySymbolAt(FInvoiceCurrencyId);
    case 1:
        return u"лв."_s;
    case 2:
        return u"€  "_s;
    default:
        return QString();
    }
}

double TDocPrint::GetRealPrice(TPrintLanguage ALanguage, double AValue) const
{
    // A zero rate returns the value unchanged instead of dividing by zero. Example with a rate of
    // 1.9558 and two decimals: 39.12 / 1.9558 ≈ 20.002, printed as 20.00.
    if (!foreignCurrency(ALanguage, FInvoiceCurrencyId) || FCurrencyFixing == 0)
        return AValue;
    return RoundToDigits(AppFormatSettings.CurrencyDecimals, true, AValue / FCurrencyFixing);
}

void TDocPrint::ReportBeforePrint(report::ReportObject *Sender, int RowIndex)
{
    // Runs once per object for each row. Out-of-range rows and rows that are not articles leave
    // the object as the template or the previous row left it.
    if (!Sender || RowIndex < 0 || RowIndex >= FRows.count())
        return;
    const auto *row = FRows.objectAs<TArticleObject>(RowIndex);
    if (!row)
        return;
    FRowIndex = RowIndex;

    if (Sender->kind() == report::ObjectKind::Barcode) {
        if (!OptionFlags.PrintBarcodes || Sender->name != u"bcView"_s)
            return;
        auto *bar = static_cast<report::ReportBarcode *>(Sender);
        // Hidden for rows without a barcode and shown again for the next row that has one, because
        // the same object serves every row.
        if (row->Barcode.isEmpty()) {
            bar->visible = false;
            return;
        }
        // An out-of-range type from the options falls back to the header's default type.
        bar->barType = OptionFlags.BarcodeType >= 0 && OptionFlags.BarcodeType < report::BarcodeKindCount ? OptionFlags.BarcodeType : 5; // 5: Code 128
        bar->value = row->Barcode;
        bar->visible = true;
        return;
    }
    if (Sender->kind() != report::ObjectKind::Text)
        return;
    auto *text = static_cast<report::ReportText *>(Sender);
    const QString &name = Sender->name;
    const bool trade = FDocType == btTradeDocument;
    const double price = foreignCurrency(FLanguage, FInvoiceCurrencyId) ? GetRealPrice(FLanguage, row->Price) : row->Price;
    const QString cur = GetCurrencySymbol(FLanguage);

    if (name == u"memASum"_s) {
        if (trade) {
            text->text = row->Expiration;
            return;
        }
        // Example: price 10, discount 20 and quantity 3 give a net of 8 and an amount of 24. A
        // quantity of 0 is treated as one unit.
        const double net = price - price * row->Discount / 100;
        const double amount = row->Quantity == 0 ? net : net * row->Quantity;
        text->text = FormatRowTotal(amount) + u' ' + cur;
    } else if (name == u"memAPrice"_s) {
        // Reset on every row, because a discount row sets it to true on this shared object and it
        // would otherwise stick for later rows.
        text->bandHigh = m_priceBandHigh;
        if (trade) {
            text->text = row->Account;
        } else if (row->Quantity == 0) {
            text->text.clear();
        } else {
            text->text = FormatPriceForPrint(price) + u' ' + cur;
            if (row->Discount != 0) {
                // Adds a second line such as "-12.5" followed by the discount word of the print
                // language.
                text->text += u"\r\n-"_s + discountText(row->Discount)
                    + (FLanguage == plPrimary ? u"% отстъпка"_s : u"% discount"_s);
                text->bandHigh = true;
            }
        }
    } else if (name == u"memAQuantity"_s) {
        text->text = row->Quantity == 0 ? QString() : FormatQuantity(row->Quantity);
    } else if (name == u"memAMeasure"_s) {
        text->text = row->Quantity == 0 ? QString() : row->MeasureForPrint;
    } else if (name == u"memAName"_s) {
        text->text = row->Name;
        text->font.bold = false;
        // Each of these lines is made visible only when DocReport is set and holds an object of
        // that name.
        for (const QString &line : {u"Line2"_s, u"Line3"_s, u"Line4"_s, u"Line5"_s, u"Line6"_s})
            if (report::ReportObject *o = DocReport ? DocReport->findObject(line) : nullptr)
                o->visible = true;
    } else if (name == u"memLine"_s) {
        // The number comes from the row being laid out, whatever order the band holds
        // its objects in.
        text->text = QString::number(RowIndex + 1);
        // For row 0 the text is "1", the counter becomes 2 and FRowIndex becomes 1, overriding the
        // value set above.
        FRowCounter = RowIndex + 2;
        FRowIndex = RowIndex + 1;
    }
}
