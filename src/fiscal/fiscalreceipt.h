#pragma once
// The fiscal receipt of the open document as the fiscal server reads it: a JSON body
// built from a Document, with no widgets. The same figures serve the command files.
//
// Every number in the body is a valid JSON number with "." as its decimal point; a
// figure of a row that is no number stops the build with a message naming the row, so
// nothing half-made is ever sent.
#include "foundation/jsondoc.h"
#include "foundation/records.h"
#include "document/document.h"

#include <QDate>
#include <QString>
#include <QStringList>

// (rate + 100) / 100 for a VAT rate text with "." as its decimal point ("20" gives 1.2).
double GetVatMultiplier(const QString &rateText);
// Pieces of Text of Len characters (the last one shorter), in order; nothing for an
// empty Text. A Len below 1 gives the whole text as one piece.
void SplitIntoChunks(const QString &Text, QStringList &List, int Len);
QStringList SplitIntoChunks(const QString &Text, int Len);

// The device's tax group of a VAT rate: 2 for 20 %, 4 for 9 %, 1 for every other rate.
int FiscalTaxGroup(const QString &rateText);
// The last 7 characters of the document number, or the number left-padded with "0".
QString SevenDigitSaleNumber(const QString &docNumber);
// Text of a number typed in a control as a JSON number ("1,5" → "1.5", ",5" → "0.5");
// false when the text is no number.
bool JsonNumberText(const QString &text, QString &out);

// What the reversal dialog returns.
struct StornoData {
    int reason = 0;        // 1 return or claim, 2 operator error
    int receiptNumber = 0;
    QString uniqueSaleNumber;
    QDate date;
    QString time;          // as typed
    QString fmNumber;
};

// "yyyy-mm-ddThh:nn:ss.zzzZ" of the reversed receipt: its date and the typed time when
// that reads as hhmmss or hh:mm:ss (hhmm and hh:mm too), else midnight.
QString ReversalDateTimeText(const QDate &date, const QString &time);

// The currency the fiscal device keeps its accounts in, and the lev value of one unit of
// it (not read for the lev itself).
struct FiscalCurrency {
    int index = 0;
    QString rate;
};

// A Bulgarian fiscal device keeps lev, or euro after the changeover: the euro when the
// settings' primary currency is the euro, else the lev. Every other currency is only a
// currency documents are shown in.
FiscalCurrency FiscalDeviceCurrency();

// The factor that turns the document's amounts into the device's currency: 1 when the
// document is in that currency, else the document's rate over the device currency's
// rate (both lev values of one unit). False, with the message in the document's
// language, when a rate that is needed is missing or no positive number.
bool FiscalCurrencyFactor(const Document &doc, const FiscalCurrency &device, double &factor, QString &message);

// What the fiscal server's device info says of amounts added to or taken off the
// sub-total ("surcharge-amount" / "discount-amount" items). A server that says nothing
// supports none: its driver may validate such an item and then leave it out.
struct FiscalDeviceFeatures {
    bool subTotalAmountModifiers = false;   // "supportsSubTotalAmountModifiers"
    bool subTotalModifiersNeedTaxGroup = false; // "subTotalAmountModifiersRequireTaxGroup"
};

struct FiscalReceiptOptions {
    bool printInvoice = false;   // invoice-payment mode (invoices only)
    bool printLongNames = false; // long names repeated in comments
    FiscalCurrency currency;     // the device's currency
    FiscalDeviceFeatures features;
};

struct FiscalReceiptBuild {
    bool ok = false;
    JsonValue body;
    QString message; // why it failed, in the document's language
    int row = -1;    // the row to give the focus (its name), -1 for none
};

// The receipt body, or with `storno` the reversal-receipt body, of `doc` for `device`,
// its amounts in the device's currency. The payment is the document's total, and the
// items add up to it as the device counts them: each row is told as FiscalSaleOfRow
// tells it, and what the rounding left over goes on one "surcharge-amount" or
// "discount-amount" item after the rows where the device takes such items (with the tax
// group where it asks for one) and some row rings a sale for it to stand on, else on the
// sales as SettleFiscalSales spreads it, each as its price modifier, which every device
// counts. Every receipt holds at least one sale.
FiscalReceiptBuild BuildFiscalReceipt(const Document &doc, const TFUDeviceObject &device,
                                      const FiscalReceiptOptions &options, const StornoData *storno = nullptr);

// The document's total as the device is paid it: the total in the device's currency,
// rounded to cents. False, with the message in the document's language, when the total
// is no number or not above 0 (a device rings no receipt of 0 or less).
bool FiscalPaidTotal(const Document &doc, double factor, double &paid, QString &message);

// A cash amount typed for the device, which keeps two decimals: `cents` is the amount
// rounded to cents half away from zero, `text` the amount with "." as its decimal point,
// the same figure for the server and the command file. False when the text is no number;
// true with `cents` 0 or less for an amount the device cannot take.
bool FiscalCashAmount(const QString &typed, qint64 &cents, QString &text);

// Why a receipt is not sent: its rows cannot be rung to the document's total (what
// SettleFiscalSales refuses).
QString FiscalTotalUnreachableMessage(const Document &doc);

// How a device is told the discount of a row.
enum class FiscalDiscountForm {
    InUnitPrice, // the fiscal server: the discounted unit price, the discount in a comment
    Percent,     // a command file: the full price, then a discount line of its percent
};

// One row of the document as a fiscal device is told it; every device path builds its
// lines from this. A row goes out as its quantity (three decimals, 0 counted as 1, as the
// window counts it) at its unit price with VAT (two decimals) in the device's currency.
// A device rings no sale at a price of 0 or less, and a unit price of two decimals that
// misses the row's total by the price of a unit or more no longer tells what the row
// costs (999,999 at 0,006 rings 10,00 for a row of 6,00): such a row goes out as
// quantity 1 at its row total, its name kept and its quantity and unit price in a
// comment; a row whose total is 0 or less is told in comments only and rings nothing.
struct FiscalSale {
    int row = -1;              // the document row; -1 for a line the receipt adds
    QString text;              // the name
    double quantity = 1;       // as the device counts it
    QString quantityText;      // that quantity as a JSON number
    double price = 0;          // the unit price the device is sent, two decimals
    double devicePrice = 0;    // the row's price with VAT before its discount, two decimals
    bool hasDiscount = false;  // the row's discount is not 0
    QString discount;          // its percent, "." as the decimal point
    double discountPercent = 0;
    bool percentLine = false;  // Percent form: a discount line of `discount` follows the sale
    bool atRowTotal = false;   // told as quantity 1 at its row total, `detail` in a comment
    bool rung = true;          // false: its total is 0 or less, told in comments only
    QString detail;            // "10 x 0.004": the row's quantity and unit price with VAT
    qint64 rowCents = 0;       // the row's total with VAT in the device's currency, in cents
    qint64 cents = 0;          // what the device rings for it
    qint64 settled = 0;        // what SettleFiscalSales adds to that line (below 0: takes off)

    // Goes out as quantity 1 at `rowCents`, its quantity and unit price in `detail`.
    void tellAtRowTotal();
};

// What can carry the difference between a receipt's sales and its total on a device that
// takes no amount on the sub-total.
enum class FiscalCarriers {
    AnySale,  // the fiscal server: a price modifier on any sale
    UnitSale, // a command file: the price of a sale of quantity 1 without a discount line
};

// Makes the rung sales add up to `paidCents`, the one rule of every device without amounts
// on the sub-total: a difference above 0 goes on the largest carrier, or on one more sale
// "Закръгляне" when there is none; one below 0 goes on the largest carrier that keeps a
// cent, else the largest lines come down to a common level, none below a cent; while the
// carriers cannot take it all, the row whose line overshoots its total the most (else the
// largest) goes out at its row total and the difference is worked out again; when every
// row rings its own total and there are still more of them than cents, the smallest row
// is told in comments only (`rung` false) until the rest can ring the total. Sets
// `settled` of the carriers. A positive total always ends with at least one sale and no
// line at 0 or less; false only for a total of 0 or less.
bool SettleFiscalSales(QList<FiscalSale> &sales, qint64 paidCents, FiscalCarriers carriers);
// The text of the sale SettleFiscalSales adds.
QString FiscalRoundingText();

// What a device rings for a sale line: quantity × unit price rounded to cents half away
// from zero, less a percent discount of that line rounded the same way.
qint64 FiscalLineCents(double quantity, double price, double discountPercent = 0);

// The sale of one row (index 0-based). False, with the message naming the row (1-based
// in the text), when a figure of the row is no number.
bool FiscalSaleOfRow(const DocumentRow &row, int index, double multiplier, FiscalDiscountForm form,
                     TSystemLanguage language, FiscalSale &out, QString &message);
