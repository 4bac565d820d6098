// The window's print and PDF buttons print the open document through the fill; the
// preview and the save dialog are stood in for by a recorder.
#include "docfixture.h"
#include "printing/docprint.h"
#include "printing/printcommands.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "workspace/frmdocument.h"
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

class RecordingOutput : public ReportOutput {
public:
    RecordingOutput() { setReportOutput(this); }
    ~RecordingOutput() override { setReportOutput(nullptr); }
    void preview(report::Report &rep, const report::PdfSettings *pdf) override
    {
        ++previews;
        pages = int(rep.prepared.pages.size());
        titles.clear();
        for (const auto *item : rep.prepared.itemsNamed(u"memInvoiceType"_s))
            titles << item->text;
        names.clear();
        for (const auto *item : rep.prepared.itemsNamed(u"memAName"_s))
            names << item->text;
        pdfTitle = pdf ? pdf->title : QString();
    }
    bool print(report::Report &, QString *) override { return false; }
    QString askPdfFileName(const QString &proposed, const QString &) override
    {
        proposals << QFileInfo(proposed).fileName();
        return answer;
    }
    int previews = 0;
    int pages = 0;
    QStringList titles;
    QStringList names;
    QString pdfTitle;
    QStringList proposals;
    QString answer;
};

} // namespace

class TestPrintButtons : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> m_data;
    std::unique_ptr<RecordingMessageSink> m_sink;
    std::unique_ptr<RecordingOutput> m_output;
    std::unique_ptr<TfrmDocument> m_window;

    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }
    void init()
    {
        m_data = std::make_unique<TempDataFolder>();
        m_sink = std::make_unique<RecordingMessageSink>();
        m_output = std::make_unique<RecordingOutput>();
        m_window = std::make_unique<TfrmDocument>();
        docfixture::setCompany();
        m_window->setDocument(docfixture::invoice());
        // The fixture's client identifier is no valid one; these tests are about printing.
        OptionFlags.CheckClientNumber = false;
        m_sink->messages.clear();
    }
    void cleanup()
    {
        m_window.reset();
        m_output.reset();
        m_sink.reset();
        m_data.reset();
    }

    void printButtonsPreviewTheFilledDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("titles");
        QTest::addRow("original") << u"btnPrint"_s << QStringList{u"ФАКТУРА - ОРИГИНАЛ"_s};
        QTest::addRow("copy") << u"btnPrintCopy"_s << QStringList{u"ФАКТУРА - КОПИЕ"_s};
        QTest::addRow("both") << u"btnPrintBoth"_s << QStringList{u"ФАКТУРА - ОРИГИНАЛ"_s, u"ФАКТУРА - КОПИЕ"_s};
    }
    void printButtonsPreviewTheFilledDocument()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, titles);
        QPushButton *b = button(name.toLatin1().constData());
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(m_output->previews, 1);
        QCOMPARE(m_output->titles, titles);
        QCOMPARE(m_output->pages, titles.size()); // the copy starts on a sheet of its own
        QCOMPARE(m_output->names.mid(0, 2), QStringList({u"Настолна лампа"_s, u"Монтаж на осветление"_s}));
        QCOMPARE(m_output->pdfTitle, u"Фактура № 0000000123 от Алфа Търговия ЕООД"_s);
        QVERIFY2(m_sink->messages.isEmpty(), qPrintable(m_sink->messages.join(u'\n')));
    }

    void pdfButtonsWriteTheFile()
    {
        m_output->answer = m_data->filePath(u"out"_s);
        QTest::mouseClick(button("btnPDF"), Qt::LeftButton);
        QCOMPARE(m_output->proposals, QStringList({u"invoice-0000000123-05.03.2026-123456789-original.pdf"_s}));
        QFile file(m_data->filePath(u"out.pdf"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-"));

        // Original and copy in one file: the name says neither.
        OptionFlags.PrintOriginalCopyPDF = true;
        m_output->answer.clear(); // cancelled: nothing written, nothing said
        QTest::mouseClick(button("btnPDF"), Qt::LeftButton);
        QCOMPARE(m_output->proposals.last(), u"invoice-0000000123-05.03.2026-123456789.pdf"_s);
        QVERIFY(m_sink->messages.isEmpty());

        QTest::mouseClick(button("btnPDFCopy"), Qt::LeftButton);
        QCOMPARE(m_output->proposals.last(), u"invoice-0000000123-05.03.2026-123456789-copy.pdf"_s);
    }

    void englishPrintKeepsTheLatinReceiver()
    {
        SystemOptions.PrintMode = 3;
        Document d = docfixture::invoice();
        d.printCurrency = 1;
        d.fixing = u"1,95583"_s;
        m_window->setDocument(d);
        QTest::mouseClick(button("btnPrint"), Qt::LeftButton);
        QCOMPARE(m_output->titles, QStringList({u"INVOICE"_s}));
        QCOMPARE(control<LineEdit>(m_window.get(), "edtReceiver")->text(), u"Ivan Petrov"_s);

        // A Bulgarian print leaves the field as it is.
        SystemOptions.PrintMode = 0;
        control<LineEdit>(m_window.get(), "edtReceiver")->setText(u"Иван Петров"_s);
        QTest::mouseClick(button("btnPrint"), Qt::LeftButton);
        QCOMPARE(control<LineEdit>(m_window.get(), "edtReceiver")->text(), u"Иван Петров"_s);
    }

    void aBadQuantityIsReportedAndNothingShows()
    {
        Document d = docfixture::invoice();
        d.rows[0].quantity = u"-"_s;
        m_window->setDocument(d);
        if (m_window->document().rows[0].quantity != u"-"_s)
            QSKIP("the row frame does not keep a lone minus");
        QTest::mouseClick(button("btnPrint"), Qt::LeftButton);
        QCOMPARE(m_output->previews, 0);
        QCOMPARE(m_sink->messages, QStringList({u"Ред 1: количеството „-“ не е число. Документът не е отпечатан."_s}));
    }
};

QTEST_MAIN(TestPrintButtons)
#include "test_printbuttons.moc"
