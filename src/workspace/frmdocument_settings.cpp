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

#include <QFile>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <functional>

void TfrmDocument::applyToWindow(TfrmDocument &w, TWindowSettings &state)
{
    w.FDocType = state.docType;
    if (state.docNumberSet)
        w.ui->edtDocNumber->setText(state.docNumber);
    for (auto it = state.ticks.cbegin(); it != state.ticks.cend(); ++it)
        if (QAction *item = w.menuItem(it.key()))
            item->setChecked(it.value());
    w.ui->miPrintCopies->menuAction()->setData(state.printCopies);
    w.FAccounts = std::move(state.accounts);
}

TWindowSettings TfrmDocument::currentWindowSettings(const TfrmDocument &w)
{
    TWindowSettings state;
    state.docType = w.FDocType;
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

void TfrmDocument::LoadConfiguration()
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
    } else if (QFile::exists(DataFiles.ConfigFileName)) {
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
        return;
    }
    if (!ok) {
        m_settingsDamaged = true;
        ShowSettingsWarning();
        ui->pnlWarning->show();
        return;
    }
    ui->pnlWarning->hide();
    // The primary currency, converting no price (an index the box does not have selects
    // the lev); the next change converts from it. At start-up the box is still empty
    // and the language texts fill and select it.
    if (ui->cbPrintCurrency->count())
        showPrintCurrency(DocumentCurrency());
    ShowStoredFixing();
    QString caption = ProductCaption(SystemOptions.SystemLanguage == slBG);
    if (!SystemOptions.CompanyName.isEmpty()) {
        caption = ui->miLanguageEN->isChecked() && !SystemOptions.CompanyNameEN.isEmpty() ? SystemOptions.CompanyNameEN
                                                                                      : SystemOptions.CompanyName;
        QGuiApplication::setApplicationDisplayName(caption);
    }
    setWindowTitle(caption);
}
