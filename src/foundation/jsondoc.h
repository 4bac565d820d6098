#pragma once
// An ordered JSON value: objects keep their members in the order they were read or
// added, numbers keep the text they were written with. The settings document, the
// fiscal server's replies and the currency rates are read into it.
//
// Reading (RFC 8259, strict: nothing may follow the value): where a name occurs twice
// in one object, the first occurrence is kept. The one leniency: an escape of half a
// surrogate pair without its other half (earlier builds wrote them so) reads as "?", as
// the writer now spells it. Arrays and objects nest at most
// JsonMaxDepth deep; a deeper text is refused like any other damaged one, so no document
// the program holds is deeper than that, and copying, comparing, writing and freeing one
// never go deeper either. A reading builds at most JsonMaxValues values, and a value that
// is not kept (a repeated name, a member the caller does not ask for) is checked but not
// built, so what a text from outside costs in memory is bounded whatever its shape and the
// reading takes time in step with its bytes. Writing is compact, on one line, pure
// ASCII: characters outside 32..127 as \uXXXX with upper-case hex digits, "/" as "\/",
// half of a surrogate pair without its other half as "?".
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct JsonMember;

// Deepest nesting of arrays and objects a read text may have (the outermost counts 1).
// Our documents use three levels; the bound only keeps a hostile text from costing
// unbounded memory and stack.
constexpr int JsonMaxDepth = 128;

// Most values one reading builds: the outermost, every element and every member's value.
// Our documents hold a few hundred. A value costs some hundred bytes however short its
// text, so a text of many tiny values (a long array of zeros, arrays of empty arrays)
// would cost some fifty times its bytes; past this bound the text is refused like a
// damaged one, and the tree of any text the program reads stays within some tens of MB.
constexpr qsizetype JsonMaxValues = 100000;

// Which members of the outermost object a reading builds: the member's position among
// the object's members as they come (0 for the first) and its name.
using JsonMemberFilter = std::function<bool(qsizetype position, const QString &name)>;

class JsonValue {
public:
    enum Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    static JsonValue null();
    static JsonValue boolean(bool value);
    static JsonValue number(const QString &text); // the number's text as written
    static JsonValue string(const QString &text);
    static JsonValue array();
    static JsonValue object();

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Null; }
    bool isObject() const { return m_type == Object; }
    bool isArray() const { return m_type == Array; }
    bool isString() const { return m_type == String; }
    bool isNumber() const { return m_type == Number; }
    bool isBool() const { return m_type == Bool; }

    // The text of a string, of a number as written, or "true"/"false"/"null"; empty for
    // arrays and objects.
    QString text() const;
    bool toBool() const { return m_type == Bool && m_bool; }

    // Arrays.
    const std::vector<JsonValue> &elements() const { return m_elements; }
    std::vector<JsonValue> &elements() { return m_elements; }
    void append(JsonValue value);

    // Objects.
    const std::vector<JsonMember> &members() const { return m_members; }
    std::vector<JsonMember> &members() { return m_members; }
    // The first member of that name, nullptr when none (or not an object).
    const JsonValue *find(const QString &name) const;
    JsonValue *find(const QString &name);
    bool contains(const QString &name) const { return find(name) != nullptr; }
    // Appends a member, also when the name is already present.
    void append(const QString &name, JsonValue value);
    // Removes every member of that name; returns how many went.
    int remove(const QString &name);
    // Removes every member of that name and appends the new one at the end.
    void set(const QString &name, JsonValue value);

    // Compact one-line JSON, pure ASCII.
    QByteArray toJson() const;

    // Parses a JSON text. nullopt on a syntax error (also for empty text) or nesting
    // deeper than JsonMaxDepth; *error then says where.
    static std::optional<JsonValue> parse(const QString &text, QString *error = nullptr);
    static std::optional<JsonValue> parse(const QByteArray &utf8, QString *error = nullptr);
    // The same reading of an answer of which only some members matter: of the outermost
    // object only the members `keep` accepts are built (the first of a repeated name, as
    // always); the rest is read and checked as parse() checks it, and costs nothing, so
    // an answer padded with anything costs what its wanted members cost. A text whose
    // value is no object is read as parse() reads it.
    static std::optional<JsonValue> parseMembers(const QByteArray &utf8, const JsonMemberFilter &keep,
                                                 QString *error = nullptr);

    bool operator==(const JsonValue &other) const;

private:
    void write(QByteArray &out) const;

    Type m_type = Null;
    bool m_bool = false;
    QString m_text;
    std::vector<JsonValue> m_elements;
    std::vector<JsonMember> m_members;
};

struct JsonMember {
    QString name;
    JsonValue value;
    bool operator==(const JsonMember &other) const { return name == other.name && value == other.value; }
};

// Appends text as a JSON string literal (quotes included) with the escapes above.
void appendJsonString(QByteArray &out, const QString &text);
