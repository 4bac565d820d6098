#include "workspace/catalogue.h"
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/textfile.h"
#include "workspace/cipher.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

using json = nlohmann::json;

QString fromStd(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A scalar member value as it arrived, before the member's own conversion.
struct Scalar {
    enum Kind { Text, Integer, Unsigned, Float, Other } kind = Other;
    QString text;
    qint64 integer = 0;
    quint64 unsignedValue = 0;
    double real = 0;
};

// Reads the article array event by event, so that a damaged or truncated text still
// yields the articles that came before the damage.
class ArticleReader : public nlohmann::json_sax<json> {
public:
    QList<CatalogueArticle> articles;

    bool null() override { return scalar(Scalar{}); }
    bool boolean(bool) override { return scalar(Scalar{}); }
    bool number_integer(number_integer_t v) override
    {
        Scalar s;
        s.kind = Scalar::Integer;
        s.integer = v;
        return scalar(s);
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        Scalar s;
        s.kind = Scalar::Unsigned;
        s.unsignedValue = v;
        return scalar(s);
    }
    bool number_float(number_float_t v, const string_t &raw) override
    {
        Scalar s;
        s.kind = Scalar::Float;
        s.real = v;
        s.text = fromStd(raw);
        return scalar(s);
    }
    bool string(string_t &v) override
    {
        Scalar s;
        s.kind = Scalar::Text;
        s.text = fromStd(v);
        return scalar(s);
    }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override
    {
        if (!enterContainer())
            return false;
        if (m_depth == 2) {
            m_members = {};
            m_key = -1;
        }
        return true;
    }
    bool key(string_t &k) override
    {
        if (m_depth != 2)
            return true;
        m_key = -1;
        static const char *const names[] = {"code", "name", "price", "measure_id", "barcode"};
        for (int i = 0; i < 5; ++i)
            if (k == names[i])
                m_key = i;
        return true;
    }
    bool end_object() override
    {
        if (m_depth-- != 2)
            return true;
        for (const auto &m : m_members)
            if (!m)
                return false; // an element without all five members ends the reading
        CatalogueArticle a;
        if (!asText(*m_members[0], a.Code) || !asText(*m_members[1], a.Name))
            return false;
        a.Price = asPrice(*m_members[2]);
        a.MeasureID = asMeasure(*m_members[3]);
        a.Barcode = asBarcode(*m_members[4]);
        articles.append(std::move(a));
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

    bool scalar(const Scalar &value)
    {
        if (m_depth > 2)
            return true;
        if (m_depth != 2)
            return false; // a root value or an array element that is not an object
        if (m_key >= 0 && !m_members[size_t(m_key)])
            m_members[size_t(m_key)] = value; // the first of a repeated member counts
        return true;
    }

    static bool asText(const Scalar &s, QString &out)
    {
        switch (s.kind) {
        case Scalar::Text:
        case Scalar::Float:
            out = s.text;
            return true;
        case Scalar::Integer:
            out = QString::number(s.integer);
            return true;
        case Scalar::Unsigned:
            out = QString::number(s.unsignedValue);
            return true;
        case Scalar::Other:
            break;
        }
        return false;
    }

    static double asPrice(const Scalar &s)
    {
        switch (s.kind) {
        case Scalar::Integer:
            return double(s.integer);
        case Scalar::Unsigned:
            return double(s.unsignedValue);
        case Scalar::Float:
            return s.real;
        case Scalar::Text: {
            QString t = s.text;
            t.replace(QLatin1Char('.'), DecimalSeparator());
            double v = 0;
            return TryParseNumber(t, v) ? v : 0.0;
        }
        case Scalar::Other:
            break;
        }
        return 0;
    }

    static int asMeasure(const Scalar &s)
    {
        bool ok = false;
        int v = 0;
        switch (s.kind) {
        case Scalar::Integer:
            ok = s.integer >= INT_MIN && s.integer <= INT_MAX;
            v = int(s.integer);
            break;
        case Scalar::Unsigned:
            ok = s.unsignedValue <= quint64(INT_MAX);
            v = int(s.unsignedValue);
            break;
        case Scalar::Text:
            v = s.text.trimmed().toInt(&ok);
            break;
        case Scalar::Float:
        case Scalar::Other:
            break;
        }
        return ok ? v : CatalogueDefaultMeasureID;
    }

    static QString asBarcode(const Scalar &s)
    {
        QString t;
        if (!asText(s, t))
            return QString();
        t = RemoveNoBreakSpaces(t).trimmed();
        bool ok = false;
        t.toLongLong(&ok);
        return ok ? t : QString();
    }

    int m_depth = 0;
    int m_key = -1;
    std::array<std::optional<Scalar>, 5> m_members;
};

} // namespace

QList<CatalogueArticle> ParseCatalogueJson(const QString &text)
{
    ArticleReader reader;
    const QByteArray utf8 = text.toUtf8();
    try {
        json::sax_parse(utf8.constBegin(), utf8.constEnd(), &reader, nlohmann::json::input_format_t::json,
                        false);
    } catch (const std::exception &) {
        // The reader stops on every error itself; whatever was read so far stays.
    }
    return std::move(reader.articles);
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

void Catalogue::loadFromBytes(const QByteArray &fileBytes, const QByteArray &passPhrase)
{
    clear();
    // The Base64 line is ASCII; a Unicode signature in front only says how it was stored.
    QByteArray base64 = fileBytes;
    if (base64.startsWith("\xEF\xBB\xBF"))
        base64.remove(0, 3);
    else if (base64.startsWith("\xFF\xFE") || base64.startsWith("\xFE\xFF"))
        base64 = decodeText(fileBytes).toLatin1();
    const QByteArray cipher = QByteArray::fromBase64(base64);
    const QByteArray plain = DecryptData(cipher, passPhrase);
    if (plain.size() <= 16)
        return;
    const QString jsonText = decodeText(plain.mid(16)).trimmed();
    const QList<CatalogueArticle> articles = ParseCatalogueJson(jsonText);
    m_articles.reserve(articles.size());
    m_folded.reserve(articles.size());
    for (const CatalogueArticle &a : articles)
        append(a);
}

void Catalogue::clear()
{
    m_articles.clear();
    m_folded.clear();
}

void Catalogue::append(const CatalogueArticle &article)
{
    m_articles.append(article);
    m_folded.append(Folded{article.Code.toUpper(), article.Name.toUpper(), article.Barcode.toUpper()});
}

QList<int> Catalogue::search(const QString &Text, int Limit) const
{
    QList<int> hits;
    if (Text.isEmpty() || Limit <= 0)
        return hits;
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
