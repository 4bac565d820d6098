/*
 * Builds test answers that cost little to make but are huge once unpacked or read: zero bytes
 * deflated by zlib one megabyte at a time into a growing output, a fake response that declares
 * deflate encoding over such a body, a response whose stream hands out the same 64 KiB block on
 * every read, and a JSON array made by repeating one element.
 */
#include "support/hugeanswers.h"

#include <QtGlobal>

#include <zlib.h>

namespace hugeanswers {

QByteArray deflatedZeros(qint64 size, bool raw)
{
    z_stream z{};
    // Negative window bits make zlib write a raw stream with no header or checksum, positive ones
    // a zlib-wrapped stream; level 9 asks for the smallest output.
    if (deflateInit2(&z, 9, Z_DEFLATED, raw ? -MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2");
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    for (qint64 left = size;;) {
        const qint64 piece = qMin<qint64>(left, zeros.size());
        left -= piece;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(piece);
        // Only the last piece finishes the stream, so zlib compresses across pieces; with a size
        // of 0 the first piece is empty and finishes the stream at once.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            rc = deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) {
            if (rc != Z_STREAM_END)
                qFatal("deflate");
            break;
        }
    }
    deflateEnd(&z);
    return out;
}

void makeDeflateBomb(FakeHttpResponse &answer, qint64 unpacked)
{
    answer.body = deflatedZeros(unpacked);
    answer.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
}

void makeEndless(FakeHttpResponse &answer)
{
    answer.announcedLength = -2;
    const QByteArray block(64 * 1024, 'P');
    // The callback ignores its argument, so every read gets the same block.
    answer.stream = [block](qint64) { return block; };
}

QByteArray jsonArrayOf(qsizetype count, const QByteArray &element)
{
    QByteArray out;
    // One allocation covers every element, comma and bracket: three copies of "0" reserve 3*2+2 =
    // 8 bytes for the 7 of "[0,0,0]".
    out.reserve(count * (element.size() + 1) + 2);
    out += '[';
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += element;
    }
    out += ']';
    return out;
}

} // namespace hugeanswers
