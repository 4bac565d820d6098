// The main window's fiscal button and fiscal menu: the window hands its document to
// the fiscal code and shows what comes back.
#include "workspace/frmdocument.h"
#include "document/settingskeys.h"
#include "workspace/frmdocument_controls.h"

#include "fiscal/commandfile.h"
#include "fiscal/fdeviceutils.h"
#include "fiscal/frmdevice.h"
#include "fiscal/frmmoney.h"
#include "foundation/settingswriter.h"
#include "fiscal/fiscalreceipt.h"
#include "fiscal/frmstorno.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "workspace/frmarticlerow.h"

#include <QApplication>

void TfrmDocument::connectFiscal()
{
    connect(ui->btnFDevice, &QPushButton::clicked, this, [this] { btnFDeviceClick(); });
    connect(ui->miErpNet, &QAction::triggered, this, [this] { ShowDeviceDialog(this); });
    for (QAction *item : {ui->miFDevicePrintInvoice, ui->miFDevicePrintLongNames, ui->miFDeviceUSN})
        connect(item, &QAction::triggered, this, [this, item] { fiscalSwitchClick(item); });
    connect(ui->miMoneyIn, &QAction::triggered, this, [this] { miMoneyInClick(); });
    connect(ui->miMoneyOut, &QAction::triggered, this, [this] { miMoneyOutClick(); });
    connect(ui->N12, &QAction::triggered, this, [this] { N12Click(); });
    connect(ui->N10, &QAction::triggered, this, [this] { N10Click(); });
}

void TfrmDocument::fiscalSwitchClick(QAction *Sender)
{
    // The tick has already turned over.
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    const SettingKey *key = findSettingKeyOfMenuItem(Sender->objectName());
    if (key && WriteSettingKey(*key, Sender->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), &status))
        return;
    // Not stored, so not chosen: the next start would read the old value.
    Sender->setChecked(!Sender->isChecked());
    ShowSettingNotSaved(status);
}

void TfrmDocument::miMoneyInClick() { ShowMoneyDialog(ui->edtDocNumber->text(), true, this); }

void TfrmDocument::miMoneyOutClick() { ShowMoneyDialog(ui->edtDocNumber->text(), false, this); }

void TfrmDocument::N12Click() { RunDailyReport(false, ui->edtDocNumber->text()); }

void TfrmDocument::N10Click()
{
    if (ConfirmDialog(QStringLiteral("Сигурни ли сте, че желаете да изпълните дневен отчет с нулиране?"),
                      {QStringLiteral("Да"), QStringLiteral("Не")}, QStringLiteral("Дневен отчет"))
        != mrYes)
        return;
    RunDailyReport(true, ui->edtDocNumber->text());
}

void TfrmDocument::PrintFiscalReceiptFile()
{
    if (FiscalConnection.FiscalSerialNumber.isEmpty()) {
        ShowSysMessage(QStringLiteral("Моля въведете серийния номер на фискалното устройство в настройките!"));
        return;
    }
    const Document doc = document();
    const bool credit = doc.kind == btCredit;
    CommandFileOptions options;
    options.serialNumber = FiscalConnection.FiscalSerialNumber;
    options.uniqueSaleNumber = ui->miFDeviceUSN->isChecked();
    options.printInvoice = ui->miFDevicePrintInvoice->isChecked();
    options.printLongNames = ui->miFDevicePrintLongNames->isChecked();
    options.currency = FiscalDeviceCurrency();
    StornoData storno;
    if (credit) {
        storno.uniqueSaleNumber = FiscalConnection.FiscalSerialNumber
            + (options.uniqueSaleNumber ? QStringLiteral("-0001-") : QStringLiteral("-0001-0000001"));
        if (!ShowStornoDialog(SystemOptions.SystemLanguage, storno, this))
            return;
    }
    const CommandFileBuild built = BuildReceiptCommands(doc, options, credit ? &storno : nullptr);
    if (!built.ok) {
        if (built.row >= 0 && built.row < FRows.size())
            FRows.at(built.row)->memName->setFocus();
        ShowSysMessage(built.message);
        return;
    }
    if (!WriteCommandFile(CommandFilePath(doc.number), built.lines))
        return;
    // A reversal may be repeated; a sale is written once per document.
    if (!credit)
        ui->btnFDevice->setEnabled(false);
}

void TfrmDocument::btnFDeviceClick()
{
    if (ui->lblAllValue->text() == AppFormatSettings.TotalFormat) {
        ShowSysMessage(QStringLiteral("Моля въведете стока/услуга и ед. цена!"));
        return;
    }
    // A document in another currency goes to the device converted at its rate; without
    // a rate nothing is asked or sent.
    double factor = 1.0;
    QString currencyMessage;
    if (!FiscalCurrencyFactor(document(), FiscalDeviceCurrency(), factor, currencyMessage)) {
        ShowSysMessage(currencyMessage);
        return;
    }
    if (Numbering.issued.reopened && IsIssuedAgain()) {
        const bool bg = SystemOptions.SystemLanguage == slBG;
        const QString question = bg
            ? QStringLiteral("Документът е отворен от архива и за него може вече да е издаден фискален бон. "
                             "Да се издаде ли още един фискален бон?")
            : QStringLiteral("The document was reopened from the archive and a fiscal receipt may already have been "
                             "printed for it. Print another fiscal receipt?");
        if (ConfirmDialog(question, {QStringLiteral("Да"), QStringLiteral("Не")},
                          bg ? QStringLiteral("Фискален бон") : QStringLiteral("Fiscal receipt"))
            != mrYes)
            return;
    }
    if (FiscalConnection.FiscalLibraryID != QLatin1String("1")) {
        PrintFiscalReceiptFile();
        return;
    }
    if (!FindFiscalDevice())
        return;

    const Document doc = document();
    const bool credit = doc.kind == btCredit;
    StornoData storno;
    if (credit) {
        storno.fmNumber = FiscalDevice() ? FiscalDevice()->FMNumber : QString();
        if (!ShowStornoDialog(SystemOptions.SystemLanguage, storno, this))
            return;
    }

    FiscalReceiptOptions options;
    options.printInvoice = ui->miFDevicePrintInvoice->isChecked();
    options.printLongNames = ui->miFDevicePrintLongNames->isChecked();
    options.currency = FiscalDeviceCurrency();
    options.features = FiscalPrinter->Features();
    static const TFUDeviceObject noDevice;
    const FiscalReceiptBuild built =
        BuildFiscalReceipt(doc, FiscalDevice() ? *FiscalDevice() : noDevice, options, credit ? &storno : nullptr);
    if (!built.ok) {
        if (built.row >= 0 && built.row < FRows.size())
            FRows.at(built.row)->memName->setFocus();
        ShowSysMessage(built.message);
        return;
    }
    {
        THourglass wait;
        FiscalPrinter->PrintReceipt(&built.body, credit);
    }
    // Printed, or perhaps printed: a second click could print the sale twice. Only a
    // receipt the device certainly did not print may be sent again, once corrected.
    if (FiscalPrinter->LastOutcome() != TFiscalOutcome::NotDone)
        ui->btnFDevice->setEnabled(false);
}
