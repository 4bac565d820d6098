/*
 * Deciphers data with AES-256, keyed by the SHA-256 digest of a pass phrase, and holds the two
 * pass phrases the program uses. DecryptData runs CBC over the whole 16-byte blocks, starting from
 * the key's encryption of an all-zero block, and turns a final partial block into a keystream XOR,
 * so the output length always equals the input length. Each failed cipher step returns a
 * zero-filled result of that length instead of partial plain text. Each pass phrase falls back to
 * a built-in literal until its setter stores a non-empty value.
 */
#include "workspace/cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Holds the derived key and wipes it with OPENSSL_cleanse when it goes out of scope, which
// includes every early return of DecryptData.
struct Key {
    std::array<unsigned char, 32> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// One block through AES-256 forwards.
bool encryptBlock(const Key &key, const unsigned char *in, unsigned char *out)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // ECB on a single block with padding off is the raw block cipher; the call counts as a success
    // only when exactly 16 bytes come out.
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.bytes.data(), nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && EVP_EncryptUpdate(ctx.get(), out, &len, in, 16) == 1 && len == 16;
}

} // namespace

QByteArray DecryptData(const QByteArray &Data, const QByteArray &PassPhrase)
{
    Key key;
    SHA256(reinterpret_cast<const unsigned char *>(PassPhrase.constData()),
           size_t(PassPhrase.size()), key.bytes.data());

    // The start value is the key's encryption of the zero block; after CBC it is replaced by the
    // last whole ciphertext block, which seeds the tail keystream.
    std::array<unsigned char, 16> chain{};
    const std::array<unsigned char, 16> zero{};
    if (!encryptBlock(key, zero.data(), chain.data()))
        return QByteArray(Data.size(), '\0');

    const auto *in = reinterpret_cast<const unsigned char *>(Data.constData());
    // For 37 bytes, whole is 32 and goes through CBC, and the remaining 5 bytes are handled below;
    // under 16 bytes, nothing goes through CBC.
    const qsizetype whole = Data.size() / 16 * 16;
    QByteArray out(Data.size(), Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());

    if (whole > 0) {
        // Plain CBC over the whole blocks, with the encrypted zero block as its start value.
        CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
        bool ok = ctx
            && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.bytes.data(), chain.data()) == 1
            && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
        // The length argument is an int: feed very large inputs in pieces.
        constexpr qsizetype piece = qsizetype(1) << 26;
        // 2^26 is a multiple of 16, so every piece ends on a block boundary and the context
        // carries the CBC chaining from one call to the next.
        for (qsizetype done = 0; ok && done < whole;) {
            const int n = int(std::min(piece, whole - done));
            int len = 0;
            ok = EVP_DecryptUpdate(ctx.get(), dst + done, &len, in + done, n) == 1 && len == n;
            done += n;
        }
        int tail = 0;
        // With padding off, Final writes no bytes once all whole blocks are used up; a non-zero
        // tail is treated as a failure.
        ok = ok && EVP_DecryptFinal_ex(ctx.get(), dst + whole, &tail) == 1 && tail == 0;
        if (!ok)
            return QByteArray(Data.size(), '\0');
        // The last whole ciphertext block becomes the chain value for the partial tail, as in CFB
        // mode.
        std::copy(in + whole - 16, in + whole, chain.begin());
    }

    const qsizetype rest = Data.size() - whole;
    if (rest > 0) {
        std::array<unsigned char, 16> stream{};
        // Tail keystream is the chain value enciphered once; for data under 16 bytes, that is the
        // encrypted zero block enciphered again.
        if (!encryptBlock(key, chain.data(), stream.data()))
            return QByteArray(Data.size(), '\0');
        for (qsizetype i = 0; i < rest; ++i)
            dst[whole + i] = in[whole + i] ^ stream[size_t(i)];
        OPENSSL_cleanse(stream.data(), stream.size());
    }
    OPENSSL_cleanse(chain.data(), chain.size());
    return out;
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
    // Empty means no phrase was set, or it was reset with an empty value, and the built-in literal
    // is returned.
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
