// The fill of a template from a Document value: what each report object reads after
// Execute, and what the prepared rows print.
#include "docfixture.h"
#include "foundation/texthelpers.h"
#include "printing/docprint.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include <QImage>
#include <QtTest>

using namespace Qt::StringLiterals;
using docfixture::row;

// Every slot fills the one DocReport created in initTestCase and freed in cleanupTestCase. It does
// so through a fresh TDocPrint, then reads report objects back by name, either straight after
// Execute or from the prepared pages.
class TestDocFill : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> m_data;
    // Collects the messages a failed Execute reports; the failure tests compare its list with the
    // exact expected text, so it is created anew for each test to start empty.
    std::unique_ptr<RecordingMessageSink> m_sink;
    // Kept after each fill so a test can still read the exporter's file name and title, FRows,
    // FReceiver or FMeasures; the next fill replaces it.
    std::unique_ptr<TDocPrint> m_print;

    // Defaults give an original Bulgarian print with prices, which is what most tests expect; only
    // the title, number and price tests change the last three flags.
    bool fill(const Document &d, TBrisolType kind, TPrintLanguage language = plPrimary, bool original = true,
              bool withPrices = true)
    {
        // A new TDocPrint per call means no flag or row list from the previous print carries over.
        // The flags are set before Execute because Execute does the whole fill.
        m_print = std::make_unique<TDocPrint>();
        m_print->FOriginal = original;
        m_print->FLanguage = language;
        m_print->FWithPrices = withPrices;
        // False is the failure path checked by the bad-figure, unreadable-file and
        // missing-template tests; every other test wraps the call in QVERIFY.
        return m_print->Execute(kind, d);
    }
    // Takes the kind from the document itself through printKind, so a test only has to set d.kind
    // (or tradeDocument).
    bool fill(const Document &d, TPrintLanguage language = plPrimary) { return fill(d, d.printKind(), language); }

    // Returns sentinel strings instead of crashing, so a removed or wrongly typed object shows up
    // as a readable QCOMPARE mismatch; totals even expects "<missing>" for an absent
    // second-currency line.
    static QString text(const QString &name)
    {
        const auto *o = DocReport->findObject(name);
        // Tests on a trade document rely on objects being removed, not only hidden, so a lookup
        // can come back empty.
        if (!o)
            return u"<missing>"_s;
        const auto *t = dynamic_cast<const report::ReportText *>(o);
        return t ? t->text : u"<not a text>"_s;
    }
    // A missing object counts as not shown, so the same check covers hidden and removed objects.
    static bool shown(const QString &name)
    {
        const auto *o = DocReport->findObject(name);
        return o && o->visible;
    }
    // The texts an object prints, in page order, after preparing the report.
    static QStringList printed(const QString &name)
    {
        QStringList out;
        // Collects matching items from all prepared pages in page order, so row texts that run
        // over a page break still come back as one list.
        for (const auto *item : DocReport->prepared.itemsNamed(name))
            out << item->text;
        return out;
    }

private slots:
    // Pins the locale before any fill, so the formatted figures compared below, such as 100,00
    // with a decimal comma, do not depend on the machine running the test.
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }
    // Runs before every test: a new temporary data folder (logo, reason files), a new empty
    // message sink, the fixture company settings and BuildZeroTexts.
    void init()
    {
        m_data = std::make_unique<TempDataFolder>();
        m_sink = std::make_unique<RecordingMessageSink>();
        docfixture::setCompany();
        BuildZeroTexts();
    }
    // Releases in the reverse order of creation: the print first, then the sink, then the data
    // folder.
    void cleanup()
    {
        m_print.reset();
        m_sink.reset();
        m_data.reset();
    }

    // Builds 11 kinds × 2 languages × 2 original flags × 2 cancelled flags = 88 rows, each with
    // the exact title memInvoiceType must hold.
    void kindTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("expected");
        // An empty suffix means that kind prints no original or copy marker in that language; only
        // the commodity receipt has English markers.
        struct Kind {
            const char *bg, *bgOriginal, *bgCopy, *bgCancelled, *en, *enOriginal, *enCopy;
        };
        // Title, then what original, copy and cancelled add, per language.
        const Kind kinds[] = {
            {"ФАКТУРА", " - ОРИГИНАЛ", " - КОПИЕ", " - АНУЛИРАНА", "INVOICE", "", ""},
            {"КРЕДИТНО ИЗВЕСТИЕ", " - ОРИГИНАЛ", " - КОПИЕ", " - АНУЛИРАНА", "CREDIT MEMO", "", ""},
            {"ДЕБИТНО ИЗВЕСТИЕ", " - ОРИГИНАЛ", " - КОПИЕ", " - АНУЛИРАНА", "DEBIT MEMO", "", ""},
            {"ПРОФОРМА ФАКТУРА", "", "", " - АНУЛИРАНА", "PRO FORMA INVOICE", "", ""},
            {"СТОКОВА РАЗПИСКА", "", "", " - АНУЛИРАНА", "COMMODITY RECEIPT", " - ORIGINAL", " - COPY"},
            {"ПРОТОКОЛ", "", "", " - АНУЛИРАН", "PROTOCOL", "", ""},
            {"ОФЕРТА", "", "", " - АНУЛИРАНА", "OFFER", "", ""},
            {"ПОРЪЧКА", "", "", " - АНУЛИРАНА", "ORDER", "", ""},
            {"КВИТАНЦИЯ", "", "", " - АНУЛИРАНА", "RECEIPT", "", ""},
            {"СКЛАДОВА РАЗПИСКА", "", "", " - АНУЛИРАНА", "WAREHOUSE RECEIPT", "", ""},
            {"ТЪРГОВСКИ ДОКУМЕНТ", "", "", " - АНУЛИРАН", "TRADE DOCUMENT", "", ""},
        };
        // The loop index is cast straight to TBrisolType, so the entries of kinds must follow that
        // enum's order.
        for (int kind = 0; kind < 11; ++kind) {
            const Kind &k = kinds[kind];
            for (int language : {int(plPrimary), int(plEN)})
                for (bool original : {true, false})
                    for (bool cancelled : {false, true}) {
                        // Example: kind 4 in English as a copy gives "COMMODITY RECEIPT" + " -
                        // COPY"; in Bulgarian as an original it gives just the title, because its
                        // Bulgarian marker is empty.
                        const bool bg = language == plPrimary;
                        QString expected = QString::fromUtf8(bg ? k.bg : k.en)
                            + QString::fromUtf8(bg ? (original ? k.bgOriginal : k.bgCopy) : (original ? k.enOriginal : k.enCopy));
                        // The English cancelled suffix is the same for every kind, while the
                        // Bulgarian one comes from the table because its ending differs between
                        // kinds.
                        if (cancelled)
                            expected += bg ? QString::fromUtf8(k.bgCancelled) : u" - CANCELED"_s;
                        // Row names look like "kind 3 en copy cancelled", so a failing combination
                        // can be found at once.
                        QTest::addRow("kind %d %s %s%s", kind, bg ? "bg" : "en", original ? "original" : "copy",
                                      cancelled ? " cancelled" : "")
                            << kind << language << original << cancelled << expected;
                    }
        }
    }
    void kindTitle()
    {
        QFETCH(int, kind);
        QFETCH(int, language);
        QFETCH(bool, original);
        QFETCH(bool, cancelled);
        QFETCH(QString, expected);
        // Starts from the fixture invoice so only kind, trade flag and cancelled state differ
        // between rows.
        Document d = docfixture::invoice();
        // A trade document has no kind of its own in Document: it is stored as an invoice with
        // tradeDocument set, while fill still receives btTradeDocument as the print kind.
        d.kind = kind == btTradeDocument ? btInvoice : TBrisolType(kind);
        d.tradeDocument = kind == btTradeDocument;
        d.cancelled = cancelled;
        QVERIFY(fill(d, TBrisolType(kind), TPrintLanguage(language), original));
        QCOMPARE(text(u"memInvoiceType"_s), expected);
    }

    // File names follow key-number-date-client EIK, then "-original" or "-copy" only on invoice
    // rows, then ".pdf"; the title and subject are checked against the same data.
    void numberAndFileName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("eik");
        QTest::addColumn<bool>("original");
        QTest::addColumn<QString>("number10");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        // A short number is left-padded with zeros to ten digits: "123" becomes "0000000123".
        QTest::addRow("invoice original") << int(btInvoice) << u"123"_s << u"123456789"_s << true << u"0000000123"_s
                                          << u"invoice-0000000123-05.03.2026-123456789-original.pdf"_s
                                          << u"Фактура № 0000000123 от Алфа Търговия ЕООД"_s;
        QTest::addRow("invoice copy") << int(btInvoice) << u"123"_s << u"123456789"_s << false << u"0000000123"_s
                                      << u"invoice-0000000123-05.03.2026-123456789-copy.pdf"_s
                                      << u"Фактура № 0000000123 от Алфа Търговия ЕООД"_s;
        // A number longer than ten digits is neither cut nor padded.
        QTest::addRow("eleven digits kept whole") << int(btInvoice) << u"12345678901"_s << u"123456789"_s << true
                                                  << u"12345678901"_s
                                                  << u"invoice-12345678901-05.03.2026-123456789-original.pdf"_s
                                                  << u"Фактура № 12345678901 от Алфа Търговия ЕООД"_s;
        // An empty client EIK leaves its place empty, so two dashes meet before the original
        // marker.
        QTest::addRow("client without number") << int(btInvoice) << u"42"_s << QString() << true << u"0000000042"_s
                                               << u"invoice-0000000042-05.03.2026--original.pdf"_s
                                               << u"Фактура № 0000000042 от Алфа Търговия ЕООД"_s;
        // A credit note copy gets no copy marker in its file name, unlike an invoice copy.
        QTest::addRow("credit note copy") << int(btCredit) << u"7"_s << u"123456789"_s << false << u"0000000007"_s
                                          << u"credit-0000000007-05.03.2026-123456789.pdf"_s
                                          << u"Кредитно известие № 0000000007 от Алфа Търговия ЕООД"_s;
        // btBill produces "receipt" both in the file name and in the key used for the subject.
        QTest::addRow("bill shares the receipt key") << int(btBill) << u"5"_s << u"123456789"_s << true << u"0000000005"_s
                                                     << u"receipt-0000000005-05.03.2026-123456789.pdf"_s
                                                     << u"Квитанция № 0000000005 от Алфа Търговия ЕООД"_s;
        QTest::addRow("trade document") << int(btTradeDocument) << u"5"_s << u"123456789"_s << true << u"0000000005"_s
                                        << u"tradedocument-0000000005-05.03.2026-123456789.pdf"_s
                                        << u"Търговски документ № 0000000005 от Алфа Търговия ЕООД"_s;
    }
    void numberAndFileName()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, eik);
        QFETCH(bool, original);
        QFETCH(QString, number10);
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        Document d = docfixture::invoice();
        d.number = number;
        d.client.eik = eik;
        // Passes the kind explicitly instead of the document's printKind, so the fixture's invoice
        // kind is printed under each kind of the table.
        QVERIFY(fill(d, TBrisolType(kind), plPrimary, original));
        QCOMPARE(text(u"memInvoiceNumber"_s), number10);
        QCOMPARE(m_print->FPDFExport->fileName, fileName);
        QCOMPARE(m_print->FPDFExport->title, title);
        // The same title goes to the PDF exporter and becomes the report's own name.
        QCOMPARE(DocReport->name, title);
        QString key;
        // DocTypeFileKey fills key through its out parameter; the subject is "PDF " + that key +
        // the Bulgarian "for" + the client name.
        DocTypeFileKey(TBrisolType(kind), key);
        QCOMPARE(m_print->FPDFExport->subject, u"PDF "_s + key + u" за Бета Консулт ООД"_s);
        QCOMPARE(text(u"memInvoiceDate"_s), u"Дата на издаване: 05.03.2026 г."_s);
    }

    // An empty or "0" referred document hides memProinvoice. Otherwise the number is padded to ten
    // digits and the wording depends on the kind and the language; a proforma never shows a
    // referred document.
    void referredDocument_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("line");
        QTest::addRow("none") << int(btCredit) << int(plPrimary) << QString() << false << QString();
        QTest::addRow("zero") << int(btCredit) << int(plPrimary) << u"0"_s << false << QString();
        QTest::addRow("credit note") << int(btCredit) << int(plPrimary) << u"45"_s << true
                                     << u"към факт.№ 0000000045 от 01.02.2026 г."_s;
        QTest::addRow("debit note") << int(btDebit) << int(plPrimary) << u"45"_s << true
                                    << u"към факт.№ 0000000045 от 01.02.2026 г."_s;
        // An invoice refers to a proforma, so its Bulgarian line uses a different abbreviation
        // from the notes.
        QTest::addRow("invoice of a proforma") << int(btInvoice) << int(plPrimary) << u"45"_s << true
                                               << u"към пр. № 0000000045 от 01.02.2026 г."_s;
        // The English line joins number and date with " / " and drops the year suffix used in
        // Bulgarian.
        QTest::addRow("english credit note") << int(btCredit) << int(plEN) << u"45"_s << true
                                             << u"from doc.№0000000045 / 01.02.2026"_s;
        QTest::addRow("proforma has none") << int(btProinvoice) << int(plPrimary) << u"45"_s << false << QString();
    }
    void referredDocument()
    {
        QFETCH(int, kind);
        QFETCH(int, language);
        QFETCH(QString, attached);
        QFETCH(bool, visible);
        QFETCH(QString, line);
        Document d = docfixture::invoice();
        d.kind = TBrisolType(kind);
        d.attachedDoc = attached;
        // The date is fixed for every row so the expected line can be compared whole.
        d.attachedDocDate = u"01.02.2026"_s;
        QVERIFY(fill(d, TPrintLanguage(language)));
        // Visibility is checked first; the text is compared only when shown, since these rows say
        // nothing of what a hidden object holds.
        QCOMPARE(shown(u"memProinvoice"_s), visible);
        if (visible)
            QCOMPARE(text(u"memProinvoice"_s), line);
    }

    // Checks every label and value of both party blocks in Bulgarian, then removes the client VAT
    // number, contact person and address, and the company VAT number, one at a time.
    void clientBlock()
    {
        Document d = docfixture::invoice();
        QVERIFY(fill(d));
        QCOMPARE(text(u"memClientName"_s), u"Име: Бета Консулт ООД"_s);
        QCOMPARE(text(u"memClientAddress"_s), u"Адрес: гр. Пловдив, бул. Марица 12"_s);
        QCOMPARE(text(u"memClientEIK"_s), u"ЕИК (ЕГН): 123456789"_s);
        QCOMPARE(text(u"memClientDDS"_s), u"ИН по ДДС: BG123456789"_s);
        QCOMPARE(text(u"memClientFace"_s), u"МОЛ: Иван Петров"_s);
        // With the fixture data the phone lines of both parties stay hidden.
        QVERIFY(!shown(u"memClientPhone"_s));
        QCOMPARE(text(u"memPlace"_s), u"гр. София"_s);
        QCOMPARE(text(u"memCompanyName"_s), u"Име: Алфа Търговия ЕООД"_s);
        QCOMPARE(text(u"memCompanyEIK"_s), u"ЕИК: 987654321"_s);
        QCOMPARE(text(u"memCompanyDDS"_s), u"ИН по ДДС: BG987654321"_s);
        QCOMPARE(text(u"memCompanyFace"_s), u"МОЛ: Мария Георгиева"_s);
        QVERIFY(!shown(u"memCompanyPhone"_s));
        QCOMPARE(text(u"memReceiver"_s), u"Иван Петров"_s);
        QCOMPARE(text(u"memCreator"_s), u"Мария Георгиева"_s);

        // Without a VAT number the contact person takes the VAT line's place.
        d.client.vat.clear();
        // Refill after clearing the client's VAT number; the contact line must take the VAT line's
        // vertical place.
        QVERIFY(fill(d));
        QVERIFY(!shown(u"memClientDDS"_s));
        QVERIFY(shown(u"memClientFace"_s));
        // 41.0 is the top the contact line must have once it moves up into the freed place.
        QCOMPARE(DocReport->findObject(u"memClientFace"_s)->box.top(), 41.0);
        // Preparing confirms the moved line prints exactly once with its text, not only that its
        // box changed.
        DocReport->prepare();
        const QString all = printed(u"memClientFace"_s).join(u'|');
        QCOMPARE(all, u"МОЛ: Иван Петров"_s);

        // Without a contact person either, both lines are gone.
        d.client.face.clear();
        // The address is cleared too, so the final fill checks that an empty address hides its own
        // line as well.
        d.client.address.clear();
        QVERIFY(fill(d));
        QVERIFY(!shown(u"memClientDDS"_s));
        QVERIFY(!shown(u"memClientFace"_s));
        QVERIFY(!shown(u"memClientAddress"_s));

        // A company without a VAT number: its contact line moves up the same way.
        SystemOptions.CompanyVATNumber.clear();
        // The client data stay cleared from the previous step; only the company side is tested
        // here.
        QVERIFY(fill(d));
        QVERIFY(!shown(u"memCompanyDDS"_s));
        QCOMPARE(DocReport->findObject(u"memCompanyFace"_s)->box.top(), 41.0);
    }

    // Without English company settings, an English print transliterates the Bulgarian company
    // texts, keeps the client name as typed without its label, and leaves the company name empty.
    void englishFallsBackToTransliteration()
    {
        Document d = docfixture::invoice();
        // Print currency 0 is the lev currency used throughout the other tests.
        d.printCurrency = 0;
        QVERIFY(fill(d, plEN));
        QCOMPARE(text(u"memClientName"_s), u"Бета Консулт ООД"_s); // the label goes, the name stays as typed
        QCOMPARE(text(u"memCompanyName"_s), QString());           // no English company name
        QCOMPARE(text(u"memCompanyAddress"_s), u"Address: gr. Sofiya, ul. Vitosha 1"_s);
        QCOMPARE(text(u"memCompanyFace"_s), u"Contact: Mariya Georgieva"_s);
        QCOMPARE(text(u"memCreator"_s), u"Mariya Georgieva"_s);
        QCOMPARE(text(u"memReceiver"_s), u"Ivan Petrov"_s);
        // FReceiver holds the same transliterated receiver as the printed memReceiver.
        QCOMPARE(m_print->FReceiver, u"Ivan Petrov"_s);
        QCOMPARE(text(u"memInvoiceDate"_s), u"Date: 05.03.2026"_s);
        QCOMPARE(text(u"memEventDate"_s), u"Date of tax event: 05.03.2026"_s);

        // Once the English settings exist they are used as typed, with no transliteration.
        SystemOptions.CompanyNameEN = u"Alfa Trading Ltd"_s;
        SystemOptions.CompanyAddressEN = u"1 Vitosha Blvd, Sofia"_s;
        SystemOptions.CompanyFaceEN = u"Maria Georgieva"_s;
        SystemOptions.CompanyCreatorEN = u"M. Georgieva"_s;
        QVERIFY(fill(d, plEN));
        QCOMPARE(text(u"memCompanyName"_s), u"Alfa Trading Ltd"_s);
        QCOMPARE(text(u"memCompanyAddress"_s), u"Address: 1 Vitosha Blvd, Sofia"_s);
        QCOMPARE(text(u"memCompanyFace"_s), u"Contact: Maria Georgieva"_s);
        QCOMPARE(text(u"memCreator"_s), u"M. Georgieva"_s);

        // Without any contact person the line goes; the Bulgarian print keeps the receiver.
        SystemOptions.CompanyFaceEN.clear();
        SystemOptions.CompanyFace.clear();
        // Both the English and the Bulgarian contact person are cleared, so the English print has
        // nothing to show or transliterate.
        QVERIFY(fill(d, plEN));
        QVERIFY(!shown(u"memCompanyFace"_s));
        // The Bulgarian print still gets a receiver in FReceiver even with no company contact
        // person.
        QVERIFY(fill(d));
        QCOMPARE(m_print->FReceiver, u"Иван Петров"_s);
    }

    // Each row sets a print mode and barcode option that would otherwise bring second-currency or
    // barcode objects; the trade document must drop them all the same.
    void tradeDocument_data()
    {
        QTest::addColumn<int>("printMode");
        QTest::addColumn<bool>("barcodes");
        QTest::addRow("one currency") << 0 << false;
        QTest::addRow("two currencies") << 1 << false;
        QTest::addRow("two currencies with barcodes") << 2 << true;
    }
    void tradeDocument()
    {
        QFETCH(int, printMode);
        QFETCH(bool, barcodes);
        // Global options set before the fill, since fill reads them during Execute.
        SystemOptions.PrintMode = printMode;
        OptionFlags.PrintBarcodes = barcodes;
        Document d = docfixture::invoice();
        d.tradeDocument = true;
        d.paymentNote = u"Да се плати до края на месеца."_s;
        // The first row packs name, batch and expiry with '@' and has quantity 0; the second is a
        // plain name with a price.
        d.rows = {row(u"Витамин C@L123@12.2027"_s, u"0"_s, u"4,20"_s), row(u"Аспирин"_s, u"3"_s, u"2,00"_s)};
        QVERIFY(fill(d));
        // hasObject is used, not shown: these objects must be taken out of the report, not just
        // hidden.
        for (const QString &gone : {u"memNullValue"_s, u"memEventDate"_s, u"memPayment"_s, u"memPaymentMethod"_s,
                                    u"Line9"_s, u"Line10"_s, u"Line11"_s, u"Line13"_s, u"Line14"_s, u"Shape1"_s,
                                    u"Memo7"_s, u"Memo9"_s, u"memPayUntil"_s, u"memIBAN"_s, u"memBIC"_s, u"memBank"_s,
                                    u"memPaymentNote"_s, u"memSum"_s, u"memDDS"_s, u"memAll"_s, u"memAll2"_s,
                                    u"lblFixing"_s})
            QVERIFY2(!DocReport->hasObject(gone), qPrintable(gone));
        // Unlike the removed objects, the VAT percent label stays in the report but is hidden.
        QVERIFY(!shown(u"memDDSPercent"_s));
        // The price and sum column headings are relabelled to batch and expiry, matching the row
        // cells checked below.
        QCOMPARE(text(u"memArticlePrice"_s), u"ПАРТИДА"_s);
        QCOMPARE(text(u"memArticleSum"_s), u"ГОДНОСТ"_s);
        QCOMPARE(text(u"memInvoiceN"_s), u"към фактура"_s);
        // With no tradedocument.txt in the data folder the trade document prints this fixed reason
        // text.
        QCOMPARE(text(u"memReason"_s), u"Стоката е предадена от склада."_s);
        QVERIFY(shown(u"memReason"_s));
        // The footer band shrinks to 3.0 once the totals and payment objects are gone.
        QCOMPARE(DocReport->findBand(u"bndFooter"_s)->height, 3.0);

        DocReport->prepare();
        QCOMPARE(printed(u"memAName"_s), QStringList({u"Витамин C"_s, u"Аспирин"_s}));
        // The second row has no '@' parts, so its batch and expiry cells print empty strings, not
        // the price and sum.
        QCOMPARE(printed(u"memAPrice"_s), QStringList({u"L123"_s, QString()}));
        QCOMPARE(printed(u"memASum"_s), QStringList({u"12.2027"_s, QString()}));
        // No amount, payment or note reaches the page.
        for (const auto &page : DocReport->prepared.pages)
            for (const auto &item : page.items)
                QVERIFY2(!item.text.contains(u"0,00"_s) && !item.text.contains(u"Фиксинг"_s)
                             && !item.text.contains(u"Да се плати"_s),
                         qPrintable(item.name + u": "_s + item.text));
    }

    // Splitting needs at least two '@' signs; the parts go to Name, Account and Expiration of the
    // row object.
    void atSignsInNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printedName");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expiry");
        QTest::addRow("name, batch, expiry") << u"Vitamin C@L123@12.2027"_s << u"Vitamin C"_s << u"L123"_s << u"12.2027"_s;
        // A name with a single '@' is kept whole, so a text such as an e-mail address prints
        // unchanged.
        QTest::addRow("one at-sign kept") << u"user@example.com"_s << u"user@example.com"_s << QString() << QString();
        // "a@@b@c" gives name "a", an empty batch from the empty middle part, and expiry "b".
        QTest::addRow("empty batch") << u"a@@b@c"_s << u"a"_s << QString() << u"b"_s;
    }
    void atSignsInNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, printedName);
        QFETCH(QString, batch);
        QFETCH(QString, expiry);
        Document d = docfixture::invoice();
        d.rows = {row(name, u"1"_s, u"1,00"_s)};
        QVERIFY(fill(d));
        // Reads the row object FRows built for the only row, before any report preparation.
        const auto *r = m_print->FRows.objectAs<TArticleObject>(0);
        QVERIFY(r);
        QCOMPARE(r->Name, printedName);
        QCOMPARE(r->Account, batch);
        QCOMPARE(r->Expiration, expiry);
    }

    // The note prints only at rate 0 and when not empty. A '|' separates the Bulgarian part from
    // the English one, and the statutory text has its own fixed English wording.
    void nullVatNote_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        const QString statutory = u"Неначислен ДДС съгласно чл.113 ал.9 от ЗДДС"_s;
        QTest::addRow("statutory bg") << u"0"_s << statutory << int(plPrimary)
                                      << u"Основание за нулева ставка или неначисляване на ДДС: "_s + statutory;
        QTest::addRow("statutory en") << u"0"_s << statutory << int(plEN)
                                      << u"Reason for zero-rate or non-taxation: VAT not included according to article 113, paragraph 9 from the LVAT."_s;
        // With "чл. 21|art. 21" the Bulgarian print takes the part before '|', the English print
        // the part after it.
        QTest::addRow("two parts bg") << u"0"_s << u"чл. 21|art. 21"_s << int(plPrimary)
                                      << u"Основание за нулева ставка или неначисляване на ДДС: чл. 21"_s;
        QTest::addRow("two parts en") << u"0"_s << u"чл. 21|art. 21"_s << int(plEN)
                                      << u"Reason for zero-rate or non-taxation: art. 21"_s;
        // Without '|' the English print uses the whole note as typed, even when it is Bulgarian.
        QTest::addRow("one part en") << u"0"_s << u"чл. 21"_s << int(plEN)
                                     << u"Reason for zero-rate or non-taxation: чл. 21"_s;
        QTest::addRow("empty note") << u"0"_s << QString() << int(plPrimary) << QString();
        // newRow instead of addRow, because addRow treats its name as a printf format and the '%'
        // in "20 %" would be read as a conversion.
        QTest::newRow("20 %") << u"20"_s << statutory << int(plPrimary) << QString();
    }
    void nullVatNote()
    {
        QFETCH(QString, rate);
        QFETCH(QString, note);
        QFETCH(int, language);
        QFETCH(QString, expected);
        Document d = docfixture::invoice();
        d.vatRate = rate;
        d.nullVatNote = note;
        QVERIFY(fill(d, TPrintLanguage(language)));
        QCOMPARE(text(u"memNullValue"_s), expected);
    }

    // One row of 100,00 makes the sum exactly 100 and the VAT equal to the rate, so each row shows
    // formatting and currency choice only. memAll2 exists only when a second currency is printed.
    void totals_data()
    {
        QTest::addColumn<int>("printMode");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("currency");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("dds");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("all2");
        QTest::addRow("leva") << 0 << int(plPrimary) << 0 << u"20"_s << u"100,00 лв."_s << u"20,00 лв."_s
                              << u"ДДС (20%):"_s << u"120,00 лв."_s << u"<missing>"_s;
        // A one-digit rate is padded to two places, giving "( 0%)" so it lines up with "(20%)".
        QTest::addRow("zero rate") << 0 << int(plPrimary) << 0 << u"0"_s << u"100,00 лв."_s << u"0,00 лв."_s
                                   << u"ДДС ( 0%):"_s << u"100,00 лв."_s << u"<missing>"_s;
        // Mode 1 adds the converted total as a second line: 100,00 in leva gives 51,13 in euro.
        // The euro sign is followed by two spaces.
        QTest::addRow("leva and euro") << 1 << int(plPrimary) << 0 << u"0"_s << u"100,00 лв."_s << u"0,00 лв."_s
                                       << u"ДДС ( 0%):"_s << u"100,00 лв."_s << u"51,13 €  "_s;
        // Mode 2 with a euro document (currency 1) prints euro first and the leva figure second:
        // 100,00 gives 195,58.
        QTest::addRow("euro and leva") << 2 << int(plPrimary) << 1 << u"0"_s << u"100,00 €  "_s << u"0,00 €  "_s
                                       << u"ДДС ( 0%):"_s << u"100,00 €  "_s << u"195,58 лв."_s;
        // A document still in leva under "€/лв." is no euro document: one currency, its own.
        QTest::addRow("euro and leva, document in leva") << 2 << int(plPrimary) << 0 << u"20"_s << u"100,00 лв."_s
                                                         << u"20,00 лв."_s << u"ДДС (20%):"_s << u"120,00 лв."_s
                                                         << u"<missing>"_s;
        // Mode 3 prints figures with a trailing space and no currency text in Bulgarian.
        QTest::addRow("no currency text") << 3 << int(plPrimary) << 0 << u"20"_s << u"100,00 "_s << u"20,00 "_s
                                          << u"ДДС (20%):"_s << u"120,00 "_s << u"<missing>"_s;
        // In English the lev prints as BGN, and a rate typed with a dot keeps it: "2.1" gives "VAT
        // (2.1%):" and 2,10 of VAT on 100,00.
        QTest::addRow("english lev") << 3 << int(plEN) << 0 << u"2.1"_s << u"100,00 BGN"_s << u"2,10 BGN"_s
                                     << u"VAT (2.1%):"_s << u"102,10 BGN"_s << u"<missing>"_s;
        QTest::addRow("english dollars") << 3 << int(plEN) << 2 << u"9"_s << u"100,00 USD"_s << u"9,00 USD"_s
                                         << u"VAT ( 9%):"_s << u"109,00 USD"_s << u"<missing>"_s;
    }
    // QTEST compares each text with the data column of the given name, so a row only has to supply
    // its expected strings.
    void totals()
    {
        QFETCH(int, printMode);
        QFETCH(int, language);
        QFETCH(int, currency);
        QFETCH(QString, rate);
        SystemOptions.PrintMode = printMode;
        Document d = docfixture::invoice();
        d.rows = {row(u"Услуга"_s, u"1"_s, u"100,00"_s)};
        d.vatRate = rate;
        d.printCurrency = currency;
        QVERIFY(fill(d, TPrintLanguage(language)));
        QTEST(text(u"memSum"_s), "sum");
        QTEST(text(u"memDDS"_s), "dds");
        QTEST(text(u"memDDSPercent"_s), "percent");
        QTEST(text(u"memAll"_s), "all");
        QTEST(text(u"memAll2"_s), "all2");
    }

    // Conversion direction follows PrintMode: mode 1 turns 100,00 leva into 51,13, mode 2 turns
    // 100,00 into 195,58; both round the same factor of about 1,9558.
    void secondCurrency()
    {
        // r is reused for both conversions; each call overwrites it through the out parameter.
        QString r;
        SystemOptions.PrintMode = 1;
        ConvertToSecondCurrency(u"100,00"_s, r);
        QCOMPARE(r, u"51,13"_s);
        SystemOptions.PrintMode = 2;
        ConvertToSecondCurrency(u"100,00"_s, r);
        QCOMPARE(r, u"195,58"_s);
        // A text that is no number throws PrintError with a Bulgarian message instead of returning
        // a value.
        try {
            ConvertToSecondCurrency(u"сто"_s, r);
            QFAIL("a text that is no number was converted");
        } catch (const PrintError &e) {
            QCOMPARE(e.text(), u"Невалидна стойност за лева"_s);
        }
    }

    // Methods are indices 0 to 18 into a fixed Bulgarian/English table. Only index 1 (bank wire)
    // shows bank, IBAN and BIC; some names print the same in both languages.
    void paymentMethod_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("bg");
        QTest::addColumn<QString>("en");
        QTest::addColumn<bool>("bank");
        const char *table[][2] = {{"В БРОЙ", "CASH"},
                                  {"ПО БАНКОВ ПЪТ", "BANK WIRE"},
                                  {"POS / КАРТА", "POS /CARD"},
                                  {"ЧРЕЗ EPAY.BG", "ePay.bg"},
                                  {"ЧАСТИЧНО В БРОЙ", "PARTIAL PAYMENT"},
                                  {"НАСРЕЩНО ПРИХВАЩАНЕ", "OFFSET PAYMENT"},
                                  {"НАЛОЖЕН ПЛАТЕЖ", "CASH ON DELIVERY"},
                                  {"ПОЩЕНСКИ ПАРИЧЕН ПРЕВОД", "MONEY TRANSFER"},
                                  {"PAYPAL", "PAYPAL"},
                                  {"myPOS", "myPOS"},
                                  {"Paysera", "Paysera"},
                                  {"ВИРТУАЛЕН POS", "ВИРТУАЛЕН POS"},
                                  {"Stripe", "Stripe"},
                                  {"Комбинирано", "Комбинирано"},
                                  {"Amazon Pay", "Amazon Pay"},
                                  {"Apple Pay", "Apple Pay"},
                                  {"Google Pay", "Google Pay"},
                                  {"Споразумение за онлайн продажби", "Споразумение за онлайн продажби"},
                                  {"На изплащане", "На изплащане"}};
        // The last column is true only for index 1, the bank wire row.
        for (int i = 0; i < 19; ++i)
            QTest::addRow("%d", i) << i << QString::fromUtf8(table[i][0]) << QString::fromUtf8(table[i][1]) << (i == 1);
        // 19 is one past the table and -1 is no choice; both fall back to bank wire, bank lines
        // included.
        QTest::addRow("19 is out of range") << 19 << u"ПО БАНКОВ ПЪТ"_s << u"BANK WIRE"_s << true;
        QTest::addRow("no choice") << -1 << u"ПО БАНКОВ ПЪТ"_s << u"BANK WIRE"_s << true;
    }
    void paymentMethod()
    {
        QFETCH(int, method);
        QFETCH(QString, bg);
        QFETCH(QString, en);
        QFETCH(bool, bank);
        Document d = docfixture::invoice();
        d.paymentMethod = method;
        QVERIFY(fill(d));
        QCOMPARE(text(u"memPaymentMethod"_s), bg);
        // Bank, IBAN and BIC are shown or hidden together, following the method.
        QCOMPARE(shown(u"memBank"_s), bank);
        QCOMPARE(shown(u"memIBAN"_s), bank);
        QCOMPARE(shown(u"memBIC"_s), bank);
        if (bank) {
            QCOMPARE(text(u"memBank"_s), u"Банка: Банка ДСК"_s);
            QCOMPARE(text(u"memIBAN"_s), u"IBAN: BG80 STSA 9300 0012 3456 78"_s);
            QCOMPARE(text(u"memBIC"_s), u"BIC/SWIFT: STSABGSF"_s);
        }
        // The English print keeps the same bank visibility and only changes the method text.
        QVERIFY(fill(d, plEN));
        QCOMPARE(text(u"memPaymentMethod"_s), en);
        QCOMPARE(shown(u"memBank"_s), bank);
    }

    // Receipts, protocols and offers hide the whole payment block and the tax event date; English
    // bank settings replace the Bulgarian ones; the payment term shows only on invoices and
    // proformas.
    void paymentBlockByKind()
    {
        Document d = docfixture::invoice();
        // The same document is reused for each kind; only d.kind changes between fills.
        for (TBrisolType kind : {btReceipt, btProtocol, btOffer}) {
            d.kind = kind;
            QVERIFY(fill(d));
            QVERIFY(!shown(u"memPayment"_s));
            QVERIFY(!shown(u"memPaymentMethod"_s));
            QVERIFY(!shown(u"memBank"_s));
            QVERIFY(!shown(u"memPayUntil"_s));
            QVERIFY(!shown(u"memEventDate"_s));
        }
        // English bank data from the settings, the term in English.
        SystemOptions.CompanyIBANEN = u"BG18RZBB91550123456789"_s;
        // Set before the English fill; the BIC has no English setting here, so the Bulgarian one
        // stays.
        SystemOptions.CompanyBANKEN = u"Raiffeisenbank"_s;
        d.kind = btInvoice;
        d.paymentUntil = u"1 месец"_s;
        QVERIFY(fill(d, plEN));
        // The IBAN prints in groups of four characters, the last group shorter.
        QCOMPARE(text(u"memIBAN"_s), u"IBAN: BG18 RZBB 9155 0123 4567 89"_s);
        QCOMPARE(text(u"memBank"_s), u"Bank: Raiffeisenbank"_s);
        QCOMPARE(text(u"memBIC"_s), u"BIC/SWIFT: STSABGSF"_s);
        // The payment term is translated: "1 месец" prints as "1 month".
        QCOMPARE(text(u"memPayUntil"_s), u"Payment due by: 1 month"_s);
        QVERIFY(shown(u"memPayUntil"_s));
        // The term prints on invoices and proformas only.
        d.kind = btOrder;
        // An order hides the term but still prints the method; the fixture's method prints as bank
        // wire.
        QVERIFY(fill(d));
        QVERIFY(!shown(u"memPayUntil"_s));
        QCOMPARE(text(u"memPaymentMethod"_s), u"ПО БАНКОВ ПЪТ"_s);
    }

    // A typed reason and note print with Bulgarian or English labels, keeping the typed text.
    // Without a typed reason, invoices and trade documents read a text file from the data folder
    // and credit notes do not.
    void reasonAndNote()
    {
        Document d = docfixture::invoice();
        d.kind = btCredit;
        d.reason = u"Върната стока"_s;
        d.paymentNote = u"Сумата се прихваща."_s;
        QVERIFY(fill(d));
        QVERIFY(shown(u"memReason"_s));
        QCOMPARE(text(u"memReason"_s), u"Основание за изменение при известие: Върната стока"_s);
        QCOMPARE(text(u"memPaymentNote"_s), u"Допълнителни пояснения: Сумата се прихваща."_s);
        QVERIFY(fill(d, plEN));
        // English labels change; the typed texts stay in Bulgarian.
        QCOMPARE(text(u"memReason"_s), u"Declaration Statement: Върната стока"_s);
        QCOMPARE(text(u"memPaymentNote"_s), u"Additional Comments: Сумата се прихваща."_s);

        // A credit note reads no reason file; an invoice reads "invoice.txt".
        QVERIFY(m_data->write(u"credit.txt"_s, "не се чете\r\n"));
        // Files are written into the temporary data folder, where the print looks for them by
        // kind.
        QVERIFY(m_data->write(u"invoice.txt"_s, "Първи ред.\r\nВтори ред.\r\n"));
        d.reason.clear();
        // The credit note now has no typed reason and ignores credit.txt, so memReason hides.
        QVERIFY(fill(d));
        QVERIFY(!shown(u"memReason"_s));
        d.kind = btInvoice;
        QVERIFY(fill(d));
        // FindMemo returns the memo itself, so its font and alignment can be checked as well as
        // its text.
        const auto *reason = m_print->FindMemo(u"memReason"_s);
        QVERIFY(reason->visible);
        // The file's text is used as is, plus one more "\r\n" at its end.
        QCOMPARE(reason->text, u"Първи ред.\r\nВтори ред.\r\n\r\n"_s);
        QVERIFY(reason->font.italic);
        QVERIFY(!reason->font.bold);
        QCOMPARE(reason->hAlign, report::HAlign::Justify);

        // An empty file prints nothing; a trade document's file replaces its text.
        QVERIFY(m_data->write(u"invoice.txt"_s, ""));
        QVERIFY(fill(d));
        QVERIFY(!shown(u"memReason"_s));
        QVERIFY(m_data->write(u"tradedocument.txt"_s, "Собствен текст.\r\n"));
        // The trade document reads tradedocument.txt instead of invoice.txt, with the same extra
        // line end.
        d.tradeDocument = true;
        QVERIFY(fill(d));
        QCOMPARE(text(u"memReason"_s), u"Собствен текст.\r\n\r\n"_s);
    }

    // Row: 2 × 10,00 with a discount. Folding puts the discounted unit price in the price cell
    // (10,00 × 0,85 = 8,50, sum 17,00), only for invoices and credit notes with the option set.
    // Otherwise the price cell shows the full price and a discount line under it.
    void discounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("sum");
        QTest::addRow("invoice folded") << int(btInvoice) << true << u"15"_s << int(plPrimary) << u"8,50 лв."_s << u"17,00 лв."_s;
        QTest::addRow("credit note folded") << int(btCredit) << true << u"15"_s << int(plPrimary) << u"8,50 лв."_s << u"17,00 лв."_s;
        QTest::addRow("proforma not folded") << int(btProinvoice) << true << u"15"_s << int(plPrimary)
                                             << u"10,00 лв.\n-15% отстъпка"_s << u"17,00 лв."_s;
        QTest::addRow("invoice without the option") << int(btInvoice) << false << u"15"_s << int(plPrimary)
                                                    << u"10,00 лв.\n-15% отстъпка"_s << u"17,00 лв."_s;
        // A fractional discount keeps its comma: 12,5 % off 10,00 is 8,75, times 2 gives 17,50.
        QTest::addRow("half percent") << int(btInvoice) << false << u"12,5"_s << int(plPrimary)
                                      << u"10,00 лв.\n-12,5% отстъпка"_s << u"17,50 лв."_s;
        // 10 % off in English: 9,00 × 2 = 18,00 BGN, with the English discount word.
        QTest::addRow("english") << int(btInvoice) << false << u"10"_s << int(plEN)
                                 << u"10,00 BGN\n-10% discount"_s << u"18,00 BGN"_s;
    }
    void discounts()
    {
        QFETCH(int, kind);
        QFETCH(bool, fold);
        QFETCH(QString, discount);
        QFETCH(int, language);
        // Global option read during Execute, so it is set before fill.
        OptionFlags.IncludeDiscountInPriceInvoice = fold;
        Document d = docfixture::invoice();
        d.kind = TBrisolType(kind);
        d.rows = {row(u"Стол"_s, u"2"_s, u"10,00"_s, discount)};
        QVERIFY(fill(d, TPrintLanguage(language)));
        DocReport->prepare();
        // value(0) returns an empty string when no item printed, giving a clear mismatch instead
        // of an index error.
        QTEST(printed(u"memAPrice"_s).value(0), "price");
        QTEST(printed(u"memASum"_s).value(0), "sum");
    }

    // Three rows trace the row cells: quantity 0 with a 10 % discount, a fractional quantity with
    // unit code 350, and an empty price with unit code 999.
    void rowsAsPrinted()
    {
        SystemOptions.PrintMode = 0;
        Document d = docfixture::invoice();
        // Worked sums: 30,00 less 10 % is 27,00; 3,5 × 2,00 is 7,00; the empty price counts as
        // 0,00.
        d.rows = {row(u"Абонамент"_s, u"0"_s, u"30,00"_s, u"10"_s), row(u"Кабел"_s, u"3,5"_s, u"2,00"_s, QString(), 350),
                  row(u"Празна цена"_s, u"1"_s, QString(), QString(), 999)};
        QVERIFY(fill(d));
        DocReport->prepare();
        QCOMPARE(printed(u"memLine"_s), QStringList({u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(printed(u"memAName"_s), QStringList({u"Абонамент"_s, u"Кабел"_s, u"Празна цена"_s}));
        // Quantity 0: no quantity, unit or price; the sum is the discounted unit price.
        QCOMPARE(printed(u"memAQuantity"_s), QStringList({QString(), u"3,50"_s, u"1,00"_s}));
        // Unit code 350 prints "m" and code 999 prints nothing; the zero-quantity row prints no
        // unit at all.
        QCOMPARE(printed(u"memAMeasure"_s), QStringList({QString(), u"m"_s, QString()}));
        QCOMPARE(printed(u"memAPrice"_s), QStringList({QString(), u"2,00 лв."_s, u"0,00 лв."_s}));
        QCOMPARE(printed(u"memASum"_s), QStringList({u"27,00 лв."_s, u"7,00 лв."_s, u"0,00 лв."_s}));
    }

    void rowNumberFromTheLayout()
    {
        // The row handler numbers the row the layout asks for, whatever order the band
        // keeps its objects in.
        Document d = docfixture::invoice();
        QVERIFY(fill(d));
        auto &objects = DocReport->findBand(u"bndMaster"_s)->objects;
        // Moves the band's last object, memLine, to the front, so the row number handler runs
        // before the other cells of each row.
        std::rotate(objects.begin(), objects.end() - 1, objects.end()); // memLine first
        QCOMPARE(objects.front()->name, u"memLine"_s);
        DocReport->prepare();
        QCOMPARE(printed(u"memLine"_s), QStringList({u"1"_s, u"2"_s}));
        QCOMPARE(printed(u"memAName"_s), QStringList({u"Настолна лампа"_s, u"Монтаж на осветление"_s}));
        QCOMPARE(printed(u"memASum"_s), QStringList({u"25,00 лв."_s, u"100,00 лв."_s}));
    }

    // Sixty one-line rows force at least one page break; row numbers must keep counting on the
    // next page, not restart.
    void numbersRunOverPages()
    {
        Document d = docfixture::invoice();
        d.rows.clear();
        for (int i = 1; i <= 60; ++i)
            d.rows << row(u"Артикул %1"_s.arg(i), u"1"_s, u"1,00"_s);
        QVERIFY(fill(d));
        DocReport->prepare();
        QVERIFY(DocReport->prepared.pages.size() >= 2);
        const auto &second = DocReport->prepared.pages[1].items;
        // Finds the first row number printed on the second page.
        const auto first = std::find_if(second.begin(), second.end(), [](const report::PreparedItem &i) { return i.name == u"memLine"_s; });
        QVERIFY(first != second.end());
        // Pairs it with the name cell of the same row, so number and name can be checked against
        // each other.
        const auto nameOf = std::find_if(second.begin(), second.end(), [&](const report::PreparedItem &i) {
            return i.name == u"memAName"_s && i.row == first->row;
        });
        QCOMPARE(nameOf->text, u"Артикул "_s + first->text);
        // Rows are counted from 0, so the printed number is row + 1 and matches the number in the
        // name "Артикул N".
        QCOMPARE(first->text, QString::number(first->row + 1));
        QCOMPARE(printed(u"memLine"_s).size(), 60);
    }

    // One row of 2 × 1,235 shows how prices round and which currency text each mode and language
    // uses.
    void currencies_data()
    {
        QTest::addColumn<int>("printMode");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("currency");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("sum");
        QTest::addRow("mode 0 lev") << 0 << int(plPrimary) << 0 << u"1,24 лв."_s << u"2,47 лв."_s;
        QTest::addRow("mode 0 dollar symbol") << 0 << int(plPrimary) << 2 << u"1,24 USD"_s << u"2,47 USD"_s;
        QTest::addRow("mode 1") << 1 << int(plPrimary) << 0 << u"1,24 лв."_s << u"2,47 лв."_s;
        QTest::addRow("mode 2") << 2 << int(plPrimary) << 1 << u"1,24 €  "_s << u"2,47 €  "_s;
        // Under mode 2 a document still in leva prints leva, as in totals.
        QTest::addRow("mode 2, document in leva") << 2 << int(plPrimary) << 0 << u"1,24 лв."_s << u"2,47 лв."_s;
        QTest::addRow("mode 3") << 3 << int(plPrimary) << 0 << u"1,24 "_s << u"2,47 "_s;
        QTest::addRow("english lev") << 3 << int(plEN) << 0 << u"1,24 BGN"_s << u"2,47 BGN"_s;
        // A foreign print currency rounds the price to the price digits first.
        QTest::addRow("english dollars") << 3 << int(plEN) << 2 << u"1,24 USD"_s << u"2,48 USD"_s;
    }
    void currencies()
    {
        QFETCH(int, printMode);
        QFETCH(int, language);
        QFETCH(int, currency);
        SystemOptions.PrintMode = printMode;
        Document d = docfixture::invoice();
        d.printCurrency = currency;
        // Three decimals make the price rounding visible in both cells.
        d.rows = {row(u"Болт"_s, u"2"_s, u"1,235"_s)};
        QVERIFY(fill(d, TPrintLanguage(language)));
        DocReport->prepare();
        QTEST(printed(u"memAPrice"_s).value(0), "price");
        QTEST(printed(u"memASum"_s).value(0), "sum");
    }

    void unitsFollowTheLanguages()
    {
        Document d = docfixture::invoice();
        // Unit code 70 exists in both unit tables; code 162 is one the test expects only in the
        // Bulgarian one.
        d.rows = {row(u"Кабел"_s, u"1"_s, u"1,00"_s, QString(), 70), row(u"Отпадък"_s, u"1"_s, u"1,00"_s, QString(), 162)};
        QVERIFY(fill(d));
        DocReport->prepare();
        QCOMPARE(printed(u"memAMeasure"_s), QStringList({u"бр."_s, u"думи"_s}));
        // A Bulgarian print under the English interface prints the English short names,
        // and a unit only the Bulgarian table has as the row shows it, by its Bulgarian name.
        d.language = slEN;
        // slEN switches the interface language only; the print is still Bulgarian.
        QVERIFY(fill(d));
        DocReport->prepare();
        QCOMPARE(printed(u"memAMeasure"_s), QStringList({u"pcs"_s, u"думи"_s}));
        // An English print of a unit missing from the English table leaves the cell empty.
        QVERIFY(fill(d, plEN));
        DocReport->prepare();
        QCOMPARE(printed(u"memAMeasure"_s), QStringList({u"pcs"_s, QString()}));
    }

    // 12,00 with 20 % VAT included gives 12,00 / 1,2 = 10,00 net; 2 rows of it give 20,00 net and
    // 24,00 in all.
    void pricesWithVat()
    {
        // With prices including VAT the rows print the net price taken out of them.
        OptionFlags.PricesWithVAT = true;
        Document d = docfixture::invoice();
        // Both the global option and the document flag are on, the case the net-price rule is
        // tested for.
        d.pricesWithVAT = true;
        d.rows = {row(u"Лампа"_s, u"2"_s, u"12,00"_s)};
        QVERIFY(fill(d));
        DocReport->prepare();
        QCOMPARE(printed(u"memAPrice"_s).value(0), u"10,00 лв."_s);
        QCOMPARE(printed(u"memASum"_s).value(0), u"20,00 лв."_s);
        QCOMPARE(text(u"memSum"_s), u"20,00 лв."_s);
        QCOMPARE(text(u"memAll"_s), u"24,00 лв."_s);
    }

    // A protocol printed without prices hides the totals and prints no price or sum cells, though
    // every row name still prints.
    void withoutPrices()
    {
        Document d = docfixture::invoice();
        d.kind = btProtocol;
        // The last argument false sets FWithPrices to false.
        QVERIFY(fill(d, btProtocol, plPrimary, true, false));
        for (const QString &name : {u"memSum"_s, u"memDDS"_s, u"memAll"_s})
            QVERIFY(!shown(name));
        DocReport->prepare();
        QVERIFY(printed(u"memAPrice"_s).isEmpty());
        QVERIFY(printed(u"memASum"_s).isEmpty());
        QCOMPARE(printed(u"memAName"_s).size(), 2);
        // An invoice does not look at the flag.
        QVERIFY(fill(docfixture::invoice(), btInvoice, plPrimary, true, false));
        // The same flag on an invoice leaves the total shown.
        QVERIFY(shown(u"memAll"_s));
    }

    // Types outside 0 to 24 fall back to 5; the third column tells whether the test's plain digit
    // values can be encoded and prepared.
    void barcodes_data()
    {
        QTest::addColumn<int>("barcodeType");
        QTest::addColumn<int>("expectedType");
        QTest::addColumn<bool>("plainDigitsEncode"); // the last kinds want GS1 data
        QTest::addRow("EAN-13") << 15 << 15 << true;
        QTest::addRow("24 is the last") << 24 << 24 << false;
        QTest::addRow("25 is out of range") << 25 << 5 << true;
        QTest::addRow("negative") << -1 << 5 << true;
    }
    void barcodes()
    {
        QFETCH(int, barcodeType);
        QFETCH(int, expectedType);
        QFETCH(bool, plainDigitsEncode);
        // Both options are global and read during the fill.
        OptionFlags.PrintBarcodes = true;
        OptionFlags.BarcodeType = barcodeType;
        Document d = docfixture::invoice();
        // Only rows 0 and 2 carry a barcode value; row 1 has none.
        d.rows = {row(u"A"_s, u"1"_s, u"1,00"_s, QString(), 70, u"3800000000010"_s), row(u"B"_s, u"1"_s, u"1,00"_s),
                  row(u"C"_s, u"1"_s, u"1,00"_s, QString(), 70, u"3800000000027"_s)};
        QVERIFY(fill(d));
        // Casts without checking, relying on bcView being a barcode object in the template.
        auto *bar = static_cast<report::ReportBarcode *>(DocReport->findObject(u"bcView"_s));
        // Calls the before-print handler directly for row 0, so type and value can be read without
        // preparing the whole report.
        m_print->ReportBeforePrint(bar, 0);
        QVERIFY(bar->visible);
        QCOMPARE(bar->barType, expectedType);
        QCOMPARE(bar->value, u"3800000000010"_s);
        // Types that want GS1 data stop here, since plain digits would not encode when preparing.
        if (!plainDigitsEncode)
            return;
        DocReport->prepare();
        // The row without a barcode prints none; the next row keeps its own.
        std::vector<int> rows;
        // Collects the row index of each printed barcode across all pages.
        for (const auto &page : DocReport->prepared.pages)
            for (const auto &item : page.items)
                if (item.name == u"bcView"_s)
                    rows.push_back(item.row);
        QCOMPARE(rows, std::vector<int>({0, 2}));
    }

    // The logo is read from "<company number>.jpg" in the data folder; its printed size, place and
    // the refusal of bad numbers or files are checked.
    void logo()
    {
        // No file: no logo.
        Document d = docfixture::invoice();
        QVERIFY(fill(d));
        QVERIFY(!shown(u"imgLogo"_s));

        // A small logo keeps its size; a large one shrinks into the template's place
        // (58.6 × 18.5 mm); both stand at the right edge of the title band, above the
        // headings of the parties.
        struct Case {
            QSize pixels;
            int dpi;
            QSizeF mm;
        };
        // Worked sizes: 192×48 px at 96 dpi is 50,8×12,7 mm and fits. 800×300 at 72 dpi is too
        // tall, so height 18,5 sets width 18,5 × 800/300 = 49,33. 3000×600 at 300 dpi is too wide,
        // so width 58,6 sets height 58,6 × 600/3000 = 11,72.
        for (const Case &c : {Case{{192, 48}, 96, {50.8, 12.7}}, Case{{800, 300}, 72, {49.33, 18.5}},
                              Case{{3000, 600}, 300, {58.6, 11.72}}}) {
            QImage image(c.pixels, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            // dpi divided by 0.0254 m per inch gives dots per metre, which QImage stores.
            image.setDotsPerMeterX(qRound(c.dpi / 0.0254));
            image.setDotsPerMeterY(qRound(c.dpi / 0.0254));
            QVERIFY(image.save(m_data->filePath(u"987654321.jpg"_s), "JPG"));
            QVERIFY(fill(d));
            auto *logo = static_cast<report::ReportPicture *>(DocReport->findObject(u"imgLogo"_s));
            QVERIFY(logo->visible);
            // The image itself keeps its pixel size; the scaling happens only in the printed box.
            QCOMPARE(logo->image.size(), c.pixels);
            DocReport->prepare();
            const auto items = DocReport->prepared.itemsNamed(u"imgLogo"_s);
            QCOMPARE(int(items.size()), 1);
            const QRectF box = items[0]->box;
            // The printed box is 10 pixels at 96 dpi (about 2,65 mm) wider than the picture, so
            // that margin is taken off before comparing.
            const double tenPixels = 10 * 25.4 / 96;
            QVERIFY2(qAbs(box.width() - tenPixels - c.mm.width()) < 0.05, qPrintable(QString::number(box.width())));
            QVERIFY2(qAbs(box.height() - c.mm.height()) < 0.05, qPrintable(QString::number(box.height())));
            QVERIFY2(qAbs(box.right() - 195) < 0.01, qPrintable(QString::number(box.right())));
            // Top and bottom must stay inside 5 to 24 mm, the title band's place above the party
            // headings.
            QVERIFY(box.top() >= 5 && box.bottom() <= 5 + 19);
        }

        // A company number that walks out of the data folder reads nothing.
        QDir(m_data->path()).mkdir(u"data"_s);
        // The data folder becomes a subfolder, so a file in the old folder lies one level above
        // it.
        SetDataFolder(m_data->filePath(u"data"_s));
        // Renamed to x.jpg so "../x" would point at a real picture if the path were followed.
        QVERIFY(QFile::rename(m_data->filePath(u"987654321.jpg"_s), m_data->filePath(u"x.jpg"_s)));
        // Parent references, the current folder, a backslash path and an empty number must all
        // leave the logo hidden.
        for (const QString &number : {u"../x"_s, u".."_s, u"."_s, u"..\\x"_s, QString()}) {
            SystemOptions.CompanyNumber = number;
            QVERIFY(fill(d));
            QVERIFY2(!shown(u"imgLogo"_s), qPrintable(number));
        }
        // A damaged file prints no logo and does not stop the print.
        SystemOptions.CompanyNumber = u"111"_s;
        // Text bytes under a picture name, in the new data folder under the company number just
        // set.
        QFile bad(m_data->filePath(u"data/111.jpg"_s));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        // The fill still succeeds; only the logo is left out.
        QVERIFY(fill(d));
        QVERIFY(!shown(u"imgLogo"_s));
    }

    // A figure that is no number stops the print with one message naming the row, counted from 1,
    // and the text as typed.
    void badFiguresStopThePrint_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addRow("quantity") << u"две"_s << QString()
                                  << u"Ред 2: количеството „две“ не е число. Документът не е отпечатан."_s;
        // A minus sign alone is rejected like any other non-number.
        QTest::addRow("lone minus") << u"-"_s << QString()
                                    << u"Ред 2: количеството „-“ не е число. Документът не е отпечатан."_s;
        // A discount with a percent sign is not a number either.
        QTest::addRow("discount") << u"1"_s << u"5%"_s
                                  << u"Ред 2: отстъпката „5%“ не е число. Документът не е отпечатан."_s;
    }
    void badFiguresStopThePrint()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        Document d = docfixture::invoice();
        // The second row (index 1) is changed, which the message reports as row 2.
        d.rows[1].quantity = quantity;
        d.rows[1].discount = discount;
        QVERIFY(!fill(d));
        // Exactly one message, so the error is not repeated or followed by others.
        QCOMPARE(m_sink->messages, QStringList({message}));
        // After the failure no before-print handler stays on the report and FMeasures stays unset.
        QVERIFY(!DocReport->beforePrint);
        QVERIFY(!m_print->FMeasures);
    }

    void unreadableReasonFileStopsThePrint()
    {
        // A folder named like the reason file exists but cannot be read as a file.
        QVERIFY(QDir(m_data->path()).mkdir(u"invoice.txt"_s)); // a folder where the file should be
        QVERIFY(!fill(docfixture::invoice()));
        QCOMPARE(m_sink->messages.size(), 1);
        // Only the start of the message is compared, since the reason for the failed read follows
        // it.
        QVERIFY2(m_sink->messages[0].startsWith(u"Файлът „invoice.txt“ не може да бъде прочетен"_s), qPrintable(m_sink->messages[0]));
    }

    // With the template root pointed at the empty data folder, Execute fails at once with the
    // missing-template text, before building any row.
    void missingTemplateStopsAtOnce()
    {
        const QString root = TemplateRoot();
        // The root is restored before the checks, because a failing QVERIFY returns from the test
        // and would otherwise leave the wrong root for the tests after it.
        SetTemplateRoot(m_data->path());
        const bool ok = fill(docfixture::invoice());
        SetTemplateRoot(root);
        QVERIFY(!ok);
        QCOMPARE(m_sink->messages, QStringList({TemplateMissingText()}));
        // No row was built, showing that Execute stopped before filling FRows.
        QCOMPARE(m_print->FRows.count(), 0);
    }
};

// Creates the application object Qt Test needs and runs every private slot in order, with init and
// cleanup around each.
QTEST_MAIN(TestDocFill)
#include "test_docfill.moc"
