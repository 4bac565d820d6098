#pragma once
// Document kinds and what the header of the main window shows for each of them;
// payment methods and payment terms. Pure tables and functions, no widgets.
#include "foundation/options.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

// The kind of the open document. Values 0 to 9 are the lines of the kind box and the
// counter slots; btTradeDocument is chosen only at issue time.
enum TBrisolType {
    btInvoice = 0,
    btCredit,
    btDebit,
    btProinvoice,
    btReceipt,
    btProtocol,
    btOffer,
    btOrder,
    btBill,
    btWReceipt,
    btTradeDocument
};

constexpr int DocKindCount = 10; // kinds the kind box offers (btInvoice .. btWReceipt)

// What the header shows for one document kind.
struct THeaderLayout {
    bool attachedDocVisible = false; // number and date of the referred document
    bool eventDateVisible = false;
    bool reasonVisible = false;      // reason of a credit or debit note
    bool paymentVisible = false;     // payment method, term and (with bank transfer) bank
    int defaultPaymentMethod = -1;   // forced payment method, -1: the settings' one
    QString attachedDocCaption;      // caption of lblProInvoice, empty when hidden

    QString printCaption;
    QString printCopyCaption;
    QString printCopyHint;
    bool printCopyVisible = false;
    QString pdfCaption;
    bool pdfCopyVisible = false;
    QString pdfCopyCaption;
};

// The header of kind `kind` in the given interface language; `originalCopyPDF` is the
// option that prints original and copy into one PDF file.
THeaderLayout headerLayout(TBrisolType kind, TSystemLanguage language, bool originalCopyPDF);

// Payment-method codes that carry meaning in the header.
constexpr int pmCash = 0;
constexpr int pmBankTransfer = 1;
constexpr int pmCard = 2;
constexpr int pmCashOnDelivery = 6;

// Bank fields are shown for a bank transfer on a kind with a payment block.
bool bankFieldsVisible(TBrisolType kind, int paymentMethod);
// The fiscal-receipt button and menu go with payments a fiscal device records.
bool fiscalReceiptVisible(int paymentMethod);

// The company's bank account and place a document shows for the print mode in effect.
// English documents (print mode 3) take the English set, and each English value left
// empty takes the Bulgarian one: an IBAN has no language, and most companies set it once.
// An empty place leaves the place field as it is.
struct TCompanyBankDetails {
    QString iban;
    QString bank;
    QString bic;
    QString place;
    bool operator==(const TCompanyBankDetails &) const = default;
};
TCompanyBankDetails companyBankDetails(const TSystemOptions &options);

// Payment terms: the lines of cbPaymentUntil by index.
constexpr int PaymentTermCount = 11;
enum TPaymentTerm {
    ptNone = 0,
    ptAlreadyPaid,
    ptOneDay,
    ptTwoDays,
    ptThreeDays,
    ptOneWeek,
    ptTwoWeeks,
    ptOneMonth,
    ptFortyFiveDays,
    ptTwoMonths,
    ptThreeMonths
};
// The due date of term `term` for a document issued on `issued`; an invalid date for
// the terms that name no date ("без срок", "вече платено") or an invalid issue date.
QDate dueDate(const QDate &issued, int term);
// The text the term field shows after term `term` was chosen with `issueDateText` in the
// date field, or a null string when the field keeps its text.
QString paymentTermText(const QString &issueDateText, int term);

// The counter slot of a kind: the three invoice kinds share slot 0.
int counterSlot(TBrisolType kind);
