/*
 * Checks the number, price, date and key-filter routines under a pinned Bulgarian locale, whose
 * decimal separator is the comma seen in every expected string. Each data-driven test pairs a
 * *_data method, which adds named rows, with a test method that fetches them by column name. init
 * calls ResetGlobals before every test function, so the tests that set AppFormatSettings or
 * SystemOptions start from the same state. Rounding is checked both as text and as a number, in
 * half-away-from-zero and half-to-even modes. Failed parses must show up either as a thrown
 * std::invalid_argument or as a false return.
 */
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/testlocale.h"

#include <QtTest>
#include <cfenv>
#include <stdexcept>

class TestFormatting : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any test function, so every expected string can use the comma as decimal
    // separator.
    void initTestCase() { pinBulgarianLocale(); }
    // Runs before each test function, so the digit options changed in
    // formattersUseTheirDigitOptions and the currency suffix set in priceRoutines start over each
    // time.
    void init() { ResetGlobals(); }

    void roundsHalvesAwayFromZero_data();
    void roundsHalvesAwayFromZero();
    void roundToDigitsHalfEven_data();
    void roundToDigitsHalfEven();
    void formattersUseTheirDigitOptions();
    void leavesFloatingPointRoundingModeAlone();

    void priceRoutines_data();
    void priceRoutines();
    void priceRoutinesRejectBadText_data();
    void priceRoutinesRejectBadText();

    void parsesNumbers_data();
    void parsesNumbers();
    void parsesDates_data();
    void parsesDates();

    void smallTextRoutines();

    void filterDigitKey_data();
    void filterDigitKey();
    void filterNumericKey_data();
    void filterNumericKey();
    void validatePastedNumber_data();
    void validatePastedNumber();
};

// Rows state the decimal number as written: 1.005, 0.285 and -2.675 lie just below their half in
// binary, yet they must still round up in magnitude. Computed values such as 1.15 * 3
// (3.4499999999999997) and 0.575 * 100 (57.49999999999999) must round as 3.45 and 57.5 would.
void TestFormatting::roundsHalvesAwayFromZero_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::addRow("0 digits, half") << 0 << 0.5 << "1";
    QTest::addRow("0 digits, negative half") << 0 << -0.5 << "-1";
    QTest::addRow("0 digits, 2.5 not to even") << 0 << 2.5 << "3";
    QTest::addRow("0 digits, carries into a new digit") << 0 << 99.5 << "100";
    // A negative value that rounds to zero must print without a minus sign. The same holds for
    // -0.0 and -0.004 at two digits.
    QTest::addRow("0 digits, small negative is plain zero") << 0 << -0.4 << "0";
    QTest::addRow("2 digits, 0.125") << 2 << 0.125 << "0,13";
    QTest::addRow("2 digits, -0.125") << 2 << -0.125 << "-0,13";
    QTest::addRow("2 digits, 1.045 as written") << 2 << 1.045 << "1,05";
    QTest::addRow("2 digits, -1.045 as written") << 2 << -1.045 << "-1,05";
    QTest::addRow("2 digits, 1.005 as written") << 2 << 1.005 << "1,01";
    QTest::addRow("2 digits, 0.285 as written") << 2 << 0.285 << "0,29";
    QTest::addRow("2 digits, -0.285 as written") << 2 << -0.285 << "-0,29";
    QTest::addRow("2 digits, 9.995 carries") << 2 << 9.995 << "10,00";
    QTest::addRow("2 digits, below half") << 2 << 0.124999 << "0,12";
    QTest::addRow("2 digits, zero") << 2 << 0.0 << "0,00";
    QTest::addRow("2 digits, negative zero") << 2 << -0.0 << "0,00";
    QTest::addRow("2 digits, tiny negative never -0,00") << 2 << -0.004 << "0,00";
    QTest::addRow("2 digits, negative half cent") << 2 << -0.005 << "-0,01";
    // 0.1 + 0.2 is 0.30000000000000004 in binary; the residue must not show in the text.
    QTest::addRow("2 digits, sum with binary residue") << 2 << (0.1 + 0.2) << "0,30";
    QTest::addRow("1 digit, computed 1.15 * 3") << 1 << 1.15 * 3 << "3,5";
    QTest::addRow("0 digits, computed 0.575 * 100") << 0 << 0.575 * 100 << "58";
    QTest::addRow("2 digits, computed 1.1 * 1.1") << 2 << 1.1 * 1.1 << "1,21";
    QTest::addRow("2 digits, computed -2.675 * 1") << 2 << -2.675 * 1 << "-2,68";
    QTest::addRow("2 digits, tiny value") << 2 << 1e-300 << "0,00";
    // Large values print with no group separator, so the text can be parsed back by ParseNumber,
    // which rejects group separators.
    QTest::addRow("2 digits, no group separator") << 2 << 1234567.891 << "1234567,89";
    QTest::addRow("2 digits, pads decimals") << 2 << 7.0 << "7,00";
    QTest::addRow("3 digits, half") << 3 << 1.0005 << "1,001";
    QTest::addRow("3 digits, negative half") << 3 << -1.0005 << "-1,001";
    QTest::addRow("3 digits, 2.0015") << 3 << 2.0015 << "2,002";
    QTest::addRow("6 digits, half") << 6 << 0.0000005 << "0,000001";
    QTest::addRow("6 digits, negative half") << 6 << -0.0000005 << "-0,000001";
    QTest::addRow("6 digits, 1.2345675") << 6 << 1.2345675 << "1,234568";
    // 12 / 1.2 must come out as exactly 10 at six digits, with no trailing residue digit.
    QTest::addRow("6 digits, net price 12/1.2") << 6 << 12 / 1.2 << "10,000000";
}

// One table checks three routines. The text from FormatFloatDigits is the reference for the
// others.
void TestFormatting::roundsHalvesAwayFromZero()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(QString, expected);

    QCOMPARE(FormatFloatDigits(digits, value), expected);
    // The numeric routine agrees with the text.
    QString asC = expected;
    asC.replace(QLatin1Char(','), QLatin1Char('.'));
    QCOMPARE(RoundToDigits(digits, true, value), asC.toDouble());
    // FormatTwoDecimals is compared only on the rows with two digits, since it has no digit
    // argument.
    if (digits == 2)
        QCOMPARE(FormatTwoDecimals(value), expected);
}

// Half-to-even rows: 0.125 goes down to 0.12 because 2 is even, and 0.135 goes up to 0.14 because
// 4 is even. A value above the half, such as 0.1251, always goes up.
void TestFormatting::roundToDigitsHalfEven_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::addRow("0.125 to even") << 2 << 0.125 << 0.12;
    QTest::addRow("0.135 to even") << 2 << 0.135 << 0.14;
    QTest::addRow("-0.125 to even") << 2 << -0.125 << -0.12;
    QTest::addRow("2.5 to even") << 0 << 2.5 << 2.0;
    QTest::addRow("above half rounds up") << 2 << 0.1251 << 0.13;
}

void TestFormatting::roundToDigitsHalfEven()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    // With false, RoundToDigits rounds halves to even, unlike the text formatters.
    QCOMPARE(RoundToDigits(digits, false, value), expected);
}

// A digit count of -1 makes FormatFloatDigits take AppFormatSettings.CurrencyDecimals. For
// example, 1.2345 at 3 digits gives 1,235, and 12.5 at 0 digits gives 13, away from zero. Each
// named formatter reads its own SystemOptions field.
void TestFormatting::formattersUseTheirDigitOptions()
{
    AppFormatSettings.CurrencyDecimals = 3;
    QCOMPARE(FormatFloatDigits(-1, 1.2345), QStringLiteral("1,235"));
    AppFormatSettings.CurrencyDecimals = 0;
    QCOMPARE(FormatFloatDigits(-1, 12.5), QStringLiteral("13"));

    SystemOptions.PriceDecimalsForPrint = 6;
    QCOMPARE(FormatPriceForPrint(10.9 / 1.09), QStringLiteral("10,000000"));
    SystemOptions.CurrencyRowTotalDecimals = 3;
    QCOMPARE(FormatRowTotal(-2.0005), QStringLiteral("-2,001"));
    SystemOptions.QuantityDecimals = 0;
    // With QuantityDecimals at 0, 1.5 gives 2. With 3 it gives 2,500, padded rather than rounded.
    QCOMPARE(FormatQuantity(1.5), QStringLiteral("2"));
    SystemOptions.QuantityDecimals = 3;
    QCOMPARE(FormatQuantity(2.5), QStringLiteral("2,500"));
}

// Formatting many values must leave the FPU rounding mode at round-to-nearest. The check assumes
// that mode was in force when the test began.
void TestFormatting::leavesFloatingPointRoundingModeAlone()
{
    for (int i = 0; i < 10; ++i)
        FormatFloatDigits(2, 0.285 * i);
    QCOMPARE(std::fegetround(), FE_TONEAREST);
}

// Each row names the routine to call. For PriceWithoutVAT, 12 / 1.2 = 10 and 10.9 / 1.09 = 10, and
// a VAT of 0 is treated as 20. The EURToBGN rows equal 10 × 1.95583 = 19.5583 and 1 × 1.95583,
// both rounded to cents. The hint multiplies: 10.5 × 1.09 = 11.445, which rounds away from zero to
// 11,45. A VAT of zero or less gives an empty hint.
void TestFormatting::priceRoutines_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("vat");
    QTest::addColumn<QString>("expected");

    QTest::addRow("without VAT, 0 %% counts as 20 %%") << "PriceWithoutVAT" << "12" << 0.0 << "10,00";
    QTest::addRow("without VAT, 20 %%") << "PriceWithoutVAT" << "12" << 20.0 << "10,00";
    QTest::addRow("without VAT, 9 %%") << "PriceWithoutVAT" << "10,9" << 9.0 << "10,00";
    QTest::addRow("EUR to BGN") << "EURToBGN" << "10" << 0.0 << "19,56";
    QTest::addRow("EUR to BGN, blanks around") << "EURToBGN" << " 1 " << 0.0 << "1,96";
    // A dash or a blank price counts as zero in the hint, while PriceWithoutVAT throws on a blank.
    QTest::addRow("hint, dash is zero") << "VATPriceHint" << "-" << 20.0 << "Цената + ДДС 20,00 % е 0,00 лв.";
    QTest::addRow("hint, blank is zero") << "VATPriceHint" << "  " << 20.0 << "Цената + ДДС 20,00 % е 0,00 лв.";
    QTest::addRow("hint, price") << "VATPriceHint" << "10,5" << 9.0 << "Цената + ДДС 9,00 % е 11,45 лв.";
    QTest::addRow("hint, no VAT") << "VATPriceHint" << "10" << 0.0 << "";
    QTest::addRow("hint, negative VAT") << "VATPriceHint" << "10" << -1.0 << "";
}

void TestFormatting::priceRoutines()
{
    QFETCH(QString, routine);
    QFETCH(QString, price);
    QFETCH(double, vat);
    QFETCH(QString, expected);
    // The hint ends with this suffix. init resets it before the next test.
    SystemOptions.CurrencySufix = QStringLiteral("лв.");

    QString got;
    if (routine == QLatin1String("PriceWithoutVAT"))
        got = PriceWithoutVAT(price, vat);
    else if (routine == QLatin1String("EURToBGN"))
        got = EURToBGN(price);
    else
        got = VATPriceHint(price, vat);
    QCOMPARE(got, expected);
}

// Each text is refused by all three price routines. A point is not the decimal separator in this
// locale, and a blank used as a group separator is not accepted.
void TestFormatting::priceRoutinesRejectBadText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("letters") << "abc";
    QTest::addRow("point on a comma system") << "12.5";
    QTest::addRow("group separator") << "1 234,5";
}

void TestFormatting::priceRoutinesRejectBadText()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PriceWithoutVAT(text, 20));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EURToBGN(text));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, VATPriceHint(text, 20));
    // A blank is no price for the conversions that need one.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PriceWithoutVAT(QString(), 20));
}

// The ok column drives three routines at once: TryParseNumber's result, IsNumber's result, and
// whether ParseNumber throws. Blanks around the number are trimmed. Group separators, including a
// no-break space, are rejected, and so are inf and nan, which some parsers accept.
void TestFormatting::parsesNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addRow("decimal comma") << "12,5" << true << 12.5;
    QTest::addRow("blanks around") << " 12,5 " << true << 12.5;
    QTest::addRow("negative") << "-0,75" << true << -0.75;
    QTest::addRow("whole") << "42" << true << 42.0;
    QTest::addRow("point is not the separator") << "12.5" << false << 0.0;
    QTest::addRow("blank group separator") << "1 234,5" << false << 0.0;
    QTest::addRow("no-break group separator") << QStringLiteral("1\u00a0234,5") << false << 0.0;
    QTest::addRow("empty") << "" << false << 0.0;
    QTest::addRow("lone minus") << "-" << false << 0.0;
    QTest::addRow("letters") << "abc" << false << 0.0;
    QTest::addRow("infinity") << "inf" << false << 0.0;
    QTest::addRow("not a number") << "nan" << false << 0.0;
}

void TestFormatting::parsesNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);

    // got starts at -1 so a stale zero cannot pass. It is checked only when parsing succeeds.
    double got = -1;
    QCOMPARE(TryParseNumber(text, got), ok);
    QCOMPARE(IsNumber(text), ok);
    if (ok) {
        QCOMPARE(got, value);
        QCOMPARE(ParseNumber(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseNumber(text));
    }
}

void TestFormatting::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: the text must be rejected
    QTest::addRow("full") << "05.03.2024" << QDate(2024, 3, 5);
    QTest::addRow("no leading zeros") << "5.3.2024" << QDate(2024, 3, 5);
    QTest::addRow("two-digit year") << "5.3.24" << QDate(2024, 3, 5);
    QTest::addRow("blanks around") << " 31.12.2025 " << QDate(2025, 12, 31);
    QTest::addRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::addRow("no leap day") << "29.02.2023" << QDate();
    QTest::addRow("day 31 in April") << "31.04.2024" << QDate();
    QTest::addRow("month 13") << "01.13.2024" << QDate();
    QTest::addRow("ISO form") << "2024-03-05" << QDate();
    QTest::addRow("letters") << "aa.bb.cccc" << QDate();
    QTest::addRow("empty") << "" << QDate();
    QTest::addRow("two parts") << "05.03" << QDate();
}

void TestFormatting::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // An invalid expected date marks a row that both ParseDate (by throwing) and TryParseDate (by
    // returning false) must reject.
    if (expected.isValid()) {
        QCOMPARE(ParseDate(text), expected);
    } else {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseDate(text));
        QDate d;
        QVERIFY(!TryParseDate(text, d));
    }
}

void TestFormatting::smallTextRoutines()
{
    // The empty string counts as all digits. Blanks around the digits are ignored, but a blank
    // between them is not.
    QVERIFY(IsAllDigits(QString()));
    QVERIFY(IsAllDigits(QStringLiteral(" 12 ")));
    QVERIFY(!IsAllDigits(QStringLiteral("1 2")));
    QVERIFY(!IsAllDigits(QStringLiteral("12a")));
    // Only ASCII 0-9 count, even though QChar::isDigit accepts other scripts' digits.
    QVERIFY(!IsAllDigits(QStringLiteral("\u0663"))); // an Arabic-Indic digit is no digit here

    QCOMPARE(PadLeft(QStringLiteral("123"), 7, QStringLiteral("0")), QStringLiteral("0000123"));
    // PadLeft never truncates: a string longer than the width comes back unchanged.
    QCOMPARE(PadLeft(QStringLiteral("12345678"), 7, QStringLiteral("0")), QStringLiteral("12345678"));
    QCOMPARE(RepeatString(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    QCOMPARE(RepeatString(QStringLiteral("ab"), 0), QString());
    // A count of zero or below gives an empty string rather than failing.
    QCOMPARE(RepeatString(QStringLiteral("ab"), -2), QString());
}

// FilterDigitKey clears the key to QChar(0) unless it is a digit or one of the editing control
// codes listed. Those codes are 8 (Backspace), 22 (Ctrl+V), 24 (Ctrl+X) and 26 (Ctrl+Z). Ctrl+C
// (3) is cleared here, though FilterNumericKey keeps it.
void TestFormatting::filterDigitKey_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("kept");
    QTest::addRow("digit") << QChar('7') << true;
    QTest::addRow("backspace") << QChar(8) << true;
    QTest::addRow("ctrl+v") << QChar(22) << true;
    QTest::addRow("ctrl+x") << QChar(24) << true;
    QTest::addRow("ctrl+z") << QChar(26) << true;
    QTest::addRow("ctrl+c") << QChar(3) << false;
    QTest::addRow("letter") << QChar('a') << false;
    QTest::addRow("comma") << QChar(',') << false;
    QTest::addRow("minus") << QChar('-') << false;
}

void TestFormatting::filterDigitKey()
{
    QFETCH(QChar, key);
    QFETCH(bool, kept);
    QChar k = key;
    FilterDigitKey(k);
    QCOMPARE(k, kept ? key : QChar(0));
}

// FilterNumericKey looks at the field's current text. A point is turned into the comma separator,
// and any separator is swallowed once the text already has a comma. A minus passes, while a plus
// or a letter is cleared to QChar(0).
void TestFormatting::filterNumericKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QChar>("expected");
    QTest::addRow("point becomes comma") << "12" << QChar('.') << QChar(',');
    QTest::addRow("comma stays") << "12" << QChar(',') << QChar(',');
    QTest::addRow("second comma swallowed") << "1,2" << QChar(',') << QChar(0);
    QTest::addRow("point after comma swallowed") << "1,2" << QChar('.') << QChar(0);
    QTest::addRow("digit") << "1,2" << QChar('5') << QChar('5');
    QTest::addRow("minus") << "" << QChar('-') << QChar('-');
    QTest::addRow("plus swallowed") << "" << QChar('+') << QChar(0);
    QTest::addRow("letter swallowed") << "" << QChar('e') << QChar(0);
    QTest::addRow("ctrl+c kept") << "1" << QChar(3) << QChar(3);
    QTest::addRow("backspace kept") << "1" << QChar(8) << QChar(8);
}

void TestFormatting::filterNumericKey()
{
    QFETCH(QString, text);
    QFETCH(QChar, key);
    QFETCH(QChar, expected);
    FilterNumericKey(text, key);
    QCOMPARE(key, expected);
}

// The third argument passed to ValidatePastedNumber is 2. Blanks are removed and a point becomes a
// comma, so "1 234.5" gives "1234,5", and "12,3456" comes back as "12,345". Text that is not a
// number gives back `previous`, even when that is empty, and posts one message. A lone minus or an
// empty text passes without a message.
void TestFormatting::validatePastedNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("message");
    QTest::addRow("too many decimals lose one") << "12,3456" << "0" << "12,345" << false;
    QTest::addRow("blanks and point") << "1 234.5" << "0" << "1234,5" << false;
    QTest::addRow("not a number") << "abc" << "0" << "0" << true;
    QTest::addRow("not a number, empty fallback") << "12a" << "" << "" << true;
    QTest::addRow("lone minus") << "-" << "0" << "-" << false;
    QTest::addRow("empty") << "" << "1" << "" << false;
    QTest::addRow("trimmed") << " 7 " << "1" << "7" << false;
    QTest::addRow("exact decimals") << "0,25" << "0" << "0,25" << false;
}

void TestFormatting::validatePastedNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, previous);
    QFETCH(QString, expected);
    QFETCH(bool, message);
    // The sink records the messages the routine posts, so the test can count them instead of
    // showing a dialog.
    RecordingMessageSink sink;
    QCOMPARE(ValidatePastedNumber(text, previous, 2), expected);
    QCOMPARE(sink.messages,
             message ? QStringList{QStringLiteral("Опитвате се да поставите невалидна стойност!")}
                     : QStringList());
}

QTEST_GUILESS_MAIN(TestFormatting)
#include "test_formatting.moc"
