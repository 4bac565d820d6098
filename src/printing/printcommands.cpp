/*
 * Fills the shared DocReport and hands its prepared pages to an output: PrintDocument previews or
 * prints them, and ExportDocumentPDF writes them as a PDF file. Both build a TDocPrint, run
 * Execute once for each page set and call prepare(true) for the first set and prepare(false) for
 * each later one, then read the receiver back. Both dereference DocReport directly, so
 * CreateDocReport must already have run. DialogOutput is used unless setReportOutput installs
 * another output. It carries the printer chosen in choosePrinter, or the queue or server failure
 * found there and in findPrinter, over to the next print(), so the order is choosePrinter, then
 * findPrinter, then print. The PDF helpers propose, clean and renumber file names.
 */
#include "printing/printcommands.h"

#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "printing/docprint.h"
#include "printing/report/pdfexport.h"
#include "printing/report/preview.h"
#include "printing/report/printout.h"
#include "printing/report/printqueue.h"
#include "document/document.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <utility>

namespace {

// Its three members hold what the printer dialog and the printer lookup decided, until print() or
// the next choosePrinter uses them up.
class DialogOutput : public ReportOutput {
public:
    void preview(report::Report &rep, const report::PdfSettings *pdf) override
    {
        report::ReportPreview dlg(rep, pdf, QApplication::activeWindow());
        dlg.exec();
    }
    bool print(report::Report &rep, QString *error) override
    {
        // The found queue is taken and cleared on every print, so it serves a single print only.
        const QString found = std::exchange(m_found, QString());
        if (m_chosen) {
            // Moving the printer out means a chosen printer is used for one print; the next one
            // must be chosen again.
            const std::unique_ptr<QPrinter> printer = std::move(m_chosen);
            printer->setDocName(rep.name);
            return report::printPages(rep.prepared, *printer, error);
        }
        if (rep.options.showPrintDialog)
            return report::printReport(rep, QApplication::activeWindow(), error);
        // Straight to a queue: no printer of Qt's is made, whose making would ask the
        // print server without bound.
        const QString queue = rep.options.printer.isEmpty() ? found : rep.options.printer;
        // The report's own printer option takes priority over the found queue, and at least one
        // copy is sent.
        return report::printToQueue(rep.prepared, queue, rep.name, std::max(1, rep.options.copies), error);
    }
    bool choosePrinter() override
    {
        // Reset first, so a choice from an earlier command cannot carry over.
        m_chosen.reset();
        m_silentServer.clear();
        // Qt's dialog asks the print server without bound: a server that does not answer
        // shows no dialog, and findPrinter() says why.
        if (!report::printServerAnswers(&m_silentServer))
            return true;
        m_chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dlg(m_chosen.get(), QApplication::activeWindow());
        if (dlg.exec() == QDialog::Accepted)
            return true;
        // On cancel the printer is dropped, so print() does not use it.
        m_chosen.reset();
        return false;
    }
    bool findPrinter(QString *error) override
    {
        m_found.clear();
        // The reason is reported once and then cleared.
        if (!m_silentServer.isEmpty()) {
            *error = std::exchange(m_silentServer, QString());
            return false;
        }
        // A printer that writes a file needs no server.
        if (m_chosen && m_chosen->outputFormat() == QPrinter::PdfFormat && !m_chosen->outputFileName().isEmpty())
            return true;
        const QString queue = report::findPrintQueue(m_chosen ? m_chosen->printerName() : QString(), error);
        if (queue.isEmpty()) {
            // When the lookup fails, the chosen printer is dropped as well, so a later print()
            // does not go to it.
            m_chosen.reset();
            return false;
        }
        // A queue is only recorded when no printer was chosen; a chosen printer is used through
        // m_chosen.
        if (!m_chosen)
            m_found = queue;
        return true;
    }
    QString askPdfFileName(const QString &proposedPath, const QString &caption) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposedPath,
                                            QStringLiteral("Adobe PDF файл (*.pdf)"));
    }

private:
    std::unique_ptr<QPrinter> m_chosen;
    QString m_found;        // the queue findPrinter() found when no printer was chosen
    QString m_silentServer; // why choosePrinter() showed no dialog
};

DialogOutput g_dialogs;
// Non-owning; null means g_dialogs is used.
ReportOutput *g_output = nullptr;

// The number of copies as the menu may hold it; 0 and below mean none beyond the first.
int copyCount(const PrintChoice &choice) { return std::clamp(choice.copies, 0, 255); }

} // namespace

ReportOutput &reportOutput() { return g_output ? *g_output : g_dialogs; }
void setReportOutput(ReportOutput *output) { g_output = output; }

QString SafePdfFileName(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        // Control characters, DEL and the listed reserved characters become '_'; for example,
        // "12/3" becomes "12_3".
        if (u < 32 || u == 127 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // "." and ".." would name folders, so they become "_".
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("_");
    return out;
}

PrintResult PrintDocument(const Document &doc, TBrisolType ADocType, int AMode, TPrintLanguage ALanguage,
                          bool AWithPrices, const PrintChoice &choice, QString *failure)
{
    PrintResult result;
    const int n = copyCount(choice);
    // The value fits in unsigned char because copyCount limits it to 0 to 255.
    SystemOptions.PrintCopies = static_cast<unsigned char>(n);
    TDocPrint print;
    print.FOriginal = (AMode & 1) != 0;
    print.FLanguage = ALanguage;
    print.FWithPrices = AWithPrices;
    report::Report &rep = *DocReport;

    // Rows are cleared before each Execute so they do not build up across page sets.
    const auto fill = [&] {
        print.FRows.clear();
        return print.Execute(ADocType, doc);
    };
    const bool copiesOnly = (AMode & 1) == 0;
    const bool both = (AMode & 3) == 3;
    // Copies only, more than one: each copy is filled and prepared, the first with prepare(true)
    // and the rest appended. For example, AMode 2 with 3 copies gives prepare(true),
    // prepare(false), prepare(false). Copies only with n of 0 or 1 takes the last branch as a
    // single copy.
    if (copiesOnly && n > 1) {
        for (int i = 1; i <= n; ++i) {
            if (!fill())
                return result;
            if (i > 1)
                rep.page.printOnPreviousPage = false;
            rep.prepare(i == 1);
        }
    } else if (both) {
        if (!fill())
            return result;
        rep.prepare(true);
        // Computed after the original is prepared; copies share its last page only when the option
        // is on and there is room. With n of 0 only the original is prepared.
        const bool room = OptionFlags.PrintOriginalCopy && report::leavesRoomForCopy(rep);
        print.FOriginal = false;
        for (int i = 1; i <= n; ++i) {
            if (!fill())
                return result;
            rep.page.printOnPreviousPage = OptionFlags.PrintOriginalCopy && room;
            rep.prepare(false);
        }
    } else {
        if (!fill())
            return result;
        SystemOptions.PrintDirect = choice.direct;
        rep.prepare(true);
    }
    result.receiver = print.FReceiver;

    // The dialog appears only when it was asked for and no printer was chosen beforehand.
    rep.options.showPrintDialog = choice.dialogBeforePrint && !choice.printerChosen;
    if (choice.direct) {
        QString error;
        result.done = reportOutput().print(rep, &error);
        const QString message = result.done ? QString() : report::PrintFailureText(error);
        // When failure is given, the message goes there, even if empty, and nothing is shown.
        if (failure)
            *failure = message;
        else if (!message.isEmpty())
            ShowSysMessage(message);
    } else {
        reportOutput().preview(rep, print.FPDFExport);
        result.done = true;
    }
    return result;
}

QString ProposedPdfFileName(const Document &doc, TBrisolType ADocType, int AMode)
{
    QString suffix;
    // For example, an invoice with AMode 1 gets "-original", with 2 gets "-copy", and with 3 gets
    // no suffix.
    if (ADocType == btInvoice && AMode != 3)
        suffix = (AMode & 1) ? QStringLiteral("-original") : QStringLiteral("-copy");
    return DocumentPdfFileName(ADocType, doc, suffix);
}

namespace {
QString askPdfPathFor(const QString &fileName, const QString &caption)
{
    // The save dialog opens in the desktop folder with the proposed name.
    const QString proposed = QDir(GetDesktopFolder()).filePath(SafePdfFileName(fileName));
    QString path = reportOutput().askPdfFileName(proposed, caption);
    // The check is case-insensitive, so "a.PDF" is kept as it is.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}
const QString PdfDialogCaption = QStringLiteral("Запис в PDF");
} // namespace

QString PdfPathForNumber(const QString &path, const QString &from, const QString &to)
{
    if (from == to)
        return path;
    const QFileInfo file(path);
    QString name = file.fileName();
    // The dashes bound the field, so only the whole number field matches; only the first match is
    // replaced.
    const QString old = QLatin1Char('-') + DocumentNumber10(from) + QLatin1Char('-');
    const qsizetype at = name.indexOf(old);
    if (at < 0)
        return path;
    name.replace(at, old.size(), QLatin1Char('-') + DocumentNumber10(to) + QLatin1Char('-'));
    // The folder of the path is kept; only the file name changes.
    return file.dir().filePath(name);
}

QString AskPdfPath(const Document &doc, TBrisolType ADocType, int AMode)
{
    return askPdfPathFor(ProposedPdfFileName(doc, ADocType, AMode), PdfDialogCaption);
}

QString PdfNotWrittenText(const QString &path, const QString &error)
{
    return InterfaceText("Файлът не беше записан: ", "The file was not written: ") + QDir::toNativeSeparators(path) + QStringLiteral("\n") + error;
}

PrintResult ExportDocumentPDF(const Document &doc, TBrisolType ADocType, int AMode, TPrintLanguage ALanguage,
                              const QString &chosenPath, QString *failure, bool staged)
{
    PrintResult result;
    TDocPrint print;
    print.FLanguage = ALanguage;
    report::Report &rep = *DocReport;
    // Earlier pages are dropped so that only this document goes into the file.
    rep.prepared = {};

    // Mode 3 puts the original and one copy in one file; the copy starts on a new page.
    if (AMode == 3) {
        print.FOriginal = true;
        if (!print.Execute(ADocType, doc))
            return result;
        rep.prepare(true);
        print.FRows.clear();
        print.FOriginal = false;
        if (!print.Execute(ADocType, doc))
            return result;
        rep.page.printOnPreviousPage = false;
        rep.prepare(false);
    } else {
        print.FOriginal = (AMode & 1) != 0;
        if (!print.Execute(ADocType, doc))
            return result;
        rep.prepare(true);
    }
    result.receiver = print.FReceiver;

    report::PdfSettings &pdf = *print.FPDFExport;
    pdf.showProgress = false;
    pdf.defaultFolder = DataFiles.DataFolder;
    // Only mode 3 sets the name here; the other modes keep the fileName the settings already
    // carry.
    if (AMode == 3)
        pdf.fileName = ProposedPdfFileName(doc, ADocType, AMode);
    pdf.exportTitle = PdfDialogCaption;
    if (pdf.title.isEmpty())
        pdf.title = rep.name;

    // A given path is used as it is, with no cleaning and no ".pdf" added.
    const QString path = chosenPath.isEmpty() ? askPdfPathFor(pdf.fileName, pdf.exportTitle) : chosenPath;
    if (path.isEmpty())
        return result;
    QString error;
    // Staged: the PDF is rendered into memory and written through StagedFile. Otherwise writePdf
    // writes it straight to the path.
    auto file = staged ? std::make_shared<StagedFile>(path) : nullptr;
    QByteArray bytes;
    const bool written = file ? report::renderPdf(rep.prepared, pdf, bytes, &error) && file->write(bytes, &error)
                              : report::writePdf(rep.prepared, pdf, path, &error);
    if (!written) {
        const QString message = PdfNotWrittenText(path, error);
        if (failure)
            *failure = message;
        else
            ShowSysMessage(message);
        return result;
    }
    result.done = true;
    result.pdfPath = path;
    // The staged file goes to the caller, who puts it in place later.
    result.pdfFile = std::move(file);
    return result;
}
