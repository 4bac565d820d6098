#include "printing/printcommands.h"

#include "foundation/messages.h"
#include "foundation/texthelpers.h"
#include "printing/docprint.h"
#include "printing/report/preview.h"
#include "workspace/document.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

class ProgramOutput : public DocumentOutput {
public:
    void preview(report::Report &rep, const report::PdfSettings &pdf) override
    {
        report::ReportPreview dialog(rep, &pdf, QApplication::activeWindow());
        dialog.exec();
    }
    QString pdfFileName(const QString &proposed) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), u"Запис в PDF"_s,
                                            QDir(GetDesktopFolder()).filePath(proposed), u"Adobe PDF файл (*.pdf)"_s);
    }
};

DocumentOutput *g_output = nullptr;

// Fills and prepares the original, the copy, or both one after the other (the copy
// from a new sheet). False when a fill stopped.
bool fillAndPrepare(TDocPrint &print, const Document &doc, TBrisolType kind, int mode)
{
    if ((mode & pmOriginalAndCopy) == pmOriginalAndCopy) {
        print.FOriginal = true;
        if (!print.Execute(kind, doc))
            return false;
        DocReport->prepare(true);
        print.FRows.clear();
        print.FOriginal = false;
        if (!print.Execute(kind, doc))
            return false;
        DocReport->page.printOnPreviousPage = false;
        DocReport->prepare(false);
        return true;
    }
    print.FOriginal = (mode & pmOriginal) != 0;
    if (!print.Execute(kind, doc))
        return false;
    DocReport->prepare(true);
    return true;
}

} // namespace

DocumentOutput &documentOutput()
{
    static ProgramOutput program;
    return g_output ? *g_output : program;
}

void setDocumentOutput(DocumentOutput *output)
{
    g_output = output;
}

bool PrintDocument(const Document &doc, TBrisolType kind, int mode, TPrintLanguage language, bool withPrices,
                   QString *receiver)
{
    TDocPrint print;
    print.FLanguage = language;
    print.FWithPrices = withPrices;
    if (!fillAndPrepare(print, doc, kind, mode))
        return false;
    if (receiver)
        *receiver = print.FReceiver;
    documentOutput().preview(*DocReport, *print.FPDFExport);
    return true;
}

bool ExportDocumentPDF(const Document &doc, TBrisolType kind, int mode, TPrintLanguage language, QString *receiver)
{
    TDocPrint print;
    print.FLanguage = language;
    if (!fillAndPrepare(print, doc, kind, mode))
        return false;
    if (receiver)
        *receiver = print.FReceiver;
    if ((mode & pmOriginalAndCopy) == pmOriginalAndCopy) {
        // One file with both: its name says neither.
        QString key;
        DocTypeFileKey(kind, key);
        print.FPDFExport->fileName = key + u'-' + DocumentNumber10(doc.number) + u'-' + doc.date + u'-' + doc.client.eik + u".pdf"_s;
    }
    print.FPDFExport->exportTitle = u"Запис в PDF"_s;
    print.FPDFExport->defaultFolder = GetDesktopFolder();
    QString path = documentOutput().pdfFileName(print.FPDFExport->fileName);
    if (path.isEmpty())
        return false;
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    QString error;
    if (!report::writePdf(DocReport->prepared, *print.FPDFExport, path, &error)) {
        ShowSysMessage(u"Файлът не може да бъде записан: %1"_s.arg(error));
        return false;
    }
    return true;
}
