// catalog.cnf: Base64, deciphering, code-page conversion and the article reader, then a
// search. The first byte chooses the input: 0 takes the rest as the file itself; any
// other value takes the rest as the deciphered text and ciphers it first (with 16 leading
// bytes and Base64), so the reader behind the cipher is reached too.
#include "fuzzsupport.h"

#include "support/testcipher.h"
#include "document/catalogue.h"

namespace {
const QByteArray PassPhrase = "fuzz pass phrase";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::inputBytes(data + 1, size - 1);
    QByteArray file = rest;
    if (data[0] != 0)
        file = EncryptDataForTest(QByteArray(16, 'x') + rest, PassPhrase).toBase64();
    Catalogue catalogue;
    catalogue.loadFromBytes(file, PassPhrase);
    if (!catalogue.hasNoArticles()) {
        catalogue.search(catalogue.article(0).Name.left(3));
        catalogue.search(QStringLiteral("1"));
    }
    return 0;
}
