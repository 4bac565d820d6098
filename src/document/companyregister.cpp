#include "document/companyregister.h"
#include "foundation/clientlist.h"
#include "document/cipher.h"
#include "foundation/identifiers.h"
#include "foundation/textfile.h"

#include <QBuffer>
#include <QFile>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

const char *findByte(QByteArrayView bytes, char c, qsizetype from = 0)
{
    return from >= bytes.size()
        ? nullptr
        : static_cast<const char *>(std::memchr(bytes.data() + from, c, size_t(bytes.size() - from)));
}

// The record part of a line that holds exactly two "^"-fields, as Base64 decodes it;
// nothing when the line has another shape or the text is not Base64.
std::optional<QByteArray> recordBytes(QByteArrayView line)
{
    const char *caret = findByte(line, '^');
    if (!caret)
        return std::nullopt;
    const qsizetype from = caret - line.data() + 1;
    if (findByte(line, '^', from))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(line.sliced(from).toByteArray().trimmed(),
                                                  QByteArray::Base64Encoding
                                                      | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// The fewest Base64 characters that hold more than the 16 bytes in front of the fields.
constexpr qsizetype MinRecordText = 23;
// The fewest bytes a record takes in the file: nine digits, "^", that text and a line break.
constexpr qint64 MinRecordLineSize = 9 + 1 + MinRecordText + 1;

} // namespace

bool IsCompanyRecordLine(QByteArrayView line)
{
    if (line.size() > MaxCompanyRecordLine)
        return false;
    const char *caret = findByte(line, '^');
    if (!caret || !IsValidIdentifier(line.first(caret - line.data())))
        return false;
    qsizetype from = caret - line.data() + 1, to = line.size();
    if (findByte(line, '^', from))
        return false;
    // Blanks around the text as the decoding trims them, and its padding, do not count.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (from < to && isSpace(line.at(from)))
        ++from;
    while (to > from && isSpace(line.at(to - 1)))
        --to;
    for (int pad = 0; pad < 2 && to > from && line.at(to - 1) == '='; ++pad)
        --to;
    return to - from >= MinRecordText;
}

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
    std::vector<quint64>().swap(m_index);
    m_loaded = false;
}

quint32 CompanyRegister::keyHash(QByteArrayView key) const
{
    const size_t h = qHash(key, m_seed);
    return quint32(quint64(h) ^ (quint64(h) >> 32));
}

bool CompanyRegister::index(QIODevice &device)
{
    m_seed = size_t(QRandomGenerator::global()->generate64());
    // The file is read in pieces through one buffer: a register of a few hundred
    // megabytes is never held in memory, only the places of its records. A line too long
    // to be a record is passed over without being kept.
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    qint64 base = 0;     // file position of buffer[0]
    qsizetype have = 0;  // bytes of the buffer in use
    qsizetype pos = 0;   // first byte not yet indexed
    bool atStart = true, atEnd = false;
    bool passing = false; // inside a line too long to be a record
    m_index.reserve(size_t(std::clamp<qint64>(device.size(), 0, MaxCompanyRegisterSize) / MinRecordLineSize + 1));

    auto addLine = [&](qsizetype from, qsizetype to) {
        if (base + from >= MaxCompanyRegisterSize)
            return;
        const QByteArrayView line(buffer.constData() + from, to - from);
        if (!IsCompanyRecordLine(line))
            return;
        const char *caret = findByte(line, '^');
        m_index.push_back(quint64(keyHash(line.first(caret - line.data()))) << 32 | quint32(base + from));
    };

    // A register larger than a download may bring is read up to that size.
    while (!atEnd && base < MaxCompanyRegisterSize) {
        const qint64 n = device.read(buffer.data() + have, buffer.size() - have);
        if (n < 0)
            return false;
        atEnd = n == 0;
        have += n;
        if (atStart && (have >= 3 || atEnd)) {
            if (buffer.first(have).startsWith(ByteOrderMark))
                pos = 3;
            atStart = false;
        }
        const char *data = buffer.constData();
        while (pos < have) {
            const char *nl = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(have - pos)));
            if (!nl)
                break;
            if (!passing)
                addLine(pos, nl - data);
            passing = false;
            pos = nl - data + 1;
        }
        if (atEnd) {
            if (pos < have && !passing)
                addLine(pos, have);
            break;
        }
        if (have - pos > MaxCompanyRecordLine) {
            passing = true;
            pos = have;
        }
        // Keep the unfinished line at the front for the next piece.
        std::memmove(buffer.data(), buffer.constData() + pos, size_t(have - pos));
        base += pos;
        have -= pos;
        pos = 0;
    }
    std::sort(m_index.begin(), m_index.end());
    return true;
}

QByteArray CompanyRegister::lineAt(qint64 start) const
{
    if (!m_device || !m_device->seek(start))
        return QByteArray();
    // A record is no longer than MaxCompanyRecordLine; more is never read.
    QByteArray line(MaxCompanyRecordLine + 1, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < line.size()) {
        const qint64 n = m_device->read(line.data() + have, line.size() - have);
        if (n <= 0)
            break;
        have += n;
        if (std::memchr(line.constData() + have - n, '\n', size_t(n)))
            break;
    }
    line.truncate(have);
    const qsizetype nl = line.indexOf('\n');
    if (nl >= 0)
        line.truncate(nl);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray CompanyRegister::findLine(const QString &EIK) const
{
    if (EIK.isEmpty() || m_index.empty())
        return QByteArray();
    const QByteArray key = EIK.toUtf8();
    const quint32 hash = keyHash(key);
    auto it = std::lower_bound(m_index.begin(), m_index.end(), quint64(hash) << 32);
    for (; it != m_index.end() && quint32(*it >> 32) == hash; ++it) {
        // The line is checked again: equal hashes may hide different identifiers, and a
        // file rewritten in place no longer holds what was indexed.
        const QByteArray line = lineAt(qint64(quint32(*it)));
        if (line.size() > key.size() && line.startsWith(key) && line.at(key.size()) == '^'
            && IsCompanyRecordLine(line))
            return line;
    }
    return QByteArray();
}

QStringList DecodeCompanyRecord(const QByteArray &line, const QByteArray &passPhrase)
{
    TDecipher decipher(passPhrase);
    return DecodeCompanyRecord(line, decipher);
}

QStringList DecodeCompanyRecord(const QByteArray &line, TDecipher &decipher)
{
    std::optional<QByteArray> decoded = recordBytes(line);
    if (!decoded || decoded->size() <= 16)
        return {};
    QByteArray &plain = *decoded;
    decipher.decryptInPlace(plain);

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

CompanyRegisterCheck::~CompanyRegisterCheck() = default;

CompanyRegisterCheck::CompanyRegisterCheck(const QByteArray &passPhrase)
    : m_decipher(std::make_unique<TDecipher>(passPhrase))
{
    m_line.reserve(MaxCompanyRecordLine + 1);
}

bool CompanyRegisterCheck::add(QByteArrayView bytes)
{
    qsizetype pos = 0;
    while (!m_failed && pos < bytes.size()) {
        const char *nl = findByte(bytes, '\n', pos);
        const qsizetype end = nl ? nl - bytes.data() : bytes.size();
        if (m_line.size() + (end - pos) > MaxCompanyRecordLine + (m_atStart ? 3 : 0)) {
            m_failed = true;
            break;
        }
        m_line.append(bytes.data() + pos, end - pos);
        if (!nl)
            break;
        endLine();
        pos = end + 1;
    }
    return !m_failed;
}

bool CompanyRegisterCheck::finish()
{
    if (!m_failed && (!m_line.isEmpty() || m_atStart))
        endLine();
    return !m_failed && m_records > 0;
}

void CompanyRegisterCheck::endLine()
{
    if (m_atStart && m_line.startsWith(ByteOrderMark))
        m_line.remove(0, 3);
    m_atStart = false;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    if (!m_line.isEmpty()) {
        if (IsCompanyRecordLine(m_line) && !DecodeCompanyRecord(m_line, *m_decipher).isEmpty())
            ++m_records;
        else
            m_failed = true;
    }
    m_line.resize(0);
}
