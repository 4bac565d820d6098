#include "foundation/textfile.h"
#include "support/tempdatafolder.h"
#include <QStringDecoder>
#include <QtTest>

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("expected");
        const QString text = QStringLiteral("Иван^1");
        QTest::addRow("cp1251") << int(TextEncoding::Windows1251) << QByteArray("\xC8\xE2\xE0\xED^1\r\nx\r\n");
        QTest::addRow("utf8 bom") << int(TextEncoding::Utf8Bom)
                                  << (QByteArray("\xEF\xBB\xBF") + QStringLiteral("Иван^1\r\nx\r\n").toUtf8());
        QTest::addRow("utf16le") << int(TextEncoding::Utf16LE)
                                 << QByteArray("\xFF\xFE\x18\x04\x32\x04\x30\x04\x3D\x04^\0" "1\0\r\0\n\0x\0\r\0\n\0", 24);
    }
    void roundTrip()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, expected);
        TempDataFolder dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        QVERIFY(writeTextFile(path, {QStringLiteral("Иван^1"), QStringLiteral("x")}, TextEncoding(encoding)));
        QCOMPARE(dir.read(QStringLiteral("f.txt")), expected);
        TextFile tf;
        QVERIFY(readTextFile(path, tf));
        QCOMPARE(tf.lines, QStringList({QStringLiteral("Иван^1"), QStringLiteral("x")}));
        QCOMPARE(int(tf.encoding), encoding);
    }
    void unmappableBecomesQuestionMark()
    {
        QCOMPARE(encodeText(QStringLiteral("a€中b"), TextEncoding::Windows1251), QByteArray("a\x88?b"));
    }
    // Text that is not UTF-8 reads as the code page, byte for byte as the system's
    // converter reads it; text that is UTF-8 (without a mark) reads as UTF-8.
    void everyByteReadsAsTheCodePage()
    {
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all += char(b);
        TextEncoding encoding = TextEncoding::Utf8;
        const QString text = decodeText(all, &encoding);
        QCOMPARE(int(encoding), int(TextEncoding::Windows1251));
        QStringDecoder cp("windows-1251");
        QCOMPARE(text, QString(cp(all)));
        QCOMPARE(text.mid(0xC0 - 1, 2), QStringLiteral("АБ"));

        const QByteArray utf8 = QStringLiteral("Иван €").toUtf8();
        QCOMPARE(decodeText(utf8, &encoding), QStringLiteral("Иван €"));
        QCOMPARE(int(encoding), int(TextEncoding::Utf8));
        // One byte that breaks the UTF-8 makes the whole text the code page's.
        QCOMPARE(decodeText(utf8 + "\xC0", &encoding), QString(QStringDecoder("windows-1251")(utf8 + "\xC0")));
        QCOMPARE(int(encoding), int(TextEncoding::Windows1251));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_textfile.moc"
