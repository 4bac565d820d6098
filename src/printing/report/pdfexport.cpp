/*
 * Produces the PDF bytes of prepared pages in two passes. QPdfWriter first draws every page
 * through renderPage at 1200 dpi into a memory buffer. qpdf then reopens those bytes, fills the
 * document information dictionary and, when asked, an open action that fits the first page, and
 * writes the final document to memory. The XMP handed to Qt is built from the same settings, so
 * both copies of the metadata agree. writePdf only passes the finished bytes to
 * writeFileAtomically.
 */
#include "printing/report/pdfexport.h"
#include "foundation/textfile.h"
#include "printing/report/renderer.h"
#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QPdfWriter>
#include <QTimeZone>
// qpdf 11: only the std::shared_ptr interfaces, no PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace report {

namespace {

// Dots per inch of the PDF writer; renderPage receives 1200 / 25.4, about 47.24 dots per mm.
constexpr int kResolution = 1200;

// Escapes &, <, > and double quotes, which is enough for text inside XMP elements.
QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// XMP that says what the document information says, as PDF/A asks.
QByteArray xmpMetadata(const PdfSettings &s, const QString &xmpDate)
{
    QString x;
    // The packet header carries U+FEFF in its begin attribute, as the XMP packet wrapper requires.
    x += QStringLiteral("<?xpacket begin='") + QChar(0xFEFF) + QStringLiteral("' id='W5M0MpCehiHzreSzNTczkc9d'?>\n");
    x += QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                        "<dc:format>application/pdf</dc:format>\n"
                        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                        "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%3</rdf:li></rdf:Alt></dc:description>\n"
                        "</rdf:Description>\n")
             .arg(xmlEscaped(s.title), xmlEscaped(s.author), xmlEscaped(s.subject));
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                        "<pdf:Keywords>%1</pdf:Keywords>\n<pdf:Producer>%2</pdf:Producer>\n"
                        "</rdf:Description>\n")
             .arg(xmlEscaped(s.keywords), xmlEscaped(s.producer));
    // The multi-argument arg() replaces every %2, so the create date and the modify date are the
    // same string.
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                        "<xmp:CreatorTool>%1</xmp:CreatorTool>\n<xmp:CreateDate>%2</xmp:CreateDate>\n"
                        "<xmp:ModifyDate>%2</xmp:ModifyDate>\n</rdf:Description>\n")
             .arg(xmlEscaped(s.creator), xmpDate);
    // Part 1, conformance B matches the PdfVersion_A1b that the writer is given when pdfA is set.
    if (s.pdfA)
        x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                            "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
                            "</rdf:Description>\n");
    x += QStringLiteral("</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return x.toUtf8();
}

QPDFObjectHandle pdfText(const QString &s)
{
    return QPDFObjectHandle::newUnicodeString(s.toStdString());
}

} // namespace

bool renderPdf(const PreparedReport &pages, const PdfSettings &s, QByteArray &out, QString *error)
{
    out.clear();
    const QDateTime now = QDateTime::currentDateTime();
    // offsetFromUtc is in seconds. For example, UTC+2 gives 120 minutes and "+02:00", and UTC−3:30
    // gives −210 and "-03:30"; UTC itself gives "Z".
    const int offsetMin = now.offsetFromUtc() / 60;
    const QString tz = offsetMin == 0 ? QStringLiteral("Z")
                                      : QStringLiteral("%1%2:%3").arg(offsetMin < 0 ? '-' : '+')
                                            .arg(qAbs(offsetMin) / 60, 2, 10, QLatin1Char('0'))
                                            .arg(qAbs(offsetMin) % 60, 2, 10, QLatin1Char('0'));
    const QString xmpDate = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + tz;
    QString pdfDate = QStringLiteral("D:") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
    // The PDF date form writes the offset as +HH'mm': "+02:00" becomes tz.left(3) "+02", then
    // '00', then a closing quote.
    pdfDate += offsetMin == 0 ? QStringLiteral("Z") : tz.left(3) + QLatin1Char('\'') + tz.right(2) + QLatin1Char('\'');

    // The writer lives in the inner block, so it is gone before buffer.data() is read below.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(s.pdfA ? QPagedPaintDevice::PdfVersion_A1b : QPagedPaintDevice::PdfVersion_1_6);
        writer.setResolution(kResolution);
        writer.setTitle(s.title);
        writer.setCreator(s.creator);
        writer.setDocumentXmpMetadata(xmpMetadata(s, xmpDate));
        // The first page's size must be set before begin(), which opens that page. An empty report
        // falls back to 210 × 297 mm and still yields a document.
        const QSizeF first = pages.pages.empty() ? QSizeF(210, 297) : pages.pages.front().size;
        writer.setPageSize(QPageSize(first, QPageSize::Millimeter));
        // Zero margins put the painter's origin at the sheet's corner, where PreparedItem boxes
        // are measured from.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("cannot start the PDF writer");
            return false;
        }
        for (size_t i = 0; i < pages.pages.size(); ++i) {
            if (i > 0) {
                // Each later page gets its own size before newPage(), so pages of mixed sizes keep
                // their sheets.
                writer.setPageSize(QPageSize(pages.pages[i].size, QPageSize::Millimeter));
                writer.newPage();
            }
            renderPage(painter, pages.pages[i], kResolution / 25.4, RenderTarget::File);
        }
        painter.end();
    }

    // qpdf reports failures by throwing; every std::exception becomes false with its text in
    // *error.
    try {
        QPDF pdf;
        // Only warnings are silenced; errors still throw into the catch below.
        pdf.setSuppressWarnings(true);
        const QByteArray &raw = buffer.data();
        pdf.processMemoryFile("report.pdf", raw.constData(), size_t(raw.size()));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // When Qt's trailer has no Info dictionary, an indirect one is created and linked, so the
        // keys below always have a home.
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        // Every key is overwritten, even with an empty string, so the dictionary mirrors the
        // settings exactly.
        info.replaceKey("/Title", pdfText(s.title));
        info.replaceKey("/Subject", pdfText(s.subject));
        info.replaceKey("/Author", pdfText(s.author));
        info.replaceKey("/Keywords", pdfText(s.keywords));
        info.replaceKey("/Creator", pdfText(s.creator));
        info.replaceKey("/Producer", pdfText(s.producer));
        // The date is plain ASCII, so it is written as a byte string rather than a Unicode one.
        info.replaceKey("/CreationDate", QPDFObjectHandle::newString(pdfDate.toStdString()));
        info.replaceKey("/ModDate", QPDFObjectHandle::newString(pdfDate.toStdString()));
        QPDFObjectHandle root = pdf.getRoot();
        auto all = QPDFPageDocumentHelper(pdf).getAllPages();
        // [first page, /Fit] makes the viewer open on page one, fitted to the window; this needs
        // at least one page.
        if (s.fitWindow && !all.empty()) {
            QPDFObjectHandle action = QPDFObjectHandle::newArray();
            action.appendItem(all.front().getObjectHandle());
            action.appendItem(QPDFObjectHandle::newName("/Fit"));
            root.replaceKey("/OpenAction", action);
        }
        QPDFWriter w(pdf);
        // Output goes to memory and is copied into `out`, which was cleared at the start, so a
        // failure leaves it empty.
        w.setOutputMemory();
        w.write();
        auto buf = w.getBufferSharedPointer();
        out = QByteArray(reinterpret_cast<const char *>(buf->getBuffer()), qsizetype(buf->getSize()));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

bool writePdf(const PreparedReport &pages, const PdfSettings &settings, const QString &path, QString *error)
{
    QByteArray bytes;
    if (!renderPdf(pages, settings, bytes, error))
        return false;
    // Nothing touches `path` unless the whole document was built.
    return writeFileAtomically(path, bytes, error);
}

} // namespace report
