// Prepares a 100-row invoice from the built-in Bulgarian template and writes its PDF.
//   report_bench OUT.pdf [ROWS] [TEMPLATE] [REPEAT]  the PDF, with the time of prepare and
//                                       write on stderr (the fastest of REPEAT runs in one process)
//   report_bench --fodt OUT.fodt [ROWS] the same invoice as a flat ODF text document, for
//                                       timing another office program on equal work
#include "../tests/printing/reportfixture.h"
#include "printing/docprint.h"
#include "printing/report/pdfexport.h"
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {

// Escapes <, >, & and quotes as entities, so row names and amounts can sit inside the XML text
// elements without breaking the document.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// Builds the paragraphs and the row table as one string, then places it in a flat ODF document
// whose styles are declared inline, and writes it as UTF-8. Returns false if the file cannot be
// opened or no byte was written.
bool writeFodt(const QString &path, int rows)
{
    QString body;
    // The style names passed here and to cell (Title, P, R, H) must match the automatic styles
    // declared in the document text below, or the office program falls back to its defaults.
    auto para = [&](const QString &style, const QString &text) {
        body += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>\n").arg(style, esc(text));
    };
    // Every cell gets the bordered cell style C, and its paragraph the given style. The caller
    // opens and closes the surrounding table-row itself.
    auto cell = [&](const QString &style, const QString &text) {
        body += QStringLiteral("<table:table-cell table:style-name=\"C\" office:value-type=\"string\">"
                               "<text:p text:style-name=\"%1\">%2</text:p></table:table-cell>")
                    .arg(style, esc(text));
    };
    para(QStringLiteral("Title"), QStringLiteral("ФАКТУРА - ОРИГИНАЛ   № 0000000123"));
    for (const char *line : {"ПОЛУЧАТЕЛ: Бета Консулт ООД, гр. Пловдив, бул. Марица 12, ЕИК 123456789",
                             "ДОСТАВЧИК: Алфа Търговия ЕООД, гр. София, ул. Витоша 1, ЕИК 987654321",
                             "Дата на издаване: 05.03.2026 г.   Място на сделката: гр. София"})
        para(QStringLiteral("P"), QString::fromUtf8(line));
    // Six repeated columns match the six header cells and the six cells written for each row. The
    // header row is kept apart in table-header-rows.
    body += QStringLiteral("<table:table table:name=\"Rows\" table:style-name=\"T\">"
                           "<table:table-column table:number-columns-repeated=\"6\"/>\n"
                           "<table:table-header-rows><table:table-row>");
    for (const char *h : {"№", "НАИМЕНОВАНИЕ НА СТОКИТЕ / УСЛУГИТЕ", "КОЛ-ВО", "МЯРКА", "ЕД. ЦЕНА", "СТОЙНОСТ"})
        cell(QStringLiteral("H"), QString::fromUtf8(h));
    body += QStringLiteral("</table:table-row></table:table-header-rows>\n");
    double total = 0;
    for (int i = 0; i < rows; ++i) {
        // The quantity cycles 1 to 4 and the price grows by 2.5 per row. For example, i = 5 gives
        // quantity 2 and price 15.00, so that row is worth 30.00.
        const double qty = i % 4 + 1, price = (i + 1) * 2.5;
        total += qty * price;
        body += QStringLiteral("<table:table-row>");
        cell(QStringLiteral("P"), QString::number(i + 1));
        cell(QStringLiteral("P"), fixture::rowName(i));
        cell(QStringLiteral("R"), fixture::money(qty));
        cell(QStringLiteral("P"), QStringLiteral("бр."));
        cell(QStringLiteral("R"), fixture::money(price) + QStringLiteral(" лв."));
        cell(QStringLiteral("R"), fixture::money(qty * price) + QStringLiteral(" лв."));
        body += QStringLiteral("</table:table-row>\n");
    }
    body += QStringLiteral("</table:table>\n");
    // The totals come from the unrounded sum of the rows. With two rows, 1 × 2.5 + 2 × 5 = 12.50,
    // so VAT is 2.50 and the sum to pay is 15.00.
    para(QStringLiteral("P"), QStringLiteral("Данъчна основа: %1 лв.").arg(fixture::money(total)));
    para(QStringLiteral("P"), QStringLiteral("ДДС (20%): %1 лв.").arg(fixture::money(total * 0.2)));
    para(QStringLiteral("P"), QStringLiteral("СУМА ЗА ПЛАЩАНЕ: %1 лв.").arg(fixture::money(total * 1.2)));
    para(QStringLiteral("P"), QStringLiteral("Стоката (услугата) е получена от: Иван Петров      Съставител на документа: Мария Георгиева"));

    // The whole body goes in at %1. The page layout PL sets A4 with 15 mm side margins and 5 mm
    // top and bottom margins, and the Standard master page uses it.
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
        "<office:font-face-decls><style:font-face style:name=\"Liberation Sans Narrow\" "
        "svg:font-family=\"'Liberation Sans Narrow'\" xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"/>"
        "</office:font-face-decls>\n"
        "<office:automatic-styles>"
        "<style:page-layout style:name=\"PL\"><style:page-layout-properties fo:page-width=\"210mm\" fo:page-height=\"297mm\" "
        "fo:margin-left=\"15mm\" fo:margin-right=\"15mm\" fo:margin-top=\"5mm\" fo:margin-bottom=\"5mm\"/></style:page-layout>"
        "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties style:width=\"180mm\"/></style:style>"
        "<style:style style:name=\"C\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"0.26mm solid #000000\"/></style:style>"
        "<style:style style:name=\"P\" style:family=\"paragraph\"><style:text-properties style:font-name=\"Liberation Sans Narrow\" fo:font-size=\"10pt\"/></style:style>"
        "<style:style style:name=\"R\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/>"
        "<style:text-properties style:font-name=\"Liberation Sans Narrow\" fo:font-size=\"10pt\"/></style:style>"
        "<style:style style:name=\"H\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties style:font-name=\"Liberation Sans Narrow\" fo:font-size=\"9pt\" fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"Title\" style:family=\"paragraph\"><style:text-properties style:font-name=\"Liberation Sans Narrow\" "
        "fo:font-size=\"17pt\" fo:font-weight=\"bold\"/></style:style>"
        "</office:automatic-styles>\n"
        "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"PL\"/></office:master-styles>\n"
        "<office:body><office:text>\n%1</office:text></office:body></office:document>\n").arg(body);
    QFile f(path);
    // Any positive byte count counts as written.
    return f.open(QIODevice::WriteOnly) && f.write(doc.toUtf8()) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Dropping the program name leaves args[0] as either --fodt or the PDF path.
    const QStringList args = app.arguments().mid(1);
    // A row count that is not a number gives toInt() == 0, so the table has only its header.
    if (args.size() >= 2 && args[0] == QLatin1String("--fodt"))
        return writeFodt(args[1], args.size() > 2 ? args[2].toInt() : 100) ? 0 : 1;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: report_bench OUT.pdf [ROWS] [TEMPLATE] | --fodt OUT.fodt [ROWS]\n");
        return 2;
    }
    // With no ROWS or TEMPLATE given, it prepares 100 rows with the REP_DOCUMENT_2 template.
    const int rows = args.size() > 1 ? args[1].toInt() : 100;
    const QString name = args.size() > 2 ? args[2] : QStringLiteral("REP_DOCUMENT_2");
    // Set before the report is created and filled, so every amount formatted in the run uses the
    // Bulgarian decimal comma and no group separator.
    QLocale bg(QLocale::Bulgarian, QLocale::Bulgaria);
    bg.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(bg);
    // Values below 1, and values that are not numbers, still give one run.
    const int repeat = args.size() > 3 ? std::max(1, args[3].toInt()) : 1;
    // The report object is created once before all the runs and freed after them, so each run
    // prepares the same DocReport again.
    CreateDocReport();
    // Stays 1 if the first template load fails. A run that fails after an earlier success leaves
    // the 0 that success set, except when the PDF write fails, which sets 1 again.
    int rc = 1;
    qint64 bestPrepare = -1, bestTotal = -1;
    size_t pages = 0;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        // Each run is timed from loading the template through writing the PDF. The prepare time is
        // read before the write starts.
        t.start();
        TDocPrint p;
        if (!p.LoadTemplate(name))
            break;
        // Templates with _EN_ in their name get the English fill.
        fixture::fillInvoice(p, rows, name.contains(QLatin1String("_EN_")));
        p.FPDFExport->title = QStringLiteral("Фактура № 0000000123 от Алфа Търговия ЕООД");
        p.FPDFExport->subject = QStringLiteral("PDF invoice за Бета Консулт ООД");
        DocReport->prepare();
        const qint64 prepared = t.elapsed();
        QString error;
        // Every run writes to the same path, so the file left behind comes from the last
        // successful run.
        if (!report::writePdf(DocReport->prepared, *p.FPDFExport, args[0], &error)) {
            std::fprintf(stderr, "PDF not written: %s\n", qPrintable(error));
            rc = 1;
            break;
        }
        const qint64 total = t.elapsed();
        pages = DocReport->prepared.pages.size();
        // The run with the lowest total wins, and bestPrepare is that run's prepare time, not the
        // lowest prepare time on its own.
        if (bestTotal < 0 || total < bestTotal) {
            bestTotal = total;
            bestPrepare = prepared;
        }
        rc = 0;
    }
    // Nothing is printed when the loop ended on a failure that left rc at 1.
    if (rc == 0)
        std::fprintf(stderr, "%d rows, %zu pages: prepare %lld ms, prepare + PDF %lld ms\n", rows, pages,
                     qint64(bestPrepare), qint64(bestTotal));
    FreeDocReport();
    return rc;
}
