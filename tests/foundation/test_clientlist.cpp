#include "foundation/clientlist.h"
#include "foundation/options.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include <QtTest>

// Client lines as the file holds them, joined with CR LF after every line.
static QByteArray crlf(const QStringList &lines, TextEncoding encoding = TextEncoding::Windows1251)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return encodeText(text, encoding);
}

class TestClientList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void splitToStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::addRow("empty middle piece") << "a^b^^c" << QStringList{"a", "b", "", "c"};
        QTest::addRow("no delimiter") << "abc" << QStringList{"abc"};
        QTest::addRow("trailing delimiter") << "a^" << QStringList{"a", ""};
        QTest::addRow("empty text") << "" << QStringList{""};
    }
    void splitToStrings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QStringList list{"old"};
        SplitToStrings(QLatin1Char('^'), text, list);
        QCOMPARE(list, pieces);
    }

    void findClientIndexIsSubstringSearch()
    {
        const QStringList lines{"1234567890123^ ^Клон^^^", "121212121^BG121212121^Фирма^^^"};
        QCOMPARE(FindClientIndex(lines, "123456789"), 0); // typing may find a longer identifier
        QCOMPARE(FindClientIndex(lines, "Фирма"), 1);
        QCOMPARE(FindClientIndex(lines, "фирма"), -1);
        QCOMPARE(FindClientIndex(lines, ""), -1);
    }

    void loadRemembersEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addRow("utf-8 with mark") << int(TextEncoding::Utf8Bom);
        QTest::addRow("utf-16 with mark") << int(TextEncoding::Utf16LE);
        QTest::addRow("code page") << int(TextEncoding::Windows1251);
    }
    // The file is written back in the encoding it was read in, mark included.
    void loadRemembersEncoding()
    {
        QFETCH(int, encoding);
        TempDataFolder dir;
        const auto enc = TextEncoding(encoding);
        dir.write("my_clients.txt", crlf({"121212121^ ^Фирма^София^Иван^Петър"}, enc));
        QVERIFY(LoadClients());
        QCOMPARE(ClientList.Clients, QStringList{"121212121^ ^Фирма^София^Иван^Петър"});
        QVERIFY(SaveClient("200000003", "", "Ален", "Пловдив", "Мария", "Мария"));
        QCOMPARE(dir.read("my_clients.txt"),
                 crlf({"121212121^ ^Фирма^София^Иван^Петър", "200000003^ ^Ален^Пловдив^Мария^Мария"}, enc));
    }

    // A save taken back: the client's line goes back to what the file held before the save,
    // or away when the save added it; a line stored again since (by another copy) stays,
    // and so does every other client, in the file and in memory.
    void takingBackASave_data()
    {
        QTest::addColumn<QStringList>("before"); // the file before the save
        QTest::addColumn<QString>("since");      // the client stored again after the save, or ""
        QTest::addColumn<QStringList>("after");  // the file once the save is taken back
        const QString other = QStringLiteral("300000004^ ^Бета^Русе^^");
        QTest::addRow("added") << QStringList{other} << "" << QStringList{other};
        QTest::addRow("added to no file") << QStringList{} << "" << QStringList{};
        QTest::addRow("replaced an older line")
            << QStringList{QStringLiteral("200000003^ ^Ален^Стар адрес^^"), other} << ""
            << QStringList{QStringLiteral("200000003^ ^Ален^Стар адрес^^"), other};
        QTest::addRow("stored again since")
            << QStringList{other} << "По-нов адрес"
            << QStringList{QStringLiteral("200000003^ ^Ален^По-нов адрес^^"), other};
    }
    void takingBackASave()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, since);
        TempDataFolder dir;
        if (!before.isEmpty())
            dir.write("my_clients.txt", crlf(before));
        QVERIFY(LoadClients());
        std::optional<QString> replaced;
        QVERIFY(SaveClient("200000003", "", "Ален", "Пловдив", "", "", nullptr, &replaced));
        const QString line = ClientLine("200000003", "", "Ален", "Пловдив", "", "");
        QCOMPARE(line, QStringLiteral("200000003^ ^Ален^Пловдив^^"));
        if (!since.isEmpty())
            QVERIFY(SaveClient("200000003", "", "Ален", since, "", ""));
        QVERIFY(TakeBackClient(line, replaced));
        QFETCH(QStringList, after);
        if (before.isEmpty())
            QCOMPARE(dir.read("my_clients.txt"), QByteArray());
        else
            QCOMPARE(dir.read("my_clients.txt"), crlf(after));
        QCOMPARE(ClientList.Clients, after);
    }

    // A save that never reached the file (the disk refused it) waits for the next one; taken
    // back, it no longer does.
    void takenBackSaveNoLongerWaits()
    {
        TempDataFolder dir;
        QVERIFY(LoadClients());
        setFileWriteGate([](const QString &) { return false; });
        QVERIFY(!SaveClient("200000003", "", "Ален", "Пловдив", "", ""));
        QVERIFY(TakeBackClient(ClientLine("200000003", "", "Ален", "Пловдив", "", ""), std::nullopt));
        setFileWriteGate({});
        QVERIFY(ClientList.Clients.isEmpty());
        QVERIFY(SaveClient("300000004", "", "Бета", "", "", ""));
        QCOMPARE(dir.read("my_clients.txt"), crlf({"300000004^ ^Бета^^^"}));
    }

    void missingFileGivesEmptyListAndCodePage()
    {
        TempDataFolder dir;
        ClientList.Clients = QStringList{"stale"};
        QVERIFY(LoadClients());
        QVERIFY(ClientList.Clients.isEmpty());
        QVERIFY(SaveClient("121212121", "BG121212121", "Фирма", "", "", ""));
        QCOMPARE(dir.read("my_clients.txt"), QByteArray("121212121^BG121212121^\xD4\xE8\xF0\xEC\xE0^^^\r\n"));
    }

    // A letter the code page lacks, early in the file, costs that letter alone: the
    // clients after it keep every letter, and half an emoji left by a length limit takes
    // no separator with it.
    void foreignLetterCostsOnlyItself()
    {
        TempDataFolder dir;
        dir.write("my_clients.txt", QByteArray("100000001^ ^\xC0\xEB\xF4\xE0 \xCE\xCE\xC4^^^\r\n"
                                               "175074752^BG175074752^\xC1\xE5\xF2\xE0 \xC5\xCE\xCE\xC4^^^\r\n"
                                               "200000003^ ^\xC3\xE0\xEC\xE0 \xC0\xC4^^^\r\n"));
        QVERIFY(LoadClients());
        const QString halfEmoji = QStringLiteral("Ivan Petrov") + QString(68, u'.') + QChar(0xD83D);
        QVERIFY(SaveClient("100000001", "", "Алфа ООД", "София", halfEmoji, "Renée Dupont"));
        const QByteArray expected("100000001^ ^\xC0\xEB\xF4\xE0 \xCE\xCE\xC4^\xD1\xEE\xF4\xE8\xFF^Ivan Petrov"
                                  + QByteArray(68, '.') + "?^Ren?e Dupont\r\n"
                                  "175074752^BG175074752^\xC1\xE5\xF2\xE0 \xC5\xCE\xCE\xC4^^^\r\n"
                                  "200000003^ ^\xC3\xE0\xEC\xE0 \xC0\xC4^^^\r\n");
        QCOMPARE(dir.read("my_clients.txt"), expected);
        QVERIFY(LoadClients());
        QCOMPARE(ClientList.Clients,
                 (QStringList{"100000001^ ^Алфа ООД^София^Ivan Petrov" + QString(68, u'.') + "?^Ren?e Dupont",
                              "175074752^BG175074752^Бета ЕООД^^^", "200000003^ ^Гама АД^^^"}));
    }

    // A 9-digit identifier is the start of a 13-digit branch identifier and appears in
    // another client's VAT number and name: saving must touch only its own line.
    void saveReplacesOnlyTheLineWithThatIdentifier()
    {
        TempDataFolder dir;
        ClientList.Clients = QStringList{"1234567890123^ ^Клон^a^f^r", "999999999^BG123456789^Фирма 123456789^b^f^r"};
        QVERIFY(SaveClient("123456789", "BG123456789", "Нова", "c", "f", "r"));
        // "^" sorts before the digits, so the shorter identifier comes first.
        QCOMPARE(ClientList.Clients, (QStringList{"123456789^BG123456789^Нова^c^f^r", "1234567890123^ ^Клон^a^f^r",
                                       "999999999^BG123456789^Фирма 123456789^b^f^r"}));
        QVERIFY(SaveClient("123456789", "", "Нова 2", "d", "g", "h"));
        QCOMPARE(ClientList.Clients, (QStringList{"123456789^ ^Нова 2^d^g^h", "1234567890123^ ^Клон^a^f^r",
                                       "999999999^BG123456789^Фирма 123456789^b^f^r"}));
        QCOMPARE(dir.read("my_clients.txt"), crlf(ClientList.Clients));
    }

    void saveKeepsEachRecordOnOneLine()
    {
        TempDataFolder dir;
        QVERIFY(SaveClient("121212121", "BG^1", "A^B", "ул. 1\r\nгр. София\nблок 2", "f\r", "r"));
        QCOMPARE(ClientList.Clients, QStringList{"121212121^BG 1^A B^ул. 1 гр. София блок 2^f ^r"});
        QVERIFY(LoadClients());
        QCOMPARE(ClientList.Clients.size(), 1);
    }

    // A client without identifier is known by its name as the file holds it: a letter the
    // file's encoding lacks is stored as "?", and the next save of that client finds it.
    void clientWithoutIdentifierIsNotDuplicated_data()
    {
        QTest::addColumn<QByteArray>("before"); // the file at start; empty: none
        QTest::addColumn<QStringList>("saves");  // "name|address", saved in order
        QTest::addColumn<QByteArray>("after");
        const auto utf8Bom = [](const QStringList &lines) { return crlf(lines, TextEncoding::Utf8Bom); };
        QTest::addRow("Cyrillic names") << QByteArray() << QStringList{"Иван Иванов|София", "Иван Иванов|Пловдив", "Петър Петров|Варна"}
                                        << crlf({"^ ^Иван Иванов^Пловдив^^", "^ ^Петър Петров^Варна^^"});
        QTest::addRow("letters the code page lacks, saved three times")
            << QByteArray() << QStringList{"José Müller|Madrid", "José Müller|Madrid", "José Müller|Madrid"}
            << crlf({"^ ^Jos? M?ller^Madrid^^"});
        QTest::addRow("letters the code page lacks, a line of an earlier run")
            << crlf({"^ ^Jos? M?ller^Madrid^^", "100000001^ ^Алфа^^^"}) << QStringList{"José Müller|Barcelona"}
            << crlf({"^ ^Jos? M?ller^Barcelona^^", "100000001^ ^Алфа^^^"});
        QTest::addRow("an emoji in the name, saved twice")
            << QByteArray() << QStringList{"Иван \U0001F600|София", "Иван \U0001F600|Варна"}
            << crlf({"^ ^Иван ?^Варна^^"});
        QTest::addRow("a UTF-8 file keeps the letters, one line")
            << utf8Bom({"100000001^ ^Алфа^^^"}) << QStringList{"José Müller|Madrid", "José Müller|Madrid"}
            << utf8Bom({"^ ^José Müller^Madrid^^", "100000001^ ^Алфа^^^"});
        QTest::addRow("another name with the same stored spelling is the same line")
            << QByteArray() << QStringList{"José Müller|Madrid", "Jos? M?ller|Sevilla"}
            << crlf({"^ ^Jos? M?ller^Sevilla^^"});
    }
    void clientWithoutIdentifierIsNotDuplicated()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, saves);
        QFETCH(QByteArray, after);
        TempDataFolder dir;
        if (!before.isEmpty())
            QVERIFY(dir.write("my_clients.txt", before));
        QVERIFY(LoadClients());
        for (const QString &save : saves) {
            const QStringList client = save.split(u'|');
            QVERIFY(SaveClient("", "", client.at(0), client.at(1), "", ""));
        }
        QCOMPARE(dir.read("my_clients.txt"), after);
        // The next start reads the file back, and saving the last client again adds nothing.
        QVERIFY(LoadClients());
        const QStringList last = saves.last().split(u'|');
        QVERIFY(SaveClient("", "", last.at(0), last.at(1), "", ""));
        QCOMPARE(dir.read("my_clients.txt"), after);
        QCOMPARE(ClientList.Clients.size(), int(after.count("\r\n")));
    }

    void linesStaySortedCaseInsensitively()
    {
        TempDataFolder dir;
        ClientList.Clients = QStringList{"b^ ^x^^^", "C^ ^x^^^"};
        QVERIFY(SaveClient("a", "", "x", "", "", ""));
        QVERIFY(SaveClient("B0", "", "x", "", "", ""));
        QCOMPARE(ClientList.Clients, (QStringList{"a^ ^x^^^", "b^ ^x^^^", "B0^ ^x^^^", "C^ ^x^^^"}));
    }

    // A list that could not be read is not replaced by the clients of one session.
    void unreadableFileIsNeverOverwritten()
    {
        TempDataFolder dir;
        QVERIFY(QDir().mkdir(dir.filePath("my_clients.txt"))); // exists, cannot be read as a file
        QVERIFY(!LoadClients());
        // By the time of the save the list is there again: it must stay as it is.
        QVERIFY(QDir().rmdir(dir.filePath("my_clients.txt")));
        QVERIFY(dir.write("my_clients.txt", "200000002^ ^Стар клиент^^^\r\n"));
        QString error;
        QVERIFY(!SaveClient("121212121", "", "Фирма", "", "", "", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(dir.read("my_clients.txt"), QByteArray("200000002^ ^Стар клиент^^^\r\n"));
    }

    void failedWriteKeepsTheChangeForTheNextSave()
    {
        TempDataFolder dir;
        const QString good = DataFiles.ClientsFileName;
        DataFiles.ClientsFileName = dir.filePath("missing-folder/my_clients.txt");
        QString error;
        QVERIFY(!SaveClient("121212121", "", "Фирма", "", "", "", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ClientList.Clients.size(), 1);
        DataFiles.ClientsFileName = good;
        QVERIFY(SaveClient("200000003", "", "Друга", "", "", ""));
        QCOMPARE(dir.read("my_clients.txt"),
                 crlf({"121212121^ ^Фирма^^^", "200000003^ ^Друга^^^"}));
    }
};

QTEST_GUILESS_MAIN(TestClientList)
#include "test_clientlist.moc"
