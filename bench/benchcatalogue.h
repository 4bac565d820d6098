#pragma once
// The catalogue the benchmarks read: generated articles written as a supplier writes
// them (the JSON in the 8-bit code page after 16 bytes of anything).
#include "foundation/textfile.h"

#include <QByteArray>
#include <QString>

// The plaintext of a catalogue of Articles articles, padded to whole cipher blocks so
// that openssl can decipher exactly the same bytes without padding.
inline QByteArray benchCataloguePlain(int articles)
{
    QString json = QStringLiteral("[");
    for (int i = 0; i < articles; ++i) {
        if (i)
            json += QLatin1Char(',');
        json += QStringLiteral(R"({"code":"A%1","name":"Артикул номер %1 от каталога","price":"%2.%3","measure_id":70,"barcode":"38%4"})")
                    .arg(i)
                    .arg(i % 1000)
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .arg(1000000000 + i);
    }
    json += QLatin1Char(']');
    QByteArray plain = QByteArray(16, 'h') + encodeText(json, TextEncoding::Windows1251);
    while (plain.size() % 16)
        plain += ' ';
    return plain;
}
