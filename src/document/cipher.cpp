#include "document/cipher.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

struct CipherKey {
    std::array<unsigned char, 32> bytes{};
    ~CipherKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// One block through AES-256 forwards.
bool encryptBlock(const CipherKey &key, const unsigned char *in, unsigned char *out)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.bytes.data(), nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && EVP_EncryptUpdate(ctx.get(), out, &len, in, 16) == 1 && len == 16;
}

} // namespace

QByteArray DecryptData(const QByteArray &Data, const QByteArray &PassPhrase)
{
    QByteArray out(Data.constData(), Data.size());
    DecryptDataInPlace(out, PassPhrase);
    return out;
}

void DecryptDataInPlace(QByteArray &Data, const QByteArray &PassPhrase)
{
    CipherKey key;
    SHA256(reinterpret_cast<const unsigned char *>(PassPhrase.constData()),
           size_t(PassPhrase.size()), key.bytes.data());

    auto *data = reinterpret_cast<unsigned char *>(Data.data());
    const qsizetype whole = Data.size() / 16 * 16;
    auto fail = [&Data] { Data.fill('\0'); };

    std::array<unsigned char, 16> chain{};
    const std::array<unsigned char, 16> zero{};
    if (!encryptBlock(key, zero.data(), chain.data()))
        return fail();

    if (whole > 0) {
        // The short last block chains on the last whole ciphertext block, which the
        // deciphering below overwrites.
        std::array<unsigned char, 16> lastBlock{};
        std::copy(data + whole - 16, data + whole, lastBlock.begin());
        // Plain CBC over the whole blocks, with the encrypted zero block as its start value.
        CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
        bool ok = ctx
            && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.bytes.data(), chain.data()) == 1
            && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
        // The length argument is an int: feed very large inputs in pieces.
        constexpr qsizetype piece = qsizetype(1) << 26;
        for (qsizetype done = 0; ok && done < whole;) {
            const int n = int(std::min(piece, whole - done));
            int len = 0;
            ok = EVP_DecryptUpdate(ctx.get(), data + done, &len, data + done, n) == 1 && len == n;
            done += n;
        }
        int tail = 0;
        ok = ok && EVP_DecryptFinal_ex(ctx.get(), data + whole, &tail) == 1 && tail == 0;
        if (!ok)
            return fail();
        chain = lastBlock;
    }

    const qsizetype rest = Data.size() - whole;
    if (rest > 0) {
        std::array<unsigned char, 16> stream{};
        if (!encryptBlock(key, chain.data(), stream.data()))
            return fail();
        for (qsizetype i = 0; i < rest; ++i)
            data[whole + i] ^= stream[size_t(i)];
        OPENSSL_cleanse(stream.data(), stream.size());
    }
    OPENSSL_cleanse(chain.data(), chain.size());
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
