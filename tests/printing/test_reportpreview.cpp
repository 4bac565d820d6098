// The preview window and printing on paper.
#include "printing/docprint.h"
#include "printing/report/preview.h"
#include "printing/report/printout.h"
#include "reportfixture.h"
#include "support/recordingsink.h"
#include "support/testlocale.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The first slot drives the preview only through its named child widgets and actions, and through
// the askFileName and printHandler hooks. The second slot compares paper output with the exported
// file for a barcode that is not printable.
class TestReportPreview : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Rasterises the first page at 300 dpi, then decodes it. The same QProcess runs both tools one
    // after the other, so only zbarimg's standard output is returned. Each tool gets up to 60
    // seconds.
    static QString zbar(const QString &pdf, const QString &png)
    {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                            QStringLiteral("-singlefile"), pdf, png});
        p.waitForFinished(60000);
        p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }

    void pagesZoomAndSave()
    {
        // The sink collects the messages raised during the slot. It must stay empty at the end, so
        // navigating, saving and printing raise none.
        RecordingMessageSink sink;
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        // Sixty rows make the prepared report span at least two pages, which the navigation checks
        // need.
        fixture::fillInvoice(p, 60);
        // Save offers this name as the proposed file name.
        p.FPDFExport->fileName = QStringLiteral("invoice-0000000123-05.03.2026-123456789-original.pdf");
        DocReport->prepare();
        const int pages = int(DocReport->prepared.pages.size());
        QVERIFY(pages >= 2);

        report::ReportPreview preview(*DocReport, p.FPDFExport);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("/ %1").arg(pages));
        QCOMPARE(preview.zoom(), 1.0);
        QCOMPARE(preview.findChild<QComboBox *>(QStringLiteral("cbZoom"))->currentText(), QStringLiteral("100%"));

        // currentPage() counts from 0, while the spin box counts from 1, so the second page shows
        // as 2.
        preview.findChild<QAction *>(QStringLiteral("actNextPage"))->trigger();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(preview.findChild<QSpinBox *>(QStringLiteral("sbPage"))->value(), 2);
        preview.findChild<QAction *>(QStringLiteral("actLastPage"))->trigger();
        QCOMPARE(preview.currentPage(), pages - 1);
        // Next on the last page stays there and does not wrap around.
        preview.findChild<QAction *>(QStringLiteral("actNextPage"))->trigger();
        QCOMPARE(preview.currentPage(), pages - 1);
        preview.findChild<QAction *>(QStringLiteral("actFirstPage"))->trigger();
        QCOMPARE(preview.currentPage(), 0);

        auto *zoomBox = preview.findChild<QComboBox *>(QStringLiteral("cbZoom"));
        zoomBox->setCurrentIndex(zoomBox->findText(QStringLiteral("200%")));
        QCOMPARE(preview.zoom(), 2.0);
        QWidget *view = preview.findChild<QWidget *>(QStringLiteral("pagesView"));
        // 210 mm is the A4 width. At 96 dpi that is 210*96/25.4 ≈ 793.7 px, doubled for 200% ≈
        // 1587.4 px, and the 0.95 factor allows about 1508 px.
        QVERIFY(view->width() > 2 * 210 * view->logicalDpiX() / 25.4 * 0.95);
        const QPixmap shot = preview.grab(); // paints the visible pages
        if (!qEnvironmentVariableIsEmpty("ZENTAVOR_KEEP_PDF"))
            shot.save(qEnvironmentVariable("ZENTAVOR_KEEP_PDF") + QStringLiteral("/preview.png"));

        QString proposed;
        // The hook replaces the file dialog. It receives the proposed name and returns a path
        // without an extension, and the check below expects ".pdf" to be added.
        preview.askFileName = [&](const QString &name) {
            proposed = name;
            return m_dir.filePath(QStringLiteral("saved"));
        };
        preview.findChild<QAction *>(QStringLiteral("actSavePdf"))->trigger();
        QCOMPARE(proposed, QStringLiteral("invoice-0000000123-05.03.2026-123456789-original.pdf"));
        QFile saved(m_dir.filePath(QStringLiteral("saved.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.read(5) == "%PDF-");

        int printed = 0;
        // The hook replaces real printing. It receives the report that would be printed, and
        // returning true reports success.
        preview.printHandler = [&](const report::Report &r) {
            printed = int(r.prepared.pages.size());
            return true;
        };
        preview.findChild<QAction *>(QStringLiteral("actPrint"))->trigger();
        QCOMPARE(printed, pages);
        QVERIFY(sink.messages.isEmpty());
    }

    void englishBarcodeStaysOffPaper()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("pdftoppm or zbarimg is not installed");
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_EN_BARCODE_2")));
        fixture::fillInvoice(p, 1, true);
        DocReport->prepare();

        // On paper (a printer writing to a file) the barcode is left out ...
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString paper = m_dir.filePath(QStringLiteral("paper.pdf"));
        printer.setOutputFileName(paper);
        QString error;
        // printPages lays out the already prepared pages on the printer and fills error on
        // failure.
        QVERIFY2(report::printPages(DocReport->prepared, printer, &error), qPrintable(error));
        // The printed file must decode to no CODE-128 symbol at all.
        QVERIFY(!zbar(paper, m_dir.filePath(QStringLiteral("paper"))).contains(QLatin1String("CODE-128")));

        // ... while the exported file keeps it.
        const QString file = m_dir.filePath(QStringLiteral("file.pdf"));
        // The same prepared report is exported here, so any difference comes only from paper
        // versus file output.
        QVERIFY(report::writePdf(DocReport->prepared, *p.FPDFExport, file, &error));
        QVERIFY(zbar(file, m_dir.filePath(QStringLiteral("file"))).contains(QLatin1String("CODE-128:3800000001")));
    }
};

QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
