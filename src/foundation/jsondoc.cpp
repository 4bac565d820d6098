#include "foundation/jsondoc.h"
#include "foundation/textfile.h"

#include <nlohmann/json.hpp>

JsonValue JsonValue::null()
{
    return JsonValue();
}

JsonValue JsonValue::boolean(bool value)
{
    JsonValue v;
    v.m_type = Bool;
    v.m_bool = value;
    return v;
}

JsonValue JsonValue::number(const QString &text)
{
    JsonValue v;
    v.m_type = Number;
    v.m_text = text;
    return v;
}

JsonValue JsonValue::string(const QString &text)
{
    JsonValue v;
    v.m_type = String;
    v.m_text = text;
    return v;
}

JsonValue JsonValue::array()
{
    JsonValue v;
    v.m_type = Array;
    return v;
}

JsonValue JsonValue::object()
{
    JsonValue v;
    v.m_type = Object;
    return v;
}

QString JsonValue::text() const
{
    switch (m_type) {
    case Null: return QStringLiteral("null");
    case Bool: return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Number:
    case String: return m_text;
    case Array:
    case Object: break;
    }
    return QString();
}

void JsonValue::append(JsonValue value)
{
    m_elements.push_back(std::move(value));
}

const JsonValue *JsonValue::find(const QString &name) const
{
    for (const JsonMember &m : m_members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

JsonValue *JsonValue::find(const QString &name)
{
    for (JsonMember &m : m_members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

void JsonValue::append(const QString &name, JsonValue value)
{
    m_members.push_back({name, std::move(value)});
}

int JsonValue::remove(const QString &name)
{
    const auto before = m_members.size();
    std::erase_if(m_members, [&](const JsonMember &m) { return m.name == name; });
    return int(before - m_members.size());
}

void JsonValue::set(const QString &name, JsonValue value)
{
    remove(name);
    append(name, std::move(value));
}

bool JsonValue::operator==(const JsonValue &other) const
{
    return m_type == other.m_type && m_bool == other.m_bool && m_text == other.m_text
        && m_elements == other.m_elements && m_members == other.m_members;
}

void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    // A lone half of a surrogate pair would be written as an escape that no reader, ours
    // included, takes back: it goes out as the substitute, as in every other file.
    for (const QChar ch : withoutLoneSurrogates(text)) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '/': out += "\\/"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (c >= 32 && c <= 127) {
            out += char(c);
        } else {
            out += "\\u";
            out += hex[(c >> 12) & 0xF];
            out += hex[(c >> 8) & 0xF];
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        }
    }
    out += '"';
}

void JsonValue::write(QByteArray &out) const
{
    switch (m_type) {
    case Null: out += "null"; break;
    case Bool: out += m_bool ? "true" : "false"; break;
    case Number: out += m_text.toLatin1(); break;
    case String: appendJsonString(out, m_text); break;
    case Array: {
        out += '[';
        bool first = true;
        for (const JsonValue &e : m_elements) {
            if (!first)
                out += ',';
            first = false;
            e.write(out);
        }
        out += ']';
        break;
    }
    case Object: {
        out += '{';
        bool first = true;
        for (const JsonMember &m : m_members) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, m.name);
            out += ':';
            m.value.write(out);
        }
        out += '}';
        break;
    }
    }
}

QByteArray JsonValue::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

namespace {
// The text of a number token as the JSON text wrote it. The parser hands its token over
// with the C library's decimal point in place of "." (it converts the token with strtod),
// so under a locale with a decimal comma 1.95583 would come as "1,95583" and be written
// back so. A number token holds only digits, signs, exponent letters and that one
// character, which is put back as ".".
QString numberText(const std::string &token)
{
    QString text = QString::fromStdString(token);
    for (QChar &c : text)
        if (!c.isDigit() && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            c = u'.';
    return text;
}

// Builds ordered values from the parser's events; a repeated name is read and dropped.
class OrderedBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(JsonValue::null()); }
    bool boolean(bool val) override { return add(JsonValue::boolean(val)); }
    bool number_integer(number_integer_t val) override { return add(JsonValue::number(QString::number(val))); }
    bool number_unsigned(number_unsigned_t val) override { return add(JsonValue::number(QString::number(val))); }
    bool number_float(number_float_t, const string_t &s) override { return add(JsonValue::number(numberText(s))); }
    bool string(string_t &val) override { return add(JsonValue::string(QString::fromStdString(val))); }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override
    {
        if (!mayNest())
            return false;
        m_stack.push_back({JsonValue::object(), QString()});
        return true;
    }
    bool key(string_t &val) override
    {
        m_stack.back().key = QString::fromStdString(val);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        if (!mayNest())
            return false;
        m_stack.push_back({JsonValue::array(), QString()});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &ex) override
    {
        m_error = QStringLiteral("JSON error at byte %1: %2").arg(position).arg(QString::fromUtf8(ex.what()));
        return false;
    }

    JsonValue root;
    QString m_error;

private:
    struct Frame {
        JsonValue value;
        QString key; // name of the member being read, for objects
    };
    bool add(JsonValue v)
    {
        if (m_stack.empty()) {
            root = std::move(v);
            return true;
        }
        Frame &top = m_stack.back();
        if (top.value.isObject()) {
            if (!top.value.find(top.key))
                top.value.append(top.key, std::move(v));
        } else {
            top.value.append(std::move(v));
        }
        return true;
    }
    bool close()
    {
        JsonValue done = std::move(m_stack.back().value);
        m_stack.pop_back();
        return add(std::move(done));
    }
    bool mayNest()
    {
        if (m_stack.size() < std::size_t(JsonMaxDepth))
            return true;
        m_error = QStringLiteral("JSON nested deeper than %1 levels").arg(JsonMaxDepth);
        return false;
    }
    std::vector<Frame> m_stack;
};
} // namespace

namespace {

// One reading of the text; nullopt and *error on failure.
std::optional<JsonValue> parseOnce(const QByteArray &utf8, QString *error)
{
    OrderedBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder);
    } catch (const std::exception &e) {
        builder.m_error = QString::fromUtf8(e.what());
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = builder.m_error.isEmpty() ? QStringLiteral("not JSON") : builder.m_error;
        return std::nullopt;
    }
    return std::move(builder.root);
}

// The code unit of the escape "\uXXXX" at text[at], or -1 when no such escape stands there.
int unicodeEscapeAt(const QByteArray &text, qsizetype at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text with every escape of a lone half of a surrogate pair inside a string (names
// included) replaced by "?", as the writer spells such a half; whole pairs and every
// other byte stay. Nothing when the text holds no lone half.
std::optional<QByteArray> withLoneHalvesSubstituted(const QByteArray &text)
{
    QByteArray out;
    bool changed = false;
    bool inString = false;
    qsizetype copied = 0; // text[copied, i) is still to go to out
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            ++i;
            continue;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        const int unit = unicodeEscapeAt(text, i);
        if (isHighSurrogate(unit) && isLowSurrogate(unicodeEscapeAt(text, i + 6))) {
            i += 12; // a whole pair
            continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            out += QByteArrayView(text).sliced(copied, i - copied);
            out += '?';
            i += 6;
            copied = i;
            changed = true;
            continue;
        }
        i += 2; // any other escape, "\\" included, is left to the parser
    }
    if (!changed)
        return std::nullopt;
    out += QByteArrayView(text).sliced(copied);
    return out;
}

} // namespace

std::optional<JsonValue> JsonValue::parse(const QByteArray &utf8, QString *error)
{
    QString firstError;
    if (std::optional<JsonValue> value = parseOnce(utf8, &firstError))
        return value;
    // Earlier builds wrote half of a surrogate pair (half a pasted emoji) as its escape,
    // which the parser refuses. Such a half reads as the "?" the writer puts for it now,
    // so those settings carry over; any other fault is reported as the text has it.
    if (const std::optional<QByteArray> mended = withLoneHalvesSubstituted(utf8))
        if (std::optional<JsonValue> value = parseOnce(*mended, nullptr))
            return value;
    if (error)
        *error = firstError;
    return std::nullopt;
}

std::optional<JsonValue> JsonValue::parse(const QString &text, QString *error)
{
    return parse(text.toUtf8(), error);
}
