// The main window's fiscal button and fiscal menu: the window hands its document to
// the fiscal code and shows what comes back.
#include "workspace/frmdocument.h"

#include "fiscal/fdeviceutils.h"
#include "fiscal/fiscalreceipt.h"
#include "fiscal/frmstorno.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "workspace/frmarticlerow.h"

#include <QApplication>

namespace {

// The hourglass for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void TfrmDocument::connectFiscal()
{
    connect(btnFDevice, &QPushButton::clicked, this, [this] { btnFDeviceClick(); });
}

void TfrmDocument::btnFDeviceClick()
{
    if (lblAllValue->text() == TotalFormat) {
        ShowSysMessage(QStringLiteral("Моля въведете стока/услуга и ед. цена!"));
        return;
    }
    if (FiscalLibraryID != QLatin1String("1"))
        return;
    if (!FiscalPrinter || FiscalPrinter->FindDevice(false) != fdFound)
        return;

    const Document doc = document();
    const bool credit = doc.kind == btCredit;
    StornoData storno;
    if (credit) {
        storno.fmNumber = FiscalDevice ? FiscalDevice->FMNumber : QString();
        if (!ShowStornoDialog(SystemOptions.SystemLanguage, storno, this))
            return;
    }

    FiscalReceiptOptions options;
    options.printInvoice = miFDevicePrintInvoice->isChecked();
    options.printLongNames = miFDevicePrintLongNames->isChecked();
    static const TFUDeviceObject noDevice;
    const FiscalReceiptBuild built =
        BuildFiscalReceipt(doc, FiscalDevice ? *FiscalDevice : noDevice, options, credit ? &storno : nullptr);
    if (!built.ok) {
        if (built.row >= 0 && built.row < FRows.size())
            FRows.at(built.row)->memName->setFocus();
        ShowSysMessage(built.message);
        return;
    }
    {
        WaitCursor wait;
        FiscalPrinter->PrintReceipt(&built.body, credit);
    }
    // Whatever the server answered: a second click could print the sale twice.
    btnFDevice->setEnabled(false);
}
