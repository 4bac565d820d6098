// The main window's side of the configuration: it reads settings.json, else the legacy
// file, applies what the readers collected to its controls and menus, and shows the
// readers' warnings and the warning panel.
#include "fiscal/fdeviceutils.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/settingswriter.h"
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"
#include "document/settingsloader.h"
#include "document/language.h"
#include "document/dockinds.h"
#include "workspace/frmarticlerow.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <functional>

void TfrmDocument::applyToWindow(TfrmDocument &w, TWindowSettings &state)
{
    w.m_primaryKind = state.docType;
    // The start opens a document of the kind read; later the open document follows a
    // change of it through the window's refresh.
    if (!w.m_created)
        w.FDocType = state.docType;
    // The next number of the open document's series; a document this window issued or
    // reopened keeps its own, so issuing it again does not make a new document of it.
    if (state.docNumberSet && !w.IsIssuedAgain()) {
        const int slot = counterSlot(w.FDocType);
        w.ui->edtDocNumber->setText(slot < DocKindCount ? w.Numbering.LastNumbers[slot] : state.docNumber);
    }
    for (auto it = state.ticks.cbegin(); it != state.ticks.cend(); ++it)
        if (QAction *item = w.menuItem(it.key()))
            item->setChecked(it.value());
    w.ui->miPrintCopies->menuAction()->setData(state.printCopies);
    w.FAccounts = std::move(state.accounts);
}

TWindowSettings TfrmDocument::currentWindowSettings(const TfrmDocument &w)
{
    TWindowSettings state;
    state.docType = w.m_primaryKind;
    state.printCopies = w.ui->miPrintCopies->menuAction()->data().toInt();
    return state;
}

// The window's part of the options in effect, with the ticks of the flags that only a
// menu item holds.
TWindowSettings TfrmDocument::windowSettingsInEffect(const TfrmDocument &w)
{
    TWindowSettings state = currentWindowSettings(w);
    for (const SettingKey &k : settingKeys())
        if (k.type == SettingType::Flag && !k.menuItem.isEmpty())
            if (const QAction *item = w.menuItem(k.menuItem))
                state.ticks.insert(k.menuItem, item->isChecked());
    return state;
}

// Reads one configuration file into the window: the reader starts from the window's
// current state, and whatever it applied before a failure stays applied.
bool TfrmDocument::readIntoWindow(TfrmDocument &window, DocumentReader reader, const QString &fileName, const char *what)
{
    TWindowSettings state = currentWindowSettings(window);
    QString failure;
    const bool ok = reader(fileName, state, &failure);
    applyToWindow(window, state);
    for (const QString &warning : std::as_const(state.warnings))
        ShowSysMessage(warning);
    // The fiscal client talks to the server the settings name.
    if (FiscalPrinter && !FiscalConnection.ServerAddress.isEmpty())
        FiscalPrinter->SetServerAddress(FiscalConnection.ServerAddress);
    if (!ok)
        qWarning("%s not read: %s", what, qPrintable(failure));
    return ok;
}

bool TfrmDocument::ReadSettingsJson(const QString &FileName)
{
    return readIntoWindow(
        *this, [this](const QString &f, TWindowSettings &w, QString *e) { return ReadSettingsDocument(f, w, Numbering, e); },
        FileName, "settings file");
}

bool TfrmDocument::ReadLegacyConfig()
{
    return readIntoWindow(
        *this, [this](const QString &f, TWindowSettings &w, QString *e) { return ReadLegacyDocument(f, w, Numbering, e); },
        DataFiles.ConfigFileName, "legacy configuration");
}

bool TfrmDocument::LoadConfiguration()
{
    // A repeated load starts the account list afresh instead of adding the accounts again,
    // and the account menu is built anew from it the next time it opens: its items point
    // into the list by index.
    FAccounts.clear();
    ui->pmAccounts->clear();
    SettingsStore.LegacyConfigStartValues.clear();
    SettingsStore.LegacyConfigDamaged = false;
    m_settingsDamaged = false;
    bool ok = true;
    if (QFile::exists(DataFiles.SettingsFileName)) {
        ok = ReadSettingsJson(DataFiles.SettingsFileName);
        if (ok)
            SettingsStore.SettingsAreJSON = true;
    } else if (LegacyConfigurationOnly()) {
        ok = ReadLegacyConfig();
        // A legacy file that cannot be read takes no writes, as a damaged settings.json.
        SettingsStore.LegacyConfigDamaged = !ok;
    } else {
        ShowSettingsWarning();
        ui->pnlWarning->show();
        // Nothing issued yet: the kind's first number is offered, as a change of kind
        // would offer it, so the first invoice does not go out without a number.
        ShowNextNumber();
        // The first setting written creates the legacy file, which the next start reads:
        // the options in effect now go into it with that setting, so the next start
        // shows them again instead of the file's defaults.
        SettingsStore.LegacyConfigStartValues = LegacySettingsInEffect(windowSettingsInEffect(*this), Numbering);
        return false;
    }
    if (!ok) {
        m_settingsDamaged = true;
        ShowSettingsWarning();
        ui->pnlWarning->show();
        return true;
    }
    ui->pnlWarning->hide();
    // At start-up the print-currency box is still empty: the language texts fill it and
    // select the document currency. Read again, a changed currency is selected by the
    // window's refresh, converting the prices as any change of it does.
    ShowStoredFixing();
    QString caption = ProductCaption(SystemOptions.SystemLanguage == slBG);
    if (!SystemOptions.CompanyName.isEmpty()) {
        caption = ui->miLanguageEN->isChecked() && !SystemOptions.CompanyNameEN.isEmpty() ? SystemOptions.CompanyNameEN
                                                                                      : SystemOptions.CompanyName;
        QGuiApplication::setApplicationDisplayName(caption);
    }
    setWindowTitle(caption);
    return true;
}

TfrmDocument::ShownOptions TfrmDocument::shownOptions() const
{
    return {int(SystemOptions.SystemLanguage),     m_primaryKind,
            DocumentCurrency(),                     OptionFlags.PricesWithVAT,
            SystemOptions.QuantityDecimals,         AppFormatSettings.CurrencyDecimals,
            SystemOptions.CurrencyRowTotalDecimals, OptionFlags.PrintOriginalCopyPDF};
}

unsigned TfrmDocument::changedParts(const ShownOptions &before, const ShownOptions &after)
{
    unsigned parts = 0;
    if (after.language != before.language)
        parts |= RefreshLanguage;
    if (after.primaryKind != before.primaryKind)
        parts |= RefreshKind;
    if (after.documentCurrency != before.documentCurrency)
        parts |= RefreshCurrency;
    if (after.quantityDigits != before.quantityDigits || after.priceDigits != before.priceDigits
        || after.rowTotalDigits != before.rowTotalDigits)
        parts |= RefreshDigits;
    if (after.pricesWithVAT != before.pricesWithVAT)
        parts |= RefreshTotalsMode;
    if (after.onePdf != before.onePdf)
        parts |= RefreshKindButtons;
    return parts;
}

void TfrmDocument::RefreshWindow(unsigned parts)
{
    // The language first: it refills the lists the later parts select in.
    if (parts & RefreshLanguage) {
        SetLanguage();
        // Every row keeps its unit: it is found by its ID in the new list, and a unit the
        // new list lacks is shown by its name in the other language.
        for (TfrmArticleRowBrisol *row : std::as_const(FRows))
            row->setMeasures(&FMeasures, row->ArticleObject.MeasureID);
        miLanguageClick();
    }
    // The kind with its captions, buttons, number and payment, as the kind box switches it.
    if (parts & RefreshKind) {
        ui->cbDocKind->setCurrentIndex(m_primaryKind < ui->cbDocKind->count() ? int(m_primaryKind) : -1);
        cbDocKindChange();
    }
    // The prices are converted from the currency they are in, as a change in the box does.
    if (parts & RefreshCurrency) {
        const int currency = DocumentCurrency();
        if (currency >= 0 && currency < ui->cbPrintCurrency->count())
            selectPrintCurrency(this, currency);
    }
    // The rows re-formatted (and their totals taken afresh), else the totals alone.
    if (parts & RefreshDigits) {
        BuildZeroTexts();
        RefreshRows();
    } else if (parts & RefreshTotalsMode) {
        RecalculateTotals();
    }
    if (parts & RefreshKindButtons)
        ShowKindButtons();
    // The account button offers a choice only when there is one.
    if (parts & RefreshBank) {
        ShowBankDetails();
        UpdatePaymentControls();
    }
}
