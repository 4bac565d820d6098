// The print and PDF buttons: the open document goes to the printing as a value; an
// English print gives back the receiver in Latin letters, which the window keeps.
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "printing/printcommands.h"
#include "workspace/document.h"

#include <QPushButton>

// Each print or PDF button builds the open document and picks the print language, then hands both
// to the printing commands along with the mode the button chose. printDocument and exportDocument
// then pass the receiver text the printing returned to keepPrintedReceiver. It writes that text
// into the receiver field only for an English print, only when the printing filled it in, and only
// when it differs from the field.
TPrintLanguage TfrmDocument::printLanguage() const
{
    // English is used only when a print currency other than the first is selected and the print
    // mode is 3; index 0 with mode 3 still prints in the primary language.
    return cbPrintCurrency->currentIndex() > 0 && SystemOptions.PrintMode == 3 ? plEN : plPrimary;
}

void TfrmDocument::printDocument(int mode)
{
    const Document doc = document();
    const TPrintLanguage language = printLanguage();
    // A default QString is null, so a receiver the printing leaves untouched changes nothing in
    // keepPrintedReceiver.
    QString receiver;
    PrintDocument(doc, doc.printKind(), mode, language, true, &receiver);
    keepPrintedReceiver(language, receiver);
}

void TfrmDocument::exportDocument(int mode)
{
    const Document doc = document();
    const TPrintLanguage language = printLanguage();
    QString receiver;
    ExportDocumentPDF(doc, doc.printKind(), mode, language, &receiver);
    keepPrintedReceiver(language, receiver);
}

void TfrmDocument::keepPrintedReceiver(TPrintLanguage language, const QString &receiver)
{
    if (language == plEN && !receiver.isNull() && receiver != edtReceiver->text())
        edtReceiver->setText(receiver);
}

void TfrmDocument::connectPrintButtons()
{
    connect(btnPrint, &QPushButton::clicked, this, [this] { printDocument(pmOriginal); });
    connect(btnPrintCopy, &QPushButton::clicked, this, [this] { printDocument(pmCopy); });
    connect(btnPrintBoth, &QPushButton::clicked, this, [this] { printDocument(pmOriginalAndCopy); });
    // The PDF button makes one file with both the original and the copy when PrintOriginalCopyPDF
    // is set, and the original alone otherwise.
    connect(btnPDF, &QPushButton::clicked, this,
            [this] { exportDocument(PrintOriginalCopyPDF ? pmOriginalAndCopy : pmOriginal); });
    connect(btnPDFCopy, &QPushButton::clicked, this, [this] { exportDocument(pmCopy); });
}
