/*
 * Tests for Catalogue: reading catalogue files from bytes or from disk, keeping what comes before
 * damage, surviving deep nesting, reading large files in pieces with the same result as reading
 * them whole, searching, and building list texts. The helpers build a file the way it is supplied:
 * filler bytes, code-page JSON, ciphered, then Base64. The Bulgarian locale is pinned first
 * because the list texts expect a comma as the decimal sign.
 */
#include "foundation/options.h"
#include "foundation/textfile.h"
#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "support/testlocale.h"
#include "document/catalogue.h"
#include "document/cipher.h"
#include <QtTest>

// catalog.cnf as supplied: 16 bytes of anything, the JSON in the code page, ciphered,
// one Base64 line.
static QByteArray catalogueFile(const QString &json, const QByteArray &pass = CataloguePassPhrase())
{
    // The reader drops the first 16 bytes, so any filler works. The JSON is converted to the
    // Windows-1251 code page before ciphering.
    const QByteArray plain = QByteArray("0123456789abcdef") + encodeText(json, TextEncoding::Windows1251);
    // A pass phrase other than CataloguePassPhrase gives a file that load cannot read. The "wrong
    // pass phrase" row relies on this.
    return EncryptDataForTest(plain, pass).toBase64() + "\r\n";
}

// Price, measure and barcode are put in raw, so callers can pass quoted text, bare numbers, null
// or deep arrays. The default price "1" is quoted text.
static QString article(const QString &code, const QString &name, const QString &price = "\"1\"",
                       const QString &measure = "1", const QString &barcode = "\"\"")
{
    return QStringLiteral(R"({"code":"%1","name":"%2","price":%3,"measure_id":%4,"barcode":%5})")
        .arg(code, name, price, measure, barcode);
}

// Names are gathered in file order, so a comparison also checks order and that no article is lost
// or repeated.
static QStringList names(const Catalogue &c)
{
    QStringList out;
    for (int i = 0; i < c.articleCount(); ++i)
        out << c.article(i).Name;
    return out;
}

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void membersAndFallbacks_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<double>("expectedPrice");
        QTest::addColumn<int>("expectedMeasure");
        QTest::addColumn<QString>("expectedBarcode");
        // Price may be quoted text or a bare number. Measure may be a number or numeric text.
        // Barcode may be text or a bare number.
        QTest::addRow("text price with point") << "\"12.50\"" << "12" << "\"3800001\"" << 12.5 << 12 << "3800001";
        QTest::addRow("number price") << "3.25" << "\"7\"" << "4006381333931" << 3.25 << 7 << "4006381333931";
        // Fallbacks: a price that is not a number gives 0, a measure that is not a whole number
        // gives 70, and a barcode with letters gives an empty text.
        QTest::addRow("price that is no number") << "\"abc\"" << "\"x\"" << "\"ABC\"" << 0.0 << 70 << "";
        // Blanks and the no-break space U+00A0 are dropped from the barcode. Measure 1.5 is not
        // whole, so it also falls back to 70.
        QTest::addRow("no-break space and blanks in barcode")
            << "\"1\"" << "1.5" << "\" 123\u00A0456 \"" << 1.0 << 70 << "123456";
        // Twenty nines are more than 2^64−1 (about 1.8e19), so the barcode is dropped. A null
        // measure falls back as well.
        QTest::addRow("barcode beyond 64 bits") << "\"1\"" << "null" << "\"99999999999999999999\"" << 1.0 << 70 << "";
    }
    void membersAndFallbacks()
    {
        QFETCH(QString, price);
        QFETCH(QString, measure);
        QFETCH(QString, barcode);
        Catalogue c;
        c.loadFromBytes(catalogueFile("[" + article("A1", "Кафе", price, measure, barcode) + "]"),
                        CataloguePassPhrase());
        QCOMPARE(c.articleCount(), 1);
        QCOMPARE(c.article(0).Code, QString("A1"));
        QCOMPARE(c.article(0).Name, QString("Кафе"));
        QTEST(c.article(0).Price, "expectedPrice");
        QTEST(c.article(0).MeasureID, "expectedMeasure");
        QTEST(c.article(0).Barcode, "expectedBarcode");
    }

    // Damage never crashes; what came before it stays.
    void damagedContentLoadsWhatItCan_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("loaded");
        const QString a = article("1", "Първи"), b = article("2", "Втори");
        // Leading blanks and a trailing CRLF around the array are accepted.
        QTest::addRow("whole file") << catalogueFile("  [" + a + "," + b + "]\r\n") << QStringList{"Първи", "Втори"};
        // The second element lacks measure_id. Reading stops there, so b after it is lost as well.
        QTest::addRow("element without a member")
            << catalogueFile("[" + a + R"(,{"code":"2","name":"x","price":1,"barcode":""},)" + b + "]")
            << QStringList{"Първи"};
        QTest::addRow("element that is not an object") << catalogueFile("[" + a + ",5," + b + "]") << QStringList{"Първи"};
        // b.left(20) cuts inside the second object.
        QTest::addRow("truncated json") << catalogueFile("[" + a + "," + b.left(20)) << QStringList{"Първи"};
        // a.chopped(1) removes the closing brace so an extra member can be appended before it is
        // closed again.
        QTest::addRow("unused member with nested value")
            << catalogueFile("[" + a.chopped(1) + R"(,"extra":{"x":[1]}})" + "]") << QStringList{"Първи"};
        // A top-level object instead of an array loads nothing.
        QTest::addRow("object instead of array") << catalogueFile(a) << QStringList{};
        QTest::addRow("wrong pass phrase") << catalogueFile("[" + a + "]", "other") << QStringList{};
        QTest::addRow("not base64") << QByteArray("@@@@ not a catalogue @@@@") << QStringList{};
        // "AAAA" decodes to 3 bytes, fewer than the 16 that are dropped.
        QTest::addRow("shorter than the dropped bytes") << QByteArray("AAAA\r\n") << QStringList{};
        QTest::addRow("empty file") << QByteArray() << QStringList{};
        // UTF-8 bytes instead of the code page are expected to give the same Cyrillic name.
        QTest::addRow("json already in utf-8")
            << EncryptDataForTest(QByteArray(16, ' ') + ("[" + a + "]").toUtf8(), CataloguePassPhrase()).toBase64()
            << QStringList{"Първи"};
        // A UTF-8 byte order mark before the Base64 line is passed over.
        QTest::addRow("utf-8 mark before the line")
            << QByteArray("\xEF\xBB\xBF") + catalogueFile("[" + a + "]") << QStringList{"Първи"};
    }
    void damagedContentLoadsWhatItCan()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, loaded);
        TempDataFolder dir;
        dir.write("catalog.cnf", file);
        Catalogue c;
        // load reports success whenever the file was read, even when it yields nothing, as in the
        // empty-file row.
        QVERIFY(c.load(dir.filePath("catalog.cnf"), CataloguePassPhrase()));
        QCOMPARE(names(c), loaded);
    }

    // Nesting, however deep, never crashes the reading: deep values under a member the
    // catalogue does not use are passed over, anywhere else they end the reading as damage.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<bool>("damaged");
        const QString a = article("1", "Първи"), b = article("2", "Втори");
        const int deep = 100000;
        const QString open(deep, '['), close(deep, ']');
        // Brackets left open after the first article count as damage, and the first article stays.
        QTest::addRow("thousands of [ after an article") << "[" + a + "," + open << QStringList{"Първи"} << true;
        QTest::addRow("thousands of [ alone") << open << QStringList{} << true;
        QTest::addRow("deep array as an element") << "[" + a + "," + open + close + "," + b + "]" << QStringList{"Първи"} << true;
        // The deep array sits in price, a member the catalogue reads, so it counts as damage.
        QTest::addRow("deep array as a used member")
            << "[" + a + "," + article("2", "Втори", open + close) + "]" << QStringList{"Първи"} << true;
        // The deep array sits under "extra", which is skipped, so both articles load and nothing
        // is flagged.
        QTest::addRow("deep array under an unused member")
            << "[" + a + "," + b.chopped(1) + ",\"extra\":" + open + close + "}]" << QStringList{"Първи", "Втори"} << false;
        // 100000 nested {"x": objects are closed by as many braces, then one more closes the
        // article.
        QTest::addRow("deep objects under an unused member")
            << "[" + a.chopped(1) + ",\"extra\":" + QString("{\"x\":").repeated(deep) + "1" + QString(deep, '}') + "}," + b + "]"
            << QStringList{"Първи", "Втори"} << false;
    }
    void deepNesting()
    {
        QFETCH(QString, json);
        QFETCH(bool, damaged);
        Catalogue c;
        c.loadFromBytes(catalogueFile(json), CataloguePassPhrase());
        QTEST(names(c), "loaded");
        // isDamaged tells a clean read apart from one that ended early.
        QCOMPARE(c.isDamaged(), damaged);
    }

    // A large catalogue is read in pieces; texts that look like the border between two
    // articles, arrays of objects inside articles and damage far into the file all give
    // exactly what reading the whole at once gives.
    void largeCatalogues_data()
    {
        QTest::addColumn<int>("special"); // the first article that differs
        QTest::addColumn<int>("count");   // how many differ
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("damaged");
        // Articles 9000 to 14999 lie where the first piece ends.
        QTest::addRow("plain") << -1 << 0 << QString() << 30000 << false;
        // A name containing "},{" must stay text, not be taken as a border between articles.
        QTest::addRow("border inside a name") << 9000 << 6000 << article("X", "a},{b") << 30000 << false;
        QTest::addRow("border inside a name, with blanks") << 9000 << 6000 << article("X", "a} , {b") << 30000 << false;
        QTest::addRow("objects in an unused array")
            << 9000 << 6000 << R"({"code":"X","name":"n","list":[{"a":1},{"b":2}],"price":1,"measure_id":1,"barcode":""})" << 30000 << false;
        // Article 21000 lacks measure_id, so only articles 0 to 20999 load and the catalogue is
        // flagged damaged.
        QTest::addRow("damaged article") << 21000 << 1 << R"({"code":"X","name":"n","price":1,"barcode":""})" << 21000 << true;
        // An unclosed text swallows the rest of the file.
        QTest::addRow("unclosed text") << 21000 << 1 << QString("{\"code\":\"X\",\"name\":\"n") << 21000 << true;
    }
    void largeCatalogues()
    {
        QFETCH(int, special);
        QFETCH(int, count);
        QFETCH(QString, element);
        QString json = "[";
        for (int i = 0; i < 30000; ++i) {
            if (i)
                json += i % 7 ? "," : " ,\r\n ";
            json += i >= special && i < special + count ? element : article("A" + QString::number(i), "Артикул " + QString::number(i));
        }
        json += "]";
        Catalogue c;
        c.loadFromBytes(catalogueFile(json), CataloguePassPhrase());
        QTEST(c.articleCount(), "loaded");
        QTEST(c.isDamaged(), "damaged");
        // The last loaded article must be the plain one just before any damage. For example, 21000
        // loaded means the last code is A20999.
        QCOMPARE(c.article(c.articleCount() - 1).Code, c.articleCount() == 30000 ? QString("A29999") : "A" + QString::number(c.articleCount() - 1));
        // In the damage rows special equals the loaded count, so the check is skipped.
        if (special >= 0 && special < c.articleCount())
            QCOMPARE(c.article(special).Code, QString("X"));
    }

    void missingFileLeavesCatalogueEmpty()
    {
        Catalogue c;
        // The catalogue is filled first so the failed load shows that earlier articles are
        // cleared.
        c.append(CatalogueArticle{"1", "x", "", 1, 1});
        QVERIFY(!c.load("/nonexistent/catalog.cnf", CataloguePassPhrase()));
        QVERIFY(c.hasNoArticles());
    }

    void searchByNameCodeAndBarcode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("hits");
        // Matching ignores case and finds text inside names.
        QTest::addRow("name in lower case") << "кафе" << QList<int>{0, 1};
        QTest::addRow("code in lower case") << "kaf" << QList<int>{2};
        // The digits match inside barcode 38001.
        QTest::addRow("barcode digits") << "3800" << QList<int>{1};
        QTest::addRow("nothing") << "чай" << QList<int>{};
        // An empty text gives no hits, not every article.
        QTest::addRow("empty text") << "" << QList<int>{};
    }
    void searchByNameCodeAndBarcode()
    {
        QFETCH(QString, text);
        Catalogue c;
        c.append(CatalogueArticle{"1", "Кафе", "", 2, 1});
        c.append(CatalogueArticle{"2", "кафе мляно", "38001", 5, 1});
        c.append(CatalogueArticle{"KAF01", "Зърна", "", 9, 1});
        QTEST(c.search(text), "hits");
    }

    // Upper case as the system makes it, from the code page and from escapes; one hit per
    // article however many of its texts match, and no match across two texts.
    void searchFoldsLikeTheSystem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("hits");
        // µ comes from the code page and must match after case folding.
        QTest::addRow("sign of the code page") << "5µm" << QList<int>{0};
        QTest::addRow("longer in upper case") << "STRASSE" << QList<int>{1};
        QTest::addRow("Greek from an escape") << "σοφία" << QList<int>{2};
        // Code AB and name ab both match, yet article 3 is listed once.
        QTest::addRow("code and name both match") << "ab" << QList<int>{3};
        // Code "b" followed by name "cd" must not join into "bc".
        QTest::addRow("not across two texts") << "bc" << QList<int>{};
    }
    void searchFoldsLikeTheSystem()
    {
        QFETCH(QString, text);
        Catalogue c;
        c.loadFromBytes(catalogueFile("[" + article("1", "Филтър 5µm") + "," + article("2", "Stra\\u00dfe") + ","
                                      + article("3", "\\u03a3\\u03bf\\u03c6\\u03af\\u03b1") + ","
                                      + article("AB", "ab") + "," + article("b", "cd") + "]"),
                        CataloguePassPhrase());
        QCOMPARE(c.articleCount(), 5);
        QCOMPARE(c.article(2).Name, QString("Σοφία"));
        QTEST(c.search(text), "hits");
    }

    void searchStopsAtTenInFileOrder()
    {
        Catalogue c;
        for (int i = 0; i < 15; ++i)
            c.append(CatalogueArticle{QString::number(i), "Артикул", "", 1, 1});
        // Fifteen articles match, and only the first ten in file order are returned.
        QCOMPARE(c.search("арт"), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }

    void listTextsUseCompanyVatCode_data()
    {
        QTest::addColumn<int>("vatCode");
        QTest::addColumn<QString>("withVat");
        // The %% is needed because addRow takes a printf-style format. Price 10 with code 0 gives
        // 12,00.
        QTest::addRow("20 %%") << 0 << "12,00";
        QTest::addRow("9 %%") << 1 << "10,90";
        QTest::addRow("0 %%") << 2 << "10,00";
        QTest::addRow("19 %%") << 3 << "11,90";
        // An unknown code adds no VAT, giving the same text as the plain price.
        QTest::addRow("unknown code") << 7 << "10,00";
    }
    void listTextsUseCompanyVatCode()
    {
        QFETCH(int, vatCode);
        TempDataFolder dir;
        // CatalogueListTexts reads the VAT code and the decimals from these global settings.
        SystemOptions.VATPercent = vatCode;
        AppFormatSettings.CurrencyDecimals = 2;
        QFETCH(QString, withVat);
        // The list texts are code, name, price with VAT, and price without VAT, formatted with two
        // decimals and a comma.
        QCOMPARE(CatalogueListTexts(CatalogueArticle{"K1", "Кафе", "", 10, 1}),
                 (QStringList{"K1", "Кафе", withVat, "10,00"}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
