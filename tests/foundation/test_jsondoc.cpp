/*
 * Exercises JsonValue, the project's JSON reader and writer, as a Qt Test case. QtTest runs each
 * private slot as a test, and runs a slot with a matching _data slot once per row added there. The
 * tests fix behaviour that plain JSON leaves open. Object members keep their order, and only the
 * first of a repeated name survives. Numbers keep their source text, and output is compact ASCII
 * with a fixed escaping. Lone surrogate halves become '?', and texts too deep or with too many
 * values are refused. parseMembers is checked to build only the top-level members a predicate
 * keeps while still validating the rest, and large inputs are timed and their peak memory
 * measured.
 */
#include "foundation/jsondoc.h"
#include "support/hugeanswers.h"
#include "support/peakmemory.h"
#include "support/testlocale.h"

#include <QtTest>

namespace {
// `open` `count` times, then `inner`, then `close` `count` times.
QByteArray nested(int count, const QByteArray &open, const QByteArray &inner, const QByteArray &close)
{
    // For count 2, open "[", inner "1" and close "]" this gives "[[1]]"; the tests use it to reach
    // exactly JsonMaxDepth levels or one more.
    return open.repeated(count) + inner + close.repeated(count);
}

// An object of `count` members of distinct names.
QByteArray objectOf(qsizetype count)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < count; ++i)
        out += (i > 0 ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return out + '}';
}
} // namespace

// Each _data slot declares columns with addColumn and adds named rows; QFETCH in the matching slot
// reads the current row's values by column name.
class TestJsonDoc : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderAndFirstDuplicate();
    void numbersKeepTheirText_data();
    void numbersKeepTheirText();
    void rejectsWhatIsNotJson_data();
    void rejectsWhatIsNotJson();
    void writesCompactAsciiWithExactEscapes_data();
    void writesCompactAsciiWithExactEscapes();
    void loneHalfIsWrittenAsTheSubstitute_data();
    void loneHalfIsWrittenAsTheSubstitute();
    void loneHalfEscapeReadsAsTheSubstitute_data();
    void loneHalfEscapeReadsAsTheSubstitute();
    void loneHalfBesideOtherDamageIsRefused_data();
    void loneHalfBesideOtherDamageIsRefused();
    void setMovesTheKeyToTheEndAndRemovesEveryPair();
    void roundTripKeepsTheText();
    void deepestAllowedNestingRoundTrips();
    void onlyTheKeptMembersAreBuilt_data();
    void onlyTheKeptMembersAreBuilt();
    void textsOfManyValuesCostLittle_data();
    void textsOfManyValuesCostLittle();
};

void TestJsonDoc::keepsOrderAndFirstDuplicate()
{
    // The inner object "a" repeats "k": the parse keeps the first value and drops the second,
    // while members stay in text order rather than sorted.
    const auto v = JsonValue::parse(QByteArray(R"({"z":1,"a":{"k":"first","b":[1,{"x":null}],"k":"second"},"m":true})"));
    QVERIFY(v);
    QStringList names;
    for (const JsonMember &m : v->members())
        names << m.name;
    // z comes before a, so members are not sorted by name.
    QCOMPARE(names, QStringList({"z", "a", "m"}));
    const JsonValue *a = v->find(QStringLiteral("a"));
    QVERIFY(a && a->isObject());
    // Two members, not three: the second "k" is discarded, not kept as a shadow.
    QCOMPARE(a->members().size(), std::size_t(2));
    QCOMPARE(a->find(QStringLiteral("k"))->text(), QStringLiteral("first"));
    // Writing back leaves out the dropped duplicate and adds no whitespace.
    QCOMPARE(v->toJson(), QByteArray(R"({"z":1,"a":{"k":"first","b":[1,{"x":null}]},"m":true})"));
    // A repeated container is dropped whole, nothing of it leaks into the kept one.
    const auto w = JsonValue::parse(QByteArray(R"({"s":{"a":"1"},"s":{"a":"2","b":"3"}})"));
    QVERIFY(w);
    QCOMPARE(w->toJson(), QByteArray(R"({"s":{"a":"1"}})"));
}

void TestJsonDoc::numbersKeepTheirText_data()
{
    QTest::addColumn<QByteArray>("locale"); // the C library's, as the application object sets it
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // Every row runs under two C library locales, so reading and writing numbers must not depend
    // on the locale's decimal separator, which is a comma in the second one.
    for (const QByteArray &locale : {QByteArray("C.UTF-8"), QByteArray("bg_BG.UTF-8")}) {
        const auto row = [&](const char *name, const QByteArray &json, const char *text) {
            QTest::addRow("%s, %s", name, locale.constData()) << locale << json << QString::fromLatin1(text);
        };
        row("integer", "[3]", "3");
        row("negative", "[-17]", "-17");
        row("fraction", "[1.95583]", "1.95583");
        row("negative fraction", "[-0.5]", "-0.5");
        row("whole with fraction", "[3.0]", "3.0");
        row("exponent", "[1e2]", "1e2");
        row("negative exponent", "[1e-3]", "1e-3");
        row("fraction and exponent", "[-2.5E+3]", "-2.5E+3");
        // Too large for a 64-bit integer, yet the digits come back unchanged: the number is kept
        // as its text, not converted.
        row("beyond 64 bits", "[123456789012345678901234567890]", "123456789012345678901234567890");
    }
}

void TestJsonDoc::numbersKeepTheirText()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    // CLocaleScope switches the C library's locale to the row's; if that fails, the row fails with
    // a message naming the missing locale.
    const CLocaleScope scope(locale);
    QVERIFY2(scope.ok(), "the system lacks the locale " + locale);
    const auto v = JsonValue::parse(json);
    QVERIFY(v);
    QCOMPARE(v->elements().at(0).type(), JsonValue::Number);
    // text() is the source spelling: "3.0" stays "3.0" and "1e2" does not become "100".
    QCOMPARE(v->elements().at(0).text(), text);
    QCOMPARE(v->toJson(), json);
}

void TestJsonDoc::rejectsWhatIsNotJson_data()
{
    QTest::addColumn<QByteArray>("json");
    // Empty and blank input are refused: a document must hold exactly one value.
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("blank") << QByteArray("  ");
    QTest::addRow("trailing comma") << QByteArray(R"({"a":1,})");
    QTest::addRow("unterminated") << QByteArray(R"({"a":"x)");
    QTest::addRow("text after the value") << QByteArray(R"({"a":1} x)");
    QTest::addRow("two values") << QByteArray(R"({}{})");
    QTest::addRow("comment") << QByteArray("{/* c */}");
    QTest::addRow("single quotes") << QByteArray("{'a':1}");
    // Too deep to be a document of ours: refused before it costs stack or memory.
    QTest::addRow("arrays two million deep")
        << QByteArray(2'000'000, '[') + QByteArray(2'000'000, ']');
    // One object level beyond JsonMaxDepth is refused, while deepestAllowedNestingRoundTrips shows
    // that JsonMaxDepth itself parses.
    QTest::addRow("objects one level too deep")
        << nested(JsonMaxDepth + 1, "{\"a\":", "1", "}");
    // Openers without closers must also end in a refusal with an error message.
    QTest::addRow("unclosed arrays two million deep") << QByteArray(2'000'000, '[');
    // More values than any document of ours: refused before the tree costs fifty times
    // the text.
    QTest::addRow("one value past the bound") << hugeanswers::jsonArrayOf(JsonMaxValues, "0");
    // With the outer array, JsonMaxValues elements make JsonMaxValues + 1 values, one past the
    // bound; the empty-arrays row shows that containers count as values too.
    QTest::addRow("empty arrays past the bound") << hugeanswers::jsonArrayOf(JsonMaxValues, "[]");
}

void TestJsonDoc::rejectsWhatIsNotJson()
{
    QFETCH(QByteArray, json);
    QString error;
    // Every refusal must both return no value and fill the error text.
    QVERIFY(!JsonValue::parse(json, &error));
    QVERIFY(!error.isEmpty());
}

void TestJsonDoc::writesCompactAsciiWithExactEscapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::addRow("cyrillic, upper-case hex") << QStringLiteral("Тест") << QByteArray(R"("\u0422\u0435\u0441\u0442")");
    // The slash is escaped as \/, which JSON allows but does not require; this row fixes that
    // spelling.
    QTest::addRow("slash") << QStringLiteral("1/2") << QByteArray(R"("1\/2")");
    QTest::addRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::addRow("two-character escapes") << QStringLiteral("\b\f\n\r\t") << QByteArray(R"("\b\f\n\r\t")");
    QTest::addRow("other control characters") << QString(QChar(1)) + QChar(31) << QByteArray(R"("\u0001\u001F")");
    // DEL (127) is outside the control range JSON requires escaped, so it is written raw.
    QTest::addRow("DEL stays") << QString(QChar(127)) << QByteArray("\"\x7f\"");
    QTest::addRow("Latin-1") << QStringLiteral("é") << QByteArray(R"("\u00E9")");
    // A character beyond U+FFFF is written as its UTF-16 surrogate pair, two escapes.
    QTest::addRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray(R"("\uD83D\uDE00")");
}

void TestJsonDoc::writesCompactAsciiWithExactEscapes()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    JsonValue o = JsonValue::object();
    o.append(QStringLiteral("k"), JsonValue::string(value));
    QCOMPARE(o.toJson(), "{\"k\":" + written + "}");
    // What is written reads back as the same text.
    const auto back = JsonValue::parse(o.toJson());
    QVERIFY(back);
    // The read-back comparison proves each escape decodes to the original string.
    QCOMPARE(back->find(QStringLiteral("k"))->text(), value);
}

// Half an emoji (a length limit cut a pasted one) has no JSON spelling a reader takes
// back: it is written as "?", the rest of the text as it is.
void TestJsonDoc::loneHalfIsWrittenAsTheSubstitute_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("readBack");
    // The high and low halves of one surrogate pair; alone or in swapped order they form no
    // character.
    const QChar high(0xD83D), low(0xDE00);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each row gives the string, its JSON spelling and the text a reader gets back: '?' replaces
    // each lone half and nothing else changes.
    QTest::addRow("serial number cut after the first half") << QStringLiteral("1234567") + high
                                                            << QByteArray(R"("1234567?")") << QStringLiteral("1234567?");
    QTest::addRow("first half before a letter") << QString(high) + QStringLiteral("Ж")
                                                << QByteArray(R"("?\u0416")") << QStringLiteral("?Ж");
    // A stray low half followed by a whole pair: only the stray half is replaced, and the pair
    // after it stays a pair.
    QTest::addRow("second half first, then a whole pair") << QString(low) + emoji
                                                          << QByteArray(R"("?\uD83D\uDE00")") << QStringLiteral("?") + emoji;
    // Low before high is two lone halves, not a pair, so both become '?'.
    QTest::addRow("halves in the wrong order") << QString(low) + high << QByteArray(R"("??")") << QStringLiteral("??");
}

void TestJsonDoc::loneHalfIsWrittenAsTheSubstitute()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    QFETCH(QString, readBack);
    JsonValue o = JsonValue::object();
    // The same string serves as name and value, so one expected spelling checks both.
    o.append(value, JsonValue::string(value)); // names are written the same way
    QCOMPARE(o.toJson(), "{" + written + ":" + written + "}");
    const auto back = JsonValue::parse(o.toJson());
    QVERIFY(back);
    // The name is looked up in its read-back form, since the lone half in it has become '?'.
    QCOMPARE(back->find(readBack)->text(), readBack);
}

// Earlier builds wrote such a half as its escape ("1234567\uD83D"): it reads as the "?"
// the writer puts now, whole pairs and everything else as written.
void TestJsonDoc::loneHalfEscapeReadsAsTheSubstitute_data()
{
    // Each row holds input with escaped lone halves, the text of the first member (empty when that
    // member is an object or array), and the compact text written back.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("firstText"); // the text of the first member
    QTest::addColumn<QByteArray>("written"); // the document written back
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::addRow("high half at the end of the text")
        << QByteArray(R"({"serial_number":"1234567\uD83D","port":"8001"})") << QStringLiteral("1234567?")
        << QByteArray(R"({"serial_number":"1234567?","port":"8001"})");
    QTest::addRow("high half before another escape")
        << QByteArray(R"({"k":"\uD83D\u0416"})") << QStringLiteral("?Ж") << QByteArray(R"({"k":"?\u0416"})");
    // Lower-case hex escapes are accepted on reading, though the writer itself uses upper case.
    QTest::addRow("high half before a letter, lower-case hex")
        << QByteArray(R"({"k":"\ud83dx"})") << QStringLiteral("?x") << QByteArray(R"({"k":"?x"})");
    QTest::addRow("high half before an escaped quote")
        << QByteArray(R"({"k":"\uD83D\""})") << QStringLiteral("?\"") << QByteArray(R"({"k":"?\""})");
    // Pairing goes left to right: the first high half has no low half after it and becomes '?',
    // then the next two escapes form one character.
    QTest::addRow("high half before a whole pair")
        << QByteArray(R"({"k":"\uD83D\uD83D\uDE00"})") << QStringLiteral("?") + emoji
        << QByteArray(R"({"k":"?\uD83D\uDE00"})");
    QTest::addRow("low half alone")
        << QByteArray(R"({"k":"a\uDE00b"})") << QStringLiteral("a?b") << QByteArray(R"({"k":"a?b"})");
    QTest::addRow("halves in the wrong order")
        << QByteArray(R"({"k":"\uDE00\uD83D"})") << QStringLiteral("??") << QByteArray(R"({"k":"??"})");
    // Mending a lone half in one member leaves a valid pair in another member untouched.
    QTest::addRow("whole pair before a lone half stays the emoji")
        << QByteArray(R"({"k":"\uD83D\uDE00","b":"\uDBFF"})") << emoji
        << QByteArray(R"({"k":"\uD83D\uDE00","b":"?"})");
    // "\\" is a backslash: the "uD83D" after it is plain text, also when a lone half
    // elsewhere sends the text through the mending.
    QTest::addRow("escaped backslash before uD83D")
        << QByteArray(R"({"k":"\\uD83D","b":"\uD83D"})") << QStringLiteral("\\uD83D")
        << QByteArray(R"({"k":"\\uD83D","b":"?"})");
    QTest::addRow("escaped backslash before a lone half")
        << QByteArray(R"({"k":"\\\uD83D"})") << QStringLiteral("\\?") << QByteArray(R"({"k":"\\?"})");
    // The string ends in an escaped backslash, so the quote after it really closes the string; the
    // lone half is only in "b".
    QTest::addRow("backslash ending a string, lone half in the next")
        << QByteArray(R"({"k":"x\\","b":"\uDE00"})") << QStringLiteral("x\\") << QByteArray(R"({"k":"x\\","b":"?"})");
    // The first member here holds an object or array, and the test expects text() of such a value
    // to be empty.
    QTest::addRow("lone half in a name")
        << QByteArray(R"({"fiscal_device":{"a\uD83D":"v"}})") << QString()
        << QByteArray(R"({"fiscal_device":{"a?":"v"}})");
    QTest::addRow("lone half in an array")
        << QByteArray(R"({"k":["x","\uD83D"]})") << QString() << QByteArray(R"({"k":["x","?"]})");
}

void TestJsonDoc::loneHalfEscapeReadsAsTheSubstitute()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, firstText);
    QFETCH(QByteArray, written);
    QString error;
    const auto v = JsonValue::parse(json, &error);
    QVERIFY2(v, qPrintable(error));
    // members().front() needs a non-empty object; every row here is an object with at least one
    // member.
    QCOMPARE(v->members().front().value.text(), firstText);
    QCOMPARE(v->toJson(), written);
    // What is written back reads as it is, without mending.
    const auto again = JsonValue::parse(written);
    QVERIFY(again);
    // Reparsing the written text must give an equal tree: the '?' is now plain text and needs no
    // further mending.
    QVERIFY(*again == *v);
    // The same through the text form the settings readers use.
    const auto fromText = JsonValue::parse(QString::fromLatin1(json));
    QVERIFY(fromText);
    QVERIFY(*fromText == *v);
}

// A lone half does not excuse any other fault: such a text is refused, and the message
// is the one about the text as it stands.
void TestJsonDoc::loneHalfBesideOtherDamageIsRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("firstFault");
    // firstFault is a substring the error must contain. For damage after a lone half the message
    // still names the surrogate, the first fault in the text as written. An empty string is
    // contained in any message, so those rows only require some error.
    QTest::addRow("trailing comma after it") << QByteArray(R"({"k":"1234567\uD83D",})") << "surrogate";
    QTest::addRow("cut short after it") << QByteArray(R"({"k":"1234567\uD83D)") << "surrogate";
    QTest::addRow("bad escape after it") << QByteArray(R"({"k":"\uD83D\x"})") << "surrogate";
    QTest::addRow("escape cut short") << QByteArray(R"({"k":"\uD83"})") << QString();
    QTest::addRow("escape outside a string") << QByteArray(R"({"k":\uD83D})") << QString();
}

void TestJsonDoc::loneHalfBesideOtherDamageIsRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, firstFault);
    QString error;
    QVERIFY(!JsonValue::parse(json, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(firstFault), qPrintable(error));
}

void TestJsonDoc::setMovesTheKeyToTheEndAndRemovesEveryPair()
{
    JsonValue o = JsonValue::object();
    o.append(QStringLiteral("a"), JsonValue::number(QStringLiteral("1")));
    o.append(QStringLiteral("b"), JsonValue::string(QStringLiteral("x")));
    o.append(QStringLiteral("a"), JsonValue::string(QStringLiteral("shadow")));
    o.append(QStringLiteral("c"), JsonValue::boolean(false));
    // set drops every member named "a", including the duplicate append added, and puts the single
    // new one last; append alone keeps duplicates.
    o.set(QStringLiteral("a"), JsonValue::string(QStringLiteral("3")));
    QCOMPARE(o.toJson(), QByteArray(R"({"b":"x","c":false,"a":"3"})"));
    // Removing a name that is absent returns 0.
    QCOMPARE(o.remove(QStringLiteral("zz")), 0);
}

void TestJsonDoc::roundTripKeepsTheText()
{
    // Covers an escaped name, an empty array and object, all three literals and a negative
    // fraction with exponent, written back byte for byte.
    const QByteArray json = R"({"company":{"name":"\u0422 \/","n":[],"o":{}},"x":[true,false,null,-0.5e-3]})";
    const auto v = JsonValue::parse(json);
    QVERIFY(v);
    QCOMPARE(v->toJson(), json);
    // The written text keeps the escapes, while text() gives the decoded string.
    QCOMPARE(v->find(QStringLiteral("company"))->find(QStringLiteral("name"))->text(), QStringLiteral("Т /"));
}

void TestJsonDoc::onlyTheKeptMembersAreBuilt_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("keep");     // a member's name, or "#0" for the first member
    QTest::addColumn<QByteArray>("result"); // "-" when the text is refused
    // Twice the value bound of padding: such a member alone would be refused, so the rows using it
    // show that unkept members do not count against the bound.
    const QByteArray zeros = hugeanswers::jsonArrayOf(2 * JsonMaxValues, "0");
    QTest::addRow("the named member") << QByteArray(R"({"a":1,"eur":"1.9","b":[2]})") << "eur" << QByteArray(R"({"eur":"1.9"})");
    QTest::addRow("first of a repeated name") << QByteArray(R"({"eur":"1","eur":"2"})") << "eur" << QByteArray(R"({"eur":"1"})");
    QTest::addRow("no such member") << QByteArray(R"({"usd":"1"})") << "eur" << QByteArray("{}");
    // The kept member is built whole and follows the duplicate rule itself: its second "a" is
    // dropped.
    QTest::addRow("the kept member whole") << QByteArray(R"({"m":{"a":[1,{"b":2}],"a":3}})") << "m"
                                           << QByteArray(R"({"m":{"a":[1,{"b":2}]}})");
    // The predicate gets each top-level member's position and name; "#0" keeps by position.
    QTest::addRow("the first member") << QByteArray(R"({"x":{"s":"1"},"y":{"s":"2"}})") << "#0" << QByteArray(R"({"x":{"s":"1"}})");
    QTest::addRow("padding before, past the value bound")
        << QByteArray(R"({"pad":)" + zeros + R"(,"eur":"1.9"})") << "eur" << QByteArray(R"({"eur":"1.9"})");
    QTest::addRow("padding after, past the value bound")
        << QByteArray(R"({"eur":"1.9","pad":)" + hugeanswers::jsonArrayOf(2 * JsonMaxValues, "[]") + "}") << "eur" << QByteArray(R"({"eur":"1.9"})");
    // A top-level array has no members to choose from, so it is read whole.
    QTest::addRow("an array is read whole") << QByteArray(R"([{"eur":1,"usd":2}])") << "eur" << QByteArray(R"([{"eur":1,"usd":2}])");
    // What is not built is still checked.
    QTest::addRow("damaged padding") << QByteArray(R"({"eur":"1.9","pad":[0,]})") << "eur" << QByteArray("-");
    // JsonMaxDepth arrays inside the top-level object make one level too many, and the text is
    // refused even though that member is not built.
    QTest::addRow("padding too deep")
        << QByteArray(R"({"eur":"1.9","pad":)" + nested(JsonMaxDepth, "[", "", "]") + "}") << "eur" << QByteArray("-");
    // The value bound still applies inside a kept member.
    QTest::addRow("the kept member past the value bound") << QByteArray(R"({"eur":)" + zeros + "}") << "eur" << QByteArray("-");
}

void TestJsonDoc::onlyTheKeptMembersAreBuilt()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, keep);
    QFETCH(QByteArray, result);
    const std::optional<JsonValue> v = JsonValue::parseMembers(json, [&keep](qsizetype position, const QString &name) {
        // For "#0" only position 0 is kept; otherwise a member is kept when its name equals keep.
        return keep == QLatin1String("#0") ? position == 0 : name == keep;
    });
    // A refused text yields no value, shown as "-" so one column covers both outcomes.
    QCOMPARE(v ? v->toJson() : QByteArray("-"), result);
}

void TestJsonDoc::textsOfManyValuesCostLittle_data()
{
    QTest::addColumn<QByteArray>("json");
    // read says whether parse must succeed: the large rows pass the value bound and must be
    // refused without building their tree, while the last row fits and must be read.
    QTest::addColumn<bool>("read");
    // Some 8 MB each, the largest answer the program reads: built whole, each would take
    // some 400 MB.
    QTest::addRow("zeros") << hugeanswers::jsonArrayOf(4'000'000, "0") << false;
    QTest::addRow("empty arrays") << hugeanswers::jsonArrayOf(2'700'000, "[]") << false;
    QTest::addRow("empty objects in an object")
        << QByteArray("{\"a\":" + hugeanswers::jsonArrayOf(2'700'000, "{}") + "}") << false;
    // Distinct names within the bound: read in time with the text, not its square.
    QTest::addRow("members of distinct names") << objectOf(JsonMaxValues - 1) << true;
}

void TestJsonDoc::textsOfManyValuesCostLittle()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, read);
    bool parsed = false;
    QElapsedTimer clock;
    clock.start();
    // The clock and the memory measure span the same parse; growth is in bytes, as the KiB
    // conversions below show.
    const qint64 growth = peakmemory::peakGrowth([&] { parsed = JsonValue::parse(json).has_value(); });
    QCOMPARE(parsed, read);
    // The 5000 ms limit is what catches a cost that grows with the square of the text in the
    // distinct-names row.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    qInfo("peak growth: %lld KiB", growth / 1024);
    // The 64 MiB bound (64 << 20 bytes) is checked only where peakmemory reports its measure as
    // meaningful; otherwise the growth is only logged.
    if (peakmemory::meaningful())
        QVERIFY2(growth >= 0 && growth < (qint64(64) << 20), qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)));
}

// QTEST_APPLESS_MAIN runs the tests without creating a Qt application object.
QTEST_APPLESS_MAIN(TestJsonDoc)
#include "test_jsondoc.moc"

void TestJsonDoc::deepestAllowedNestingRoundTrips()
{
    // Each step opens an object and an array: JsonMaxDepth levels in all.
    const QByteArray text = nested(JsonMaxDepth / 2, "{\"a\":[", "1", "]}");
    // JsonMaxDepth / 2 steps of two levels each: for a bound of 4 the text is {"a":[{"a":[1]}]},
    // the deepest text accepted.
    const auto v = JsonValue::parse(text);
    QVERIFY(v);
    QCOMPARE(v->toJson(), text);
    // Copying and comparing a tree of the greatest depth must also work.
    const JsonValue copy = *v;
    QVERIFY(copy == *v);
}
