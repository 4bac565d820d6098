#pragma once
// Reading report templates: our own readable XML form, stored gzip-compressed.
#include "printing/report/report.h"
#include <QByteArray>

namespace report {

// The gzip reader of the report layer. Bytes that do not start with the gzip magic are
// handed back as they are; a damaged stream gives false.
class GzipReader {
public:
    bool gunzip(const QByteArray &in, QByteArray &out, QString *error = nullptr) const;
};

// Fills `into` (already cleared by the caller) from template XML, gzip-compressed or not
// (decoded through `reader`).
// On a failure `into` is left cleared and *error says why.
bool readTemplate(Report &into, const QByteArray &bytes, const GzipReader &reader, QString *error = nullptr);

} // namespace report
