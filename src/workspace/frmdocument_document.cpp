// The open document as a value: document() reads it from the controls, setDocument()
// puts one into them. What the value holds is exactly what a user can type or choose, so
// a document read back from a window that was given it equals the one it was given.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "document/document.h"
#include "workspace/frmarticlerow.h"
#include "document/totals.h"

#include <QSignalBlocker>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

Document TfrmDocument::document() const
{
    Document d;
    d.kind = FDocType;
    d.tradeDocument = ui->miTradeDocument->isChecked();
    d.cancelled = ui->miAnul->isChecked();
    d.number = ui->edtDocNumber->text();
    d.date = ui->edtDate->text();
    d.eventDate = ui->edtEventDate->text();
    d.place = ui->edtPlace->text();
    d.paymentNote = ui->memPaymentNote->toPlainText();
    d.attachedDoc = ui->edtAttachedDoc->text();
    d.attachedDocDate = ui->edtAttachedDocDate->text();
    d.reason = ui->memReason->toPlainText();
    d.nullVatNote = ui->memNullValue->toPlainText();

    d.client.eik = ui->edtClientEIK->text();
    d.client.vat = ui->edtClientDDS->text();
    d.client.fillVat = ui->cbFillDDS->isChecked();
    d.client.name = ui->edtClientName->text();
    d.client.address = ui->memClientAddress->toPlainText();
    d.client.face = ui->edtClientFace->text();
    d.client.receiver = ui->edtReceiver->text();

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

    d.vatRate = m_vatRate;
    d.pricesWithVAT = pricesIncludeVAT();
    d.vatCorrectionCents = m_vatCorrectionCents;

    d.paymentMethod = ui->cbPaymentMethod->currentIndex();
    d.paymentTerm = ui->cbPaymentUntil->currentIndex();
    d.paymentUntil = ui->cbPaymentUntil->currentText();
    d.iban = ui->edtIBAN->text();
    d.bank = ui->edtBank->text();
    d.bic = ui->edtBIC->text();

    d.printCurrency = ui->cbPrintCurrency->currentIndex();
    d.fixing = ui->edtFixing->text();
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
    ui->lvAutocomplete->hide();
    ui->mcDocument->hide();
    ClearRows();

    // 2. Price mode and VAT rate before the rows, so the rows are made with them and
    // need no re-formatting.
    m_documentDigits = DigitsOfRows(d.rows);
    TakeDocumentPriceMode(d.pricesWithVAT, *m_documentDigits);
    const int rateIndex = int(VATRates.indexOf(d.vatRate));
    if (rateIndex >= 0 && rateIndex < ui->cbDDSPercent->count())
        ui->cbDDSPercent->setCurrentIndex(rateIndex);
    else if (!d.vatRate.isEmpty())
        qWarning("document VAT rate \"%s\" is not offered; the rate shown is kept", qPrintable(d.vatRate));

    // 3. Kind, trade document and cancellation; the number is the document's, not the counter's.
    const int kind = d.kind >= btInvoice && d.kind < DocKindCount ? int(d.kind) : int(btInvoice);
    {
        const QSignalBlocker blocker(ui->cbDocKind);
        ui->cbDocKind->setCurrentIndex(kind < ui->cbDocKind->count() ? kind : -1);
    }
    Initialize(TBrisolType(kind));
    ui->miTradeDocument->setChecked(d.tradeDocument);
    ui->miAnul->setChecked(d.cancelled);

    // 4. Print currency without converting any price: the prices are already in it.
    showPrintCurrency(d.printCurrency);
    ui->edtFixing->setText(d.fixing);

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
        CorrectVatByOneCent(d.vatCorrectionCents > 0 ? 1 : -1);

    // 7. Header texts.
    ui->edtDocNumber->setText(d.number);
    ui->edtDate->setText(d.date);
    ui->edtEventDate->setText(d.eventDate);
    ui->edtPlace->setText(d.place);
    ui->memPaymentNote->setPlainText(d.paymentNote);
    ui->edtAttachedDoc->setText(d.attachedDoc);
    ui->edtAttachedDocDate->setText(d.attachedDocDate);
    ui->memReason->setPlainText(d.reason);
    ui->memNullValue->setPlainText(d.nullVatNote);

    // 8. Payment and bank; the BIC last, as the IBAN's bank code would choose one.
    ui->cbPaymentMethod->setCurrentIndex(d.paymentMethod >= 0 && d.paymentMethod < ui->cbPaymentMethod->count()
                                         ? d.paymentMethod
                                         : -1);
    UpdatePaymentControls();
    ui->cbPaymentUntil->setCurrentIndex(d.paymentTerm >= 0 && d.paymentTerm < ui->cbPaymentUntil->count() ? d.paymentTerm
                                                                                                   : -1);
    ui->cbPaymentUntil->setEditText(d.paymentUntil);
    ui->edtIBAN->setText(d.iban);
    ui->edtBank->setText(d.bank);
    ui->edtBIC->setText(d.bic);

    // 9. Client; text put in by the program fills nothing from the client list, and the
    // VAT tick must not rewrite the VAT number; the receiver after the face it follows.
    ui->edtClientEIK->setText(d.client.eik);
    {
        const QSignalBlocker blocker(ui->cbFillDDS);
        ui->cbFillDDS->setChecked(d.client.fillVat);
    }
    ui->edtClientDDS->setText(d.client.vat);
    ui->edtClientName->setText(d.client.name);
    ui->memClientAddress->setPlainText(d.client.address);
    ui->edtClientFace->setText(d.client.face);
    ui->edtReceiver->setText(d.client.receiver);
}

void TfrmDocument::TakeDocumentPriceMode(bool withVAT, const DocumentDigits &needed)
{
    if (withVAT != pricesIncludeVAT()) {
        KeepPriceModeBeforeDocument();
        OptionFlags.PricesWithVAT = withVAT;
        ui->miPricesWithVAT->setChecked(withVAT);
        if (withVAT) {
            // As the menu does: prices with VAT need six price digits.
            AppFormatSettings.CurrencyDecimals = 6;
            SystemOptions.PriceDecimalsForPrint = 6;
        }
    }
    // The digits the rows were issued with, where the window now shows fewer: a row read
    // in fewer digits would lose its decimals and change its amounts.
    const bool morePriceDigits = needed.price > AppFormatSettings.CurrencyDecimals
        || needed.price > SystemOptions.PriceDecimalsForPrint;
    if (morePriceDigits || needed.quantity > SystemOptions.QuantityDecimals
        || needed.lineTotal > SystemOptions.CurrencyRowTotalDecimals) {
        KeepPriceModeBeforeDocument();
        AppFormatSettings.CurrencyDecimals = std::max(AppFormatSettings.CurrencyDecimals, needed.price);
        SystemOptions.PriceDecimalsForPrint = std::max(SystemOptions.PriceDecimalsForPrint, needed.price);
        SystemOptions.QuantityDecimals = std::max(SystemOptions.QuantityDecimals, needed.quantity);
        SystemOptions.CurrencyRowTotalDecimals = std::max(SystemOptions.CurrencyRowTotalDecimals, needed.lineTotal);
        BuildZeroTexts();
    }
}

void TfrmDocument::KeepPriceModeBeforeDocument()
{
    if (!m_priceModeBeforeDocument)
        m_priceModeBeforeDocument = PriceMode{OptionFlags.PricesWithVAT, AppFormatSettings.CurrencyDecimals,
                                              SystemOptions.PriceDecimalsForPrint, SystemOptions.QuantityDecimals,
                                              SystemOptions.CurrencyRowTotalDecimals};
}

void TfrmDocument::showPrintCurrency(int index)
{
    const int selected = index >= 0 && index < CurrencyCount && index < ui->cbPrintCurrency->count() ? index : 0;
    {
        const QSignalBlocker blocker(ui->cbPrintCurrency);
        ui->cbPrintCurrency->setCurrentIndex(selected < ui->cbPrintCurrency->count() ? selected : -1);
    }
    FOldCurrencyIndex = selected;
    ShowCurrencySuffix(selected);
    const bool foreign = selected != 0;
    for (QWidget *w : {static_cast<QWidget *>(ui->edtFixing), static_cast<QWidget *>(ui->lblFixing),
                       static_cast<QWidget *>(ui->imgFixing)})
        w->setVisible(foreign);
}
