#pragma once
// Writing prepared pages to a PDF file: Qt draws the pages, qpdf completes the document
// information and the viewer settings Qt cannot set.
#include "printing/report/prepared.h"

namespace report {

struct PdfSettings {
    QString fileName = QStringLiteral(".pdf"); // proposed name
    QString title;
    QString subject;
    QString author;
    QString keywords;
    QString creator;
    QString producer;
    QString defaultFolder;
    QString exportTitle;
    bool printBackground = true;
    bool embedFonts = true;
    bool printOptimized = true;
    bool pdfA = true;
    bool fitWindow = true;
    bool allowPrinting = true;
    bool showProgress = false;
};

// Renders all pages and replaces `path` only when the file is complete. False with
// *error set when drawing, finishing or writing fails.
bool writePdf(const PreparedReport &pages, const PdfSettings &settings, const QString &path,
              QString *error = nullptr);

// The same document as bytes (used by writePdf).
bool renderPdf(const PreparedReport &pages, const PdfSettings &settings, QByteArray &out,
               QString *error = nullptr);

} // namespace report
