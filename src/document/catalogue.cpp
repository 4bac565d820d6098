#include "document/catalogue.h"
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "document/cipher.h"

#include <QFile>
#include <openssl/evp.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <string.h>
#include <sys/mman.h>

namespace {

// simdjson reads this many bytes past the end of a text it parses.
constexpr qsizetype JsonPadding = qsizetype(simdjson::SIMDJSON_PADDING);

// ---------------------------------------------------------------------------------------
// Base64

bool isBase64Char(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Decodes in[0, n) (whole groups of four) to out, which may lie at or before in. Returns
// the characters decoded: all of them, or the start of the first piece that holds
// anything but the alphabet (nothing of that piece is written).
qsizetype decodeGroups(const char *in, qsizetype n, char *out)
{
    constexpr int piece = 4 * 4096;
    unsigned char decoded[piece / 4 * 3];
    qsizetype done = 0;
    while (done < n) {
        const int len = int(std::min<qsizetype>(piece, n - done));
        // OpenSSL skips blanks at either end of a piece; a piece decodes to its full
        // length only when it is all alphabet.
        const int got = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char *>(in + done), len);
        if (got != len / 4 * 3)
            break;
        std::memcpy(out + done / 4 * 3, decoded, size_t(got));
        done += len;
    }
    return done;
}

// Decodes the Base64 text in place. Characters outside the alphabet are skipped (as
// editors and mail programs break and mark the line), so are "=" wherever they stand;
// bits left after the last whole byte are dropped.
void decodeBase64InPlace(QByteArray &bytes)
{
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    // One clean line, perhaps with "=" at its end and a line break: decoded as it stands.
    qsizetype end = size;
    while (end > 0 && (data[end - 1] == '\r' || data[end - 1] == '\n' || data[end - 1] == ' ' || data[end - 1] == '\t'))
        --end;
    qsizetype pad = 0;
    while (pad < 2 && end - pad > 0 && data[end - pad - 1] == '=')
        ++pad;
    qsizetype done = 0; // characters decoded so far, a multiple of four
    if (end % 4 == 0 && !std::memchr(data, '=', size_t(end - pad))) {
        done = decodeGroups(data, end, data);
        if (done == end) {
            bytes.resize(end / 4 * 3 - pad);
            return;
        }
    }
    // Anything else: the alphabet characters after what was decoded, gathered in place.
    qsizetype out = done / 4 * 3;
    qsizetype kept = done;
    for (qsizetype i = done; i < size; ++i)
        if (isBase64Char(static_cast<unsigned char>(data[i])))
            data[kept++] = data[i];
    const qsizetype chars = kept - done;
    const qsizetype whole = chars / 4 * 4;
    decodeGroups(data + done, whole, data + out);
    out += whole / 4 * 3;
    if (chars - whole >= 2) {
        unsigned char group[4] = {'=', '=', '=', '='};
        std::memcpy(group, data + done + whole, size_t(chars - whole));
        unsigned char last[3];
        EVP_DecodeBlock(last, group, 4);
        const qsizetype extra = chars - whole - 1; // 2 characters make 1 byte, 3 make 2
        std::memcpy(data + out, last, size_t(extra));
        out += extra;
    }
    bytes.resize(out);
}

// ---------------------------------------------------------------------------------------
// The 8-bit code page

// The code page's upper half as UTF-8, taken once from the program's text decoder so that
// the two cannot differ.
struct CodePageTable {
    std::array<std::array<char, 4>, 128> bytes{};
    std::array<unsigned char, 128> length{};
};

const CodePageTable &codePageTable()
{
    static const CodePageTable table = [] {
        CodePageTable t;
        for (int i = 0; i < 128; ++i) {
            // Two more letters of the code page make the decoder sure of it.
            const QByteArray utf8 = decodeText(QByteArray(1, char(0x80 + i)) + QByteArray("\xC0\xC0", 2)).left(1).toUtf8();
            t.length[size_t(i)] = static_cast<unsigned char>(std::min<qsizetype>(utf8.size(), 4));
            std::memcpy(t.bytes[size_t(i)].data(), utf8.constData(), t.length[size_t(i)]);
        }
        return t;
    }();
    return table;
}

// Converts buffer[from, to) from the code page to UTF-8 inside the buffer, from the end
// backwards (the text only grows). The buffer keeps room for the parser's padding.
// Returns the converted text's length.
qsizetype codePageToUtf8InPlace(QByteArray &buffer, qsizetype from, qsizetype to)
{
    const CodePageTable &table = codePageTable();
    qsizetype grown = 0;
    {
        const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
        for (qsizetype i = from; i < to; ++i)
            if (p[i] >= 0x80)
                grown += table.length[p[i] - 0x80] - 1;
    }
    const qsizetype length = to - from + grown;
    buffer.reserve(from + length + JsonPadding);
    buffer.resize(from + length);
    char *data = buffer.data();
    qsizetype dst = from + length;
    qsizetype i = to;
    while (i > from) {
        // Plain ASCII moves eight bytes at a time.
        if (i - from >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i - 8, 8);
            if (!(word & 0x8080808080808080ull)) {
                std::memcpy(data + dst - 8, &word, 8);
                i -= 8;
                dst -= 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(data[--i]);
        if (b < 0x80) {
            data[--dst] = char(b);
        } else {
            const unsigned n = table.length[b - 0x80];
            dst -= n;
            std::memcpy(data + dst, table.bytes[b - 0x80].data(), n);
        }
    }
    return length;
}

// ---------------------------------------------------------------------------------------
// Upper case, as QString::toUpper makes it, written as UTF-8

struct FoldTable {
    static constexpr int Size = 0x500; // Latin, Greek and Cyrillic: everything a catalogue mostly holds
    std::array<std::array<char, 8>, Size> bytes{};
    std::array<unsigned char, Size> length{}; // 0: not in the table
};

const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable t;
        for (int c = 0; c < FoldTable::Size; ++c) {
            if (QChar::isSurrogate(char32_t(c)))
                continue;
            const QByteArray upper = QString(QChar(char16_t(c))).toUpper().toUtf8();
            if (upper.size() <= 8) {
                t.length[size_t(c)] = static_cast<unsigned char>(upper.size());
                std::memcpy(t.bytes[size_t(c)].data(), upper.constData(), size_t(upper.size()));
            }
        }
        return t;
    }();
    return table;
}

// Writes the upper case of valid UTF-8 text to out, which has room for three times its
// length (no character's upper case is longer), and returns the bytes written. Upper-casing
// goes character by character, so a character at a time gives what QString::toUpper gives
// for the whole text.
std::size_t foldUtf8(QByteArrayView utf8, char *out)
{
    const FoldTable &table = foldTable();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    char *at = out;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *at++ = char(b >= 'a' && b <= 'z' ? b - 32 : b);
            ++p;
            continue;
        }
        int n = 1;
        if ((b & 0xE0) == 0xC0)
            n = 2;
        else if ((b & 0xF0) == 0xE0)
            n = 3;
        else if ((b & 0xF8) == 0xF0)
            n = 4;
        n = int(std::min<std::ptrdiff_t>(n, end - p));
        if (n == 2) {
            const unsigned c = ((b & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            if (c < unsigned(FoldTable::Size) && table.length[c] && table.length[c] <= 6) {
                std::memcpy(at, table.bytes[c].data(), table.length[c]);
                at += table.length[c];
                p += 2;
                continue;
            }
        }
        const QByteArray upper = QString::fromUtf8(reinterpret_cast<const char *>(p), n).toUpper().toUtf8();
        // Within the room promised: at most three bytes out for each byte in.
        const auto fits = std::min<qsizetype>(upper.size(), 3 * n);
        std::memcpy(at, upper.constData(), size_t(fits));
        at += fits;
        p += n;
    }
    return size_t(at - out);
}

// ---------------------------------------------------------------------------------------
// Values

// Digits with at most one "." between digits: what the locale's conversion would read
// after the "." became its separator, so the result is the same.
bool plainDecimal(std::string_view v, double &out)
{
    if (v.empty() || v.size() > 40)
        return false;
    int points = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '.') {
            if (++points > 1 || i == 0 || i + 1 == v.size())
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    const auto result = std::from_chars(v.data(), v.data() + v.size(), out);
    return result.ec == std::errc() && result.ptr == v.data() + v.size();
}

// Digits only (with an optional minus) that fit 64 bits: a barcode as it should be.
bool isWholeNumber(std::string_view v)
{
    qint64 value = 0;
    const auto result = std::from_chars(v.data(), v.data() + v.size(), value);
    return !v.empty() && result.ec == std::errc() && result.ptr == v.data() + v.size();
}

double priceFromText(QString text)
{
    text.replace(QLatin1Char('.'), DecimalSeparator());
    double v = 0;
    return TryParseNumber(text, v) ? v : 0.0;
}

int measureFromText(std::string_view v)
{
    int id = 0;
    const auto result = std::from_chars(v.data(), v.data() + v.size(), id);
    if (!v.empty() && result.ec == std::errc() && result.ptr == v.data() + v.size())
        return id;
    bool ok = false;
    id = QString::fromUtf8(v.data(), qsizetype(v.size())).trimmed().toInt(&ok);
    return ok ? id : CatalogueDefaultMeasureID;
}

QString barcodeFromText(const QString &text)
{
    const QString t = RemoveNoBreakSpaces(text).trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    return ok ? t : QString();
}

std::string_view trimmedToken(std::string_view token)
{
    while (!token.empty() && static_cast<unsigned char>(token.back()) <= 0x20)
        token.remove_suffix(1);
    return token;
}

} // namespace

// Large blocks ask for huge pages where the system offers them on request: a catalogue of
// 100,000 articles fills tens of megabytes, and on some systems (virtual machines above
// all) every fresh 4 KB page costs a fault that takes longer than the page's work.
static void adviseHugePages(void *data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// ---------------------------------------------------------------------------------------
// Reading the article array

enum Member { Code, Name, Price, MeasureID, Barcode, MemberCount };
constexpr unsigned AllMembers = (1u << MemberCount) - 1;

class CatalogueReader {
public:
    explicit CatalogueReader(Catalogue &target) : m_target(target) {}

    // Reads text[0, length) of the catalogue's UTF-8 text, which has the parser's padding
    // after it. Returns true when the array was read to its end.
    bool readArticles(qsizetype length)
    {
        char *text = m_target.m_plain.data() + m_target.m_plainFrom;
        m_base = text;
        m_capacity = size_t(m_target.m_plain.capacity() - m_target.m_plainFrom);
        if (readInSlices(text, length))
            return true;
        // Anything unusual (damage above all) is read again as one text, element by
        // element, so that exactly the articles before the damage stay.
        m_target.m_entries.clear();
        m_target.m_own.clear();
        m_target.m_folded.clear();
        return readWhole(text, length);
    }

private:
    // A well-formed catalogue is read a slice of whole elements at a time: the parser's
    // index of a slice is small and used again for the next one, instead of one index as
    // large as the catalogue. Each slice is closed into an array of its own for the time
    // it is read. A cut that is no boundary between elements (a "},{" inside a text, or
    // between nested objects) does not read whole, and neither does damage: both give
    // false.
    bool readInSlices(char *text, qsizetype length)
    {
        constexpr qsizetype SliceSize = qsizetype(1) << 20;
        if (length < 2 || text[0] != '[' || text[length - 1] != ']')
            return false;
        qsizetype start = 0;
        for (;;) {
            const qsizetype cut = nextCut(text, length, start + SliceSize);
            const qsizetype end = cut < 0 ? length : cut + 1;
            const char opening = text[start];
            text[start] = '[';
            if (cut >= 0)
                text[cut] = ']';
            simdjson::ondemand::document doc;
            simdjson::ondemand::array array;
            bool ok = !m_parser.iterate(text + start, size_t(end - start), m_capacity - size_t(start)).get(doc)
                && !doc.get_array().get(array) && readArray(array);
            text[start] = opening;
            if (cut >= 0)
                text[cut] = ',';
            if (!ok)
                return false;
            if (cut < 0)
                return true;
            start = cut;
        }
    }

    // The comma of the first "}" "," "{" (blanks allowed between) at or after From.
    static qsizetype nextCut(const char *text, qsizetype length, qsizetype from)
    {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (from < length) {
            const auto *close = static_cast<const char *>(std::memchr(text + from, '}', size_t(length - from)));
            if (!close)
                return -1;
            qsizetype i = close - text + 1;
            while (i < length && blank(text[i]))
                ++i;
            if (i < length && text[i] == ',') {
                const qsizetype comma = i++;
                while (i < length && blank(text[i]))
                    ++i;
                if (i < length && text[i] == '{')
                    return comma;
            }
            from = close - text + 1;
        }
        return -1;
    }

    bool readWhole(char *text, qsizetype length)
    {
        simdjson::ondemand::document doc;
        simdjson::ondemand::array array;
        auto error = m_parser.iterate(text, size_t(length), m_capacity).get(doc);
        if (!error)
            error = doc.get_array().get(array);
        if (!error)
            return readArray(array);
        // A text that breaks off (a cut file, an unclosed text) still gives the articles
        // before the break: read the longest start of it that ends an element.
        if (error == simdjson::INCORRECT_TYPE || !startsWithBracket(text, length))
            return false;
        return readLongestWholeStart(text, length);
    }

    static bool startsWithBracket(const char *text, qsizetype length)
    {
        return length > 0 && text[0] == '[';
    }

    // The array closed after the last "}" that still gives a text the parser takes whole;
    // found by halving over the positions of "}".
    bool readLongestWholeStart(char *text, qsizetype length)
    {
        std::vector<std::uint32_t> closers;
        for (const char *p = text; (p = static_cast<const char *>(std::memchr(p, '}', size_t(text + length - p))));
             ++p)
            closers.push_back(std::uint32_t(p - text));
        auto parsesWhole = [&](std::uint32_t at) {
            const char saved = text[at + 1];
            text[at + 1] = ']';
            simdjson::ondemand::document doc;
            simdjson::ondemand::array array;
            auto error = m_parser.iterate(text, size_t(at) + 2, m_capacity).get(doc);
            if (!error)
                error = doc.get_array().get(array);
            text[at + 1] = saved;
            return !error;
        };
        qsizetype lo = 0, hi = qsizetype(closers.size()); // the answer lies in [lo - 1, hi)
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (parsesWhole(closers[size_t(mid)]))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == 0)
            return false;
        const std::uint32_t at = closers[size_t(lo - 1)];
        const char saved = text[at + 1];
        text[at + 1] = ']';
        simdjson::ondemand::document doc;
        simdjson::ondemand::array array;
        if (!m_parser.iterate(text, size_t(at) + 2, m_capacity).get(doc)
            && !doc.get_array().get(array))
            readArray(array);
        text[at + 1] = saved;
        return false; // whatever was read, the text was damaged
    }

    bool readArray(simdjson::ondemand::array &array)
    {
        for (auto element : array) {
            simdjson::ondemand::object object;
            if (element.get_object().get(object) || !readArticle(object))
                return false;
        }
        return true;
    }

    // One element: an object with the five members; the first of a repeated member counts
    // and members the catalogue does not use are passed over. Anything else ends the
    // reading, and nothing of the element stays.
    bool readArticle(simdjson::ondemand::object &object)
    {
        const size_t ownMark = m_target.m_own.used();
        m_entry = Catalogue::Entry();
        unsigned seen = 0;
        bool ok = true;
        for (auto fieldResult : object) {
            simdjson::ondemand::field field;
            if (std::move(fieldResult).get(field)) {
                ok = false;
                break;
            }
            // Keys are compared as written; only a key with an escape is decoded first.
            int member = memberOfWritten(field.key().raw());
            if (member < 0 && hasEscape(field.key().raw())) {
                std::string_view key;
                if (field.unescaped_key().get(key)) {
                    ok = false;
                    break;
                }
                member = memberOf(key);
            }
            if (member < 0 || (seen & (1u << member)))
                continue;
            seen |= 1u << member;
            if (!readMember(member, field.value())) {
                ok = false;
                break;
            }
        }
        if (!ok || seen != AllMembers) {
            m_target.m_own.truncate(ownMark);
            return false;
        }
        m_entry.folded = std::uint32_t(m_target.m_folded.used());
        for (const Catalogue::TextRef &ref : {m_entry.code, m_entry.name, m_entry.barcode})
            m_target.appendFolded(bytesOf(ref));
        m_target.addEntry(m_entry);
        return true;
    }

    // The member a key names, read from the key as written (Key points after its opening
    // quote; the text is followed by at least the parser's padding).
    static int memberOfWritten(const char *key)
    {
        switch (key[0]) {
        case 'c': return std::memcmp(key, "code\"", 5) == 0 ? Code : -1;
        case 'n': return std::memcmp(key, "name\"", 5) == 0 ? Name : -1;
        case 'p': return std::memcmp(key, "price\"", 6) == 0 ? Price : -1;
        case 'm': return std::memcmp(key, "measure_id\"", 11) == 0 ? MeasureID : -1;
        case 'b': return std::memcmp(key, "barcode\"", 8) == 0 ? Barcode : -1;
        default: return -1;
        }
    }

    // True when the key written at Key has a backslash before its closing quote.
    static bool hasEscape(const char *key)
    {
        for (; *key != '"'; ++key)
            if (*key == '\\')
                return true;
        return false;
    }

    static int memberOf(std::string_view key)
    {
        static constexpr std::string_view names[MemberCount] = {"code", "name", "price", "measure_id", "barcode"};
        for (int i = 0; i < MemberCount; ++i)
            if (key == names[i])
                return i;
        return -1;
    }

    QByteArrayView bytesOf(const Catalogue::TextRef &ref) const
    {
        const char *base = ref.own ? m_target.m_own.base() : m_base;
        return QByteArrayView(base + ref.offset, qsizetype(ref.length));
    }

    bool readMember(int member, simdjson::ondemand::value value)
    {
        simdjson::ondemand::json_type type;
        if (value.type().get(type))
            return false;
        switch (type) {
        case simdjson::ondemand::json_type::string:
            return readString(member, value);
        case simdjson::ondemand::json_type::number:
            return readNumber(member, value);
        case simdjson::ondemand::json_type::boolean: {
            bool b = false;
            if (value.get_bool().get(b))
                return false;
            return literal(member);
        }
        case simdjson::ondemand::json_type::null: {
            bool isNull = false;
            if (value.is_null().get(isNull) || !isNull)
                return false;
            return literal(member);
        }
        default:
            return false; // an object or array where a value belongs
        }
    }

    // true, false and null: no text for a code or name; the fallbacks for the others.
    bool literal(int member)
    {
        switch (member) {
        case Price: m_entry.price = 0; return true;
        case MeasureID: m_entry.measureID = CatalogueDefaultMeasureID; return true;
        case Barcode: m_entry.barcode = Catalogue::TextRef(); return true;
        default: return false;
        }
    }

    bool readString(int member, simdjson::ondemand::value &value)
    {
        const std::string_view token = trimmedToken(value.raw_json_token());
        std::string_view text;
        Catalogue::TextRef ref;
        if (token.size() >= 2 && token.find('\\') == std::string_view::npos) {
            // No escapes: the text is the token's inside, where it lies.
            text = token.substr(1, token.size() - 2);
            ref.offset = std::uint32_t(text.data() - m_base);
            ref.length = std::uint32_t(text.size());
        } else {
            if (value.get_string().get(text))
                return false;
            ref = m_target.ownText(QByteArrayView(text.data(), qsizetype(text.size())));
            text = std::string_view(m_target.m_own.base() + ref.offset, size_t(ref.length));
        }
        switch (member) {
        case Code: m_entry.code = ref; break;
        case Name: m_entry.name = ref; break;
        case Price:
            if (!plainDecimal(text, m_entry.price))
                m_entry.price = priceFromText(QString::fromUtf8(text.data(), qsizetype(text.size())));
            break;
        case MeasureID: m_entry.measureID = measureFromText(text); break;
        case Barcode:
            if (isWholeNumber(text))
                m_entry.barcode = ref;
            else
                m_entry.barcode = ownBarcode(QString::fromUtf8(text.data(), qsizetype(text.size())));
            break;
        }
        return true;
    }

    bool readNumber(int member, simdjson::ondemand::value &value)
    {
        const std::string_view token = trimmedToken(value.raw_json_token());
        std::int64_t whole = 0;
        std::uint64_t large = 0;
        double real = 0;
        if (!value.get_int64().get(whole)) {
            const QByteArray digits = QByteArray::number(whole);
            switch (member) {
            case Code: m_entry.code = m_target.ownText(digits); break;
            case Name: m_entry.name = m_target.ownText(digits); break;
            case Price: m_entry.price = double(whole); break;
            case MeasureID:
                m_entry.measureID = whole >= INT_MIN && whole <= INT_MAX ? int(whole) : CatalogueDefaultMeasureID;
                break;
            case Barcode: m_entry.barcode = m_target.ownText(digits); break;
            }
            return true;
        }
        if (!value.get_uint64().get(large)) {
            const QByteArray digits = QByteArray::number(large);
            switch (member) {
            case Code: m_entry.code = m_target.ownText(digits); break;
            case Name: m_entry.name = m_target.ownText(digits); break;
            case Price: m_entry.price = double(large); break;
            case MeasureID: m_entry.measureID = CatalogueDefaultMeasureID; break;
            case Barcode: m_entry.barcode = Catalogue::TextRef(); break; // beyond 64 bits
            }
            return true;
        }
        if (value.get_double().get(real))
            return false;
        // A fraction, an exponent or a whole number beyond 64 bits: texts keep it as written.
        const QByteArrayView written(token.data(), qsizetype(token.size()));
        switch (member) {
        case Code: m_entry.code = m_target.ownText(written); break;
        case Name: m_entry.name = m_target.ownText(written); break;
        case Price: m_entry.price = real; break;
        case MeasureID: m_entry.measureID = CatalogueDefaultMeasureID; break;
        case Barcode: m_entry.barcode = ownBarcode(QString::fromUtf8(written)); break;
        }
        return true;
    }

    Catalogue::TextRef ownBarcode(const QString &text)
    {
        const QString barcode = barcodeFromText(text);
        return barcode.isEmpty() ? Catalogue::TextRef() : m_target.ownText(barcode.toUtf8());
    }

    Catalogue &m_target;
    simdjson::ondemand::parser m_parser;
    const char *m_base = nullptr;
    size_t m_capacity = 0;
    Catalogue::Entry m_entry;
};

// ---------------------------------------------------------------------------------------
// Catalogue

char *Catalogue::Bytes::spareRoom(std::size_t n)
{
    if (m_size + n > m_capacity)
        ensureCapacity(std::max(m_capacity * 2, m_size + n));
    return m_data + m_size;
}

void Catalogue::Bytes::append(const char *bytes, std::size_t n)
{
    if (n)
        std::memcpy(spareRoom(n), bytes, n);
    advance(n);
}

void Catalogue::Bytes::ensureCapacity(std::size_t n)
{
    if (n <= m_capacity)
        return;
    auto *grown = static_cast<char *>(std::realloc(m_data, n));
    if (!grown)
        throw std::bad_alloc();
    m_data = grown;
    m_capacity = n;
    adviseHugePages(m_data, m_capacity);
}

bool Catalogue::load(const QString &fileName, const QByteArray &passPhrase)
{
    clear();
    QFile file(fileName);
    if (!openRegularFile(file))
        return false;
    // Read into a buffer of our own, which then holds every step of the reading.
    const qint64 size = file.size();
    QByteArray bytes;
    if (size > 0 && size < qint64(std::numeric_limits<qsizetype>::max()) - JsonPadding) {
        bytes.reserve(qsizetype(size) + JsonPadding);
        adviseHugePages(bytes.data(), size_t(bytes.capacity()));
        bytes.resize(qsizetype(size));
        const qint64 got = file.read(bytes.data(), size);
        bytes.resize(qsizetype(std::max<qint64>(got, 0)));
    }
    if (!file.atEnd())
        bytes += file.readAll(); // a file that grew, or one that tells no size
    loadFromBytes(std::move(bytes), passPhrase);
    return true;
}

void Catalogue::loadFromBytes(QByteArray fileBytes, const QByteArray &passPhrase)
{
    clear();
    // The Base64 line is ASCII. A UTF-8 signature is skipped by the decoder like any
    // character outside the alphabet; a UTF-16 one means the line is stored in UTF-16.
    if (fileBytes.startsWith("\xFF\xFE") || fileBytes.startsWith("\xFE\xFF"))
        fileBytes = decodeText(fileBytes).toLatin1();
    // Decoded, deciphered and converted in the file's own buffer: a large catalogue is
    // not copied on the way.
    decodeBase64InPlace(fileBytes);
    DecryptDataInPlace(fileBytes, passPhrase);
    // The first 16 bytes mean nothing here.
    if (fileBytes.size() > 16)
        loadJson(std::move(fileBytes), 16);
}

void Catalogue::loadJson(QByteArray buffer, qsizetype from)
{
    clear();
    qsizetype to = buffer.size();
    from = std::clamp<qsizetype>(from, 0, to);
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.constData());
    while (from < to && bytes[from] <= 0x20)
        ++from;
    while (to > from && bytes[to - 1] <= 0x20)
        --to;
    if (to - from >= 3 && std::memcmp(bytes + from, "\xEF\xBB\xBF", 3) == 0)
        from += 3;
    if (from >= to)
        return;
    // The articles' texts are found by 32-bit offsets.
    if (to - from > qsizetype(std::numeric_limits<std::int32_t>::max()) - JsonPadding) {
        m_damaged = true;
        return;
    }
    // The catalogue is written in the 8-bit code page; a text already in UTF-8 is taken
    // as it is.
    qsizetype length = to - from;
    if (!simdjson::validate_utf8(buffer.constData() + from, size_t(length)))
        length = codePageToUtf8InPlace(buffer, from, to);
    buffer.resize(from + length); // keeps its room, which the parser reads as padding
    if (buffer.capacity() < from + length + JsonPadding)
        buffer.reserve(from + length + JsonPadding);
    m_plain = std::move(buffer);
    m_plainFrom = from;

    // Room for what the articles will need at most (an article with its five members
    // takes at least 60 characters); pages never written cost nothing.
    m_entries.ensureCapacity(size_t(length / 60 + 1) * sizeof(Entry));
    m_folded.ensureCapacity(size_t(length));
    CatalogueReader reader(*this);
    m_damaged = !reader.readArticles(length);
}

void Catalogue::clear()
{
    m_plain.clear();
    m_plainFrom = 0;
    m_own.clear();
    m_folded.clear();
    m_entries.clear();
    m_damaged = false;
}

QString Catalogue::text(const TextRef &ref) const
{
    const char *base = ref.own ? m_own.base() : plainText();
    return QString::fromUtf8(base + ref.offset, qsizetype(ref.length));
}

Catalogue::TextRef Catalogue::ownText(QByteArrayView utf8)
{
    TextRef ref;
    ref.own = 1;
    ref.offset = std::uint32_t(m_own.used());
    ref.length = std::uint32_t(utf8.size());
    m_own.append(utf8.data(), size_t(utf8.size()));
    return ref;
}

void Catalogue::appendFolded(QByteArrayView utf8)
{
    char *out = m_folded.spareRoom(size_t(utf8.size()) * 3 + 1);
    const std::size_t n = foldUtf8(utf8, out);
    out[n] = '\0';
    m_folded.advance(n + 1);
}

CatalogueArticle Catalogue::article(int index) const
{
    Q_ASSERT(index >= 0 && size_t(index) < entryCount());
    const Entry &e = entries()[index];
    return CatalogueArticle{text(e.code), text(e.name), text(e.barcode), e.price, e.measureID};
}

void Catalogue::append(const CatalogueArticle &article)
{
    Entry e;
    e.code = ownText(article.Code.toUtf8());
    e.name = ownText(article.Name.toUtf8());
    e.barcode = ownText(article.Barcode.toUtf8());
    e.price = article.Price;
    e.measureID = article.MeasureID;
    e.folded = std::uint32_t(m_folded.used());
    for (const QString *t : {&article.Code, &article.Name, &article.Barcode})
        appendFolded(t->toUtf8());
    addEntry(e);
}

QList<int> Catalogue::search(const QString &Text, int Limit) const
{
    QList<int> hits;
    if (Text.isEmpty() || Limit <= 0)
        return hits;
    const QByteArray wanted = Text.toUpper().toUtf8();
    // The articles' texts end with a NUL each, so a text without one matches inside a
    // single text only.
    if (wanted.contains('\0') || m_folded.used() == 0)
        return hits;
    const char *all = m_folded.base();
    const size_t size = m_folded.used();
    size_t from = 0;
    while (hits.size() < Limit && from < size) {
        const void *found = memmem(all + from, size - from, wanted.constData(), size_t(wanted.size()));
        if (!found)
            break;
        const auto at = std::uint32_t(static_cast<const char *>(found) - all);
        const Entry *first = entries(), *last = first + entryCount();
        const Entry *next = std::upper_bound(first, last, at,
                                             [](std::uint32_t pos, const Entry &e) { return pos < e.folded; });
        hits.append(int(next - first) - 1);
        from = next == last ? size : next->folded;
    }
    return hits;
}

QList<CatalogueArticle> ParseCatalogueJson(QByteArrayView utf8)
{
    Catalogue c;
    c.loadJson(utf8.toByteArray());
    QList<CatalogueArticle> articles;
    articles.reserve(c.articleCount());
    for (int i = 0; i < c.articleCount(); ++i)
        articles.append(c.article(i));
    return articles;
}

QString RemoveNoBreakSpaces(const QString &Text)
{
    QString out = Text;
    out.remove(QChar(0x00A0));
    return out;
}

double PriceWithVatFactor(double Value)
{
    // (100 + rate) / 100 is the very double of 1.2, 1.09 and 1.19; 0 % and an unknown code
    // leave the price as it is.
    const std::optional<int> percent = VATCodePercent(SystemOptions.VATPercent);
    return percent && *percent ? Value * ((100 + *percent) / 100.0) : Value;
}

QStringList CatalogueListTexts(const CatalogueArticle &article)
{
    return {article.Code, article.Name, FormatFloatDigits(-1, PriceWithVatFactor(article.Price)),
            FormatFloatDigits(-1, article.Price)};
}
