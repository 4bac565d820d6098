// The six built-in templates as the fill sees them, the loader and the lookups.
#include "printing/docprint.h"
#include "printing/report/fonts.h"
#include "support/recordingsink.h"
#include "support/testlocale.h"
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

using report::ObjectKind;

namespace {

// The six template names. The loops read the "_EN_" substring as marking the English templates and
// the "MULTI" suffix as marking the two-currency ones.
const QStringList Templates = {
    QStringLiteral("REP_DOCUMENT_2"), QStringLiteral("REP_DOCUMENT_2_MULTI"),
    QStringLiteral("REP_DOCUMENT_BARCODE_2"), QStringLiteral("REP_DOCUMENT_BARCODE_2_MULTI"),
    QStringLiteral("REP_DOCUMENT_EN_2"), QStringLiteral("REP_DOCUMENT_EN_BARCODE_2"),
};

// Every object all six templates hold, with its kind.
QList<QPair<QString, ObjectKind>> commonObjects()
{
    // bandsAndObjects looks up each pair by name, so the order in which they are added does not
    // matter.
    QList<QPair<QString, ObjectKind>> out;
    const char *texts[] = {
        "memInvoiceType", "memClient", "memCompany", "memClientName", "memClientAddress", "memClientEIK",
        "memClientDDS", "memClientFace", "memClientPhone", "memInvoiceN", "memInvoiceNumber", "memInvoiceDate",
        "memPlaceTxt", "memPlace", "memProinvoice", "memCompanyName", "memCompanyAddress", "memCompanyEIK",
        "memCompanyDDS", "memCompanyFace", "memCompanyPhone",
        "memArticleN", "memArticleName", "memArticleQuantity", "memArticleMeasure", "memArticlePrice", "memArticleSum",
        "memAMeasure", "memAPrice", "memASum", "memAQuantity", "memAName", "memLine",
        "memEventDate", "memNullValue", "memBank", "memBIC", "memIBAN", "memReason", "Memo7", "memSum",
        "memDDSPercent", "memDDS", "Memo9", "memAll", "memPayment", "memPaymentMethod", "memPaymentNote", "memPayUntil",
        "memReceiverTitle", "memReceiver", "memReceiverSignTitle", "memReceiverSign", "memCreatorTitle", "memCreator",
        "memCreatorSignTitle", "memCreatorSign", "memProvider", "memCreatorSignBottom", "memReceiverSignBottom",
        "memCode1", "memCode2"};
    for (const char *t : texts)
        out.append({QLatin1String(t), ObjectKind::Text});
    for (const char *l : {"Line17", "Line12", "Line2", "Line3", "Line4", "Line5", "Line7", "Line1", "Line8",
                          "Line11", "Line10", "Line14", "Line16"})
        out.append({QLatin1String(l), ObjectKind::Line});
    out.append({QStringLiteral("Shape1"), ObjectKind::Rect});
    out.append({QStringLiteral("imgLogo"), ObjectKind::Picture});
    // Adds imgCode1 to imgCode6, all pictures.
    for (int i = 1; i <= 6; ++i)
        out.append({QStringLiteral("imgCode%1").arg(i), ObjectKind::Picture});
    return out;
}

// Compresses the whole buffer in one deflate call. 16 + MAX_WBITS makes zlib write a gzip header
// and trailer instead of the zlib wrapper. The buffer is sized from deflateBound, so Z_FINISH
// completes at once, and it is then cut to total_out.
QByteArray gzip(const QByteArray &data)
{
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

// Each slot loads templates into the shared DocReport. init and cleanup give every slot its own
// message sink and put back the template root.
class TestReportTemplates : public QObject {
    Q_OBJECT

    RecordingMessageSink *m_sink = nullptr;

    // The TDocPrint goes out of scope, but the loaded template stays in the shared DocReport. The
    // slots then read it through a new TDocPrint.
    void load(const QString &name)
    {
        TDocPrint p;
        QVERIFY2(p.LoadTemplate(name), qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }
    // A new sink per slot keeps messages from one slot out of the checks of the next.
    void init() { m_sink = new RecordingMessageSink; }
    void cleanup()
    {
        // brokenTemplate points the root at a temporary folder. Resetting it here sends later
        // slots back to the built-in resource templates, even when a slot fails midway.
        SetTemplateRoot(QStringLiteral(":/templates/"));
        delete m_sink;
    }

    // The list is empty when all the fonts the reports need are found.
    void narrowFontResolves() { QVERIFY2(report::missingReportFonts().isEmpty(), "install fonts-liberation"); }

    void bandsAndObjects_data()
    {
        QTest::addColumn<QString>("name");
        // Heights are formatted with the C locale and joined with "/". The C locale keeps a dot as
        // the decimal mark whatever locale is pinned: 56 gives "56" and 5.9 gives "5.9".
        QTest::addColumn<QString>("bandHeights"); // title/header/master/footer/summary
        QTest::addColumn<bool>("tied");           // header tied to the first row, footer to the last
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // multi holds the objects found only in the two-currency templates, bg those found only in
        // the Bulgarian ones.
        const QStringList multi = {QStringLiteral("memAll2"), QStringLiteral("lblFixing")};
        const QStringList bg = {QStringLiteral("Shape2"), QStringLiteral("memCompanyAddressMail"), QStringLiteral("lvEndLeft"), QStringLiteral("lvEndRight")};
        // bcView appears only in the barcode templates, and Line6 only in the others. Line13
        // appears only in REP_DOCUMENT_2_MULTI, and Line9 in every template but that one. The
        // master band is 5.9 high without a barcode and 13.8 with one. The footer is 41 in the
        // two-currency templates and 35 in the other Bulgarian ones.
        QTest::addRow("REP_DOCUMENT_2") << "REP_DOCUMENT_2" << "56/7/5.9/35/26.2" << true
                                        << (bg + QStringList{"Line6", "Line9"}) << (multi + QStringList{"bcView", "Line13"});
        QTest::addRow("REP_DOCUMENT_2_MULTI") << "REP_DOCUMENT_2_MULTI" << "56/7/5.9/41/26.2" << true
                                              << (bg + multi + QStringList{"Line6", "Line13"}) << QStringList{"bcView", "Line9"};
        QTest::addRow("REP_DOCUMENT_BARCODE_2") << "REP_DOCUMENT_BARCODE_2" << "56/7/13.8/35/26.2" << true
                                                << (bg + QStringList{"bcView", "Line9"}) << (multi + QStringList{"Line6", "Line13"});
        QTest::addRow("REP_DOCUMENT_BARCODE_2_MULTI") << "REP_DOCUMENT_BARCODE_2_MULTI" << "56/7/13.8/41/26.2" << true
                                                      << (bg + multi + QStringList{"bcView", "Line9"}) << QStringList{"Line6", "Line13"};
        QTest::addRow("REP_DOCUMENT_EN_2") << "REP_DOCUMENT_EN_2" << "57/7/5.9/36/28.2" << false
                                           << QStringList{"Line6", "Line9"} << (bg + multi + QStringList{"bcView", "Line13"});
        QTest::addRow("REP_DOCUMENT_EN_BARCODE_2") << "REP_DOCUMENT_EN_BARCODE_2" << "57/7/13.8/36/28.2" << false
                                                   << QStringList{"bcView", "Line9"} << (bg + multi + QStringList{"Line6", "Line13"});
    }
    void bandsAndObjects()
    {
        QFETCH(QString, name);
        QFETCH(QString, bandHeights);
        QFETCH(bool, tied);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        load(name);
        TDocPrint p;

        QStringList bands, heights;
        // Bands are read in template order, so the names and then the kinds are checked by index.
        for (const auto &b : DocReport->bands) {
            bands << b.name;
            heights << QLocale::c().toString(b.height);
        }
        QCOMPARE(bands.join(QLatin1Char(',')), QStringLiteral("bndTitle,Header1,bndMaster,bndFooter,bndSummary"));
        QCOMPARE(heights.join(QLatin1Char('/')), bandHeights);
        QCOMPARE(DocReport->bands[0].kind, report::BandKind::ReportTitle);
        QCOMPARE(DocReport->bands[1].kind, report::BandKind::Header);
        QCOMPARE(DocReport->bands[2].kind, report::BandKind::MasterData);
        QCOMPARE(DocReport->bands[3].kind, report::BandKind::Footer);
        QCOMPARE(DocReport->bands[4].kind, report::BandKind::ReportSummary);
        QCOMPARE(DocReport->bands[2].keepHeader, tied);
        QCOMPARE(DocReport->bands[2].keepFooter, tied);

        // Every common object must exist and have the listed kind.
        for (const auto &[obj, kind] : commonObjects()) {
            report::ReportObject *o = DocReport->findObject(obj);
            QVERIFY2(o, qPrintable(obj));
            QVERIFY2(o->kind() == kind, qPrintable(obj));
        }
        for (const QString &obj : present)
            QVERIFY2(p.ObjectExists(obj), qPrintable(obj));
        // An unknown name must also give null from each typed lookup, without throwing.
        for (const QString &obj : absent) {
            QVERIFY2(!p.ObjectExists(obj), qPrintable(obj));
            QVERIFY(!p.FindMemo(obj) && !p.FindLine(obj) && !p.FindShape(obj));
        }

        // The row band holds its objects in the order the row handler relies on:
        // the barcode first, the running number after every other text.
        QStringList order;
        // Lines are skipped, so only the order of the other objects is compared.
        for (const auto &o : DocReport->findBand(QStringLiteral("bndMaster"))->objects)
            if (o->kind() != ObjectKind::Line)
                order << o->name;
        const QString texts = QStringLiteral("memAMeasure,memAPrice,memASum,memAQuantity,memAName,memLine");
        // With a barcode the expected order is "bcView,memAMeasure,…,memLine". Without one it is
        // the texts alone.
        QCOMPARE(order.join(QLatin1Char(',')), p.ObjectExists(QStringLiteral("bcView")) ? QStringLiteral("bcView,") + texts : texts);
    }

    void hiddenAtStart()
    {
        // Objects hidden in all six templates. The Bulgarian templates add three more below.
        const QStringList always = {"memProinvoice", "memPaymentNote", "memReason", "memBank", "memBIC", "memIBAN",
                                    "memPayUntil", "imgLogo", "memCreatorSignBottom", "memReceiverSignBottom",
                                    "memCode1", "memCode2", "imgCode1", "imgCode2", "imgCode3", "imgCode4", "imgCode5", "imgCode6"};
        for (const QString &name : Templates) {
            load(name);
            QStringList hidden;
            // Collects the name of every object in every band whose visible flag is false.
            for (const auto &b : DocReport->bands)
                for (const auto &o : b.objects)
                    if (!o->visible)
                        hidden << o->name;
            QStringList expected = always;
            if (!name.contains(QLatin1String("_EN_")))
                expected << "memCompanyAddressMail" << "lvEndLeft" << "lvEndRight";
            // Both lists are sorted, so the order of bands and objects does not affect the
            // comparison.
            hidden.sort();
            expected.sort();
            QCOMPARE(hidden, expected);
        }
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("object");
        // The box is x, y, width and height within the band.
        QTest::addColumn<QRectF>("box");
        QTest::addRow("base row name") << "REP_DOCUMENT_2" << "memAName" << QRectF(9, 0.5, 79, 4.8);
        QTest::addRow("base number column") << "REP_DOCUMENT_2" << "memArticleN" << QRectF(0, 2, 9, 5);
        QTest::addRow("others: wider number column") << "REP_DOCUMENT_2_MULTI" << "memArticleN" << QRectF(0, 2, 10, 5);
        QTest::addRow("others: name from 11") << "REP_DOCUMENT_BARCODE_2" << "memAName" << QRectF(11, 0.5, 80, 4.8);
        // A rule has a zero width when vertical and a zero height when horizontal. This one is as
        // tall as the 5.9 master band of its template.
        QTest::addRow("others: Line3 at 128") << "REP_DOCUMENT_2_MULTI" << "Line3" << QRectF(128, 0, 0, 5.9);
        QTest::addRow("English running number 1-9") << "REP_DOCUMENT_EN_2" << "memLine" << QRectF(1, 0.5, 8, 4.4);
        QTest::addRow("barcode box") << "REP_DOCUMENT_BARCODE_2" << "bcView" << QRectF(10.9, 5.5, 29.3, 6.5);
        // This rule sits at 13.7, just inside that template's 13.8 master band.
        QTest::addRow("bottom rule of the barcode row") << "REP_DOCUMENT_BARCODE_2" << "Line8" << QRectF(0, 13.7, 180, 0);
        QTest::addRow("fixing, two currencies") << "REP_DOCUMENT_2_MULTI" << "lblFixing" << QRectF(110, 18, 33, 5.2);
        QTest::addRow("second total, two currencies") << "REP_DOCUMENT_2_MULTI" << "memAll2" << QRectF(151, 18, 29, 5.2);
        QTest::addRow("narrow labels, two currencies") << "REP_DOCUMENT_2_MULTI" << "Memo7" << QRectF(111, 0.6, 24, 5.2);
        QTest::addRow("bank moved down, two currencies") << "REP_DOCUMENT_2_MULTI" << "memBank" << QRectF(0, 19, 108, 5);
        QTest::addRow("term moved down, two currencies") << "REP_DOCUMENT_2_MULTI" << "memPayUntil" << QRectF(110, 35, 70, 5);
        QTest::addRow("fixing, barcode two currencies") << "REP_DOCUMENT_BARCODE_2_MULTI" << "lblFixing" << QRectF(110, 19, 39, 5);
        QTest::addRow("second total, barcode two currencies") << "REP_DOCUMENT_BARCODE_2_MULTI" << "memAll2" << QRectF(151, 19, 28, 4.2);
        QTest::addRow("zero-VAT basis 14 high") << "REP_DOCUMENT_BARCODE_2_MULTI" << "memNullValue" << QRectF(0, 10, 108.6, 14);
        QTest::addRow("reason at 36") << "REP_DOCUMENT_BARCODE_2_MULTI" << "memReason" << QRectF(0, 36, 108, 5);
        QTest::addRow("English document type") << "REP_DOCUMENT_EN_2" << "memInvoiceType" << QRectF(0, 5.8, 122.9, 7);
        QTest::addRow("English customer heading") << "REP_DOCUMENT_EN_2" << "memClient" << QRectF(0, 19, 119, 6);
        QTest::addRow("English logo") << "REP_DOCUMENT_EN_BARCODE_2" << "imgLogo" << QRectF(123.4, 0, 56.6, 18.5);
        QTest::addRow("English provider line") << "REP_DOCUMENT_EN_2" << "memProvider" << QRectF(1, 17, 100.7, 9);
        QTest::addRow("English signature") << "REP_DOCUMENT_EN_2" << "memReceiverSign" << QRectF(16, 10, 81, 5);
    }
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QString, object);
        QFETCH(QRectF, box);
        load(name);
        report::ReportObject *o = DocReport->findObject(object);
        QVERIFY(o);
        QCOMPARE(o->box, box);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        // The format is the size, then "B" and/or "I" only when set, then the alignment name. A
        // bold left text at 14 gives "14 B left", and a plain centred one gives "10 center".
        QTest::addColumn<QString>("format"); // size, B/I, alignment
        QTest::addRow("title") << "REP_DOCUMENT_2" << "memInvoiceType" << "ВИД ДОКУМЕНТ" << "17 B left";
        QTest::addRow("customer heading") << "REP_DOCUMENT_2" << "memClient" << " ПОЛУЧАТЕЛ" << "14 B left";
        QTest::addRow("supplier heading") << "REP_DOCUMENT_2" << "memCompany" << "ДОСТАВЧИК " << "14 B right";
        QTest::addRow("column heading") << "REP_DOCUMENT_2" << "memArticleName" << "НАИМЕНОВАНИЕ НА СТОКИТЕ / УСЛУГИТЕ" << "9 B center";
        QTest::addRow("engine line counter") << "REP_DOCUMENT_BARCODE_2" << "memLine" << "[Line#]" << "10 center";
        QTest::addRow("payable label") << "REP_DOCUMENT_2" << "Memo9" << "СУМА ЗА ПЛАЩАНЕ:" << "9 B left";
        QTest::addRow("fixing") << "REP_DOCUMENT_2_MULTI" << "lblFixing" << "Фиксинг:   1€=1.95583" << "10 B right";
        QTest::addRow("fixing, barcode") << "REP_DOCUMENT_BARCODE_2_MULTI" << "lblFixing" << "Фиксинг:   1€=1.95583" << "10 left";
        // The trailing blanks belong to the text and are compared exactly.
        QTest::addRow("second total") << "REP_DOCUMENT_2_MULTI" << "memAll2" << "0.00 €   " << "10 B right";
        QTest::addRow("second total, barcode") << "REP_DOCUMENT_BARCODE_2_MULTI" << "memAll2" << "0.00 €    " << "10 B right";
        QTest::addRow("receiver dots") << "REP_DOCUMENT_2" << "memReceiverSign" << QString(58, QLatin1Char('.')) << "10 left";
        QTest::addRow("English receiver dots") << "REP_DOCUMENT_EN_2" << "memReceiverSign" << QString(86, QLatin1Char('.')) << "10 left";
        QTest::addRow("provider") << "REP_DOCUMENT_2" << "memProvider" << " Документът е генериран от \"Зентавор\"" << "8 I left";
        QTest::addRow("English provider") << "REP_DOCUMENT_EN_2" << "memProvider" << " Printed by https://www.zentavor.bg" << "8 I left";
        QTest::addRow("English company name") << "REP_DOCUMENT_EN_2" << "memCompanyName" << "Company: \n " << "10 B left";
        QTest::addRow("English unit value") << "REP_DOCUMENT_EN_BARCODE_2" << "memArticlePrice" << "UNIT VALUE" << "9 B center";
        QTest::addRow("English event date") << "REP_DOCUMENT_EN_2" << "memEventDate" << "Date of tax event:" << "10 left";
    }
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, object);
        QFETCH(QString, text);
        QFETCH(QString, format);
        load(name);
        TDocPrint p;
        report::ReportText *t = p.FindMemo(object);
        QVERIFY(t);
        QCOMPARE(t->text, text);
        QCOMPARE(t->font.family, QStringLiteral("Arial Narrow"));
        // The table is indexed by the integer value of hAlign, so it follows the enum order left,
        // center, right, justify.
        const char *align[] = {"left", "center", "right", "justify"};
        QString f = QLocale::c().toString(t->font.size);
        // Bold and italic together give "BI".
        if (t->font.bold || t->font.italic)
            f += QLatin1Char(' ') + QLatin1String(t->font.bold ? "B" : "") + QLatin1String(t->font.italic ? "I" : "");
        f += QLatin1Char(' ') + QLatin1String(align[int(t->hAlign)]);
        QCOMPARE(f, format);
    }

    void rowBehaviour()
    {
        // Money columns stretch to the band in the one-currency templates only; the
        // English barcode shows on screen and in files but not on paper.
        for (const QString &name : Templates) {
            load(name);
            // Price and sum stretch to the band height only in the one-currency templates, and the
            // quantity does so only in the English ones.
            const bool multi = name.endsWith(QLatin1String("MULTI"));
            QCOMPARE(DocReport->findObject(QStringLiteral("memAPrice"))->bandHigh, !multi);
            QCOMPARE(DocReport->findObject(QStringLiteral("memASum"))->bandHigh, !multi);
            QCOMPARE(DocReport->findObject(QStringLiteral("memAQuantity"))->bandHigh, name.contains(QLatin1String("_EN_")));
            // The cast gives null in templates without bcView, so the barcode checks run only for
            // the three barcode templates.
            if (auto *bc = dynamic_cast<report::ReportBarcode *>(DocReport->findObject(QStringLiteral("bcView")))) {
                QCOMPARE(bc->barType, 5);
                QCOMPARE(bc->value, QStringLiteral("12345678"));
                QCOMPARE(bc->zoom, 1.4);
                QCOMPARE(bc->showText, false);
                // The barcode is non-printable only in the English barcode template.
                QCOMPARE(bc->printable, name != QLatin1String("REP_DOCUMENT_EN_BARCODE_2"));
            }
        }
    }

    // A lookup of the right kind succeeds, and ObjectExists accepts any kind, band names included.
    // An unknown name gives null, while an existing name of another kind throws ReportError.
    void lookupsOfTheWrongKind()
    {
        load(QStringLiteral("REP_DOCUMENT_2"));
        TDocPrint p;
        QVERIFY(p.FindBand(QStringLiteral("bndFooter")));
        QVERIFY(p.FindLine(QStringLiteral("Line8")));
        QVERIFY(p.FindShape(QStringLiteral("Shape1")));
        QVERIFY(p.ObjectExists(QStringLiteral("imgLogo")));
        QVERIFY(p.ObjectExists(QStringLiteral("bndMaster")));
        QVERIFY(!p.ObjectExists(QStringLiteral("memNoSuchThing")));
        QVERIFY(!p.FindMemo(QStringLiteral("memNoSuchThing")));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, p.FindMemo(QStringLiteral("Line8")));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, p.FindLine(QStringLiteral("memAll")));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, p.FindShape(QStringLiteral("imgLogo")));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, p.FindBand(QStringLiteral("memAll")));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, p.FindMemo(QStringLiteral("bndTitle")));
    }

    void appendMemoText_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<QString>("expected");
        // Each row gives the text to append and the full text expected after AppendMemoText.
        QTest::addRow("label's trailing blank goes") << "memClientName" << " Бета ООД" << "Име: Бета ООД";
        QTest::addRow("label without a blank") << "memCompanyEIK" << " 987654321" << "ЕИК: 987654321";
        QTest::addRow("empty text gives S alone") << "memReason" << "Основание" << "Основание";
        QTest::addRow("date after its label") << "memInvoiceDate" << " 05.03.2026 г." << "Дата на издаване: 05.03.2026 г.";
    }
    void appendMemoText()
    {
        QFETCH(QString, object);
        QFETCH(QString, appended);
        QFETCH(QString, expected);
        load(QStringLiteral("REP_DOCUMENT_2"));
        TDocPrint p;
        p.AppendMemoText(object, appended);
        QCOMPARE(p.FindMemo(object)->text, expected);
    }

    void appendToAMissingTextIsAnError()
    {
        load(QStringLiteral("REP_DOCUMENT_EN_2"));
        TDocPrint p;
        // memAll2 exists only in the two-currency templates. Appending to it in an English
        // template throws instead of creating the object.
        QVERIFY_THROWS_EXCEPTION(report::ReportError, p.AppendMemoText(QStringLiteral("memAll2"), QStringLiteral("x")));
    }

    void loadingReplacesTheWholeTemplate()
    {
        // The slot changes a text, an option and the beforePrint hook, then loads another
        // template. Every change must be replaced by the new template's content and the option
        // defaults.
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2_MULTI")));
        p.FindMemo(QStringLiteral("memClientName"))->text = QStringLiteral("changed");
        DocReport->options.showPrintDialog = true;
        DocReport->beforePrint = [](report::ReportObject *, int) {};
        report::PdfSettings *first = p.FPDFExport;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_EN_2")));
        QVERIFY(!p.ObjectExists(QStringLiteral("memAll2")));
        QVERIFY(!p.ObjectExists(QStringLiteral("Shape2")));
        QCOMPARE(p.FindMemo(QStringLiteral("memClientName"))->text, QStringLiteral("Company: "));
        QCOMPARE(DocReport->options.showPrintDialog, false);
        QVERIFY(!DocReport->beforePrint);
        QCOMPARE(DocReport->options.previewZoom, 1.0);
        QCOMPARE(DocReport->options.printer, QString());
        QCOMPARE(DocReport->options.pagesPerSheet, 1);
        QCOMPARE(DocReport->options.previewButtons.join(QLatin1Char(' ')),
                 QStringLiteral("print open save export zoom find outline page-setup tools edit navigator quick-export"));
        QCOMPARE(DocReport->name, QStringLiteral("REP_DOCUMENT_EN_2"));
        // Only the pointers are compared. Loading must create a new settings object.
        QVERIFY(p.FPDFExport != first);
        QVERIFY(m_sink->messages.isEmpty());
    }

    void pdfExportStartsFromTheTemplateDefaults()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        // These are the export settings right after a load, before any fill changes them.
        const report::PdfSettings &e = *p.FPDFExport;
        QCOMPARE(e.title, QString());
        QCOMPARE(e.fileName, QStringLiteral(".pdf"));
        QCOMPARE(e.author, QStringLiteral("Норвел ЕООД"));
        QCOMPARE(e.keywords, QStringLiteral("фактура, фактуриране, програма, фактури, документи"));
        QCOMPARE(e.creator, ProductWebSite);
        QCOMPARE(e.producer, MakerWebSite);
        QVERIFY(e.embedFonts && e.pdfA && e.fitWindow && e.printBackground && e.allowPrinting);
    }

    void brokenTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // keepsPrevious is true only when no file exists. Then the loader fails before it clears
        // anything, so the REP_DOCUMENT_2 loaded at the start of the slot stays in DocReport.
        QTest::addColumn<bool>("keepsPrevious"); // the error came before the report was cleared
        QTest::addRow("no such resource") << QByteArray() << true;
        QTest::addRow("cut gzip stream") << gzip("<report name=\"x\"></report>").left(12) << false;
        QTest::addRow("not a report") << gzip("<html></html>") << false;
        QTest::addRow("unclosed element") << gzip("<report name=\"x\"><band name=\"b\" kind=\"title\" height=\"5\">") << false;
        QTest::addRow("object without a box") << gzip("<report><band name=\"b\" kind=\"title\" height=\"5\"><text name=\"t\"/></band></report>") << false;
        QTest::addRow("two objects of one name")
            << gzip("<report><band name=\"b\" kind=\"title\" height=\"5\"><line name=\"a\" box=\"0,0,1,0\"/>"
                    "<line name=\"a\" box=\"0,0,1,0\"/></band></report>")
            << false;
    }
    void brokenTemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, keepsPrevious);
        load(QStringLiteral("REP_DOCUMENT_2"));
        QTemporaryDir dir;
        // With empty bytes no file is written, so the root holds nothing under that name.
        if (!bytes.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("REP_DOCUMENT_2")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        SetTemplateRoot(dir.path());
        TDocPrint p;
        QCOMPARE(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")), false);
        // Every broken case reports the same single message to the sink.
        QCOMPARE(m_sink->messages, QStringList{QStringLiteral("За съжаление този ресурс не е открит.")});
        QCOMPARE(p.FPDFExport, nullptr);
        QCOMPARE(DocReport->bands.empty(), !keepsPrevious);
        // Lookups on what is left answer without crashing.
        QCOMPARE(p.FindMemo(QStringLiteral("memAll")) != nullptr, keepsPrevious);
        // Even an emptied report prepares to exactly one page.
        DocReport->prepare();
        QCOMPARE(DocReport->prepared.pages.size(), size_t(1));
    }
};

QTEST_MAIN(TestReportTemplates)
#include "test_reporttemplates.moc"
