// VAT, totals and print currency of the open document. The amounts live as captions of
// lblSumValue, lblDDSValue and lblAllValue; they are computed by the totals calculator
// from the rows' line-total captions, so the document adds up exactly what it shows.
#include "workspace/frmdocument.h"

#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "workspace/frmarticlerow.h"
#include "document/settingskeys.h"
#include "workspace/frmcalculatoreuro.h"
#include "document/totals.h"

#include <QSignalBlocker>

bool TfrmDocument::pricesIncludeVAT() const
{
    return PricesWithVAT;
}

QString TfrmDocument::SelectedVATRateText() const
{
    const int index = cbDDSPercent->currentIndex();
    return index >= 0 ? VATRates.value(index) : QString();
}

double TfrmDocument::SelectedVATRate() const
{
    return VatRateValue(SelectedVATRateText()).value_or(0.0);
}

void TfrmDocument::FillVATPercent()
{
    const QSignalBlocker blocker(cbDDSPercent);
    FillVATItems(cbDDSPercent);
    // An unknown code selects the first rate, 20 %.
    const std::optional<int> percent = VATCodePercent(SystemOptions.VATPercent);
    const int index = percent ? int(VATRates.indexOf(QString::number(*percent))) : 0;
    cbDDSPercent->setCurrentIndex(index < cbDDSPercent->count() ? index : -1);
    // The zero-VAT note follows the rate from the start.
    UpdateNullValueNote();
}

void TfrmDocument::RecalculateTotals()
{
    QStringList captions;
    captions.reserve(FRows.size());
    for (const TfrmArticleRowBrisol *row : FRows)
        captions << row->lblSum->text();
    FSumArticles = SumLineTotals(captions);
    if (pricesIncludeVAT()) {
        lblAllValue->setText(FormatTwoDecimals(FSumArticles));
        RecalculateTotalsWithVat();
    } else {
        lblSumValue->setText(FormatTwoDecimals(FSumArticles));
        RecalculateVat(true);
    }
}

void TfrmDocument::RecalculateVat(bool ARecalcVat)
{
    if (cbDDSPercent->currentIndex() < 0)
        return;
    const TotalsCaptions t =
        TotalsFromNet(lblSumValue->text(), SelectedVATRateText(), ARecalcVat, lblDDSValue->text());
    lblDDSValue->setText(t.vat);
    lblAllValue->setText(t.total);
    RefreshCalculator(t.total);
}

void TfrmDocument::RecalculateTotalsWithVat()
{
    if (cbDDSPercent->currentIndex() < 0)
        return;
    const TotalsCaptions t = TotalsFromGross(lblAllValue->text(), SelectedVATRateText());
    lblSumValue->setText(t.net);
    lblDDSValue->setText(t.vat);
    RefreshCalculator(t.total);
}

void TfrmDocument::cbDDSPercentChange()
{
    if (pricesIncludeVAT())
        RecalculateTotalsWithVat();
    else
        RecalculateVat(true);
    RefreshRows();
    UpdateNullValueNote();
}

void TfrmDocument::RefreshRows()
{
    const double rate = SelectedVATRate();
    for (TfrmArticleRowBrisol *row : FRows) {
        row->DDSPercent = rate;
        row->UpdateControls();
        row->UpdatePriceWithVat();
    }
    // The rows report their re-formatted values while their line totals are still
    // being rewritten; the totals are taken once more from the final captions.
    RecalculateTotals();
}

void TfrmDocument::GetNullVatReason(QString &Text)
{
    Text = NullVatReason(SystemOptions.NullText);
}

void TfrmDocument::UpdateNullValueNote()
{
    if (cbDDSPercent->currentIndex() < 0)
        return;
    const bool zeroRate = IsZeroVatRate(SelectedVATRateText());
    memNullValue->setVisible(zeroRate);
    lblNullValue->setVisible(zeroRate);
    if (zeroRate) {
        QString reason;
        GetNullVatReason(reason);
        memNullValue->setPlainText(NullVatNoteText(reason));
    } else {
        memNullValue->clear();
    }
}

void TfrmDocument::cbPrintCurrencyEnter()
{
    FOldCurrencyIndex = cbPrintCurrency->currentIndex();
}

void TfrmDocument::cbPrintCurrencyChange()
{
    const int index = cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    const QString symbol = CurrencySymbolAt(index);
    for (QLabel *label : {lblSumValueCurrency, lblDDSValueCurrency, lblAllValueCurrency})
        label->setText(symbol);

    edtFixing->setText(SystemOptions.Fixings[size_t(index)]);
    const bool foreign = index != 0;
    for (QWidget *w : {static_cast<QWidget *>(edtFixing), static_cast<QWidget *>(lblFixing),
                       static_cast<QWidget *>(imgFixing)})
        w->setVisible(foreign);

    QString error;
    const std::optional<double> factor =
        PrintCurrencyFactor(index, FOldCurrencyIndex, SystemOptions.Fixings, &error);
    if (!factor)
        ShowSysMessage(error); // nothing is converted: the user knows the prices stand as typed
    for (TfrmArticleRowBrisol *row : FRows) {
        row->lblPriceCurrency->setText(symbol);
        if (!factor || index == FOldCurrencyIndex || row->edtPrice->text().isEmpty())
            continue;
        double price = 0;
        if (TryParseNumber(row->edtPrice->text(), price))
            row->edtPrice->setText(FormatFloatDigits(-1, price * *factor));
    }
    ShowBankDetails();
    FOldCurrencyIndex = index;
}

int TfrmDocument::DocumentCurrency() const
{
    // The two-currency print modes print leva beside euros (1) or euros beside leva (2):
    // the document's amounts are in the first of the two, whatever the primary currency.
    if (SystemOptions.PrintMode == 1)
        return 0;
    if (SystemOptions.PrintMode == 2)
        return 1;
    return SystemOptions.Currency;
}

void TfrmDocument::ShowStoredFixing()
{
    const int index = cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    edtFixing->setText(SystemOptions.Fixings[size_t(index)]);
    for (QWidget *w : {static_cast<QWidget *>(edtFixing), static_cast<QWidget *>(lblFixing),
                       static_cast<QWidget *>(imgFixing)})
        w->setVisible(index != 0);
}

void TfrmDocument::edtFixingExit()
{
    const int index = cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    const QString text = edtFixing->text();
    if (SystemOptions.Fixings[size_t(index)] == text)
        return;
    SystemOptions.Fixings[size_t(index)] = text;
    const SettingKey *key = findSettingKey(&SystemOptions.Fixings[size_t(index)]);
    storeMenuSetting(key ? key->key : QStringLiteral("fixing_") + QString::number(index), text);
}

void TfrmDocument::miCorrectPriceUpClick()
{
    const TotalsCaptions t = CorrectVat({lblSumValue->text(), lblDDSValue->text(), lblAllValue->text()},
                                        SelectedVATRateText(), 0.01);
    lblDDSValue->setText(t.vat);
    lblAllValue->setText(t.total);
    RefreshCalculator(t.total);
}

void TfrmDocument::miCorrectPriceDownClick()
{
    const TotalsCaptions t = CorrectVat({lblSumValue->text(), lblDDSValue->text(), lblAllValue->text()},
                                        SelectedVATRateText(), -0.01);
    lblDDSValue->setText(t.vat);
    lblAllValue->setText(t.total);
    RefreshCalculator(t.total);
}
