// The text-file reader: encoding detection, decoding, line splitting, and encoding back.
#include "fuzzsupport.h"

#include "foundation/textfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::inputBytes(data, size);
    TextEncoding encoding = TextEncoding::Windows1251;
    const QString text = decodeText(input, &encoding);
    const QStringList lines = splitTextLines(text);
    // No line holds a line break.
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();
    const QString joined = lines.join(QStringLiteral("\r\n"));
    const QByteArray encoded = encodeText(joined, encoding);
    // Every character is written as one: no separator of a record is lost or made.
    if (decodeText(encoded).count(QLatin1Char('^')) != joined.count(QLatin1Char('^')))
        std::abort();
    return 0;
}
