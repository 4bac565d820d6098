/*
 * Tests for IniFile reading and writing the config file. Each test writes raw bytes into a fresh
 * TempDataFolder, then compares what IniFile reads back or what ends up on disk. Reading rows
 * cover name case, trimming, quotes, duplicates, comments, length limits and integer parsing with
 * hex prefixes and 32-bit bounds. Writing rows cover key replacement, where new keys and sections
 * land, CRLF output, keeping the encoding, and flattening of line breaks. Files are written under
 * a literal name but opened through DataFiles.ConfigFileName, so the two must name the same file
 * for any check to hold.
 */
#include "foundation/inifile.h"

#include "support/tempdatafolder.h"

#include <QtTest>

// Each slot creates its own TempDataFolder, so no test sees a file left by another.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readingRules_data();
    void readingRules();
    void integers_data();
    void integers();
    void longValuesAreCut();
    void utf16FileWithCyrillic();
    void writing_data();
    void writing();
    void writingKeepsUtf16();
    void foreignLetterCostsOnlyItself();
    void lineBreaksCannotAddKeys();
};

void TestIniFile::readingRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when the default comes back
    QTest::addRow("exact") << "company" << "name" << "Firma";
    QTest::addRow("section in capitals") << "COMPANY" << "name" << "Firma";
    QTest::addRow("key in another case") << "company" << "NAME" << "Firma";
    QTest::addRow("blanks around the value") << "company" << "place" << "Sofia 1";
    QTest::addRow("double quotes") << "company" << "quoted" << "a b";
    QTest::addRow("single quotes") << "company" << "single" << " x ";
    QTest::addRow("unmatched quote stays") << "company" << "half" << "\"abc";
    QTest::addRow("empty value is not the default") << "company" << "empty" << "";
    QTest::addRow("missing key") << "company" << "absent" << "<default>";
    QTest::addRow("key of another section") << "company" << "rows_in_document" << "<default>";
    // The first of two equal keys wins. A key that appears only under a repeated section header is
    // not found, so lookup uses the first matching section alone.
    QTest::addRow("first of two keys") << "settings" << "twice" << "1";
    QTest::addRow("first section of two") << "settings" << "late" << "<default>";
    // Only the first '=' splits key from value. A line starting with ';' is skipped, so it matches
    // no key, not even one spelled with the semicolon.
    QTest::addRow("value with equals sign") << "settings" << "formula" << "a=b";
    QTest::addRow("comment line is no key") << "settings" << ";note" << "<default>";
}

void TestIniFile::readingRules()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempDataFolder folder;
    // The file mixes CRLF and bare LF endings and includes a blank line, so reading must accept
    // both line-ending styles.
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"),
                         "[Company]\r\n"
                         "Name=Firma\r\n"
                         "place =  Sofia 1  \r\n"
                         "quoted=\"a b\"\r\n"
                         "single=' x '\r\n"
                         "half=\"abc\r\n"
                         "empty=\r\n"
                         "\r\n"
                         "[settings]\n"
                         "rows_in_document=5\n"
                         "twice=1\n"
                         "twice=2\n"
                         ";note=x\n"
                         "formula=a=b\n"
                         "[settings]\n"
                         "late=3\n"));
    const IniFile ini(DataFiles.ConfigFileName);
    QVERIFY(ini.exists());
    const QString def = QStringLiteral("<default>");
    QCOMPARE(ini.readString(section, key, def), expected);
}

void TestIniFile::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // the default is -99
    QTest::addRow("decimal") << "42" << 42;
    QTest::addRow("negative") << "-7" << -7;
    QTest::addRow("leading zeros") << "0041" << 41;
    QTest::addRow("0x") << "0x3" << 3;
    QTest::addRow("0X upper") << "0X1F" << 31;
    QTest::addRow("dollar") << "$10" << 16;
    // Hex is read as a 32-bit pattern, so $FFFFFFFF gives -1. Decimal 2147483648 is out of range
    // and returns the default, as does 0x100000000 with its ninth hex digit.
    QTest::addRow("hex spells 32 bits") << "$FFFFFFFF" << -1;
    // A prefix with no digits, a fraction or empty text is not a number and yields the default.
    QTest::addRow("bare 0x") << "0x" << -99;
    QTest::addRow("letters") << "three" << -99;
    QTest::addRow("fraction") << "2.5" << -99;
    QTest::addRow("empty") << "" << -99;
    QTest::addRow("largest") << "2147483647" << 2147483647;
    QTest::addRow("smallest") << "-2147483648" << int(-2147483648LL);
    QTest::addRow("too large") << "2147483648" << -99;
    QTest::addRow("hex too large") << "0x100000000" << -99;
}

void TestIniFile::integers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    TempDataFolder folder;
    // The text is stored as Latin-1 bytes, which is enough because every row is ASCII.
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), "[s]\r\nk=" + text.toLatin1() + "\r\n"));
    QCOMPARE(IniFile(DataFiles.ConfigFileName).readInteger(QStringLiteral("s"), QStringLiteral("k"), -99), expected);
}

void TestIniFile::longValuesAreCut()
{
    TempDataFolder folder;
    const QByteArray value(3000, 'x');
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), "[s]\r\nk=" + value + "\r\n"));
    // A 3000-character value comes back as 2047 characters, so reads are capped at that length.
    QCOMPARE(IniFile(DataFiles.ConfigFileName).readString(QStringLiteral("s"), QStringLiteral("k"), QString()).size(), 2047);
}

void TestIniFile::utf16FileWithCyrillic()
{
    TempDataFolder folder;
    const QString text = QStringLiteral("[company]\r\nname=\"Тест ООД\"\r\n");
    // The same file is rewritten in each encoding, and only its name reaches IniFile. Each read
    // must still return the same Cyrillic text, so the encoding has to be worked out from the
    // bytes.
    for (TextEncoding enc : {TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Windows1251}) {
        QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), encodeText(text, enc)));
        QCOMPARE(IniFile(DataFiles.ConfigFileName).readString(QStringLiteral("company"), QStringLiteral("name"), QString()),
                 QStringLiteral("Тест ООД"));
    }
}

void TestIniFile::writing_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    QTest::addRow("new file") << QByteArray("<none>") << "settings" << "print_copies"
                              << QByteArray("[settings]\r\nprint_copies=3\r\n");
    // A key matched in any case is rewritten in the caller's spelling, with the blanks around '='
    // dropped. The section header keeps its own case.
    QTest::addRow("replaces the key whatever its case") << QByteArray("[Settings]\r\nPrint_Copies = 1\r\nx=2\r\n")
                                                        << "settings" << "print_copies"
                                                        << QByteArray("[Settings]\r\nprint_copies=3\r\nx=2\r\n");
    // A new key goes after the section's last entry, ahead of the blank line that separates it
    // from the next section.
    QTest::addRow("appends to its section before the blank line")
        << QByteArray("[settings]\r\na=1\r\n\r\n[fiscal_device]\r\nport=8001\r\n") << "settings" << "print_copies"
        << QByteArray("[settings]\r\na=1\r\nprint_copies=3\r\n\r\n[fiscal_device]\r\nport=8001\r\n");
    // Old lines come back with CRLF too, so the whole file is rewritten rather than patched.
    QTest::addRow("appends the section") << QByteArray("[company]\nname=X\n") << "settings" << "print_copies"
                                         << QByteArray("[company]\r\nname=X\r\n[settings]\r\nprint_copies=3\r\n");
}

void TestIniFile::writing()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    TempDataFolder folder;
    // The sentinel skips the initial write, so writeString must create the file itself.
    if (before != "<none>")
        QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), before));
    IniFile ini(DataFiles.ConfigFileName);
    QVERIFY(ini.writeString(section, key, QStringLiteral("3")));
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")), after);
}

void TestIniFile::lineBreaksCannotAddKeys()
{
    TempDataFolder folder;
    IniFile ini(DataFiles.ConfigFileName);
    QVERIFY(ini.writeString(QStringLiteral("settings"), QStringLiteral("fixing_1"),
                            QStringLiteral("1.9\r\n[company]\nname=X")));
    // The CRLF pair becomes one space and the lone LF another, so the value stays on one line. No
    // company section is created, and reading it returns the default.
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")), QByteArray("[settings]\r\nfixing_1=1.9 [company] name=X\r\n"));
    QCOMPARE(IniFile(DataFiles.ConfigFileName).readString(QStringLiteral("company"), QStringLiteral("name"), QStringLiteral("-")),
             QStringLiteral("-"));
}

void TestIniFile::writingKeepsUtf16()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"),
                         encodeText(QStringLiteral("[company]\r\nname=Тест\r\n"), TextEncoding::Utf16LE)));
    IniFile ini(DataFiles.ConfigFileName);
    QVERIFY(ini.writeString(QStringLiteral("company"), QStringLiteral("place"), QStringLiteral("Пловдив")));
    // The file keeps its UTF-16LE encoding after the write instead of being converted.
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")),
             encodeText(QStringLiteral("[company]\r\nname=Тест\r\nplace=Пловдив\r\n"), TextEncoding::Utf16LE));
}

// The legacy file in the code page: a letter it lacks, early in the file, becomes "?"
// and every other letter, this value's and the next ones', is kept.
void TestIniFile::foreignLetterCostsOnlyItself()
{
    TempDataFolder folder;
    IniFile ini(DataFiles.ConfigFileName);
    // With no file present yet, the expected bytes show the new file starts with no byte order
    // mark and uses one byte per letter.
    QVERIFY(ini.writeString(QStringLiteral("company"), QStringLiteral("name"), QStringLiteral("Café Кафе")));
    QVERIFY(ini.writeString(QStringLiteral("company"), QStringLiteral("place"), QStringLiteral("Пловдив")));
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")),
             QByteArray("[company]\r\nname=Caf? \xCA\xE0\xF4\xE5\r\nplace=\xCF\xEB\xEE\xE2\xE4\xE8\xE2\r\n"));
    // Reading decodes the code page again, so the second value round-trips exactly.
    QCOMPARE(IniFile(DataFiles.ConfigFileName).readString(QStringLiteral("company"), QStringLiteral("place"), QString()),
             QStringLiteral("Пловдив"));
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "test_inifile.moc"
