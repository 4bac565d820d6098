/*
 * Checks DecryptData against fixed ciphertexts and checks that EncryptDataForTest and DecryptData
 * round-trip at lengths around the 16-byte block. It also checks how the pass phrases come from
 * built-in defaults, from setters and from the settings document. The last slot changes global
 * state (the register phrase and SettingsStore.SettingsJSON) and restores it before it ends.
 */
#include "support/testcipher.h"
#include "document/cipher.h"
#include "foundation/settingswriter.h"
#include <QtTest>

class TestCipher : public QObject {
    Q_OBJECT
private slots:
    // Ciphertexts made with the openssl command-line tool from the construction: CBC from
    // the encrypted zero block over whole blocks, the last short block xor-ed with the
    // encryption of the last ciphertext block (or of the start value when there is none).
    void knownAnswers_data()
    {
        QTest::addColumn<QByteArray>("cipher");
        QTest::addColumn<QByteArray>("plain");
        const QByteArray text("Zentavor test 37 bytes: 0123456789ABC");
        // 37 bytes are two whole blocks plus 5, and the ciphertext is 37 bytes as well, with no
        // padding. Its first 32 bytes equal the next row.
        QTest::addRow("two blocks and 5 bytes")
            << QByteArray::fromHex("1870dc423cb59479f9c7580a509622e015fa1c66a0aee726f45f1270dde8773cb48e7e3a0e")
            << text;
        QTest::addRow("two whole blocks")
            << QByteArray::fromHex("1870dc423cb59479f9c7580a509622e015fa1c66a0aee726f45f1270dde8773c") << text.left(32);
        // Fifteen bytes, shorter than one block, so only the xor with the encryption of the start
        // value applies.
        QTest::addRow("short block only") << QByteArray::fromHex("47a912f1f461e80388c09049514a9a") << text.left(15);
        QTest::addRow("empty") << QByteArray() << QByteArray();
    }
    void knownAnswers()
    {
        QFETCH(QByteArray, cipher);
        QFETCH(QByteArray, plain);
        QCOMPARE(DecryptData(cipher, "VELMOR-5813-#&-SEALK"), plain);
    }

    void roundTripKeepsLength_data()
    {
        QTest::addColumn<int>("length");
        // The lengths 0, 1, 15, 16 and 17 lie around one block; 4099 is many blocks plus 3.
        for (int n : {0, 1, 15, 16, 17, 37, 4099})
            QTest::addRow("%d bytes", n) << n;
    }
    void roundTripKeepsLength()
    {
        QFETCH(int, length);
        QByteArray plain(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            plain[i] = char(i * 7 + 3);
        const QByteArray pass = CataloguePassPhrase();
        const QByteArray cipher = EncryptDataForTest(plain, pass);
        // The ciphertext is exactly as long as the plaintext.
        QCOMPARE(cipher.size(), length);
        QCOMPARE(DecryptData(cipher, pass), plain);
        // Empty input decrypts to empty under any phrase, so the wrong phrase is checked only when
        // there are bytes.
        if (length > 0)
            QVERIFY(DecryptData(cipher, "wrong") != plain);
    }

    void passPhrasesComeFromSettingsWithBuiltInDefaults()
    {
        const QByteArray builtIn = RegisterPassPhrase();
        QCOMPARE(builtIn.size(), 20);
        QCOMPARE(CataloguePassPhrase().size(), 43);
        SetRegisterPassPhrase("other");
        QCOMPARE(RegisterPassPhrase(), QByteArray("other"));
        // An empty phrase clears the override, and the built-in phrase returns.
        SetRegisterPassPhrase(QByteArray());
        QCOMPARE(RegisterPassPhrase(), builtIn);

        // A settings document may hold either phrase; reading it never adds one.
        SettingsStore.SettingsJSON = std::make_unique<JsonValue>(
            *JsonValue::parse(QByteArray(R"({"settings":{"register_pass_phrase":"от настройките"}})")));
        // A snapshot of the document shows that ReadPassPhraseSettings adds no member to it.
        const QByteArray before = SettingsStore.SettingsJSON->toJson();
        ReadPassPhraseSettings();
        QCOMPARE(RegisterPassPhrase(), QByteArray("\xEE\xF2 \xED\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8\xF2\xE5"));
        QCOMPARE(CataloguePassPhrase().size(), 43);
        QCOMPARE(SettingsStore.SettingsJSON->toJson(), before);
        SettingsStore.SettingsJSON.reset();
        // With no settings document, reading brings the built-in register phrase back.
        ReadPassPhraseSettings();
        QCOMPARE(RegisterPassPhrase(), builtIn);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"
