#pragma once
// The cipher of the program's supplied data files (the article catalogue and the company
// register): AES-256 keyed with the SHA-256 of a pass phrase, cipher block chaining that
// starts from the encrypted zero block, and a short last block enciphered as a stream
// (the chaining value encrypted once more and xor-ed in). The output always has the
// input's length; nothing is padded or stripped.
#include <QByteArray>

#include <memory>

// Deciphers Data with the key derived from PassPhrase (its bytes taken as they are).
QByteArray DecryptData(const QByteArray &Data, const QByteArray &PassPhrase);
// The same, overwriting Data (large files need no second buffer).
void DecryptDataInPlace(QByteArray &Data, const QByteArray &PassPhrase);

// The same for many texts under one pass phrase (every record of a register): the key is
// derived and the cipher set up once, not for each text.
class TDecipher {
public:
    explicit TDecipher(const QByteArray &PassPhrase);
    ~TDecipher();
    TDecipher(const TDecipher &) = delete;
    TDecipher &operator=(const TDecipher &) = delete;
    void decryptInPlace(QByteArray &Data);

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
};

// Pass phrases of the two ciphered files. Each has a built-in default; a value set from the
// settings replaces it. They are never written anywhere, logged or shown.
QByteArray CataloguePassPhrase();
QByteArray RegisterPassPhrase();
// An empty value puts the built-in default back.
void SetCataloguePassPhrase(const QByteArray &PassPhrase);
void SetRegisterPassPhrase(const QByteArray &PassPhrase);
// Takes the pass phrases from the settings document when it holds them (section
// "settings", keys "catalog_pass_phrase" and "register_pass_phrase", text); a key that is
// absent leaves the built-in value. Nothing is ever written back.
void ReadPassPhraseSettings();
