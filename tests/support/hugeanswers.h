#pragma once
// Answers far larger than they cost to make, for the limits of downloads: a small deflate
// stream that unpacks to a huge body, and a body without end; and answers that cost far
// more than their bytes once read: JSON of many tiny values.
#include "support/fakehttpserver.h"

#include <QByteArray>

namespace hugeanswers {

// A deflate stream (zlib-wrapped, or raw as in a zip entry) that unpacks to `size` zero
// bytes, made a piece at a time so that the zeros are never held whole.
QByteArray deflatedZeros(qint64 size, bool raw = false);

// Makes `answer` a small body in "deflate" that unpacks to `unpacked` zero bytes.
void makeDeflateBomb(FakeHttpResponse &answer, qint64 unpacked);

// Makes `answer` a body without end: no length, and 64 KiB blocks for as long as the peer
// reads them (the test server stops at FakeHttpResponse::StreamCap).
void makeEndless(FakeHttpResponse &answer);

// A JSON array of `count` copies of `element` ("0", "[]"): 2 or 3 bytes a value, each of
// which costs some hundred bytes in a tree.
QByteArray jsonArrayOf(qsizetype count, const QByteArray &element);

} // namespace hugeanswers
