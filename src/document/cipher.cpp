/*
 * Implements the data-file cipher with OpenSSL. A TDecipher hashes the pass phrase into the key
 * once, encrypts the zero block to get the chaining start value, and keeps two contexts: one that
 * encrypts single AES blocks and one that deciphers CBC. decryptInPlace deciphers the whole
 * 16-byte blocks in CBC, then xors a short tail with the encryption of the last ciphertext block,
 * or of the start value when there is no whole block. Any failure zeroes the data. The pass
 * phrases sit in two function-local statics that the setters and ReadPassPhraseSettings fill;
 * while a static is empty, its built-in value is used.
 */
#include "document/cipher.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <memory>

// Holds the key material and both contexts; the destructor frees the contexts and wipes the key
// and the start value.
struct TDecipher::Keys {
    std::array<unsigned char, 32> key{};
    std::array<unsigned char, 16> start{}; // the encrypted zero block
    EVP_CIPHER_CTX *block = nullptr;       // AES-256 forwards, one block at a time
    EVP_CIPHER_CTX *chain = nullptr;       // CBC backwards, its start value set per text
    bool ok = false;

    ~Keys()
    {
        EVP_CIPHER_CTX_free(block);
        EVP_CIPHER_CTX_free(chain);
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(start.data(), start.size());
    }
    bool encryptBlock(const unsigned char *in, unsigned char *out) const
    {
        int len = 0;
        return EVP_EncryptUpdate(block, out, &len, in, 16) == 1 && len == 16;
    }
};

TDecipher::TDecipher(const QByteArray &PassPhrase) : m_keys(std::make_unique<Keys>())
{
    Keys &k = *m_keys;
    SHA256(reinterpret_cast<const unsigned char *>(PassPhrase.constData()), size_t(PassPhrase.size()), k.key.data());
    const std::array<unsigned char, 16> zero{};
    k.block = EVP_CIPHER_CTX_new();
    k.chain = EVP_CIPHER_CTX_new();
    // ok is true only when every step succeeded. Padding is off in both contexts because inputs
    // are never padded, and the ECB context turns each 16-byte input into exactly 16 output bytes.
    k.ok = k.block && k.chain
        && EVP_EncryptInit_ex(k.block, EVP_aes_256_ecb(), nullptr, k.key.data(), nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(k.block, 0) == 1 && k.encryptBlock(zero.data(), k.start.data())
        && EVP_DecryptInit_ex(k.chain, EVP_aes_256_cbc(), nullptr, k.key.data(), k.start.data()) == 1
        && EVP_CIPHER_CTX_set_padding(k.chain, 0) == 1;
}

TDecipher::~TDecipher() = default;

void TDecipher::decryptInPlace(QByteArray &Data)
{
    Keys &k = *m_keys;
    auto *data = reinterpret_cast<unsigned char *>(Data.data());
    // Whole blocks, rounded down: 37 bytes give whole = 32 and a 5-byte tail.
    const qsizetype whole = Data.size() / 16 * 16;
    // On failure the data is zeroed rather than left half deciphered.
    auto fail = [&Data] { Data.fill('\0'); };
    if (!k.ok)
        return fail();

    // With no whole block, the tail's stream comes from the start value itself.
    std::array<unsigned char, 16> chain = k.start;
    if (whole > 0) {
        // The short last block chains on the last whole ciphertext block, which the
        // deciphering below overwrites.
        std::array<unsigned char, 16> lastBlock{};
        std::copy(data + whole - 16, data + whole, lastBlock.begin());
        // Plain CBC over the whole blocks, with the encrypted zero block as its start
        // value; the key stays, only the start value is set again.
        bool ok = EVP_DecryptInit_ex(k.chain, nullptr, nullptr, nullptr, k.start.data()) == 1;
        // The length argument is an int: feed very large inputs in pieces.
        constexpr qsizetype piece = qsizetype(1) << 26;
        for (qsizetype done = 0; ok && done < whole;) {
            const int n = int(std::min(piece, whole - done));
            int len = 0;
            ok = EVP_DecryptUpdate(k.chain, data + done, &len, data + done, n) == 1 && len == n;
            done += n;
        }
        int tail = 0;
        // With padding off, the final step must yield no further bytes.
        ok = ok && EVP_DecryptFinal_ex(k.chain, data + whole, &tail) == 1 && tail == 0;
        if (!ok)
            return fail();
        chain = lastBlock;
    }

    const qsizetype rest = Data.size() - whole;
    if (rest > 0) {
        std::array<unsigned char, 16> stream{};
        if (!k.encryptBlock(chain.data(), stream.data()))
            return fail();
        // Only as many stream bytes as the tail holds are used: a 5-byte tail takes stream[0] to
        // stream[4].
        for (qsizetype i = 0; i < rest; ++i)
            data[whole + i] ^= stream[size_t(i)];
        OPENSSL_cleanse(stream.data(), stream.size());
    }
    OPENSSL_cleanse(chain.data(), chain.size());
}

QByteArray DecryptData(const QByteArray &Data, const QByteArray &PassPhrase)
{
    QByteArray out(Data.constData(), Data.size());
    DecryptDataInPlace(out, PassPhrase);
    return out;
}

void DecryptDataInPlace(QByteArray &Data, const QByteArray &PassPhrase)
{
    TDecipher(PassPhrase).decryptInPlace(Data);
}

namespace {
QByteArray &cataloguePhrase()
{
    static QByteArray value;
    return value;
}
QByteArray &registerPhrase()
{
    static QByteArray value;
    return value;
}
} // namespace

QByteArray CataloguePassPhrase()
{
    // An empty stored phrase means none was set, so the built-in one is returned.
    return cataloguePhrase().isEmpty() ? QByteArrayLiteral("!!&&**^^-quorvanx-listing-7391-zul-!!&&**^^")
                                       : cataloguePhrase();
}

QByteArray RegisterPassPhrase()
{
    return registerPhrase().isEmpty() ? QByteArrayLiteral("VELMOR-5813-#&-SEALK") : registerPhrase();
}

void SetCataloguePassPhrase(const QByteArray &PassPhrase)
{
    cataloguePhrase() = PassPhrase;
}

void SetRegisterPassPhrase(const QByteArray &PassPhrase)
{
    registerPhrase() = PassPhrase;
}

void ReadPassPhraseSettings()
{
    const JsonValue *settings = SettingsStore.SettingsJSON ? SettingsStore.SettingsJSON->find(QStringLiteral("settings")) : nullptr;
    auto phrase = [settings](const char *key) {
        const JsonValue *value = settings ? settings->find(QString::fromLatin1(key)) : nullptr;
        // One byte per character, as the files were made.
        return value && value->isString() ? encodeText(value->text(), TextEncoding::Windows1251) : QByteArray();
    };
    SetCataloguePassPhrase(phrase("catalog_pass_phrase"));
    SetRegisterPassPhrase(phrase("register_pass_phrase"));
}
