/*
 * Checks that catalogue JSON gives the same articles whether it is passed as UTF-8 to
 * ParseCatalogueJson or as a code-page text that is encrypted, Base64-encoded and loaded by
 * Catalogue. Each encrypted payload is 16 filler bytes followed by the JSON, made with
 * EncryptDataForTest under the phrase "p". The data rows cover unusual JSON values, Base64 text
 * broken into lines or mixed with stray marks, and a file saved as UTF-16. The locale is pinned
 * once, before any slot runs.
 */
#include "foundation/textfile.h"
#include "support/testcipher.h"
#include "support/testlocale.h"
#include "document/catalogue.h"
#include "document/cipher.h"
#include <QtTest>

// Well-formed catalogues whose values take the less usual forms of JSON: each is read
// from the code page (a supplied catalog.cnf) and from UTF-8, and both must give the
// same article.
class TestCatalogueReading : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    // A hostile nesting depth under a member the catalogue does not use is passed over
    // without recursion: no crash, and every article is read.
    void deepNestingStopsTheReading()
    {
        const QByteArray article = R"({"code":"a","name":"n","price":1,"measure_id":3,"barcode":"4"})";
        // Two million "[" then as many "]" under the unused member "x": reading that depth by
        // recursion would exhaust the stack.
        const QByteArray deep = R"({"code":"b","name":"m","price":1,"measure_id":3,"barcode":"4","x":)"
            + QByteArray(2'000'000, '[') + QByteArray(2'000'000, ']') + "}";
        // The deep element sits between two plain ones, so three articles with "b" in the middle
        // show that reading goes on past it.
        const QList<CatalogueArticle> articles = ParseCatalogueJson("[" + article + "," + deep + "," + article + "]");
        QCOMPARE(articles.size(), 3);
        QCOMPARE(articles.at(1).Code, QStringLiteral("b"));

        Catalogue catalogue;
        // Sixteen spaces precede the JSON in the plaintext; loadFromBytes takes the Base64 of the
        // ciphertext and the phrase.
        catalogue.loadFromBytes(EncryptDataForTest(QByteArray(16, ' ') + "[" + deep + "]", "p").toBase64(), "p");
        QCOMPARE(catalogue.articleCount(), 1);
    }

    void valuesInEveryForm_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("measure");
        QTest::addColumn<QString>("barcode");
        QTest::addRow("escapes in a name")
            << "{\"code\":\"В1\",\"name\":\"Вино \\\"Мавруд\\\" \\\\ 0,75\\/л\\t\\u0416\\u00e9\",\"price\":\"9.90\",\"measure_id\":70,\"barcode\":\"38\"}"
            << "В1" << "Вино \"Мавруд\" \\ 0,75/л\tЖé" << 9.9 << 70 << "38";
        // Two escaped surrogates must join into the single character written here in UTF-8.
        QTest::addRow("character beyond 16 bits")
            << "{\"code\":\"\\ud83d\\ude00\",\"name\":\"x\",\"price\":\"1\",\"measure_id\":1,\"barcode\":\"\"}"
            << QString::fromUtf8("\xF0\x9F\x98\x80") << "x" << 1.0 << 1 << "";
        QTest::addRow("escaped digits still read as numbers")
            << "{\"code\":\"a\",\"name\":\"b\",\"price\":\"1\\u002e5\",\"measure_id\":\"\\u0037\",\"barcode\":\"1\\u00a02\"}"
            << "a" << "b" << 1.5 << 7 << "12";
        // A number where text is expected keeps its written form; 2.5e1 gives 25 and -0 gives 0.
        QTest::addRow("numbers in place of texts")
            << "{\"code\":12,\"name\":-3,\"price\":2.5e1,\"measure_id\":-0,\"barcode\":-5}"
            << "12" << "-3" << 25.0 << 0 << "-5";
        // The code keeps the full digits, the price takes -1e20, a measure beyond int falls back
        // to 70, and an oversized barcode number becomes empty.
        QTest::addRow("numbers too large for their member")
            << "{\"code\":18446744073709551615,\"name\":\"n\",\"price\":-99999999999999999999,\"measure_id\":99999999999,\"barcode\":18446744073709551615}"
            << "18446744073709551615" << "n" << -1e20 << 70 << "";
        QTest::addRow("keys written with escapes")
            << "{\"co\\u0064e\":\"a\",\"\\u006eame\":\"b\",\"pri\\u0063e\":\"1\",\"measure\\u005fid\":2,\"barcod\\u0065\":\"3\",\"cod\":\"x\"}"
            << "a" << "b" << 1.0 << 2 << "3";
        // The later "code", "price" and "name" are ignored, including the price "x" that would not
        // read.
        QTest::addRow("first of a repeated member counts")
            << "{\"code\":\"a\",\"code\":\"b\",\"name\":\"n\",\"price\":1,\"price\":\"x\",\"measure_id\":3,\"barcode\":\"4\",\"name\":\"m\"}"
            << "a" << "n" << 1.0 << 3 << "4";
        // Blanks and CR LF may stand between tokens; a null price gives 0, false for measure_id
        // gives 70, and true for barcode gives an empty text.
        QTest::addRow("unused members of every kind, blanks and line ends")
            << "{ \"id\" : 5 ,\r\n \"group\" : { \"a\" : [ 1 , [ ] , { } , \"\\u0041\" , 1e5 , true , null ] } ,\r\n"
               " \"code\" : \"c\" , \"name\" : \"n\" , \"price\" : null , \"measure_id\" : false , \"barcode\" : true , \"x\" : [[[]]] }"
            << "c" << "n" << 0.0 << 70 << "";
    }
    void valuesInEveryForm()
    {
        QFETCH(QString, element);
        auto check = [](const QList<CatalogueArticle> &articles) {
            QCOMPARE(articles.size(), 1);
            QTEST(articles.at(0).Code, "code");
            QTEST(articles.at(0).Name, "name");
            QTEST(articles.at(0).Price, "price");
            QTEST(articles.at(0).MeasureID, "measure");
            QTEST(articles.at(0).Barcode, "barcode");
        };
        // The element is written twice and only the second article is checked, so it shows how
        // reading goes on after a whole element.
        const QString json = "[" + element + "," + element + "]";
        const QList<CatalogueArticle> fromUtf8 = ParseCatalogueJson(json.toUtf8());
        QCOMPARE(fromUtf8.size(), 2);
        check(fromUtf8.mid(1));
        // A failed QTEST inside the lambda returns only from the lambda, so the failure is checked
        // here before the code-page pass.
        if (QTest::currentTestFailed())
            return;

        // The same text in the code page, as catalogues are supplied (a character the code
        // page lacks is written escaped there, so the text stays the same).
        Catalogue c;
        // The escapes in the JSON are ASCII, so a character the code page lacks stays escaped and
        // the text read back is the same.
        const QByteArray plain = QByteArray(16, '-') + encodeText(json, TextEncoding::Windows1251);
        c.loadFromBytes(EncryptDataForTest(plain, "p").toBase64(), "p");
        QList<CatalogueArticle> fromCodePage;
        for (int i = 0; i < c.articleCount(); ++i)
            fromCodePage << c.article(i);
        QCOMPARE(fromCodePage.size(), 2);
        check(fromCodePage.mid(1));
    }

    // The Base64 line as other tools write it: broken into lines, or with "=" inside and
    // characters outside the alphabet, which are skipped.
    void base64InOtherShapes_data()
    {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<QByteArray>("noise");
        QTest::addRow("76 columns, CR LF") << 76 << QByteArray("\r\n");
        QTest::addRow("odd columns, LF") << 5 << QByteArray("\n");
        // "=" appears inside the text as well as at its end, together with "-", "_" and a space,
        // none of which belong to the data.
        QTest::addRow("stray marks") << 7 << QByteArray("=-_ ");
    }
    void base64InOtherShapes()
    {
        QFETCH(int, wrap);
        QFETCH(QByteArray, noise);
        QString json = "[";
        // Forty articles; the price is the index followed by ".5", so article 39 has 39.5.
        for (int i = 0; i < 40; ++i)
            json += QStringLiteral("%1{\"code\":\"%2\",\"name\":\"Артикул %2\",\"price\":\"%2.5\",\"measure_id\":70,\"barcode\":\"%2\"}")
                        .arg(i ? "," : "")
                        .arg(i);
        json += "]";
        // 16 + 3 × n bytes, then one or two bytes more: every length of a last group.
        for (const QByteArray &tail : {QByteArray(), QByteArray(" "), QByteArray("  ")}) {
            QByteArray plain = QByteArray(16, '-') + encodeText(json, TextEncoding::Windows1251);
            while (plain.size() % 3)
                plain += ' ';
            plain += tail;
            const QByteArray line = EncryptDataForTest(plain, "p").toBase64();
            QByteArray shaped;
            // Every chunk of `wrap` characters, the last one included, is followed by the noise.
            for (qsizetype at = 0; at < line.size(); at += wrap)
                shaped += line.mid(at, wrap) + noise;
            Catalogue c;
            c.loadFromBytes(shaped, "p");
            QCOMPARE(c.articleCount(), 40);
            QCOMPARE(c.article(39).Name, QString("Артикул 39"));
            QCOMPARE(c.article(39).Price, 39.5);
        }
    }

    // A line saved as UTF-16 by an editor is read back as the same Base64 text.
    void lineStoredInUtf16_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addRow("little endian") << QByteArray("\xFF\xFE");
        QTest::addRow("big endian") << QByteArray("\xFE\xFF");
    }
    void lineStoredInUtf16()
    {
        QFETCH(QByteArray, mark);
        const QString json = "[{\"code\":\"К1\",\"name\":\"Кафе\",\"price\":\"2.5\",\"measure_id\":70,\"barcode\":\"\"}]";
        const QByteArray line = EncryptDataForTest(QByteArray(16, '-') + encodeText(json, TextEncoding::Windows1251), "p").toBase64() + "\r\n";
        QByteArray file = mark;
        for (const char c : line)
            file += mark.startsWith('\xFF') ? QByteArray(1, c) + '\0' : '\0' + QByteArray(1, c);
        QTemporaryDir dir;
        QFile f(dir.filePath("catalog.cnf"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
        f.close();
        Catalogue c;
        // load reads from a path, so the UTF-16 mark and the CR LF are handled on the way from the
        // file.
        QVERIFY(c.load(f.fileName(), "p"));
        QCOMPARE(c.articleCount(), 1);
        QCOMPARE(c.article(0).Name, QString("Кафе"));
        QCOMPARE(c.article(0).Price, 2.5);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueReading)
#include "test_catalogue_reading.moc"
