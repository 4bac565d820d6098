#include "document/companyregister.h"
#include "foundation/clientlist.h"
#include "document/cipher.h"

#include <QBuffer>
#include <QFile>
#include <QHashFunctions>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

quint64 keyHash(const char *data, qsizetype size)
{
    return quint64(qHash(QByteArrayView(data, size), size_t(0)));
}

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

CompanyRegister::CompanyRegister() = default;
CompanyRegister::~CompanyRegister() = default;

bool CompanyRegister::load(const QString &fileName)
{
    clear();
    auto file = std::make_unique<QFile>(fileName);
    // Unbuffered: the scan reads large pieces itself and a lookup reads one short line.
    if (!openRegularFile(*file, nullptr, QIODevice::ReadOnly | QIODevice::Unbuffered) || !index(*file)) {
        clear();
        return false;
    }
    m_device = std::move(file);
    m_loaded = true;
    return true;
}

void CompanyRegister::loadFromBytes(const QByteArray &bytes)
{
    clear();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    index(*buffer);
    m_device = std::move(buffer);
    m_loaded = true;
}

void CompanyRegister::clear()
{
    m_device.reset();
    m_index.clear();
    m_index.shrink_to_fit();
    m_loaded = false;
}

bool CompanyRegister::index(QIODevice &device)
{
    // The file is read in pieces through one buffer: a register of a few hundred
    // megabytes is never held in memory, only its index.
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    qint64 base = 0;     // file position of buffer[0]
    qsizetype have = 0;  // bytes of the buffer in use
    qsizetype pos = 0;   // first byte not yet indexed
    bool atStart = true, atEnd = false;
    m_index.reserve(size_t(std::max<qint64>(device.size(), 0) / 200 + 16));

    auto addLine = [&](qsizetype from, qsizetype to) {
        const char *line = buffer.constData() + from;
        const char *caret = static_cast<const char *>(std::memchr(line, '^', size_t(to - from)));
        if (caret)
            m_index.push_back(Entry{keyHash(line, caret - line), base + from});
    };

    while (!atEnd) {
        if (have == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        const qint64 n = device.read(buffer.data() + have, buffer.size() - have);
        if (n < 0)
            return false;
        atEnd = n == 0;
        have += n;
        if (atStart && have >= 3) {
            if (buffer.startsWith("\xEF\xBB\xBF"))
                pos = 3;
            atStart = false;
        }
        const char *data = buffer.constData();
        while (pos < have) {
            const char *nl = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(have - pos)));
            if (!nl)
                break;
            addLine(pos, nl - data);
            pos = nl - data + 1;
        }
        if (atEnd) {
            if (pos < have)
                addLine(pos, have);
            break;
        }
        // Keep the unfinished line at the front for the next piece.
        std::memmove(buffer.data(), buffer.constData() + pos, size_t(have - pos));
        base += pos;
        have -= pos;
        pos = 0;
    }
    std::sort(m_index.begin(), m_index.end(), [](const Entry &a, const Entry &b) {
        return a.hash != b.hash ? a.hash < b.hash : a.start < b.start;
    });
    return true;
}

QByteArray CompanyRegister::lineAt(qint64 start) const
{
    if (!m_device || !m_device->seek(start))
        return QByteArray();
    QByteArray line;
    char piece[1024];
    for (;;) {
        const qint64 n = m_device->read(piece, sizeof piece);
        if (n <= 0)
            break;
        const char *nl = static_cast<const char *>(std::memchr(piece, '\n', size_t(n)));
        line.append(piece, nl ? nl - piece : n);
        if (nl)
            break;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray CompanyRegister::findLine(const QString &EIK) const
{
    if (EIK.isEmpty() || m_index.empty())
        return QByteArray();
    const QByteArray key = EIK.toUtf8();
    const quint64 hash = keyHash(key.constData(), key.size());
    auto it = std::lower_bound(m_index.begin(), m_index.end(), hash,
                               [](const Entry &e, quint64 h) { return e.hash < h; });
    for (; it != m_index.end() && it->hash == hash; ++it) {
        // The line is checked again: equal hashes may hide different identifiers, and a
        // file rewritten in place no longer holds what was indexed.
        const QByteArray line = lineAt(it->start);
        if (line.size() > key.size() && line.startsWith(key) && line.at(key.size()) == '^')
            return line;
    }
    return QByteArray();
}

QStringList DecodeCompanyRecord(const QByteArray &line, const QByteArray &passPhrase)
{
    const qsizetype caret = line.indexOf('^');
    if (caret < 0 || line.indexOf('^', caret + 1) >= 0)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        line.mid(caret + 1).trimmed(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() <= 16)
        return {};
    const QByteArray plain = DecryptData(decoded.decoded, passPhrase);

    qsizetype from = 16, to = plain.size();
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
    PadFields(fields, CompanyRecordFields);
    return fields;
}
