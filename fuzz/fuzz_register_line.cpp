// brisol.dat: indexing the lines, looking one up, and decoding its record. The first byte
// chooses the input: 0 takes the rest as the file itself; any other value takes the rest
// as a deciphered record and puts it, ciphered, on one line of its own, so the record
// reader behind the cipher is reached too.
#include "fuzzsupport.h"

#include "support/testcipher.h"
#include "document/companyregister.h"

#include <QList>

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
    QByteArray file = fuzz::inputBytes(data + 1, size - 1);
    if (data[0] != 0)
        file = "123456789^" + EncryptDataForTest(file, PassPhrase).toBase64() + "\r\n";
    CompanyRegister reg;
    reg.loadFromBytes(file);
    // Look up the identifiers of the first lines, and decode what is found.
    const QList<QByteArray> lines = file.left(4096).split('\n');
    for (qsizetype i = 0; i < lines.size() && i < 8; ++i) {
        const QByteArray eik = lines[i].left(lines[i].indexOf('^'));
        const QByteArray line = reg.findLine(QString::fromLatin1(eik));
        DecodeCompanyRecord(line, PassPhrase);
        DecodeCompanyRecord(lines[i], PassPhrase);
    }
    return 0;
}
