#include "foundation/jsondoc.h"
#include "foundation/textfile.h"

#include <QSet>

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

// Builds ordered values from the parser's events. A value that is not kept (a repeated
// name, a member of the outermost object the filter refuses) is left to the parser to
// check and is not built.
class OrderedBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit OrderedBuilder(const JsonMemberFilter *keep) : m_keep(keep) {}

    bool null() override { return scalar([] { return JsonValue::null(); }); }
    bool boolean(bool val) override { return scalar([val] { return JsonValue::boolean(val); }); }
    bool number_integer(number_integer_t val) override
    {
        return scalar([val] { return JsonValue::number(QString::number(val)); });
    }
    bool number_unsigned(number_unsigned_t val) override
    {
        return scalar([val] { return JsonValue::number(QString::number(val)); });
    }
    bool number_float(number_float_t, const string_t &s) override
    {
        return scalar([&s] { return JsonValue::number(numberText(s)); });
    }
    bool string(string_t &val) override
    {
        return scalar([&val] { return JsonValue::string(QString::fromStdString(val)); });
    }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override { return open(JsonValue::object()); }
    bool key(string_t &val) override
    {
        if (m_skipped > 0)
            return true;
        Frame &top = m_stack.back();
        const QString name = QString::fromStdString(val);
        const qsizetype position = top.position++;
        const bool kept = !top.names.contains(name)
            && (!m_keep || m_stack.size() != 1 || (*m_keep)(position, name));
        if (kept) {
            top.names.insert(name);
            top.key = name;
        } else {
            m_skipNext = true;
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::array()); }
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
        QString key;         // name of the member being read, for objects
        QSet<QString> names; // names kept so far, for objects: a repeated one is dropped
        qsizetype position = 0;
    };
    // True while the value at hand is read without being built.
    bool skipping()
    {
        if (m_skipped > 0)
            return true;
        if (!m_skipNext)
            return false;
        m_skipNext = false;
        return true;
    }
    bool count()
    {
        if (++m_values <= JsonMaxValues)
            return true;
        m_error = QStringLiteral("JSON with more than %1 values").arg(JsonMaxValues);
        return false;
    }
    template <typename Make>
    bool scalar(const Make &make)
    {
        if (skipping())
            return true;
        return count() && add(make());
    }
    bool open(JsonValue container)
    {
        if (m_stack.size() + std::size_t(m_skipped) >= std::size_t(JsonMaxDepth)) {
            m_error = QStringLiteral("JSON nested deeper than %1 levels").arg(JsonMaxDepth);
            return false;
        }
        if (skipping()) {
            ++m_skipped;
            return true;
        }
        if (!count())
            return false;
        m_stack.push_back({std::move(container), QString(), {}, 0});
        return true;
    }
    bool add(JsonValue v)
    {
        if (m_stack.empty()) {
            root = std::move(v);
            return true;
        }
        Frame &top = m_stack.back();
        if (top.value.isObject())
            top.value.append(top.key, std::move(v));
        else
            top.value.append(std::move(v));
        return true;
    }
    bool close()
    {
        if (m_skipped > 0) {
            --m_skipped;
            return true;
        }
        JsonValue done = std::move(m_stack.back().value);
        m_stack.pop_back();
        return add(std::move(done));
    }

    const JsonMemberFilter *m_keep;
    std::vector<Frame> m_stack;
    qsizetype m_values = 0;
    int m_skipped = 0;       // levels open inside a value that is not built
    bool m_skipNext = false; // the next value belongs to a member that is not kept
};
} // namespace

namespace {

// One reading of the text; nullopt and *error on failure.
std::optional<JsonValue> parseOnce(const QByteArray &utf8, const JsonMemberFilter *keep, QString *error)
{
    OrderedBuilder builder(keep);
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

namespace {

std::optional<JsonValue> read(const QByteArray &utf8, const JsonMemberFilter *keep, QString *error)
{
    QString firstError;
    if (std::optional<JsonValue> value = parseOnce(utf8, keep, &firstError))
        return value;
    // Earlier builds wrote half of a surrogate pair (half a pasted emoji) as its escape,
    // which the parser refuses. Such a half reads as the "?" the writer puts for it now,
    // so those settings carry over; any other fault is reported as the text has it.
    if (const std::optional<QByteArray> mended = withLoneHalvesSubstituted(utf8))
        if (std::optional<JsonValue> value = parseOnce(*mended, keep, nullptr))
            return value;
    if (error)
        *error = firstError;
    return std::nullopt;
}

} // namespace

std::optional<JsonValue> JsonValue::parse(const QByteArray &utf8, QString *error)
{
    return read(utf8, nullptr, error);
}

std::optional<JsonValue> JsonValue::parseMembers(const QByteArray &utf8, const JsonMemberFilter &keep, QString *error)
{
    return read(utf8, keep ? &keep : nullptr, error);
}

std::optional<JsonValue> JsonValue::parse(const QString &text, QString *error)
{
    return parse(text.toUtf8(), error);
}
