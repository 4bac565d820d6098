// The open document as a value: document() reads it from the controls, setDocument()
// puts one into them. What the value holds is exactly what a user can type or choose, so
// a document read back from a window that was given it equals the one it was given.
#include "workspace/frmdocument.h"

#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "document/document.h"
#include "workspace/frmarticlerow.h"
#include "document/totals.h"

#include <QSignalBlocker>
#include <QtGlobal>
#include <cmath>

namespace {

double captionValue(const QString &caption)
{
    double value = 0;
    return TryParseNumber(caption.trimmed(), value) ? value : 0.0;
}

} // namespace

Document TfrmDocument::document() const
{
    Document d;
    d.kind = FDocType;
    d.tradeDocument = miTradeDocument->isChecked();
    d.cancelled = miAnul->isChecked();
    d.number = edtDocNumber->text();
    d.date = edtDate->text();
    d.eventDate = edtEventDate->text();
    d.place = edtPlace->text();
    d.paymentNote = memPaymentNote->toPlainText();
    d.attachedDoc = edtAttachedDoc->text();
    d.attachedDocDate = edtAttachedDocDate->text();
    d.reason = memReason->toPlainText();
    d.nullVatNote = memNullValue->toPlainText();

    d.client.eik = edtClientEIK->text();
    d.client.vat = edtClientDDS->text();
    d.client.fillVat = cbFillDDS->isChecked();
    d.client.name = edtClientName->text();
    d.client.address = memClientAddress->toPlainText();
    d.client.face = edtClientFace->text();
    d.client.receiver = edtReceiver->text();

    d.rows.reserve(FRows.size());
    for (const TfrmArticleRowBrisol *row : FRows) {
        DocumentRow r;
        r.name = row->memName->toPlainText();
        r.quantity = row->edtQuantity->text();
        r.measureID = row->selectedMeasureID();
        r.measure = row->cbMeasures->currentText();
        r.price = row->edtPrice->text();
        r.discount = row->edtDiscount->text();
        r.lineTotal = row->lblSum->text();
        r.articleID = row->ArticleObject.ID;
        r.code = row->ArticleObject.Code;
        r.barcode = row->ArticleObject.Barcode;
        d.rows.append(r);
    }

    d.vatRate = SelectedVATRateText();
    d.pricesWithVAT = pricesIncludeVAT();
    // The manual corrections live only in the VAT caption: they are what it shows beyond
    // the computed VAT.
    if (!d.vatRate.isEmpty()) {
        const TotalsCaptions computed = ComputeTotals(d.lineTotals(), d.vatRate, d.pricesWithVAT);
        const double shown = captionValue(lblDDSValue->text());
        d.vatCorrectionCents = int(std::lround((shown - captionValue(computed.vat)) * 100));
    }

    d.paymentMethod = cbPaymentMethod->currentIndex();
    d.paymentTerm = cbPaymentUntil->currentIndex();
    d.paymentUntil = cbPaymentUntil->currentText();
    d.iban = edtIBAN->text();
    d.bank = edtBank->text();
    d.bic = edtBIC->text();

    d.printCurrency = cbPrintCurrency->currentIndex();
    d.fixing = edtFixing->text();
    d.language = SystemOptions.SystemLanguage == slEN ? slEN : slBG;
    return d;
}

void TfrmDocument::setDocument(const Document &d)
{
    // 1. The interface language first: it refills the lists the other values index.
    // It is the window's language for now; the stored setting is the user's choice.
    if (d.language != SystemOptions.SystemLanguage) {
        SystemOptions.SystemLanguage = d.language == slEN ? slEN : slBG;
        SetLanguage();
        miLanguageClick();
    }

    // The rows are filled by the program: no catalogue search, no list.
    FLockArticleChange = true;
    lvAutocomplete->hide();
    mcDocument->hide();
    ClearRows();

    // 2. Price mode and VAT rate before the rows, so the rows are made with them and
    // need no re-formatting.
    if (d.pricesWithVAT != pricesIncludeVAT()) {
        PricesWithVAT = d.pricesWithVAT;
        miPricesWithVAT->setChecked(d.pricesWithVAT);
        if (d.pricesWithVAT) {
            // As the menu does: prices with VAT need six price digits.
            AppFormatSettings.CurrencyDecimals = 6;
            SystemOptions.PriceDecimalsForPrint = 6;
        }
    }
    const int rateIndex = int(VATRates.indexOf(d.vatRate));
    if (rateIndex >= 0 && rateIndex < cbDDSPercent->count())
        cbDDSPercent->setCurrentIndex(rateIndex);
    else if (!d.vatRate.isEmpty())
        qWarning("document VAT rate \"%s\" is not offered; the rate shown is kept", qPrintable(d.vatRate));

    // 3. Kind, trade document and cancellation; the number is the document's, not the counter's.
    const int kind = d.kind >= btInvoice && d.kind < DocKindCount ? int(d.kind) : int(btInvoice);
    {
        const QSignalBlocker blocker(cbDocKind);
        cbDocKind->setCurrentIndex(kind < cbDocKind->count() ? kind : -1);
    }
    Initialize(TBrisolType(kind));
    miTradeDocument->setChecked(d.tradeDocument);
    miAnul->setChecked(d.cancelled);

    // 4. Print currency without converting any price: the prices are already in it.
    showPrintCurrency(d.printCurrency);
    edtFixing->setText(d.fixing);

    // 5. Rows, at least one, at most FMaxRows.
    if (d.rows.size() > FMaxRows)
        qWarning("document has %d rows; the window shows the first %d", int(d.rows.size()), FMaxRows);
    for (int i = 0; i < d.rows.size() && i < FMaxRows; ++i) {
        const DocumentRow &r = d.rows[i];
        AddRow(r.measureID);
        TfrmArticleRowBrisol *row = FRows.last();
        row->memName->setPlainText(r.name);
        row->edtQuantity->setText(r.quantity);
        row->edtPrice->setText(r.price);
        row->edtDiscount->setText(r.discount);
        row->selectMeasure(r.measureID);
        row->ArticleObject.ID = r.articleID;
        row->ArticleObject.Code = r.code;
        row->ArticleObject.Barcode = r.barcode;
    }
    if (FRows.isEmpty())
        AddRow(SystemOptions.MeasureID);
    FLockArticleChange = false;

    // 6. Totals, then the manual VAT corrections as the menu makes them.
    RecalculateTotals();
    for (int i = 0; i < std::abs(d.vatCorrectionCents); ++i)
        d.vatCorrectionCents > 0 ? miCorrectPriceUpClick() : miCorrectPriceDownClick();

    // 7. Header texts.
    edtDocNumber->setText(d.number);
    edtDate->setText(d.date);
    edtEventDate->setText(d.eventDate);
    edtPlace->setText(d.place);
    memPaymentNote->setPlainText(d.paymentNote);
    edtAttachedDoc->setText(d.attachedDoc);
    edtAttachedDocDate->setText(d.attachedDocDate);
    memReason->setPlainText(d.reason);
    memNullValue->setPlainText(d.nullVatNote);

    // 8. Payment and bank; the BIC last, as the IBAN's bank code would choose one.
    cbPaymentMethod->setCurrentIndex(d.paymentMethod >= 0 && d.paymentMethod < cbPaymentMethod->count()
                                         ? d.paymentMethod
                                         : -1);
    UpdatePaymentControls();
    cbPaymentUntil->setCurrentIndex(d.paymentTerm >= 0 && d.paymentTerm < cbPaymentUntil->count() ? d.paymentTerm
                                                                                                   : -1);
    cbPaymentUntil->setEditText(d.paymentUntil);
    edtIBAN->setText(d.iban);
    edtBank->setText(d.bank);
    edtBIC->setText(d.bic);

    // 9. Client; text put in by the program fills nothing from the client list, and the
    // VAT tick must not rewrite the VAT number; the receiver after the face it follows.
    edtClientEIK->setText(d.client.eik);
    {
        const QSignalBlocker blocker(cbFillDDS);
        cbFillDDS->setChecked(d.client.fillVat);
    }
    edtClientDDS->setText(d.client.vat);
    edtClientName->setText(d.client.name);
    memClientAddress->setPlainText(d.client.address);
    edtClientFace->setText(d.client.face);
    edtReceiver->setText(d.client.receiver);
}

void TfrmDocument::showPrintCurrency(int index)
{
    const int selected = index >= 0 && index < CurrencyCount && index < cbPrintCurrency->count() ? index : 0;
    {
        const QSignalBlocker blocker(cbPrintCurrency);
        cbPrintCurrency->setCurrentIndex(selected < cbPrintCurrency->count() ? selected : -1);
    }
    FOldCurrencyIndex = selected;
    const bool bg = SystemOptions.SystemLanguage == slBG;
    const QString suffix = bg ? CurrencySymbolAt(selected) : CurrencyCodeAt(selected);
    SystemOptions.CurrencySufix = suffix;
    for (QLabel *label : {lblSumValueCurrency, lblDDSValueCurrency, lblAllValueCurrency})
        label->setText(suffix);
    for (TfrmArticleRowBrisol *row : FRows)
        row->lblPriceCurrency->setText(suffix);
    const bool foreign = selected != 0;
    for (QWidget *w : {static_cast<QWidget *>(edtFixing), static_cast<QWidget *>(lblFixing),
                       static_cast<QWidget *>(imgFixing)})
        w->setVisible(foreign);
}
