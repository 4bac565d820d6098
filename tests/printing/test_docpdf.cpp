// Filled documents written as PDF files and read back with the poppler and zbar tools,
// as a reader of the file would see them. ZENTAVOR_KEEP_PDF=<folder> keeps the files.
#include "docfixture.h"
#include "printing/docprint.h"
#include "printing/report/pdfexport.h"
#include "support/externaltool.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include <QtTest>

using externaltool::have;
using externaltool::Run;
using externaltool::run;

using namespace Qt::StringLiterals;
using docfixture::row;

// Each case builds a document from docfixture, writes it as PDF through write() and reads the file
// back with external tools, skipping when a tool is missing. initTestCase pins the Bulgarian
// locale and creates DocReport once for all cases, while init gives every case a fresh data folder
// and message sink.
class TestDocPdf : public QObject {
    Q_OBJECT

    // Fills, prepares and writes one document; the path of the file, empty on failure.
    QString write(const Document &d, TPrintLanguage language, const QString &name, bool original = true)
    {
        TDocPrint p;
        p.FLanguage = language;
        p.FOriginal = original;
        if (!p.Execute(d.printKind(), d))
            return {};
        // writePdf reads DocReport->prepared, so prepare runs only after Execute has filled the
        // report for this document.
        DocReport->prepare();
        const QString path = m_data->filePath(name + u".pdf"_s);
        QString error;
        if (!report::writePdf(DocReport->prepared, *p.FPDFExport, path, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        const QByteArray keep = qgetenv("ZENTAVOR_KEEP_PDF");
        if (!keep.isEmpty()) {
            const QString target = QString::fromLocal8Bit(keep) + u'/' + name + u".pdf"_s;
            // QFile::copy does not overwrite an existing file, so an older kept copy is removed
            // first.
            QFile::remove(target);
            QFile::copy(path, target);
        }
        return path;
    }
    static QString textOf(const QString &path)
    {
        // The -layout option keeps each table row on one text line, which the row patterns in
        // invoiceReadsInOrder depend on; "-" sends the text to standard output.
        return run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s}).out;
    }
    // Every text in the order given, each after the one before.
    static void inOrder(const QString &t, const QStringList &order)
    {
        // The search start moves past the end of each match, so a text listed twice must occur
        // twice; for example, the two "ИН по ДДС" entries must be found as two separate places.
        qsizetype at = 0;
        for (const QString &s : order) {
            const qsizetype found = t.indexOf(s, at);
            // On failure QVERIFY2 returns only from this helper; the calling case continues but is
            // already marked failed.
            QVERIFY2(found >= 0, qPrintable(u"\"%1\" not found after position %2\n%3"_s.arg(s).arg(at).arg(t)));
            at = found + s.size();
        }
    }

    // Recreated in init and dropped in cleanup, so each case writes its files into its own
    // temporary folder.
    std::unique_ptr<TempDataFolder> m_data;
    std::unique_ptr<RecordingMessageSink> m_sink;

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
        docfixture::setCompany();
        BuildZeroTexts();
    }
    void cleanup()
    {
        // Any message recorded during the case fails it, and the failure lists every recorded
        // message.
        QVERIFY2(m_sink->messages.isEmpty(), qPrintable(m_sink->messages.join(u'\n')));
        m_sink.reset();
        m_data.reset();
    }

    void invoiceReadsInOrder()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext is not installed");
        // The last argument of write() is left at its default, so the heading must read
        // "ОРИГИНАЛ".
        const QString path = write(docfixture::invoice(), plPrimary, u"invoice"_s);
        QVERIFY(!path.isEmpty());
        const QString t = textOf(path);
        inOrder(t, {u"ФАКТУРА - ОРИГИНАЛ"_s, u"ПОЛУЧАТЕЛ"_s, u"ДОСТАВЧИК"_s, u"Име: Бета Консулт ООД"_s,
                    u"0000000123"_s, u"Име: Алфа Търговия ЕООД"_s, u"ЕИК (ЕГН): 123456789"_s,
                    u"Дата на издаване: 05.03.2026 г."_s, u"ЕИК: 987654321"_s, u"ИН по ДДС: BG123456789"_s,
                    u"ИН по ДДС: BG987654321"_s, u"Настолна лампа"_s, u"Монтаж на осветление"_s,
                    u"Данъчна основа:"_s, u"125,00 лв."_s, u"ДДС (20%):"_s, u"25,00 лв."_s,
                    u"СУМА ЗА ПЛАЩАНЕ:"_s, u"150,00 лв."_s, u"ПО БАНКОВ ПЪТ"_s,
                    u"Стоката (услугата) е получена от:"_s, u"Иван Петров"_s, u"Мария Георгиева"_s});
        // Each row on one text line: number, name, quantity, unit, price and sum.
        static const QRegularExpression first(u"\\n\\s*1\\s+Настолна лампа\\s+2,00\\s+бр\\.\\s+12,50 лв\\.\\s+25,00 лв\\."_s);
        // The \s+ gaps accept whatever column spacing pdftotext produces, but all six fields must
        // still lie on the line that starts with the row number.
        static const QRegularExpression second(u"\\n\\s*2\\s+Монтаж на осветление\\s+1,00\\s+h\\s+100,00 лв\\.\\s+100,00 лв\\."_s);
        QVERIFY2(first.match(t).hasMatch(), qPrintable(t));
        QVERIFY2(second.match(t).hasMatch(), qPrintable(t));
    }

    void barcodeRowDecodes()
    {
        if (!have("pdftoppm") || !have("zbarimg"))
            QSKIP("pdftoppm or zbarimg is not installed");
        // Barcodes are printed only with this option set; it is not reset afterwards.
        OptionFlags.PrintBarcodes = true;
        Document d = docfixture::invoice();
        d.rows = {row(u"Настолна лампа"_s, u"2"_s, u"12,50"_s, QString(), 70, u"3800123456789"_s)};
        const QString path = write(d, plPrimary, u"barcode"_s);
        QVERIFY(!path.isEmpty());
        const QString png = m_data->filePath(u"barcode"_s);
        // -singlefile writes one page without a page number, appending ".png" to the given root,
        // which is why zbarimg is given png + ".png".
        QCOMPARE(run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"300"_s, u"-singlefile"_s, path, png}).exitCode, 0);
        const Run z = run(u"zbarimg"_s, {u"-q"_s, png + u".png"_s});
        // zbarimg prints each symbol as type:data, so this checks both the symbology and the
        // digits of the row's code.
        QVERIFY2(z.out.contains(u"CODE-128:3800123456789"_s), qPrintable(z.out));
    }

    void otherKindsRead()
    {
        if (!have("pdftotext"))
            QSKIP("pdftotext is not installed");
        // A credit note for an invoice, with its reason.
        Document credit = docfixture::invoice();
        // The credit note numbered 124 points to invoice 123; both numbers are expected printed as
        // ten zero-padded digits.
        credit.kind = btCredit;
        credit.number = u"124"_s;
        credit.attachedDoc = u"123"_s;
        credit.attachedDocDate = u"05.03.2026"_s;
        credit.reason = u"Върната стока"_s;
        credit.rows = {row(u"Настолна лампа"_s, u"1"_s, u"12,50"_s)};
        QString t = textOf(write(credit, plPrimary, u"credit"_s));
        inOrder(t, {u"КРЕДИТНО ИЗВЕСТИЕ - ОРИГИНАЛ"_s, u"0000000124"_s, u"към факт.№ 0000000123 от 05.03.2026 г."_s,
                    u"Настолна лампа"_s, u"Основание за изменение при известие: Върната стока"_s});

        // An English pro-forma in US dollars with a zero rate.
        SystemOptions.PrintMode = 3;
        // The English document prints this name for the supplier, while the customer name keeps
        // its Bulgarian form.
        SystemOptions.CompanyNameEN = u"Alfa Trading Ltd"_s;
        Document proforma = docfixture::invoice();
        proforma.kind = btProinvoice;
        proforma.printCurrency = 2;
        proforma.vatRate = u"0"_s;
        proforma.nullVatNote = u"Неначислен ДДС съгласно чл.113 ал.9 от ЗДДС"_s;
        proforma.paymentUntil = u"2 седмици"_s;
        // With plEN the labels, the payment term and the people's names are expected in English,
        // the two names transliterated.
        t = textOf(write(proforma, plEN, u"proforma-en"_s));
        inOrder(t, {u"PRO FORMA INVOICE"_s, u"CUSTOMER"_s, u"CONTRACTOR"_s, u"Бета Консулт ООД"_s, u"Alfa Trading Ltd"_s,
                    u"Date: 05.03.2026"_s, u"Настолна лампа"_s, u"12,50 USD"_s, u"SUBTOTAL:"_s, u"125,00 USD"_s,
                    u"VAT ( 0%):"_s, u"Reason for zero-rate or non-taxation: VAT not included"_s, u"TOTAL AMOUNT:"_s,
                    u"BANK WIRE"_s, u"Payment due by: 2 weeks"_s, u"Ivan Petrov"_s, u"Mariya Georgieva"_s});

        // A trade document with batches and expiry dates.
        SystemOptions.PrintMode = 1;
        Document trade = docfixture::invoice();
        trade.tradeDocument = true;
        // Each row name packs name, batch and expiry separated by '@'; the expected text shows
        // them split into the batch and expiry columns.
        trade.rows = {row(u"Витамин C 500 мг@L2301@12.2027"_s, u"10"_s, u"4,20"_s),
                      row(u"Аспирин 100 мг@A77@03.2028"_s, u"5"_s, u"2,00"_s)};
        t = textOf(write(trade, plPrimary, u"trade"_s));
        inOrder(t, {u"ТЪРГОВСКИ ДОКУМЕНТ"_s, u"към"_s, u"фактура"_s, u"0000000123"_s, u"ПАРТИДА"_s, u"ГОДНОСТ"_s,
                    u"Витамин C 500 мг"_s, u"L2301"_s, u"12.2027"_s, u"Аспирин 100 мг"_s, u"A77"_s, u"03.2028"_s,
                    u"Стоката е предадена от склада."_s});
        // The trade document must show neither an exchange-rate line nor a euro sign.
        QVERIFY2(!t.contains(u"Фиксинг"_s) && !t.contains(u"€"_s), qPrintable(t));
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test case.
QTEST_MAIN(TestDocPdf)
#include "test_docpdf.moc"
