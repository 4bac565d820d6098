// The settings items of the main window's menu. Each click changes one option at once,
// stores it in the settings and refreshes what depends on it; each submenu of values
// ticks the value in effect as it opens.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"
#include "document/settingskeys.h"

#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "workspace/menutables.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

// The option a value group stands for, read and written as a number.
int TfrmDocument::currentValue(const TfrmDocument *w, MenuGroup group)
{
    switch (group) {
    case MenuGroup::DocKind: return w->FDocType;
    case MenuGroup::Currency: return SystemOptions.Currency;
    case MenuGroup::ActiveInput: return SystemOptions.InputOnFocus;
    case MenuGroup::FormatQuantities: return SystemOptions.QuantityDecimals;
    case MenuGroup::FormatPrices: return AppFormatSettings.CurrencyDecimals;
    case MenuGroup::FormatTotals: return SystemOptions.CurrencyRowTotalDecimals;
    case MenuGroup::PrintCopies: return w->ui->miPrintCopies->menuAction()->data().toInt();
    case MenuGroup::BarcodeType: return OptionFlags.BarcodeType;
    case MenuGroup::PrintMode: return SystemOptions.PrintMode;
    case MenuGroup::CompanyRegister: return OptionFlags.CompanyRegisterGlobal ? 0 : 1; // the items' tags
    }
    return -1;
}

void TfrmDocument::setValue(TfrmDocument *w, MenuGroup group, int value)
{
    switch (group) {
    case MenuGroup::DocKind: break; // the kind box switches the document after the write
    case MenuGroup::Currency: SystemOptions.Currency = value; break;
    case MenuGroup::ActiveInput: SystemOptions.InputOnFocus = value; break;
    case MenuGroup::FormatQuantities: SystemOptions.QuantityDecimals = value; break;
    case MenuGroup::FormatPrices:
        AppFormatSettings.CurrencyDecimals = value;
        SystemOptions.PriceDecimalsForPrint = value;
        break;
    case MenuGroup::FormatTotals: SystemOptions.CurrencyRowTotalDecimals = value; break;
    case MenuGroup::PrintCopies:
        w->ui->miPrintCopies->menuAction()->setData(value);
        SystemOptions.PrintCopies = static_cast<unsigned char>(value);
        break;
    case MenuGroup::BarcodeType: OptionFlags.BarcodeType = value; break;
    case MenuGroup::PrintMode: SystemOptions.PrintMode = value; break;
    case MenuGroup::CompanyRegister: OptionFlags.CompanyRegisterGlobal = value == 0; break;
    }
}

// Selects a print currency and runs its change handler once, also when it was already
// selected (the box runs the handler itself on a real change).
void TfrmDocument::selectPrintCurrency(TfrmDocument *w, int index)
{
    if (w->ui->cbPrintCurrency->currentIndex() != index)
        w->ui->cbPrintCurrency->setCurrentIndex(index);
    else
        w->cbPrintCurrencyChange();
}

QMenu *TfrmDocument::groupMenu(const TfrmDocument *w, MenuGroup group)
{
    return w->findChild<QMenu *>(menuValueGroup(group).parent);
}

bool TfrmDocument::storeMenuSetting(const QString &key, const QString &value)
{
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    if (WriteSetting(settingSectionName(SettingSection::Settings), key, value, &status))
        return true;
    ShowSettingNotSaved(status);
    return false;
}

void TfrmDocument::connectHeaderAndMenus()
{
    connectHeader(this);

    connect(ui->miLanguage, &QMenu::aboutToShow, this, [this] { miLanguageClick(); });
    for (QAction *language : {ui->miLanguageBG, ui->miLanguageEN})
        connect(language, &QAction::triggered, this, [this, language] { miLanguageENClick(language); });

    for (const TMenuSwitch &s : menuSwitches())
        if (QAction *item = menuItem(s.name))
            connect(item, &QAction::triggered, this, [this, item] { settingsSwitchClick(item); });

    for (MenuGroup group : allMenuGroups()) {
        const TMenuValueGroup &g = menuValueGroup(group);
        if (QMenu *menu = groupMenu(this, group))
            connect(menu, &QMenu::aboutToShow, this, [this, group] { settingsMenuOpen(int(group)); });
        for (const TMenuValueItem &v : g.items) {
            if (v.isSeparator())
                continue;
            if (QAction *item = menuItem(v.name))
                connect(item, &QAction::triggered, this, [this, group, item] { settingsValueClick(int(group), item); });
        }
    }
    connect(ui->miGeneralSettings, &QMenu::aboutToShow, this, [this] { miGeneralSettingsClick(); });
}

void TfrmDocument::settingsSwitchClick(QAction *Sender)
{
    const TMenuSwitch *s = findMenuSwitch(Sender->objectName());
    if (!s)
        return;
    const bool on = Sender->isChecked();
    if (s->flag)
        *s->flag = on;

    // Prices with VAT need six price digits for as long as the program runs; the
    // stored price digits apply again at the next start.
    const int oldPriceDigits = AppFormatSettings.CurrencyDecimals;
    const int oldPrintDigits = SystemOptions.PriceDecimalsForPrint;
    const bool pricesWithVAT = Sender == ui->miPricesWithVAT;
    if (pricesWithVAT && on) {
        AppFormatSettings.CurrencyDecimals = 6;
        SystemOptions.PriceDecimalsForPrint = 6;
    }

    if (!storeMenuSetting(s->key, switchValue(on))) {
        Sender->setChecked(!on);
        if (s->flag)
            *s->flag = !on;
        AppFormatSettings.CurrencyDecimals = oldPriceDigits;
        SystemOptions.PriceDecimalsForPrint = oldPrintDigits;
        return;
    }

    if (pricesWithVAT && m_priceModeBeforeDocument) {
        // The user's own choice stands after the reopened document: the mode, and the
        // price digits it brings with it.
        m_priceModeBeforeDocument->withVAT = on;
        if (on) {
            m_priceModeBeforeDocument->priceDigits = AppFormatSettings.CurrencyDecimals;
            m_priceModeBeforeDocument->printDigits = SystemOptions.PriceDecimalsForPrint;
        }
    }
    if (Sender == ui->miOriginalCopyBothPDF) {
        // The PDF buttons of the open kind: only the invoice kinds print original and
        // copy, so a proforma keeps its one "PDF файл" button either way.
        RefreshWindow(RefreshKindButtons);
    } else if (pricesWithVAT) {
        RefreshWindow(RefreshTotalsMode);
    }
}

void TfrmDocument::settingsValueClick(int groupIndex, QAction *Sender)
{
    const MenuGroup group = MenuGroup(groupIndex);
    const TMenuValueGroup &g = menuValueGroup(group);
    const int value = Sender->data().toInt();
    const int previous = currentValue(this, group);

    setValue(this, group, value);
    const QString stored = group == MenuGroup::CompanyRegister ? switchValue(OptionFlags.CompanyRegisterGlobal)
                                                               : QString::number(value);
    if (!storeMenuSetting(g.key, stored)) {
        setValue(this, group, previous);
        settingsMenuOpen(groupIndex); // the ticks go back to the value in effect
        return;
    }

    // The digits chosen now are the user's: a new document keeps them, whatever a
    // reopened document brought.
    if (m_priceModeBeforeDocument) {
        if (group == MenuGroup::FormatPrices)
            m_priceModeBeforeDocument->priceDigits = m_priceModeBeforeDocument->printDigits = value;
        else if (group == MenuGroup::FormatQuantities)
            m_priceModeBeforeDocument->quantityDigits = value;
        else if (group == MenuGroup::FormatTotals)
            m_priceModeBeforeDocument->rowTotalDigits = value;
    }
    // The open document keeps them too when the settings are read again.
    if (m_documentDigits) {
        if (group == MenuGroup::FormatPrices)
            m_documentDigits->price = std::min(m_documentDigits->price, value);
        else if (group == MenuGroup::FormatQuantities)
            m_documentDigits->quantity = std::min(m_documentDigits->quantity, value);
        else if (group == MenuGroup::FormatTotals)
            m_documentDigits->lineTotal = std::min(m_documentDigits->lineTotal, value);
    }
    switch (group) {
    case MenuGroup::DocKind:
        // The open document switches to the kind chosen, also when it was the primary one.
        m_primaryKind = TBrisolType(value);
        RefreshWindow(RefreshKind);
        break;
    case MenuGroup::Currency:
        // The document's currency: the one chosen, or in a two-currency print mode the
        // first currency of the mode, as a start in this state shows it.
        RefreshWindow(RefreshCurrency);
        break;
    case MenuGroup::ActiveInput:
        FocusInputField();
        break;
    case MenuGroup::FormatPrices:
    case MenuGroup::FormatQuantities:
    case MenuGroup::FormatTotals:
        RefreshWindow(RefreshDigits);
        break;
    case MenuGroup::BarcodeType:
        Sender->setChecked(true);
        break;
    case MenuGroup::PrintMode:
        // Two-currency print modes start from the lev or the euro respectively; the
        // other modes leave the print currency alone. The English mode shows the
        // English bank details.
        RefreshWindow((value == 1 || value == 2 ? unsigned(RefreshCurrency) : 0u) | RefreshBank);
        break;
    case MenuGroup::PrintCopies:
    case MenuGroup::CompanyRegister:
        break;
    }
}

void TfrmDocument::settingsMenuOpen(int groupIndex)
{
    const MenuGroup group = MenuGroup(groupIndex);
    const int current = currentValue(this, group);
    for (const TMenuValueItem &v : menuValueGroup(group).items) {
        if (v.isSeparator())
            continue;
        if (QAction *item = menuItem(v.name))
            item->setChecked(item->data().toInt() == current);
    }
}

void TfrmDocument::miGeneralSettingsClick()
{
    ui->miCheckClient->setChecked(OptionFlags.CheckClient);
    ui->miCheckClientNumber->setChecked(OptionFlags.CheckClientNumber);
}
