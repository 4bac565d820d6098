#include "printing/printcommands.h"

#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "printing/docprint.h"
#include "printing/report/pdfexport.h"
#include "printing/report/preview.h"
#include "printing/report/printout.h"
#include "document/document.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace {

class DialogOutput : public ReportOutput {
public:
    void preview(report::Report &rep, const report::PdfSettings *pdf) override
    {
        report::ReportPreview dlg(rep, pdf, QApplication::activeWindow());
        dlg.exec();
    }
    bool print(report::Report &rep, QString *error) override
    {
        if (QPrinterInfo::availablePrinters().isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
            if (error)
                *error = QStringLiteral("Няма настроен принтер.");
            return false;
        }
        if (m_chosen) {
            const std::unique_ptr<QPrinter> printer = std::move(m_chosen);
            printer->setDocName(rep.name);
            return report::printPages(rep.prepared, *printer, error);
        }
        return report::printReport(rep, QApplication::activeWindow(), error);
    }
    bool choosePrinter() override
    {
        m_chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dlg(m_chosen.get(), QApplication::activeWindow());
        if (dlg.exec() == QDialog::Accepted)
            return true;
        m_chosen.reset();
        return false;
    }
    QString askPdfFileName(const QString &proposedPath, const QString &caption) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposedPath,
                                            QStringLiteral("Adobe PDF файл (*.pdf)"));
    }

private:
    std::unique_ptr<QPrinter> m_chosen;
};

DialogOutput g_dialogs;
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
        if (u < 32 || u == 127 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("_");
    return out;
}

PrintResult PrintDocument(const Document &doc, TBrisolType ADocType, int AMode, TPrintLanguage ALanguage,
                          bool AWithPrices, const PrintChoice &choice, QString *failure)
{
    PrintResult result;
    const int n = copyCount(choice);
    SystemOptions.PrintCopies = static_cast<unsigned char>(n);
    TDocPrint print;
    print.FOriginal = (AMode & 1) != 0;
    print.FLanguage = ALanguage;
    print.FWithPrices = AWithPrices;
    report::Report &rep = *DocReport;

    const auto fill = [&] {
        print.FRows.clear();
        return print.Execute(ADocType, doc);
    };
    const bool copiesOnly = (AMode & 1) == 0;
    const bool both = (AMode & 3) == 3;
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

    rep.options.showPrintDialog = choice.dialogBeforePrint && !choice.printerChosen;
    if (choice.direct) {
        QString error;
        result.done = reportOutput().print(rep, &error);
        const QString message = result.done ? QString() : report::PrintFailureText(error);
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
    const QString old = QLatin1Char('-') + DocumentNumber10(from) + QLatin1Char('-');
    const qsizetype at = name.indexOf(old);
    if (at < 0)
        return path;
    name.replace(at, old.size(), QLatin1Char('-') + DocumentNumber10(to) + QLatin1Char('-'));
    return file.dir().filePath(name);
}

QString AskPdfPath(const Document &doc, TBrisolType ADocType, int AMode)
{
    return askPdfPathFor(ProposedPdfFileName(doc, ADocType, AMode), PdfDialogCaption);
}

QString PdfNotWrittenText(const QString &path, const QString &error)
{
    return QStringLiteral("Файлът не беше записан: ") + QDir::toNativeSeparators(path) + QStringLiteral("\n") + error;
}

PrintResult ExportDocumentPDF(const Document &doc, TBrisolType ADocType, int AMode, TPrintLanguage ALanguage,
                              const QString &chosenPath, QString *failure, bool staged)
{
    PrintResult result;
    TDocPrint print;
    print.FLanguage = ALanguage;
    report::Report &rep = *DocReport;
    rep.prepared = {};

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
    if (AMode == 3)
        pdf.fileName = ProposedPdfFileName(doc, ADocType, AMode);
    pdf.exportTitle = PdfDialogCaption;
    if (pdf.title.isEmpty())
        pdf.title = rep.name;

    const QString path = chosenPath.isEmpty() ? askPdfPathFor(pdf.fileName, pdf.exportTitle) : chosenPath;
    if (path.isEmpty())
        return result;
    QString error;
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
    result.pdfFile = std::move(file);
    return result;
}
