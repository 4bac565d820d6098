// The PDF file written from a filled invoice, checked with the poppler, qpdf and zbar
// tools as a reader of the file would see it.
#include "printing/docprint.h"
#include "printing/report/pdfexport.h"
#include "support/externaltool.h"
#include "support/recordingsink.h"
#include "reportfixture.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include <QTemporaryDir>
#include <QtTest>

using externaltool::have;
using externaltool::Run;
using externaltool::run;

class TestReportPdf : public QObject {
    Q_OBJECT

    // Writes a filled invoice of `rows` rows from `name` into the temporary folder.
    QString writeInvoice(const QString &name, int rows, bool english = false)
    {
        TDocPrint p;
        if (!p.LoadTemplate(name))
            return {};
        fixture::fillInvoice(p, rows, english);
        p.FPDFExport->title = QStringLiteral("Фактура № 0000000123 от Алфа Търговия ЕООД");
        p.FPDFExport->subject = QStringLiteral("PDF invoice за Бета Консулт ООД");
        DocReport->prepare();
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        if (!report::writePdf(DocReport->prepared, *p.FPDFExport, path, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        // When this environment variable is set, the PDF is also copied into the folder it names
        // so a person can open it. The old copy is removed first because QFile::copy does not
        // overwrite an existing file.
        const QByteArray keep = qgetenv("ZENTAVOR_KEEP_PDF");
        if (!keep.isEmpty()) {
            QFile::remove(QString::fromLocal8Bit(keep) + QLatin1Char('/') + name + QStringLiteral(".pdf"));
            QFile::copy(path, QString::fromLocal8Bit(keep) + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        }
        return path;
    }

    // Every PDF and PNG the slots write goes into this one temporary folder. QTemporaryDir removes
    // the folder when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The locale is pinned before the report is created, so numbers and dates come out as the
        // expected strings assume, with a comma as the decimal mark, as in "2,50 лв.".
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }

    // Uses a forty-row invoice, so the checks cover a larger file than the three-row ones.
    void passesQpdfCheck()
    {
        if (!have("qpdf"))
            QSKIP("qpdf is not installed");
        const QString path = writeInvoice(QStringLiteral("REP_DOCUMENT_2"), 40);
        QVERIFY(!path.isEmpty());
        // A clean file must pass twice: qpdf exits with 0, and it prints its no-errors line.
        const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("No syntax or stream encoding errors")), qPrintable(r.out));
        // The viewer opens the first page fitted to its window.
        const Run root = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=trailer"), path});
        static const QRegularExpression rootRef(QStringLiteral("/Root (\\d+) 0 R"));
        const auto m = rootRef.match(root.out);
        QVERIFY2(m.hasMatch(), qPrintable(root.out));
        const Run catalog = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + m.captured(1), path});
        // The spacing must match qpdf's printed form exactly: a page reference followed by /Fit
        // inside the array.
        static const QRegularExpression fit(QStringLiteral("/OpenAction \\[ \\d+ 0 R /Fit \\]"));
        QVERIFY2(fit.match(catalog.out).hasMatch(), qPrintable(catalog.out));
    }

    void carriesTheDocumentInformation()
    {
        if (!have("pdfinfo"))
            QSKIP("pdfinfo is not installed");
        // Three rows are enough, because only the document information is read.
        const QString path = writeInvoice(QStringLiteral("REP_DOCUMENT_2"), 3);
        // "-enc UTF-8" makes pdfinfo print the Cyrillic values in UTF-8, so they can be compared
        // with the QString literals.
        const Run r = run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
        QCOMPARE(r.exitCode, 0);
        // The blanks after each label copy pdfinfo's column padding. "pts (A4)" is only the tail
        // of the page-size line, so the exact point figures before it are not checked.
        const QStringList expected = {
            QStringLiteral("Title:           Фактура № 0000000123 от Алфа Търговия ЕООД"),
            QStringLiteral("Subject:         PDF invoice за Бета Консулт ООД"),
            QStringLiteral("Author:          Норвел ЕООД"),
            QStringLiteral("Keywords:        фактура, фактуриране, програма, фактури, документи"),
            QStringLiteral("Creator:         https://www.zentavor.bg"),
            QStringLiteral("Producer:        https://www.norvel.bg"),
            QStringLiteral("Encrypted:       no"),
            QStringLiteral("pts (A4)"),
        };
        // Each line is searched for anywhere in the output, so the order of the fields does not
        // matter. On failure the whole output is printed.
        for (const QString &line : expected)
            QVERIFY2(r.out.contains(line), qPrintable(line + QStringLiteral("\n--- got:\n") + r.out));
        // The XMP metadata says the same, as PDF/A asks.
        const Run meta = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
        // The packet must open with the byte-order-mark character between single quotes.
        QVERIFY(meta.out.startsWith(QStringLiteral("<?xpacket begin='") + QChar(0xFEFF) + QLatin1Char('\'')));
        // The surrounding ">" and "<" make each value match only as the whole content of an
        // element, not as part of a longer string.
        for (const QString &part : {QStringLiteral(">Фактура № 0000000123 от Алфа Търговия ЕООД<"),
                                    QStringLiteral(">PDF invoice за Бета Консулт ООД<"), QStringLiteral("<rdf:li>Норвел ЕООД<"),
                                    QStringLiteral("<pdfaid:part>1</pdfaid:part>")})
            QVERIFY2(meta.out.contains(part), qPrintable(part + QStringLiteral("\n--- got:\n") + meta.out));
    }

    void embedsTheNarrowFont()
    {
        if (!have("pdffonts"))
            QSKIP("pdffonts is not installed");
        const QString path = writeInvoice(QStringLiteral("REP_DOCUMENT_2"), 3);
        const Run r = run(QStringLiteral("pdffonts"), {path});
        QCOMPARE(r.exitCode, 0);
        bool narrow = false;
        // Every output line that names the narrow font must show it as embedded. The flag is set
        // on the first such line, so the slot also fails if the font is not used at all.
        for (const QString &line : r.out.split(QLatin1Char('\n'))) {
            if (!line.contains(QLatin1String("LiberationSansNarrow")))
                continue;
            narrow = true;
            // name type encoding emb sub uni object ID
            const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Columns are counted from the right because the type column can hold blanks. In
            // "LiberationSansNarrow CID TrueType Identity-H yes yes yes 12 0" there are 9 tokens,
            // and token 9-5=4 is the "emb" column.
            QVERIFY2(cols.size() >= 6 && cols.at(cols.size() - 5) == QLatin1String("yes"), qPrintable(line));
        }
        QVERIFY2(narrow, qPrintable(r.out));
    }

    void textsStandInTheirBoxesOrder()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext is not installed");
        // "-layout" keeps the page positions, so the text order follows the page. "-" sends the
        // text to standard output.
        const QString path = writeInvoice(QStringLiteral("REP_DOCUMENT_2"), 40);
        const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        QCOMPARE(r.exitCode, 0);
        const QString t = r.out;
        // Top to bottom, and left to right within a line.
        const QStringList order = {
            QStringLiteral("ФАКТУРА - ОРИГИНАЛ"), QStringLiteral("ПОЛУЧАТЕЛ"), QStringLiteral("ДОСТАВЧИК"),
            QStringLiteral("Име: Бета Консулт ООД"), QStringLiteral("0000000123"), QStringLiteral("Име: Алфа Търговия ЕООД"),
            QStringLiteral("Дата на издаване: 05.03.2026 г."), QStringLiteral("НАИМЕНОВАНИЕ НА СТОКИТЕ / УСЛУГИТЕ"),
            QStringLiteral("Артикул 1"), QStringLiteral("2,50 лв."), QStringLiteral("Артикул 2"),
            QStringLiteral("Артикул 40"), QStringLiteral("Данъчна основа:"), QStringLiteral("СУМА ЗА ПЛАЩАНЕ:"),
            QStringLiteral("Стоката (услугата) е получена от:"), QStringLiteral("Документът е генериран от \"Зентавор\""),
        };
        // The search resumes after the end of the last match, so each string must appear later
        // than the one before it.
        qsizetype at = 0;
        for (const QString &s : order) {
            const qsizetype found = t.indexOf(s, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("\"%1\" not found after position %2\n%3").arg(s).arg(at).arg(t)));
            at = found + s.size();
        }
        // The row line: number, name, quantity, unit, price and sum on one text line.
        static const QRegularExpression row(QStringLiteral("\\n\\s*2\\s+Артикул 2\\s+2,00\\s+бр\\.\\s+5,00 лв\\.\\s+10,00 лв\\."));
        QVERIFY2(row.match(t).hasMatch(), qPrintable(t.left(3000)));
    }

    void barcodeRowDecodes()
    {
        if (!have("pdftoppm") || !have("zbarimg"))
            QSKIP("pdftoppm or zbarimg is not installed");
        // Uses the barcode template with a single row.
        const QString path = writeInvoice(QStringLiteral("REP_DOCUMENT_BARCODE_2"), 1);
        const QString png = m_dir.filePath(QStringLiteral("barcode"));
        // The page is rasterised at 300 dpi. "-singlefile" drops the page-number suffix, so the
        // image is written as png + ".png".
        const Run ppm = run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                                          QStringLiteral("-singlefile"), path, png});
        QCOMPARE(ppm.exitCode, 0);
        const Run z = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
        // With "-q", zbarimg prints only the decoded symbols, as TYPE:data.
        QVERIFY2(z.out.contains(QLatin1String("CODE-128:3800000001")), qPrintable(z.out));
    }
};

QTEST_MAIN(TestReportPdf)
#include "test_reportpdf.moc"
