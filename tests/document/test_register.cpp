/*
 * Tests the company register built from brisol.dat lines, each an identifier, "^" and a ciphered
 * Base64 record. CompanyRegister indexes a file or a byte array so that findLine can return one
 * company's line. CompanyRegisterCheck decides, piece by piece, whether a download is such a
 * register. DecodeCompanyRecord deciphers a line into its fields. Every line comes from
 * registerLine with the pass phrase the register code is given, so each case controls which lines
 * are records. Memory growth while loading a 64 MiB file shows that the index grows with its
 * records, not with the file's bytes.
 */
#include "support/peakmemory.h"
#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "document/cipher.h"
#include "document/companyregister.h"
#include <QtTest>
#include <functional>

// One brisol.dat line: the identifier, "^" and the ciphered record (16 bytes of anything,
// then the UTF-8 fields) in Base64.
static QByteArray registerLine(const QByteArray &eik, const QString &record,
                               const QByteArray &pass = RegisterPassPhrase())
{
    // Only bytes after the first 16 are read as fields, which is why a 16-byte record counts as no
    // record below. No line break is added, so each caller appends "\r\n", "\n" or nothing for a
    // last line.
    return eik + "^" + EncryptDataForTest("ABCDEFGHIJKLMNOP" + record.toUtf8(), pass).toBase64();
}

// Each slot builds its own register or temporary folder, so the cases share no state.
class TestRegister : public QObject {
    Q_OBJECT
private slots:
    // The lookup matches the identifier field, not digits anywhere in the line, and finds
    // only records: lines of another shape, identifiers that fail their check and records
    // too short or too long to hold a company are passed over.
    void findLineMatchesTheIdentifierField_data()
    {
        // Each row names the identifier looked up and the whole line findLine must return for it,
        // or an empty array where no record may match.
        QTest::addColumn<QString>("eik");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("9 digits, not the 13-digit branch") << "123456786" << registerLine("123456786", "Девет");
        QTest::addRow("13-digit branch") << "1234567860001" << registerLine("1234567860001", "Клон");
        QTest::addRow("personal number") << "7501010010" << registerLine("7501010010", "Лице");
        // Two records carry 200000002, "Първа" and then "Втора"; the lookup must return the
        // earlier one.
        QTest::addRow("first of two equal identifiers") << "200000002" << registerLine("200000002", "Първа");
        QTest::addRow("last line without line break") << "300000003" << registerLine("300000003", "Последна");
        // 12345 occurs inside 123456786 and inside the line of 999999995, so a match on digits
        // anywhere would return a line here.
        QTest::addRow("digits only inside other lines") << "12345" << QByteArray();
        QTest::addRow("line without separator is no record") << "400000004" << QByteArray();
        QTest::addRow("record of 16 bytes is no record") << "500000005" << QByteArray();
        QTest::addRow("line too long is no record") << "600000006" << QByteArray();
        QTest::addRow("identifier failing its check") << "111111111" << QByteArray();
        QTest::addRow("empty identifier") << "" << QByteArray();
    }
    void findLineMatchesTheIdentifierField()
    {
        QFETCH(QString, eik);
        QFETCH(QByteArray, line);
        CompanyRegister reg;
        // The byte-order mark and the CRLF endings must not stick to the first identifier or to
        // the end of a record; otherwise 1234567860001 and 123456786 would not be found.
        reg.loadFromBytes("\xEF\xBB\xBF" + registerLine("1234567860001", "Клон") + "\r\n"
                          "999999995^123456786 inside\n"
                          + registerLine("123456786", "Девет") + "\r\n"
                          "\r\n"
                          "400000004\n"
                          "500000005^" + QByteArray(16, 'x').toBase64() + "\n"
                          + registerLine("600000006", QString(MaxCompanyRecordLine, QLatin1Char('x'))) + "\n"
                          + registerLine("111111111", "Грешен") + "\n"
                          + registerLine("7501010010", "Лице") + "\n"
                          + registerLine("200000002", "Първа") + "\n"
                          + registerLine("200000002", "Втора") + "\n"
                          + registerLine("300000003", "Последна"));
        QVERIFY(reg.isLoaded());
        // Six records are indexed: the branch, the 9-digit company, the personal number, both
        // copies of 200000002 and the last line. Duplicates are kept in the index and the first
        // wins at lookup. The lines with text inside, no separator, a 16-byte record, an overlong
        // record or a failing identifier are not counted.
        QCOMPARE(reg.lineCount(), 6);
        QCOMPARE(reg.findLine(eik), line);
    }

    // What a register costs to look up in follows its records: lines that are no record
    // take nothing however many or long they are, and a record its place in the index
    // (under a quarter of the smallest record's bytes). A record before and after them is
    // found.
    void lookupCostFollowsTheRecords_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("records");
        // The piece is repeated into a block of at least 1 MiB, and the block is written until 64
        // MiB are reached; an empty piece selects one 64 MiB line instead.
        QTest::addRow("short lines that are no record") << QByteArray("1^\n") << 0;
        QTest::addRow("one line of 64 MB") << QByteArray() << 0;
        // 17 bytes is the least record: the 16 leading bytes plus one byte of field. Base64
        // without padding makes it 23 characters, so each line is 9+1+23+1 = 34 bytes, and the
        // index may spend under 8.5 bytes on it.
        QTest::addRow("records of the least size")
            << QByteArray("400000004^" + QByteArray(17, 'r').toBase64(QByteArray::OmitTrailingEquals) + "\n") << 1;
    }
    void lookupCostFollowsTheRecords()
    {
        QFETCH(QByteArray, piece);
        QFETCH(int, records);
        // Large enough that an index of every line, or a line held whole, would show.
        const qint64 size = qint64(64) << 20;
        TempDataFolder dir;
        {
            QFile f(dir.filePath("brisol.dat"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(registerLine("200000002", "Първа") + "\r\n");
            // One identifier followed by 64 MiB without a line break, so the reader meets a single
            // overlong line between the two records.
            if (piece.isEmpty()) {
                f.write("121212121^");
                const QByteArray block(1 << 20, 'A');
                for (qint64 n = 0; n < size; n += block.size())
                    f.write(block);
                f.write("\n");
            } else {
                QByteArray block;
                while (block.size() < (1 << 20))
                    block += piece;
                for (qint64 n = 0; n < size; n += block.size())
                    f.write(block);
            }
            // A record after the filler shows that reading resumes at the next line break,
            // whatever came before it.
            QVERIFY(f.write(registerLine("300000003", "Последна") + "\r\n") > 0);
        }
        CompanyRegister reg;
        QStringList first, last;
        // Loading and both lookups run inside the measurement, so whatever findLine keeps or reads
        // is counted too.
        const qint64 growth = peakmemory::peakGrowth([&] {
            QVERIFY(reg.load(dir.filePath("brisol.dat")));
            first = DecodeCompanyRecord(reg.findLine("200000002"), RegisterPassPhrase());
            last = DecodeCompanyRecord(reg.findLine("300000003"), RegisterPassPhrase());
        });
        QCOMPARE(first.value(0), QString("Първа"));
        QCOMPARE(last.value(0), QString("Последна"));
        // Only the records piece adds lines to the index beyond the first and last records.
        QCOMPARE(reg.lineCount() > 2, records > 0);
        qInfo("peak growth of the process: %lld KiB for %d records", growth / 1024, reg.lineCount());
        // For 64 MiB of least records the allowance is 16 MiB plus 8 MiB for the process itself;
        // lines that are no record get the 8 MiB alone.
        const qint64 bound = (records ? size / 4 : 0) + (qint64(8) << 20);
        // Where peakmemory reports its figure as not meaningful, the bound is skipped, but the
        // lookups above are still checked.
        if (peakmemory::meaningful())
            QVERIFY2(growth >= 0 && growth < bound,
                     qPrintable(QStringLiteral("the process grew by %1 KiB").arg(growth / 1024)));
    }

    // A download is taken as a register only when it is one: records, every line of it,
    // that decipher to their fields. The check reads it a piece at a time, so each case
    // is fed whole and in pieces of three bytes.
    void registerCheck_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("isRegister");
        const QByteArray two = registerLine("200000002", "Първа^София^^^^") + "\r\n"
            + registerLine("300000003", "Втора^Бургас^^^^") + "\r\n";
        QTest::addRow("records") << two << true;
        QTest::addRow("byte-order mark, LF, no last line break, empty lines")
            << "\xEF\xBB\xBF" + registerLine("200000002", "Първа") + "\n\r\n\n" + registerLine("300000003", "Втора")
            << true;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("only line breaks") << QByteArray("\r\n\r\n") << false;
        QTest::addRow("1000 zero bytes") << QByteArray(1000, '\0') << false;
        QTest::addRow("short lines that are no record") << QByteArray("1^\n1^\n1^\n") << false;
        // One bad line among four records rejects the whole file, because every line must be a
        // record.
        QTest::addRow("one line that is no record among records") << two + "1^\r\n" + two << false;
        QTest::addRow("identifier failing its check") << registerLine("111111111", "Фирма") + "\r\n" << false;
        // The added record is well formed but ciphered with "other", so it does not decipher under
        // the register's pass phrase.
        QTest::addRow("record of another pass phrase")
            << two + registerLine("121212121", "Фирма ООД^София^ул. Роза 1^BG121212121^Иван", "other") + "\r\n"
            << false;
        QTest::addRow("a line too long") << registerLine("121212121", QString(MaxCompanyRecordLine, QLatin1Char('x'))) << false;
        // The header bytes share the first line with the first record, so that line is no record.
        QByteArray zip = "PK\x03\x04\x14\x00\x00\x00\x08\x00" + two;
        QTest::addRow("a zip file") << zip << false;
    }
    void registerCheck()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, isRegister);
        // Both checkers must agree. Splitting into 3-byte pieces cuts the byte-order mark, the
        // CRLF pairs and the identifiers across add calls, so any state kept between pieces is
        // exercised.
        CompanyRegisterCheck whole(RegisterPassPhrase());
        whole.add(file);
        QCOMPARE(whole.finish(), isRegister);
        CompanyRegisterCheck pieces(RegisterPassPhrase());
        // The last piece is shorter when the size is not a multiple of 3; for the empty file no
        // piece is added and finish alone decides.
        for (qsizetype at = 0; at < file.size(); at += 3)
            pieces.add(QByteArrayView(file).sliced(at, qMin<qsizetype>(3, file.size() - at)));
        QCOMPARE(pieces.finish(), isRegister);
        if (isRegister)
            QCOMPARE(pieces.records(), 2);
    }

    void loadReadsTheFileOnce()
    {
        TempDataFolder dir;
        CompanyRegister reg;
        // A missing file fails the load and leaves the register unloaded; the same object then
        // loads once the file exists.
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
        const QByteArray old = registerLine("121212121", "Стара");
        dir.write("brisol.dat", old + "\r\n" + registerLine("200000002", "Друга") + "\r\n");
        CompanyRegister reg;
        QVERIFY(reg.load(dir.filePath("brisol.dat")));
        dir.write("new.dat", registerLine("999999995", "Нова") + "\r\n");
        QVERIFY(QFile::remove(dir.filePath("brisol.dat")));
        QVERIFY(QFile::rename(dir.filePath("new.dat"), dir.filePath("brisol.dat")));
        // The loaded file's name now belongs to another file, yet the register still returns the
        // old line.
        QCOMPARE(reg.findLine("121212121"), old);

        CompanyRegister inPlace;
        QVERIFY(inPlace.load(dir.filePath("brisol.dat")));
        // The rewrite puts 999999995 behind a short line in a file whose index was built before
        // it; the lookup must not find it.
        QVERIFY(dir.write("brisol.dat", "x^y\r\n" + registerLine("999999995", "Нова") + "\r\n"));
        QCOMPARE(inPlace.findLine("999999995"), QByteArray());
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
        // A third "^"-separated part after the Base64 text makes the line invalid, so the result
        // is an empty list.
        QTest::addRow("three fields") << registerLine("121212121", "Фирма") + "^x" << QStringList{};
        QTest::addRow("one field") << QByteArray("121212121") << QStringList{};
        QTest::addRow("bad base64") << QByteArray("121212121^@@@@!!!!") << QStringList{};
        // Cut to 30 characters, the Base64 text no longer holds the whole ciphered record.
        QTest::addRow("truncated record") << registerLine("121212121", "Фирма ООД^София^ул. Роза 1").left(30) << QStringList{};
        QTest::addRow("wrong pass phrase")
            << registerLine("121212121", "Фирма ООД^София^ул. Роза 1^BG121212121^Иван", "other") << QStringList{};
    }
    void decodeRecord()
    {
        QFETCH(QByteArray, line);
        // QTEST compares against the fields column; an empty list marks a rejected line.
        QTEST(DecodeCompanyRecord(line, RegisterPassPhrase()), "fields");
    }
};

QTEST_GUILESS_MAIN(TestRegister)
#include "test_register.moc"
