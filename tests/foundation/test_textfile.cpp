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
    // Each letter is written on its own: one the code page lacks becomes one "?", and every
    // letter before and after it, whatever their order, is written as it was.
    void everyLetterIsWrittenOnItsOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        const int cp = int(TextEncoding::Windows1251);
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
        const QChar high(0xD83D), low(0xDE00);
        QTest::addRow("foreign letter before Cyrillic") << QStringLiteral("Café Кафе^Бета") << cp
                                                        << QByteArray("Caf? \xCA\xE0\xF4\xE5^\xC1\xE5\xF2\xE0");
        QTest::addRow("foreign letter after Cyrillic") << QStringLiteral("Кафе Café") << cp
                                                       << QByteArray("\xCA\xE0\xF4\xE5 Caf?");
        QTest::addRow("foreign letters around Cyrillic") << QStringLiteral("ü Гама ñ Ж") << cp
                                                         << QByteArray("? \xC3\xE0\xEC\xE0 ? \xC6");
        QTest::addRow("two foreign letters side by side") << QStringLiteral("中文Ж") << cp << QByteArray("??\xC6");
        QTest::addRow("euro and numero are in the code page") << QStringLiteral("a€中b № 5") << cp
                                                              << QByteArray("a\x88?b \xB9 5");
        QTest::addRow("letter outside the BMP is one letter") << QString(u'a') + emoji + QStringLiteral("Б") << cp
                                                              << QByteArray("a?\xC1");
        QTest::addRow("lone first half before a separator") << QStringLiteral("Ivan") + high + QStringLiteral("^Бета") << cp
                                                            << QByteArray("Ivan?^\xC1\xE5\xF2\xE0");
        QTest::addRow("lone second half first") << QString(low) + QStringLiteral("Б;1") << cp << QByteArray("?\xC1;1");
        QTest::addRow("halves in the wrong order") << QString(low) + high + QStringLiteral("Ж") << cp << QByteArray("??\xC6");
        QTest::addRow("lone first half at the end") << QStringLiteral("Ж") + high << cp << QByteArray("\xC6?");
        // The Unicode files carry every letter; only a lone half has no spelling there.
        QTest::addRow("utf-8: lone half before a separator") << QStringLiteral("é") + high + QStringLiteral("^") + emoji
                                                             << int(TextEncoding::Utf8)
                                                             << QByteArray("\xC3\xA9?^\xF0\x9F\x98\x80");
        QTest::addRow("utf-8 with mark: lone second half") << QString(low) + QStringLiteral("Ж")
                                                           << int(TextEncoding::Utf8Bom) << QByteArray("\xEF\xBB\xBF?\xD0\x96");
        QTest::addRow("utf-16: lone half before a separator")
            << QString(high) + QStringLiteral("^") << int(TextEncoding::Utf16LE) << QByteArray("\xFF\xFE?\0^\0", 6);
        QTest::addRow("utf-16 big-endian: whole pair stays")
            << emoji << int(TextEncoding::Utf16BE) << QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6);
    }
    void everyLetterIsWrittenOnItsOwn()
    {
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeText(text, TextEncoding(encoding)), bytes);
        // What was written reads back with as many fields as it was written with.
        const QString back = decodeText(bytes);
        QCOMPARE(back.count(u'^'), text.count(u'^'));
        QCOMPARE(back.count(u';'), text.count(u';'));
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
        // Written back, every byte the code page defines is the same byte.
        QByteArray back = all;
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) == QChar::ReplacementCharacter)
                back[i] = '?';
        QCOMPARE(encodeText(text, TextEncoding::Windows1251), back);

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
