// VAT, totals and print currency of the open document. The VAT rate and the manual
// one-cent corrections are the window's state; lblSumValue, lblDDSValue and lblAllValue
// only show what the totals calculator makes of them and of the rows' line-total
// captions, so the document adds up exactly what it shows.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "workspace/frmarticlerow.h"
#include "document/settingskeys.h"
#include "workspace/frmcalculatoreuro.h"
#include "document/totals.h"
#include "document/language.h"

#include <QSignalBlocker>

bool TfrmDocument::pricesIncludeVAT() const
{
    return OptionFlags.PricesWithVAT;
}

QString TfrmDocument::SelectedVATRateText() const
{
    return m_vatRate;
}

double TfrmDocument::SelectedVATRate() const
{
    return VatRateValue(SelectedVATRateText()).value_or(0.0);
}

void TfrmDocument::FillVATPercent()
{
    {
        const QSignalBlocker blocker(ui->cbDDSPercent);
        FillVATItems(ui->cbDDSPercent);
    }
    // An unknown code selects the first rate, 20 %.
    const std::optional<int> percent = VATCodePercent(SystemOptions.VATPercent);
    const QString rate = percent ? QString::number(*percent) : VATRates.value(0);
    m_vatRate = VATRates.contains(rate) ? rate : QString();
    ShowVatRate();
    // The zero-VAT note follows the rate from the start.
    UpdateNullValueNote();
}

void TfrmDocument::ShowVatRate()
{
    const QSignalBlocker blocker(ui->cbDDSPercent);
    const int index = int(VATRates.indexOf(m_vatRate));
    ui->cbDDSPercent->setCurrentIndex(index >= 0 && index < ui->cbDDSPercent->count() ? index : -1);
}

void TfrmDocument::RecalculateTotals()
{
    // A change of the rows, the rate or the price mode computes the VAT afresh.
    m_vatCorrectionCents = 0;
    ShowTotals();
}

QStringList TfrmDocument::LineTotalCaptions() const
{
    QStringList captions;
    captions.reserve(FRows.size());
    for (const TfrmArticleRowBrisol *row : FRows)
        captions << row->lblSum->text();
    return captions;
}

void TfrmDocument::ShowTotals()
{
    const QStringList captions = LineTotalCaptions();
    FSumArticles = SumLineTotals(captions);
    if (m_vatRate.isEmpty()) {
        // No rate: only the sum of the rows is known.
        (pricesIncludeVAT() ? ui->lblAllValue : ui->lblSumValue)->setText(FormatTwoDecimals(FSumArticles));
        return;
    }
    const TotalsCaptions t = CorrectedTotals(captions, m_vatRate, pricesIncludeVAT(), m_vatCorrectionCents);
    ui->lblSumValue->setText(t.net);
    ui->lblDDSValue->setText(t.vat);
    ui->lblAllValue->setText(t.total);
    RefreshCalculator(frmCalculatorEURO.get(), t.total);
}

void TfrmDocument::CorrectVatByOneCent(int direction)
{
    if (m_vatRate.isEmpty())
        return;
    const QStringList captions = LineTotalCaptions();
    const bool gross = pricesIncludeVAT();
    // A document without VAT has nothing to correct.
    if (CorrectedTotals(captions, m_vatRate, gross, m_vatCorrectionCents + direction)
        == CorrectedTotals(captions, m_vatRate, gross, m_vatCorrectionCents))
        return;
    m_vatCorrectionCents += direction;
    ShowTotals();
}

void TfrmDocument::cbDDSPercentChange()
{
    m_vatRate = VATRates.value(ui->cbDDSPercent->currentIndex());
    RefreshRows(); // the rows take the rate, and the totals follow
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
    if (m_vatRate.isEmpty())
        return;
    const bool zeroRate = IsZeroVatRate(SelectedVATRateText());
    ui->memNullValue->setVisible(zeroRate);
    ui->lblNullValue->setVisible(zeroRate);
    if (zeroRate) {
        QString reason;
        GetNullVatReason(reason);
        ui->memNullValue->setPlainText(NullVatNoteText(reason));
    } else {
        ui->memNullValue->clear();
    }
}

void TfrmDocument::cbPrintCurrencyEnter()
{
    FOldCurrencyIndex = ui->cbPrintCurrency->currentIndex();
}

void TfrmDocument::cbPrintCurrencyChange()
{
    const int index = ui->cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    ShowCurrencySuffix(index);

    ui->edtFixing->setText(SystemOptions.Fixings[size_t(index)]);
    const bool foreign = index != 0;
    for (QWidget *w : {static_cast<QWidget *>(ui->edtFixing), static_cast<QWidget *>(ui->lblFixing),
                       static_cast<QWidget *>(ui->imgFixing)})
        w->setVisible(foreign);

    QString error;
    const std::optional<double> factor =
        PrintCurrencyFactor(index, FOldCurrencyIndex, SystemOptions.Fixings, &error);
    if (!factor)
        ShowSysMessage(error); // nothing is converted: the user knows the prices stand as typed
    for (TfrmArticleRowBrisol *row : FRows) {
        if (!factor || index == FOldCurrencyIndex || row->edtPrice->text().isEmpty())
            continue;
        double price = 0;
        if (TryParseNumber(row->edtPrice->text(), price))
            row->edtPrice->setText(FormatFloatDigits(-1, price * *factor));
    }
    ShowBankDetails();
    FOldCurrencyIndex = index;
}

void TfrmDocument::ShowCurrencySuffix(int index)
{
    const QString suffix = currencySuffix(SystemOptions.SystemLanguage, index);
    // New rows take the suffix from here.
    SystemOptions.CurrencySufix = suffix;
    for (QLabel *label : {ui->lblSumValueCurrency, ui->lblDDSValueCurrency, ui->lblAllValueCurrency})
        label->setText(suffix);
    for (TfrmArticleRowBrisol *row : FRows)
        row->lblPriceCurrency->setText(suffix);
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
    const int index = ui->cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    ui->edtFixing->setText(SystemOptions.Fixings[size_t(index)]);
    for (QWidget *w : {static_cast<QWidget *>(ui->edtFixing), static_cast<QWidget *>(ui->lblFixing),
                       static_cast<QWidget *>(ui->imgFixing)})
        w->setVisible(index != 0);
}

void TfrmDocument::edtFixingExit()
{
    const int index = ui->cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    const QString text = ui->edtFixing->text();
    if (SystemOptions.Fixings[size_t(index)] == text)
        return;
    SystemOptions.Fixings[size_t(index)] = text;
    storeMenuSetting(settingKeyName(&SystemOptions.Fixings[size_t(index)]), text);
}

void TfrmDocument::miCorrectPriceUpClick()
{
    CorrectVatByOneCent(+1);
}

void TfrmDocument::miCorrectPriceDownClick()
{
    CorrectVatByOneCent(-1);
}
