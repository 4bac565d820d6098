/*
 * Loads the company register into memory as one byte buffer with a sorted index of line-key
 * hashes, and decodes single records. loadFromBytes keeps the bytes and records, for each line
 * that contains '^', the hash, offset and lengths of its key and its line; findLine
 * binary-searches that index and confirms the key bytes before returning the raw line.
 * DecodeCompanyRecord takes the Base64 text after the '^', deciphers it with DecryptData, drops
 * the first 16 bytes and splits the UTF-8 text on '^'. The index holds offsets into m_bytes, so
 * clear and loadFromBytes always replace the two together.
 */
#include "workspace/companyregister.h"
#include "foundation/clientlist.h"
#include "workspace/cipher.h"

#include <QFile>
#include <QHashFunctions>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

quint64 keyHash(const char *data, qsizetype size)
{
    // A fixed seed of 0 keeps the hashes stored by loadFromBytes comparable with the hash findLine
    // computes for the searched key.
    return quint64(qHash(QByteArrayView(data, size), size_t(0)));
}

bool isBlankOrControl(char c)
{
    // Covers the space and every control byte, NUL included; bytes of multi-byte UTF-8 sequences
    // are above 0x7F and are kept.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

bool CompanyRegister::load(const QString &fileName)
{
    QFile file(fileName);
    // On failure any register loaded before is dropped, so a failed reload leaves the register
    // empty.
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    loadFromBytes(file.readAll());
    return true;
}

void CompanyRegister::loadFromBytes(QByteArray bytes)
{
    clear();
    m_bytes = std::move(bytes);
    const char *const data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    // A UTF-8 byte order mark is skipped so that it does not become part of the first line's key.
    qsizetype pos = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;

    // Roughly one line per 200 bytes in a real register; a guess saves regrowth.
    m_index.reserve(size_t(size / 200 + 16));
    while (pos < size) {
        const char *lineStart = data + pos;
        const char *nl = static_cast<const char *>(std::memchr(lineStart, '\n', size_t(size - pos)));
        qsizetype end = nl ? nl - data : size;
        const qsizetype next = nl ? end + 1 : size;
        // A CRLF ending loses its CR, so keys and lengths come out the same for both kinds of line
        // break.
        if (end > pos && data[end - 1] == '\r')
            --end;
        const qsizetype length = end - pos;
        const char *caret = static_cast<const char *>(std::memchr(lineStart, '^', size_t(length)));
        // Lines without '^' are not indexed and cannot be found; the key is everything before the
        // first '^'.
        if (caret) {
            const qsizetype keyLength = caret - lineStart;
            m_index.push_back(Entry{keyHash(lineStart, keyLength), pos, qint32(keyLength), qint32(length)});
        }
        pos = next;
    }
    // Ties on hash are ordered by file position, so findLine meets duplicate identifiers in file
    // order and returns the earliest one.
    std::sort(m_index.begin(), m_index.end(), [](const Entry &a, const Entry &b) {
        return a.hash != b.hash ? a.hash < b.hash : a.start < b.start;
    });
    m_loaded = true;
}

void CompanyRegister::clear()
{
    m_bytes.clear();
    m_index.clear();
    m_index.shrink_to_fit();
    m_loaded = false;
}

QByteArray CompanyRegister::findLine(const QString &EIK) const
{
    if (EIK.isEmpty() || m_index.empty())
        return QByteArray();
    // The key is compared as UTF-8 bytes against the raw bytes of the file.
    const QByteArray key = EIK.toUtf8();
    const quint64 hash = keyHash(key.constData(), key.size());
    auto it = std::lower_bound(m_index.begin(), m_index.end(), hash,
                               [](const Entry &e, quint64 h) { return e.hash < h; });
    // Different identifiers can share a hash, so each entry in the run of equal hashes is checked
    // by key length and bytes before its line is returned.
    for (; it != m_index.end() && it->hash == hash; ++it) {
        if (it->keyLength == key.size()
            && std::memcmp(m_bytes.constData() + it->start, key.constData(), size_t(key.size())) == 0)
            return m_bytes.mid(it->start, it->length);
    }
    return QByteArray();
}

QStringList DecodeCompanyRecord(const QByteArray &line, const QByteArray &passPhrase)
{
    const qsizetype caret = line.indexOf('^');
    // Exactly one '^' is required: "KEY^DATA" passes, while "KEY^A^B" and a line without '^' give
    // an empty result.
    if (caret < 0 || line.indexOf('^', caret + 1) >= 0)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        line.mid(caret + 1).trimmed(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The first 16 deciphered bytes are dropped below, so a record of 16 bytes or fewer has no
    // content.
    if (!decoded || decoded.decoded.size() <= 16)
        return {};
    const QByteArray plain = DecryptData(decoded.decoded, passPhrase);

    qsizetype from = 16, to = plain.size();
    // Blanks and control bytes are trimmed at both ends before the UTF-8 check, so leftover breaks
    // or padding bytes do not reach the fields.
    while (from < to && isBlankOrControl(plain.at(from)))
        ++from;
    while (to > from && isBlankOrControl(plain.at(to - 1)))
        --to;
    // A wrong pass phrase or a damaged record deciphers to noise, which is not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(plain.constData() + from, to - from));
    if (utf8.hasError())
        return {};
    QStringList fields;
    SplitToStrings(QLatin1Char('^'), text, fields);
    // A record with fewer fields is padded up to CompanyRecordFields, so callers can index every
    // field.
    PadFields(fields, CompanyRecordFields);
    return fields;
}
