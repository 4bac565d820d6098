#pragma once
// The forward direction of the data-file cipher, for making test fixtures and benchmark
// files: AES-256 with the SHA-256 of the pass phrase as key, CBC started from the encrypted
// zero block, a short last block xor-ed with the encrypted chaining value.
#include <QByteArray>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <array>
#include <memory>

inline QByteArray EncryptDataForTest(const QByteArray &plain, const QByteArray &passPhrase)
{
    std::array<unsigned char, 32> key{};
    SHA256(reinterpret_cast<const unsigned char *>(passPhrase.constData()),
           size_t(passPhrase.size()), key.data());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    auto aes = [&ctx](const unsigned char *in, unsigned char *out) {
        int len = 0;
        EVP_EncryptUpdate(ctx.get(), out, &len, in, 16);
    };

    std::array<unsigned char, 16> chain{}, block{};
    const std::array<unsigned char, 16> zero{};
    aes(zero.data(), chain.data());

    QByteArray out(plain.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    const qsizetype whole = plain.size() / 16 * 16;
    for (qsizetype at = 0; at < whole; at += 16) {
        for (int i = 0; i < 16; ++i)
            block[size_t(i)] = in[at + i] ^ chain[size_t(i)];
        aes(block.data(), chain.data());
        std::copy(chain.begin(), chain.end(), dst + at);
    }
    if (plain.size() > whole) {
        aes(chain.data(), block.data());
        for (qsizetype i = whole; i < plain.size(); ++i)
            dst[i] = in[i] ^ block[size_t(i - whole)];
    }
    return out;
}
