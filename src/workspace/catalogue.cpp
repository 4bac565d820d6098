#include "workspace/catalogue.h"
#include "foundation/formatting.h"
#include "foundation/jsondoc.h"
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
#include <limits>

namespace {

using json = nlohmann::json;

enum Member { Code, Name, Price, MeasureID, Barcode, MemberCount };
constexpr unsigned AllMembers = (1u << MemberCount) - 1;

// Reads the article array event by event into the catalogue, so that a damaged or
// truncated text still yields the articles that came before the damage. Each member is
// converted as it arrives; the first of a repeated member counts.
class ArticleReader : public nlohmann::json_sax<json> {
public:
    explicit ArticleReader(QList<CatalogueArticle> &target) : m_target(target) {}

    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t v) override
    {
        if (!take())
            return m_depth > 1;
        switch (m_key) {
        case Code: m_article.Code = QString::number(v); break;
        case Name: m_article.Name = QString::number(v); break;
        case Price: m_article.Price = double(v); break;
        case MeasureID:
            m_article.MeasureID = v >= INT_MIN && v <= INT_MAX ? int(v) : CatalogueDefaultMeasureID;
            break;
        case Barcode: m_article.Barcode = QString::number(v); break;
        }
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v <= quint64(std::numeric_limits<qint64>::max()))
            return number_integer(number_integer_t(v));
        if (!take())
            return m_depth > 1;
        switch (m_key) {
        case Code: m_article.Code = QString::number(v); break;
        case Name: m_article.Name = QString::number(v); break;
        case Price: m_article.Price = double(v); break;
        case MeasureID: m_article.MeasureID = CatalogueDefaultMeasureID; break;
        case Barcode: m_article.Barcode.clear(); break; // beyond 64 bits
        }
        return true;
    }
    bool number_float(number_float_t v, const string_t &raw) override
    {
        if (!take())
            return m_depth > 1;
        const QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        switch (m_key) {
        case Code: m_article.Code = text; break;
        case Name: m_article.Name = text; break;
        case Price: m_article.Price = v; break;
        case MeasureID: m_article.MeasureID = CatalogueDefaultMeasureID; break;
        case Barcode: m_article.Barcode = barcode(text); break;
        }
        return true;
    }
    bool string(string_t &v) override
    {
        if (!take())
            return m_depth > 1;
        // Plain digits (the usual price, unit and barcode) are read from the bytes; only
        // other texts go through the locale's conversion.
        double plainNumber = 0;
        if (m_key == Price && plainDecimal(v, plainNumber)) {
            m_article.Price = plainNumber;
            return true;
        }
        const QString text = QString::fromUtf8(v.data(), qsizetype(v.size()));
        switch (m_key) {
        case Code: m_article.Code = text; break;
        case Name: m_article.Name = text; break;
        case Price: m_article.Price = price(text); break;
        case MeasureID: {
            bool ok = false;
            const int id = text.trimmed().toInt(&ok);
            m_article.MeasureID = ok ? id : CatalogueDefaultMeasureID;
            break;
        }
        case Barcode: m_article.Barcode = isWholeNumber(v) ? text : barcode(text); break;
        }
        return true;
    }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override
    {
        if (!enterContainer())
            return false;
        if (m_depth == 2) {
            m_article = CatalogueArticle();
            m_seen = 0;
            m_key = -1;
        }
        return true;
    }
    bool key(string_t &k) override
    {
        if (m_depth != 2)
            return true;
        static const char *const names[MemberCount] = {"code", "name", "price", "measure_id", "barcode"};
        m_key = -1;
        for (int i = 0; i < MemberCount; ++i)
            if (k == names[i])
                m_key = i;
        return true;
    }
    bool end_object() override
    {
        if (m_depth-- != 2)
            return true;
        if (m_seen != AllMembers)
            return false; // an element without all five members ends the reading
        m_target.append(std::move(m_article));
        m_article = CatalogueArticle();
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
        if (m_depth >= JsonMaxDepth)
            return false; // nesting no catalogue has: damaged
        ++m_depth;
        return true;
    }

    // True when a plain value belongs to a member still to be filled. At depth 1 the
    // value is an array element that is not an object, and ends the reading.
    bool take()
    {
        if (m_depth != 2 || m_key < 0 || (m_seen & (1u << m_key)))
            return false;
        m_seen |= 1u << m_key;
        return true;
    }

    // true, false and null: no text for a code or name; the fallbacks for the others.
    bool other()
    {
        if (!take())
            return m_depth > 1;
        switch (m_key) {
        case Code:
        case Name: return false;
        case Price: m_article.Price = 0; break;
        case MeasureID: m_article.MeasureID = CatalogueDefaultMeasureID; break;
        case Barcode: m_article.Barcode.clear(); break;
        }
        return true;
    }

    // Digits with at most one "." between digits: what the locale's conversion would
    // read after the "." became its separator, so the result is the same.
    static bool plainDecimal(const std::string &v, double &out)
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
    static bool isWholeNumber(const std::string &v)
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

    QList<CatalogueArticle> &m_target;
    CatalogueArticle m_article;
    unsigned m_seen = 0;
    int m_depth = 0;
    int m_key = -1;
};

bool isValidUtf8(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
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

// The code page's upper half as UTF-8, taken once from the code page converter.
const std::array<QByteArray, 128> &cp1251Upper()
{
    static const std::array<QByteArray, 128> table = [] {
        std::array<QByteArray, 128> t;
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = decodeText(QByteArray(1, char(0x80 + i)) + QByteArray("\xC0\xC0", 2)).left(1).toUtf8();
        return t;
    }();
    return table;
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
            grown += upper[b - 0x80].size() - 1;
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
            const QByteArray &seq = upper[b - 0x80];
            dst -= seq.size();
            std::memcpy(data + dst, seq.constData(), size_t(seq.size()));
        }
    }
    return length;
}

} // namespace

QList<CatalogueArticle> ParseCatalogueJson(QByteArrayView utf8)
{
    QList<CatalogueArticle> articles;
    // Every article opens a brace: room for all of them at once.
    articles.reserve(qsizetype(std::count(utf8.begin(), utf8.end(), '{')));
    ArticleReader reader(articles);
    try {
        json::sax_parse(utf8.begin(), utf8.end(), &reader, nlohmann::json::input_format_t::json, false);
    } catch (const std::exception &) {
        // The reader stops on every error itself; whatever was read so far stays.
    }
    return articles;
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
    // The Base64 line is ASCII. A UTF-8 signature is skipped by the decoder like any
    // character outside the alphabet; a UTF-16 one means the line is stored in UTF-16.
    if (fileBytes.startsWith("\xFF\xFE") || fileBytes.startsWith("\xFE\xFF"))
        fileBytes = decodeText(fileBytes).toLatin1();
    // Decoded and deciphered in place: a large catalogue is not copied on the way.
    QByteArray plain = QByteArray::fromBase64Encoding(std::move(fileBytes)).decoded;
    DecryptDataInPlace(plain, passPhrase);
    qsizetype from = 16, to = plain.size();
    while (from < to && static_cast<unsigned char>(plain.at(from)) <= 0x20)
        ++from;
    while (to > from && static_cast<unsigned char>(plain.at(to - 1)) <= 0x20)
        --to;
    if (from >= to)
        return;
    const QByteArrayView text(plain.constData() + from, to - from);
    // The catalogue is written in the 8-bit code page; a file already in UTF-8 is taken
    // as it is.
    if (isValidUtf8(text)) {
        m_articles = ParseCatalogueJson(text);
    } else {
        const qsizetype length = cp1251ToUtf8InPlace(plain, from, to);
        m_articles = ParseCatalogueJson(QByteArrayView(plain.constData() + from, length));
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
