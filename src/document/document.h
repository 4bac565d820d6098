#pragma once
// The open document as a plain value: header, client, rows, payment, bank data, VAT and
// print currency, as the user typed them. The main window builds one from its controls
// (TfrmDocument::document()) and can be given one (TfrmDocument::setDocument()); the
// printing, the archive, the sales export and the fiscal receipts read a const Document&
// and never the window's controls. No widgets here.
//
// Amounts keep the text the window shows ("12,50" with the locale's separator), so every
// reader sees the figures the user sees; the accessors below parse them with the
// program's one number reader.
#include "foundation/options.h"
#include "document/dockinds.h"
#include "document/totals.h"

#include <QString>
#include <QList>

struct DocumentRow {
    QString name;      // as typed, may hold line breaks
    QString quantity;  // edtQuantity text
    int measureID = 0; // unit of measure ID (stable across languages)
    QString measure;   // the unit's text as the row shows it
    QString price;     // edtPrice text (net, or with VAT when prices include VAT)
    QString discount;  // edtDiscount text, percent
    QString lineTotal; // lblSum caption, in the row-total digits
    // Filled when the row came from the catalogue.
    int articleID = 0;
    QString code;
    QString barcode;

    // Parsed values; 0 when the text is empty or no number.
    double quantityValue() const;
    double priceValue() const;
    double discountValue() const;
    // True when the name is empty and the price is empty or zero: a row nobody filled.
    bool isBlank() const;

    bool operator==(const DocumentRow &) const = default;
};

struct DocumentClient {
    QString eik;      // edtClientEIK
    QString vat;      // edtClientDDS
    bool fillVat = false; // cbFillDDS
    QString name;     // edtClientName
    QString address;  // memClientAddress
    QString face;     // edtClientFace (MOL)
    QString receiver; // edtReceiver

    bool operator==(const DocumentClient &) const = default;
};

struct Document {
    // --- header ---
    TBrisolType kind = btInvoice; // the kind box's kind (0 .. 9)
    bool tradeDocument = false;   // "Търговски документ" ticked
    bool cancelled = false;       // "Анулиран" ticked
    QString number;               // edtDocNumber
    QString date;                 // edtDate, dd.mm.yyyy
    QString eventDate;            // edtEventDate
    QString place;                // edtPlace
    QString paymentNote;          // memPaymentNote
    QString attachedDoc;          // edtAttachedDoc: referred document number
    QString attachedDocDate;      // edtAttachedDocDate
    QString reason;               // memReason (credit and debit notes)
    QString nullVatNote;          // memNullValue

    // --- client ---
    DocumentClient client;

    // --- rows, in display order ---
    QList<DocumentRow> rows;

    // --- VAT and totals ---
    QString vatRate;              // the rate text as VATRates holds it ("20", "2.1", "0")
    bool pricesWithVAT = false;
    // Manual VAT corrections (F-menu "+0,01"/"-0,01") as a count of cents, applied after
    // the computed totals.
    int vatCorrectionCents = 0;

    // --- payment and bank ---
    int paymentMethod = 0;        // cbPaymentMethod index
    int paymentTerm = 0;          // cbPaymentUntil index (TPaymentTerm)
    QString paymentUntil;         // cbPaymentUntil text: the due date or the term's caption
    QString iban;
    QString bank;
    QString bic;

    // --- print currency ---
    int printCurrency = 0;        // index in the currency table (0 = BGN)
    QString fixing;               // edtFixing: lev value of one unit of the print currency

    // --- interface ---
    TSystemLanguage language = slBG;

    // The kind that prints: btTradeDocument while the trade-document item is ticked.
    TBrisolType printKind() const { return tradeDocument ? btTradeDocument : kind; }
    // The line-total captions of the rows, in order.
    QStringList lineTotals() const;
    // Net, VAT and total exactly as the window shows them: the pure calculator over the
    // line totals, then the manual corrections.
    TotalsCaptions totals() const;

    bool operator==(const Document &) const = default;
};

// The document number as printed and as the fiscal receipts name it: "0" put in front up
// to ten characters, never cut.
QString DocumentNumber10(const QString &Number);

// The decimals a number text holds: the digits after its decimal separator ("," or ".").
int DecimalsOfNumber(const QString &text);
// The most decimals the rows' texts hold: quantities, prices with their discounts (which
// the window reads in the price digits), line totals.
struct DocumentDigits {
    int quantity = 0;
    int price = 0;
    int lineTotal = 0;
};
DocumentDigits DigitsOfRows(const QList<DocumentRow> &rows);
