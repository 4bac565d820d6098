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
// items add up to it as the device counts them: each sale item is its quantity (three
// decimals, 0 counted and sent as 1, as the window counts it) times its unit price
// (two decimals), rounded to cents. What the rounding left over goes on one
// "surcharge-amount" or "discount-amount" item after the rows where the device takes
// such items (with the tax group where it asks for one), else on a sale item as its
// price modifier, which every device counts.
FiscalReceiptBuild BuildFiscalReceipt(const Document &doc, const TFUDeviceObject &device,
                                      const FiscalReceiptOptions &options, const StornoData *storno = nullptr);

// The figures of one row as a fiscal device takes them, shared with the command files.
struct FiscalRowFigures {
    double devicePrice = 0; // price × VAT multiplier, rounded to 2 decimals
    double unitPrice = 0;   // with a discount: the discounted unit price, else devicePrice
    bool hasDiscount = false;
    QString quantity;       // JSON number text of the quantity the device counts
    double deviceQuantity = 0; // that quantity: three decimals (at least 0.001), 0 taken as 1
    QString discount;       // the discount text with "." as its decimal point
};
// False, with the message naming the row (1-based in the text), when a figure of the
// row is no number.
bool FiscalRowFiguresOf(const DocumentRow &row, int index, double multiplier, TSystemLanguage language,
                        FiscalRowFigures &out, QString &message);
