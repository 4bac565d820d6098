/*
 * Derives header visibility, captions and defaults from the document kind and relies on the enum
 * order: kinds up to btDebit are the invoice family, and kinds up to btProinvoice also carry a
 * payment block. The remaining helpers map a payment method to visible controls, the options to
 * bank details, and a payment-term index to a due date and its text.
 */
#include "document/dockinds.h"
#include "foundation/formatting.h"
#include "document/language.h"

namespace {
QString tr2(TSystemLanguage language, const char *bg, const char *en)
{
    return QString::fromUtf8(language == slBG ? bg : en);
}
} // namespace

THeaderLayout headerLayout(TBrisolType kind, TSystemLanguage language, bool originalCopyPDF)
{
    THeaderLayout h;
    const int k = kind;
    h.attachedDocVisible = k <= btDebit;
    h.eventDateVisible = k <= btProinvoice;
    h.reasonVisible = k == btCredit || k == btDebit;
    h.paymentVisible = k <= btProinvoice;
    // A pro forma invoice forces bank transfer; every other kind gets -1.
    h.defaultPaymentMethod = k == btProinvoice ? pmBankTransfer : -1;
    if (h.attachedDocVisible)
        h.attachedDocCaption = k == btInvoice ? tr2(language, "Към пр. №", "Prof. Ref.")
                                              : tr2(language, "Към ф. №", "Inv. Ref.");

    h.printCopyCaption = tr2(language, " Копие", " Copy");
    h.printCopyHint = tr2(language, "Печат на копие", "Print Copy");
    h.pdfCopyCaption = tr2(language, "Копие", "Copy");
    if (k <= btDebit) {
        h.printCaption = tr2(language, " Оригинал", " Original");
        h.printCopyVisible = true;
        // When original and copy go into one PDF, the separate copy button is hidden.
        h.pdfCaption = pdfButtonCaption(language, originalCopyPDF);
        h.pdfCopyVisible = !originalCopyPDF;
    } else {
        // Every other kind prints one document. The bill and the warehouse receipt
        // get the buttons of the receipt rather than whatever the previous kind left.
        h.printCaption = tr2(language, " Печат", " Print");
        // Only the pro forma clears the copy caption; the other kinds keep it, though their copy
        // button is hidden.
        if (k == btProinvoice)
            h.printCopyCaption.clear();
        h.printCopyVisible = false;
        h.pdfCaption = tr2(language, "PDF файл", "PDF file");
        h.pdfCopyVisible = false;
    }
    return h;
}

bool bankFieldsVisible(TBrisolType kind, int paymentMethod)
{
    return kind <= btProinvoice && paymentMethod == pmBankTransfer;
}

TCompanyBankDetails companyBankDetails(const TSystemOptions &o)
{
    // Any print mode other than 3 takes the Bulgarian values as they stand.
    if (o.PrintMode != 3)
        return {o.CompanyIBAN, o.CompanyBANK, o.CompanyBIC, o.DocumentPlace};
    const auto english = [](const QString &en, const QString &bg) { return en.isEmpty() ? bg : en; };
    return {english(o.CompanyIBANEN, o.CompanyIBAN), english(o.CompanyBANKEN, o.CompanyBANK),
            english(o.CompanyBICEN, o.CompanyBIC), english(o.DocumentPlaceEN, o.DocumentPlace)};
}

bool fiscalReceiptVisible(int paymentMethod)
{
    return paymentMethod == pmCash || paymentMethod == pmCard || paymentMethod == pmCashOnDelivery;
}

QDate dueDate(const QDate &issued, int term)
{
    if (!issued.isValid())
        return {};
    // Each term adds what its label says.
    switch (term) {
    case ptOneDay: return issued.addDays(1);
    case ptTwoDays: return issued.addDays(2);
    case ptThreeDays: return issued.addDays(3);
    case ptOneWeek: return issued.addDays(7);
    case ptTwoWeeks: return issued.addDays(14);
    // Month terms follow calendar months, so a document issued on 31 January with a one-month term
    // falls due on the last day of February.
    case ptOneMonth: return issued.addMonths(1);
    case ptFortyFiveDays: return issued.addDays(45);
    case ptTwoMonths: return issued.addMonths(2);
    case ptThreeMonths: return issued.addMonths(3);
    default: return {};
    }
}

QString paymentTermText(const QString &issueDateText, int term)
{
    // Terms up to ptAlreadyPaid, out-of-range indexes and an empty date give a null string.
    if (term <= ptAlreadyPaid || term >= PaymentTermCount || issueDateText.isEmpty())
        return {};
    QDate issued;
    if (!TryParseDate(issueDateText, issued))
        return {};
    const QDate due = dueDate(issued, term);
    if (!due.isValid())
        return {};
    return due.toString(QStringLiteral("dd.MM.yyyy"));
}

int counterSlot(TBrisolType kind)
{
    // The invoice, credit note and debit note share slot 0; every other kind uses its enum value,
    // so btReceipt uses slot 4.
    return kind <= btDebit ? 0 : int(kind);
}
