#include "workspace/catalogue.h"
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/textfile.h"
#include "workspace/cipher.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

using json = nlohmann::json;

enum Member { Code, Name, Price, MeasureID, Barcode, MemberCount };
constexpr unsigned AllMembers = (1u << MemberCount) - 1;

// The member a key names, -1 for one the catalogue does not use.
int memberOf(std::string_view k)
{
    static constexpr std::string_view names[MemberCount] = {"code", "name", "price", "measure_id", "barcode"};
    for (int i = 0; i < MemberCount; ++i)
        if (k == names[i])
            return i;
    return -1;
}

// One article filled from the values of its members, whichever reader finds them, so
// both readers convert every value alike. The first of a repeated member counts.
class ArticleFill {
public:
    void start()
    {
        article = CatalogueArticle();
        m_seen = 0;
    }
    // True when a value of `key` is still to be taken (and marks it taken).
    bool take(int key)
    {
        if (key < 0 || (m_seen & (1u << key)))
            return false;
        m_seen |= 1u << key;
        return true;
    }
    bool complete() const { return m_seen == AllMembers; }

    void integer(int key, qint64 v)
    {
        switch (key) {
        case Code: article.Code = QString::number(v); break;
        case Name: article.Name = QString::number(v); break;
        case Price: article.Price = double(v); break;
        case MeasureID: article.MeasureID = v >= INT_MIN && v <= INT_MAX ? int(v) : CatalogueDefaultMeasureID; break;
        case Barcode: article.Barcode = QString::number(v); break;
        }
    }
    void wholeNumber(int key, quint64 v)
    {
        if (v <= quint64(std::numeric_limits<qint64>::max()))
            return integer(key, qint64(v));
        switch (key) {
        case Code: article.Code = QString::number(v); break;
        case Name: article.Name = QString::number(v); break;
        case Price: article.Price = double(v); break;
        case MeasureID: article.MeasureID = CatalogueDefaultMeasureID; break;
        case Barcode: article.Barcode.clear(); break; // beyond 64 bits
        }
    }
    void fraction(int key, double v, const QString &text)
    {
        switch (key) {
        case Code: article.Code = text; break;
        case Name: article.Name = text; break;
        case Price: article.Price = v; break;
        case MeasureID: article.MeasureID = CatalogueDefaultMeasureID; break;
        case Barcode: article.Barcode = barcode(text); break;
        }
    }
    // true, false and null: no text for a code or name (false ends the reading); the
    // fallbacks for the others.
    bool other(int key)
    {
        switch (key) {
        case Code:
        case Name: return false;
        case Price: article.Price = 0; break;
        case MeasureID: article.MeasureID = CatalogueDefaultMeasureID; break;
        case Barcode: article.Barcode.clear(); break;
        }
        return true;
    }
    // A text value. Its ASCII bytes are those of the text (the digit checks look only at
    // them); toText makes the text from the bytes.
    template <typename ToText>
    void text(int key, std::string_view v, ToText toText)
    {
        // Plain digits (the usual price, unit and barcode) are read from the bytes; only
        // other texts go through the locale's conversion.
        double plainNumber = 0;
        if (key == Price && plainDecimal(v, plainNumber)) {
            article.Price = plainNumber;
            return;
        }
        const QString t = toText(v);
        switch (key) {
        case Code: article.Code = t; break;
        case Name: article.Name = t; break;
        case Price: article.Price = price(t); break;
        case MeasureID: {
            bool ok = false;
            const int id = t.trimmed().toInt(&ok);
            article.MeasureID = ok ? id : CatalogueDefaultMeasureID;
            break;
        }
        case Barcode: article.Barcode = isWholeNumber(v) ? t : barcode(t); break;
        }
    }

    CatalogueArticle article;

private:
    // Digits with at most one "." between digits: what the locale's conversion would
    // read after the "." became its separator, so the result is the same.
    static bool plainDecimal(std::string_view v, double &out)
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
    static bool isWholeNumber(std::string_view v)
    {
        qint64 value = 0;
        const auto result = std::from_chars(v.data(), v.data() + v.size(), value);
        return !v.empty() && result.ec == std::errc() && result.ptr == v.data() + v.size();
    }

    static double price(QString text)
    {
        text.replace(QLatin1Char('.'), DecimalSeparator());
        double v = 0;
        return TryParseNumber(text, v) ? v : 0.0;
    }

    static QString barcode(const QString &text)
    {
        const QString t = RemoveNoBreakSpaces(text).trimmed();
        bool ok = false;
        t.toLongLong(&ok);
        return ok ? t : QString();
    }

    unsigned m_seen = 0;
};

QString utf8Text(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// Reads the article array event by event into the catalogue, so that a damaged or
// truncated text still yields the articles that came before the damage. This is the
// reader of record: the quick reader below hands every text it is not sure of to it.
class ArticleReader : public nlohmann::json_sax<json> {
public:
    explicit ArticleReader(QList<CatalogueArticle> &target) : m_target(target) {}

    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t v) override
    {
        if (!take())
            return m_depth > 1;
        m_fill.integer(m_key, v);
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (!take())
            return m_depth > 1;
        m_fill.wholeNumber(m_key, v);
        return true;
    }
    bool number_float(number_float_t v, const string_t &raw) override
    {
        if (!take())
            return m_depth > 1;
        m_fill.fraction(m_key, v, QString::fromUtf8(raw.data(), qsizetype(raw.size())));
        return true;
    }
    bool string(string_t &v) override
    {
        if (!take())
            return m_depth > 1;
        m_fill.text(m_key, std::string_view(v), utf8Text);
        return true;
    }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override
    {
        if (!enterContainer())
            return false;
        if (m_depth == 2) {
            m_fill.start();
            m_key = -1;
        }
        return true;
    }
    bool key(string_t &k) override
    {
        if (m_depth == 2)
            m_key = memberOf(k);
        return true;
    }
    bool end_object() override
    {
        if (m_depth-- != 2)
            return true;
        if (!m_fill.complete())
            return false; // an element without all five members ends the reading
        m_target.append(std::move(m_fill.article));
        m_fill.start();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        return enterContainer() && m_depth != 2;
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    // Objects are articles only as elements of the root array; a nested value is allowed
    // under a member the catalogue does not use, never in place of one it does.
    bool enterContainer()
    {
        if (m_depth == 0)
            return false; // the root must be an array
        if (m_depth == 2 && m_key >= 0)
            return false;
        ++m_depth;
        return true;
    }

    // True when a plain value belongs to a member still to be filled. At depth 1 the
    // value is an array element that is not an object, and ends the reading.
    bool take() { return m_depth == 2 && m_fill.take(m_key); }

    bool other()
    {
        if (!take())
            return m_depth > 1;
        return m_fill.other(m_key);
    }

    QList<CatalogueArticle> &m_target;
    ArticleFill m_fill;
    int m_depth = 0;
    int m_key = -1;
};

QList<CatalogueArticle> readWithNlohmann(QByteArrayView utf8)
{
    QList<CatalogueArticle> articles;
    ArticleReader reader(articles);
    try {
        json::sax_parse(utf8.begin(), utf8.end(), &reader, nlohmann::json::input_format_t::json, false);
    } catch (const std::exception &) {
        // The reader stops on every error itself; whatever was read so far stays.
    }
    return articles;
}

// The code page's upper half, one character per byte, taken once from the code page
// converter.
const std::array<char16_t, 128> &cp1251Upper()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = decodeText(QByteArray(1, char(0x80 + i)) + QByteArray("\xC0\xC0", 2)).at(0).unicode();
        return t;
    }();
    return table;
}

QString cp1251Text(std::string_view v)
{
    const auto &upper = cp1251Upper();
    QString out(qsizetype(v.size()), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (const char c : v) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = b < 0x80 ? char16_t(b) : upper[b - 0x80];
    }
    return out;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The quick reader: one pass straight over the deciphered bytes (UTF-8, or the code page,
// whose texts it converts one by one), the strings taken without copies. It reads a
// well-formed catalogue of whole articles to the same result as the reader of record;
// anything else (bad JSON, an element that ends the reading, a value it does not read
// itself) makes it give up (false), and the reader of record reads the text instead.
class QuickReader {
public:
    QuickReader(QByteArrayView text, bool codePage, QList<CatalogueArticle> &target)
        : p(text.data()), end(text.data() + text.size()), m_codePage(codePage), m_target(target)
    {
    }

    bool run()
    {
        if (!is('['))
            return false;
        ++p;
        blanks();
        if (is(']'))
            return true;
        for (;;) {
            if (!is('{'))
                return false;
            ++p;
            m_fill.start();
            blanks();
            if (!is('}')) {
                for (;;) {
                    std::string_view k;
                    bool escaped = false;
                    if (!is('"') || !scanString(k, escaped) || escaped)
                        return false;
                    const int key = memberOf(k);
                    blanks();
                    if (!is(':'))
                        return false;
                    ++p;
                    blanks();
                    if (!member(key))
                        return false;
                    blanks();
                    if (is(',')) {
                        ++p;
                        blanks();
                        continue;
                    }
                    if (!is('}'))
                        return false;
                    break;
                }
            }
            ++p;
            if (!m_fill.complete())
                return false;
            m_target.append(std::move(m_fill.article));
            blanks();
            if (is(']'))
                return true; // what follows the array is not read
            if (!is(','))
                return false;
            ++p;
            blanks();
        }
    }

private:
    bool is(char c) const { return p < end && *p == c; }
    void blanks()
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }

    // The value of one member of an article.
    bool member(int key)
    {
        if (p == end)
            return false;
        switch (*p) {
        case '"': {
            std::string_view v;
            bool escaped = false;
            if (!scanString(v, escaped))
                return false;
            if (!m_fill.take(key))
                return true;
            if (!escaped) {
                if (m_codePage)
                    m_fill.text(key, v, cp1251Text);
                else
                    m_fill.text(key, v, utf8Text);
                return true;
            }
            std::string plain;
            if (!unescape(v, plain))
                return false;
            m_fill.text(key, plain, utf8Text);
            return true;
        }
        case '{':
        case '[':
            return key < 0 && skipValue();
        case 't':
        case 'f':
        case 'n':
            if (!literal())
                return false;
            return !m_fill.take(key) || m_fill.other(key);
        default:
            return number(key);
        }
    }

    // A string from its opening quote; v gets the bytes between the quotes.
    bool scanString(std::string_view &v, bool &escaped)
    {
        const char *begin = ++p;
        escaped = false;
        for (;;) {
            while (p < end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\')
                ++p;
            if (p == end || static_cast<unsigned char>(*p) < 0x20)
                return false;
            if (*p == '"')
                break;
            escaped = true;
            ++p;
            char32_t cp = 0;
            if (!escape(p, cp))
                return false;
        }
        v = std::string_view(begin, size_t(p - begin));
        ++p;
        return true;
    }

    // One escape after its backslash; q moves past it.
    bool escape(const char *&q, char32_t &cp) const
    {
        if (q == end)
            return false;
        switch (*q++) {
        case '"': cp = '"'; return true;
        case '\\': cp = '\\'; return true;
        case '/': cp = '/'; return true;
        case 'b': cp = '\b'; return true;
        case 'f': cp = '\f'; return true;
        case 'n': cp = '\n'; return true;
        case 'r': cp = '\r'; return true;
        case 't': cp = '\t'; return true;
        case 'u': break;
        default: return false;
        }
        int first = hex4(q);
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF))
            return false;
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (end - q < 2 || q[0] != '\\' || q[1] != 'u')
                return false;
            q += 2;
            const int second = hex4(q);
            if (second < 0xDC00 || second > 0xDFFF)
                return false;
            cp = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
            return true;
        }
        cp = char32_t(first);
        return true;
    }

    int hex4(const char *&q) const
    {
        if (end - q < 4)
            return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *q++;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // The UTF-8 text of a string with escapes, as the reader of record has it.
    bool unescape(std::string_view v, std::string &out) const
    {
        const auto &upper = cp1251Upper();
        out.reserve(v.size() + v.size() / 2);
        const char *q = v.data(), *stop = v.data() + v.size();
        while (q < stop) {
            const auto b = static_cast<unsigned char>(*q);
            if (b == '\\') {
                ++q;
                char32_t cp = 0;
                if (!escape(q, cp))
                    return false;
                appendUtf8(out, cp);
            } else {
                if (b >= 0x80 && m_codePage)
                    appendUtf8(out, upper[b - 0x80]);
                else
                    out += char(b);
                ++q;
            }
        }
        return true;
    }

    bool literal()
    {
        for (const std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
            if (size_t(end - p) >= word.size() && std::string_view(p, word.size()) == word) {
                p += word.size();
                return true;
            }
        }
        return false;
    }

    // A number: whole numbers as signed or unsigned 64 bits while they fit, the rest as
    // doubles, which must be finite.
    bool number(int key)
    {
        const char *begin = p;
        if (is('-'))
            ++p;
        if (is('0')) {
            ++p;
        } else if (p < end && *p >= '1' && *p <= '9') {
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        } else {
            return false;
        }
        bool whole = true;
        if (is('.')) {
            whole = false;
            ++p;
            if (!digits())
                return false;
        }
        if (is('e') || is('E')) {
            whole = false;
            ++p;
            if (is('+') || is('-'))
                ++p;
            if (!digits())
                return false;
        }
        if (whole) {
            if (*begin == '-') {
                qint64 v = 0;
                const auto r = std::from_chars(begin, p, v);
                if (r.ec == std::errc() && r.ptr == p) {
                    if (m_fill.take(key))
                        m_fill.integer(key, v);
                    return true;
                }
            } else {
                quint64 v = 0;
                const auto r = std::from_chars(begin, p, v);
                if (r.ec == std::errc() && r.ptr == p) {
                    if (m_fill.take(key))
                        m_fill.wholeNumber(key, v);
                    return true;
                }
            }
        }
        double v = 0;
        const auto r = std::from_chars(begin, p, v);
        if (r.ec != std::errc() || r.ptr != p || !std::isfinite(v))
            return false;
        if (m_fill.take(key)) {
            // Codes, names and barcodes keep the number's text as the reader of record
            // has it: with the C library's decimal point.
            QString text;
            if (key == Code || key == Name || key == Barcode) {
                text = QString::fromLatin1(begin, p - begin);
                const lconv *conv = localeconv();
                const char point = conv && conv->decimal_point && *conv->decimal_point ? *conv->decimal_point : '.';
                text.replace(QLatin1Char('.'), QLatin1Char(point));
            }
            m_fill.fraction(key, v, text);
        }
        return true;
    }

    bool digits()
    {
        const char *begin = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return p != begin;
    }

    // Any value under a member the catalogue does not use: checked, not kept. Nesting is
    // followed with a stack of its own, so deep nesting cannot exhaust the call stack.
    bool skipValue()
    {
        std::string open;
        for (;;) {
            if (p == end)
                return false;
            if (*p == '[' || *p == '{') {
                const char c = *p++;
                blanks();
                if (is(c == '[' ? ']' : '}')) {
                    ++p;
                } else {
                    open.push_back(c);
                    if (c == '{' && !memberName())
                        return false;
                    continue;
                }
            } else if (!skipScalar()) {
                return false;
            }
            for (;;) {
                if (open.empty())
                    return true;
                blanks();
                if (is(',')) {
                    ++p;
                    blanks();
                    if (open.back() == '{' && !memberName())
                        return false;
                    break;
                }
                if (!is(open.back() == '[' ? ']' : '}'))
                    return false;
                ++p;
                open.pop_back();
            }
        }
    }

    // A key, its colon and the blanks up to the value.
    bool memberName()
    {
        std::string_view k;
        bool escaped = false;
        if (!is('"') || !scanString(k, escaped))
            return false;
        blanks();
        if (!is(':'))
            return false;
        ++p;
        blanks();
        return true;
    }

    bool skipScalar()
    {
        switch (*p) {
        case '"': {
            std::string_view v;
            bool escaped = false;
            return scanString(v, escaped);
        }
        case 't':
        case 'f':
        case 'n': return literal();
        default: return number(-1);
        }
    }

    const char *p;
    const char *const end;
    const bool m_codePage;
    QList<CatalogueArticle> &m_target;
    ArticleFill m_fill;
};

// Reads the articles of a text in UTF-8 or in the code page. False when the quick reader
// gave up; the target then holds what it read so far.
bool readQuickly(QByteArrayView text, bool codePage, QList<CatalogueArticle> &target)
{
    return QuickReader(text, codePage, target).run();
}

bool isValidUtf8(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((*p & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

qsizetype utf8Length(char16_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// Converts buffer[from, to) from the code page to UTF-8 inside the buffer itself, from the
// end backwards (the text only grows, so nothing is overwritten before it is read); a large
// catalogue needs no second buffer. Returns the converted text's length from `from`.
qsizetype cp1251ToUtf8InPlace(QByteArray &buffer, qsizetype from, qsizetype to)
{
    const auto &upper = cp1251Upper();
    qsizetype grown = 0;
    for (qsizetype i = from; i < to; ++i) {
        const auto b = static_cast<unsigned char>(buffer.at(i));
        if (b >= 0x80)
            grown += utf8Length(upper[b - 0x80]) - 1;
    }
    const qsizetype length = to - from + grown;
    if (buffer.size() < from + length)
        buffer.resize(from + length);
    char *data = buffer.data();
    qsizetype dst = from + length;
    for (qsizetype i = to; i-- > from;) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b < 0x80) {
            data[--dst] = char(b);
        } else {
            std::string seq;
            appendUtf8(seq, upper[b - 0x80]);
            dst -= qsizetype(seq.size());
            std::memcpy(data + dst, seq.data(), seq.size());
        }
    }
    return length;
}

// Decodes Base64 inside the buffer itself (the text only shrinks) and returns the decoded
// length. As Qt's decoder without the strict option: characters outside the alphabet
// ("=", line ends, a signature) are skipped and the six-bit groups of the others run on
// as one bit stream; bits short of a last byte are dropped. Whole groups of four are
// taken at once while the stream is at a byte boundary.
qsizetype decodeBase64InPlace(char *text, qsizetype size)
{
    static const std::array<signed char, 256> value = [] {
        std::array<signed char, 256> v{};
        v.fill(-1);
        for (int i = 0; i < 26; ++i) {
            v[size_t('A' + i)] = static_cast<signed char>(i);
            v[size_t('a' + i)] = static_cast<signed char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            v[size_t('0' + i)] = static_cast<signed char>(52 + i);
        v[size_t('+')] = 62;
        v[size_t('/')] = 63;
        return v;
    }();
    auto *in = reinterpret_cast<const unsigned char *>(text);
    auto *out = reinterpret_cast<unsigned char *>(text);
    qsizetype i = 0, o = 0;
    unsigned bits = 0;
    int count = 0;
    while (i < size) {
        if (count == 0) {
            while (size - i >= 4) {
                const int a = value[in[i]], b = value[in[i + 1]], c = value[in[i + 2]], d = value[in[i + 3]];
                if ((a | b | c | d) < 0)
                    break;
                const unsigned group = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
                out[o] = static_cast<unsigned char>(group >> 16);
                out[o + 1] = static_cast<unsigned char>(group >> 8);
                out[o + 2] = static_cast<unsigned char>(group);
                o += 3;
                i += 4;
            }
            if (i == size)
                break;
        }
        const int d = value[in[i++]];
        if (d < 0)
            continue;
        bits = (bits << 6) | unsigned(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out[o++] = static_cast<unsigned char>(bits >> count);
            bits &= (1u << count) - 1;
        }
    }
    return o;
}

} // namespace

QList<CatalogueArticle> ParseCatalogueJson(QByteArrayView utf8)
{
    QList<CatalogueArticle> articles;
    if (readQuickly(utf8, false, articles))
        return articles;
    return readWithNlohmann(utf8);
}

QByteArray DecipherCatalogue(QByteArray fileBytes, const QByteArray &passPhrase)
{
    // The Base64 line is ASCII. A UTF-8 signature is skipped by the decoder like any
    // character outside the alphabet; a UTF-16 one means the line is stored in UTF-16.
    if (fileBytes.startsWith("\xFF\xFE") || fileBytes.startsWith("\xFE\xFF"))
        fileBytes = decodeText(fileBytes).toLatin1();
    // Decoded and deciphered in place: a large catalogue is not copied on the way.
    fileBytes.truncate(decodeBase64InPlace(fileBytes.data(), fileBytes.size()));
    DecryptDataInPlace(fileBytes, passPhrase);
    return fileBytes;
}

bool Catalogue::load(const QString &fileName, const QByteArray &passPhrase)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    loadFromBytes(file.readAll(), passPhrase);
    return true;
}

void Catalogue::loadFromBytes(QByteArray fileBytes, const QByteArray &passPhrase)
{
    clear();
    QByteArray plain = DecipherCatalogue(std::move(fileBytes), passPhrase);
    qsizetype from = 16, to = plain.size();
    while (from < to && static_cast<unsigned char>(plain.at(from)) <= 0x20)
        ++from;
    while (to > from && static_cast<unsigned char>(plain.at(to - 1)) <= 0x20)
        --to;
    if (from >= to)
        return;
    const QByteArrayView text(plain.constData() + from, to - from);
    // The catalogue is written in the 8-bit code page; a file already in UTF-8 is taken
    // as it is. The quick reader converts the code page text by text; the reader of
    // record gets the whole text converted.
    const bool utf8 = isValidUtf8(text);
    if (readQuickly(text, !utf8, m_articles))
        return;
    m_articles.clear();
    if (utf8) {
        m_articles = readWithNlohmann(text);
    } else {
        const qsizetype length = cp1251ToUtf8InPlace(plain, from, to);
        m_articles = readWithNlohmann(QByteArrayView(plain.constData() + from, length));
    }
}

void Catalogue::clear()
{
    m_articles.clear();
    m_folded.clear();
}

void Catalogue::append(const CatalogueArticle &article)
{
    m_articles.append(article);
}

QList<int> Catalogue::search(const QString &Text, int Limit) const
{
    QList<int> hits;
    if (Text.isEmpty() || Limit <= 0)
        return hits;
    // Upper-case copies are made at the first search, so a keystroke does not fold the
    // whole catalogue again and a catalogue nobody searches costs nothing.
    for (qsizetype i = m_folded.size(); i < m_articles.size(); ++i) {
        const CatalogueArticle &a = m_articles.at(i);
        m_folded.append(Folded{a.Code.toUpper(), a.Name.toUpper(), a.Barcode.toUpper()});
    }
    const QString t = Text.toUpper();
    for (int i = 0; i < m_folded.size(); ++i) {
        const Folded &f = m_folded.at(i);
        if (f.name.contains(t) || f.code.contains(t) || f.barcode.contains(t)) {
            hits.append(i);
            if (hits.size() >= Limit)
                break;
        }
    }
    return hits;
}

QString RemoveNoBreakSpaces(const QString &Text)
{
    QString out = Text;
    out.remove(QChar(0x00A0));
    return out;
}

double PriceWithVatFactor(double Value)
{
    switch (SystemOptions.VATPercent) {
    case 0:
        return Value * 1.2;
    case 1:
        return Value * 1.09;
    case 3:
        return Value * 1.19;
    default:
        return Value;
    }
}

QStringList CatalogueListTexts(const CatalogueArticle &article)
{
    return {article.Code, article.Name, FormatFloatDigits(-1, PriceWithVatFactor(article.Price)),
            FormatFloatDigits(-1, article.Price)};
}
