#pragma once
// Printing and saving the open document: the fill, the prepared pages, then the preview
// or a PDF file. The preview and the save dialog sit behind one small seam so tests and
// other front ends can stand in for them.
#include "foundation/options.h"
#include "printing/report/pdfexport.h"
#include "printing/report/report.h"
#include "workspace/dockinds.h"

struct Document;

class DocumentOutput {
public:
    virtual ~DocumentOutput() = default;
    // Shows the prepared pages (modal); `pdf` proposes the name and metadata of a PDF
    // saved from there.
    virtual void preview(report::Report &rep, const report::PdfSettings &pdf) = 0;
    // The path the PDF file goes to, the proposed name offered; empty when cancelled.
    virtual QString pdfFileName(const QString &proposed) = 0;
};
// The seam in use: the program's preview window and save dialog unless one was installed.
DocumentOutput &documentOutput();
// Installs an output (not owned); nullptr puts the program's own back.
void setDocumentOutput(DocumentOutput *output);

// What the print modes hold: bit 0 the original, bit 1 the copy.
constexpr int pmOriginal = 1;
constexpr int pmCopy = 2;
constexpr int pmOriginalAndCopy = 3;

// Fills the document as the original, a copy or the original followed by a copy and
// shows it in the preview. *receiver gets the receiver as printed (an English print
// spells it in Latin letters). False when nothing was prepared; the user has been told.
bool PrintDocument(const Document &doc, TBrisolType kind, int mode, TPrintLanguage language, bool withPrices,
                   QString *receiver = nullptr);
// Fills the document the same way and writes it to a PDF file the user names. False
// when nothing was written (a cancelled dialog included).
bool ExportDocumentPDF(const Document &doc, TBrisolType kind, int mode, TPrintLanguage language,
                       QString *receiver = nullptr);
