#pragma once
// The print and PDF commands of the open document: original, copy, or original followed
// by copies, previewed or printed, or saved as one PDF file. The window validates and
// numbers the document first; these only fill, prepare and hand the pages on.
#include "foundation/options.h"
#include "document/dockinds.h"

#include <QString>

#include <memory>

class StagedFile;
struct Document;
namespace report {
class Report;
struct PdfSettings;
}

// Where prepared pages go. The program shows Qt's preview, printer and save dialogs; a
// test installs a recorder so nothing waits for a person.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // The modal preview of the prepared pages.
    virtual void preview(report::Report &rep, const report::PdfSettings *pdf) = 0;
    // Prints the prepared pages, after the printer dialog when the report's options ask
    // for it. False with *error empty when the user cancelled, set when printing failed.
    virtual bool print(report::Report &rep, QString *error) = 0;
    // The save dialog for a PDF file: the chosen path, or empty when cancelled.
    virtual QString askPdfFileName(const QString &proposedPath, const QString &caption) = 0;
    // The printer dialog, asked before the document is committed: false when the user
    // cancels. The next print() goes to the printer chosen here without asking again.
    virtual bool choosePrinter() { return true; }
    // Looks up, before the document is committed and its counter locked, the printer the
    // next print() goes to: the one chosen in the printer dialog, else the default one.
    // Every wait on the print server is bounded. False with *error set, as the user is
    // told, when the server does not answer or the printer is missing or takes no jobs.
    virtual bool findPrinter(QString *error)
    {
        Q_UNUSED(error);
        return true;
    }
};

// The output in use; Qt's dialogs when none was installed.
ReportOutput &reportOutput();
// Installs an output (not owned); nullptr puts the dialogs back.
void setReportOutput(ReportOutput *output);

// What the print menu says at the moment of the command.
struct PrintChoice {
    int copies = 1;             // as stored: 1 to 255 (the menu offers 1 to 5)
    bool dialogBeforePrint = false;
    bool direct = false;        // print without preview
    bool printerChosen = false; // the printer dialog was answered already (choosePrinter)
};

// The result of a print or PDF command. `receiver` is the receiver as the print wrote it
// (an English print transliterates it; the window keeps that spelling).
struct PrintResult {
    bool done = false;          // pages went to the preview, the printer or a file
    QString receiver;
    QString pdfPath;            // the file written by a PDF command
    // A staged PDF command: the file written beside `pdfPath`, put in place by its commit.
    std::shared_ptr<StagedFile> pdfFile;
};

// AMode: 1 the original, 2 copies, 3 the original followed by copies. A print that
// fails is said in a message, or in *error when given (nothing is shown then).
PrintResult PrintDocument(const Document &doc, TBrisolType ADocType, int AMode, TPrintLanguage ALanguage,
                          bool AWithPrices, const PrintChoice &choice, QString *error = nullptr);
// AMode: 1 the original, 2 a copy, 3 the original and one copy in one file. `path` is
// the file chosen beforehand (AskPdfPath); empty: the save dialog asks for it here. A file
// that cannot be written is said in a message, or in *error when given. `staged`: the file
// is written beside its target and left there (PrintResult::pdfFile) for the caller to put
// in place once the document is stored; an earlier file of that name stays until then.
PrintResult ExportDocumentPDF(const Document &doc, TBrisolType ADocType, int AMode, TPrintLanguage ALanguage,
                              const QString &path = QString(), QString *error = nullptr, bool staged = false);

// What the user is told of a PDF file that could not be written (or put in place).
QString PdfNotWrittenText(const QString &path, const QString &error);

// The file name proposed for the PDF of a document: kind, number of ten digits, date and
// client identifier, and for an invoice "-original" or "-copy" unless both go in one file.
QString ProposedPdfFileName(const Document &doc, TBrisolType ADocType, int AMode);
// `path` chosen for the PDF of document number `from`, now named for number `to`: the
// ten-digit number in the file's name (as the proposed name carries it) is replaced.
// A name without that number is kept.
QString PdfPathForNumber(const QString &path, const QString &from, const QString &to);
// The save dialog for that file, opening in the desktop folder: the chosen path (with
// ".pdf" added when missing), or empty when the user cancels.
QString AskPdfPath(const Document &doc, TBrisolType ADocType, int AMode);

// The proposed PDF file name: a name typed into the document can carry neither a folder
// nor characters that file systems refuse; they become "_".
QString SafePdfFileName(const QString &name);
