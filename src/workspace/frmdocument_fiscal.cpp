// The main window's fiscal button and fiscal menu: the window hands its document to
// the fiscal code and shows what comes back.
#include "workspace/frmdocument.h"
#include "document/fiscalpending.h"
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
#include <QDateTime>
#include <QTimer>

// Counts the window's fiscal operation under way; the last one to end lets a close asked
// for meanwhile happen, after its outcome has been shown.
class TfrmDocument::FiscalWork {
public:
    explicit FiscalWork(TfrmDocument *window) : m_window(window) { ++m_window->m_fiscalWork; }
    ~FiscalWork()
    {
        if (--m_window->m_fiscalWork > 0 || !m_window->m_closeAfterFiscalWork)
            return;
        // Once the command has returned to the event loop, not from within it.
        QTimer::singleShot(0, m_window, [window = m_window] {
            if (window->m_fiscalWork > 0 || !window->m_closeAfterFiscalWork)
                return;
            window->m_closeAfterFiscalWork = false;
            window->close();
        });
    }
    FiscalWork(const FiscalWork &) = delete;
    FiscalWork &operator=(const FiscalWork &) = delete;

    // The window is to close after this operation: its outcome is all the user will see.
    bool closing() const { return m_window->m_closeAfterFiscalWork; }
    // A cash operation or report has ended: a failure or an unknown outcome has been
    // told already; one carried out says so only when the window then closes, as a
    // success otherwise shows nothing and the window stays to show it.
    void ended(TFiscalOutcome outcome) const
    {
        if (closing() && outcome == TFiscalOutcome::Done)
            ShowSysMessage(InterfaceText("Фискалното устройство изпълни операцията.",
                                         "The fiscal device carried out the operation."));
    }

private:
    TfrmDocument *m_window;
};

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

void TfrmDocument::miMoneyInClick()
{
    const FiscalWork work(this);
    work.ended(ShowMoneyDialog(ui->edtDocNumber->text(), true, this));
}

void TfrmDocument::miMoneyOutClick()
{
    const FiscalWork work(this);
    work.ended(ShowMoneyDialog(ui->edtDocNumber->text(), false, this));
}

void TfrmDocument::N12Click()
{
    const FiscalWork work(this);
    work.ended(RunDailyReport(false, ui->edtDocNumber->text()));
}

void TfrmDocument::N10Click()
{
    if (ConfirmDialog(QStringLiteral("Сигурни ли сте, че желаете да изпълните дневен отчет с нулиране?"),
                      {QStringLiteral("Да"), QStringLiteral("Не")}, QStringLiteral("Дневен отчет"))
        != mrYes)
        return;
    const FiscalWork work(this);
    work.ended(RunDailyReport(true, ui->edtDocNumber->text()));
}

bool TfrmDocument::ConfirmAnotherReceipt(const QString &why)
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    const QString question = why + (bg ? QStringLiteral(" Да се издаде ли още един фискален бон?")
                                       : QStringLiteral(" Print another fiscal receipt?"));
    return ConfirmDialog(question, {QStringLiteral("Да"), QStringLiteral("Не")},
                         bg ? QStringLiteral("Фискален бон") : QStringLiteral("Fiscal receipt"))
        == mrYes;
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
    const FiscalWork work(this);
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
    // A receipt of this number whose outcome the user did not see (the program ended
    // before the device's answer, or the answer gave no verdict) is asked about as a
    // reopened document is: the device may have printed it.
    const int kindIndex = ui->cbDocKind->currentIndex();
    const QString number = ui->edtDocNumber->text();
    const std::optional<PendingReceipt> pending = FindPendingReceipt(DataFiles.DataFolder, kindIndex, number);
    if (pending) {
        const QString why = pending->outcome == PendingReceipt::Outcome::Printed
            ? InterfaceText("За документ № %1 вече е издаден фискален бон: фискалното устройство го отпечата, "
                            "докато програмата се затваряше.",
                            "A fiscal receipt was already printed for document No. %1: the fiscal device printed "
                            "it while the program was closing.")
            : InterfaceText("За документ № %1 може вече да е издаден фискален бон: програмата не получи отговора "
                            "на фискалното устройство. Проверете на фискалното устройство.",
                            "A fiscal receipt may already have been printed for document No. %1: the program got "
                            "no answer from the fiscal device. Please check on the fiscal device.");
        if (!ConfirmAnotherReceipt(why.arg(number)))
            return;
    } else if (Numbering.issued.reopened && IsIssuedAgain()) {
        if (!ConfirmAnotherReceipt(InterfaceText(
                "Документът е отворен от архива и за него може вече да е издаден фискален бон.",
                "The document was reopened from the archive and a fiscal receipt may already have been printed for it.")))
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
    // Noted before it goes out: should the program end before the device's answer, the
    // next receipt of this number asks first.
    PendingReceipt note;
    note.kind = doc.kind;
    note.number = doc.number;
    note.reversal = credit;
    note.sent = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    QString noteError;
    if (!NotePendingReceipt(DataFiles.DataFolder, note, &noteError)) {
        ShowSysMessage(noteError);
        return;
    }
    {
        THourglass wait;
        FiscalPrinter->PrintReceipt(&built.body, credit);
    }
    const TFiscalOutcome outcome = FiscalPrinter->LastOutcome();
    // Printed, or perhaps printed: a second click could print the sale twice. Only a
    // receipt the device certainly did not print may be sent again, once corrected.
    if (outcome != TFiscalOutcome::NotDone)
        ui->btnFDevice->setEnabled(false);
    // A verdict the user sees settles the note; without one (it has been told to check
    // the device) the note stays. A receipt printed while the window closes is said so,
    // and stays noted: the document goes with the window unissued, and the number that
    // comes back after a start asks before a second receipt.
    if (outcome == TFiscalOutcome::Unknown)
        return;
    if (outcome == TFiscalOutcome::Done && work.closing()) {
        note.outcome = PendingReceipt::Outcome::Printed;
        NotePendingReceipt(DataFiles.DataFolder, note);
        ShowSysMessage(credit ? InterfaceText("Сторно бонът е отпечатан.", "The reversal receipt was printed.")
                              : InterfaceText("Фискалният бон е отпечатан.", "The fiscal receipt was printed."));
        return;
    }
    // Not settled, the note only makes the next receipt of this number ask once more.
    ClearPendingReceipt(DataFiles.DataFolder, note.kind, note.number);
}
