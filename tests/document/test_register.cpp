#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "document/cipher.h"
#include "document/companyregister.h"
#include <QtTest>

// One brisol.dat line: the identifier, "^" and the ciphered record (16 bytes of anything,
// then the UTF-8 fields) in Base64.
static QByteArray registerLine(const QByteArray &eik, const QString &record,
                               const QByteArray &pass = RegisterPassPhrase())
{
    return eik + "^" + EncryptDataForTest("ABCDEFGHIJKLMNOP" + record.toUtf8(), pass).toBase64();
}

class TestRegister : public QObject {
    Q_OBJECT
private slots:
    // The lookup matches the identifier field, not digits anywhere in the line.
    void findLineMatchesTheIdentifierField_data()
    {
        QTest::addColumn<QString>("eik");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("9 digits, not the 13-digit branch") << "123456789" << QByteArray("123456789^nine");
        QTest::addRow("13-digit branch") << "1234567890123" << QByteArray("1234567890123^branch");
        QTest::addRow("first of two equal identifiers") << "200000003" << QByteArray("200000003^first");
        QTest::addRow("last line without line break") << "300000004" << QByteArray("300000004^last");
        QTest::addRow("digits only inside other lines") << "12345" << QByteArray();
        QTest::addRow("line without separator is no entry") << "400000005" << QByteArray();
        QTest::addRow("empty identifier") << "" << QByteArray();
    }
    void findLineMatchesTheIdentifierField()
    {
        QFETCH(QString, eik);
        QFETCH(QByteArray, line);
        CompanyRegister reg;
        reg.loadFromBytes("\xEF\xBB\xBF" "1234567890123^branch\r\n"
                          "999999999^123456789 in the record\n"
                          "123456789^nine\r\n"
                          "\r\n"
                          "400000005\n"
                          "200000003^first\n"
                          "200000003^second\n"
                          "300000004^last");
        QVERIFY(reg.isLoaded());
        QCOMPARE(reg.lineCount(), 6);
        QCOMPARE(reg.findLine(eik), line);
    }

    void loadReadsTheFileOnce()
    {
        TempDataFolder dir;
        CompanyRegister reg;
        QVERIFY(!reg.load(dir.filePath("brisol.dat")));
        QVERIFY(!reg.isLoaded());
        dir.write("brisol.dat", registerLine("121212121", "Фирма") + "\r\n");
        QVERIFY(reg.load(dir.filePath("brisol.dat")));
        QCOMPARE(DecodeCompanyRecord(reg.findLine("121212121"), RegisterPassPhrase()).value(0), QString("Фирма"));
    }

    // A new download replacing the file leaves a loaded register as it was; a file
    // rewritten in place never yields another company's line.
    void changedFileAfterLoading()
    {
        TempDataFolder dir;
        dir.write("brisol.dat", "121212121^old\r\n200000002^other\r\n");
        CompanyRegister reg;
        QVERIFY(reg.load(dir.filePath("brisol.dat")));
        dir.write("new.dat", "999999999^new\r\n");
        QVERIFY(QFile::remove(dir.filePath("brisol.dat")));
        QVERIFY(QFile::rename(dir.filePath("new.dat"), dir.filePath("brisol.dat")));
        QCOMPARE(reg.findLine("121212121"), QByteArray("121212121^old"));

        CompanyRegister inPlace;
        QVERIFY(inPlace.load(dir.filePath("brisol.dat")));
        QVERIFY(dir.write("brisol.dat", "x^y\r\n999999999^new\r\n"));
        QCOMPARE(inPlace.findLine("999999999"), QByteArray());
    }

    void decodeRecord_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::addRow("all fields")
            << registerLine("121212121", "Фирма ООД^София^ул. Роза 1^BG121212121^Иван^Петър^x")
            << QStringList{"Фирма ООД", "София", "ул. Роза 1", "BG121212121", "Иван", "Петър", "x"};
        QTest::addRow("missing fields read as one blank")
            << registerLine("121212121", "Фирма^София^^^Иван")
            << QStringList{"Фирма", "София", "", "", "Иван", " ", " "};
        QTest::addRow("blanks and control characters around the text trimmed")
            << registerLine("121212121", "\r\n  Фирма^А  \t\r\n")
            << QStringList{"Фирма", "А", " ", " ", " ", " ", " "};
        QTest::addRow("blanks around the Base64 text") << registerLine("1", "Ф^А") + "  " << QStringList{"Ф", "А", " ", " ", " ", " ", " "};
        QTest::addRow("three fields") << registerLine("121212121", "Фирма") + "^x" << QStringList{};
        QTest::addRow("one field") << QByteArray("121212121") << QStringList{};
        QTest::addRow("bad base64") << QByteArray("121212121^@@@@!!!!") << QStringList{};
        QTest::addRow("truncated record") << registerLine("121212121", "Фирма ООД^София^ул. Роза 1").left(30) << QStringList{};
        QTest::addRow("wrong pass phrase")
            << registerLine("121212121", "Фирма ООД^София^ул. Роза 1^BG121212121^Иван", "other") << QStringList{};
    }
    void decodeRecord()
    {
        QFETCH(QByteArray, line);
        QTEST(DecodeCompanyRecord(line, RegisterPassPhrase()), "fields");
    }
};

QTEST_GUILESS_MAIN(TestRegister)
#include "test_register.moc"
