/*
 * Checks how document totals are worked out and shown: line-total captions, VAT rate parsing,
 * net/VAT/total sums, VAT correction, the null-VAT note and the factor for converting prices
 * between print currencies. Every case is data-driven, with a _data table feeding QFETCH/QTEST,
 * and runs under a pinned Bulgarian locale, so captions use comma decimals. The row-total digits
 * and system language are global options that a test sets before calling the code. Each test gets
 * a fresh temporary data folder from init, which cleanup drops.
 */
#include "document/totals.h"
#include "foundation/formatting.h"
#include "foundation/options.h"

#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QTest>

#include <optional>

using Fixings = std::array<QString, 18>;
// Registers TotalsCaptions so it can be a data-table column and be fetched with QTEST.
Q_DECLARE_METATYPE(TotalsCaptions)

// Shown by QCOMPARE when captions differ.
char *toString(const TotalsCaptions &t)
{
    // QTest prints this on a failed QCOMPARE and frees the char buffer that QTest::toString
    // allocates; all three captions are joined so a mismatch shows every field at once.
    return QTest::toString(QStringLiteral("net %1, VAT %2, total %3").arg(t.net, t.vat, t.total));
}

namespace {

// Converts a price the way the window does on a change of print currency.
QString convert(double price, int newIndex, int oldIndex, const Fixings &fixings)
{
    // The factor is optional: an empty result means no usable rate, shown as "none".
    // QString::number with 'f' ignores the locale, so converted values always use a point and six
    // decimals.
    const auto factor = PrintCurrencyFactor(newIndex, oldIndex, fixings);
    return factor ? QString::number(price * *factor, 'f', 6) : QStringLiteral("none");
}
} // namespace

class TestTotals : public QObject {
    Q_OBJECT
private slots:
    // Pinned once for the whole run, so parsing and formatting use comma decimals as the tables
    // expect.
    void initTestCase() { pinBulgarianLocale(); }
    // Runs before each test so no test sees files or zero texts left by another.
    void init()
    {
        m_folder.emplace();
        BuildZeroTexts();
    }
    // Resetting the optional destroys the folder made in init, so the next test starts with a new
    // one.
    void cleanup() { m_folder.reset(); }

    void lineTotal_data();
    void lineTotal();
    void vatRateValue_data();
    void vatRateValue();
    void totals_data();
    void totals();
    void vatCorrection_data();
    void vatCorrection();
    void nullVatNote_data();
    void nullVatNote();
    void printCurrencyFactor_data();
    void printCurrencyFactor();
    void printCurrencyRoundTrip_data();
    void printCurrencyRoundTrip();
    void unusableFixingSaysWhy();

private:
    // Held in an optional so init can build it and cleanup can destroy it, instead of it living as
    // long as the test object.
    std::optional<TempDataFolder> m_folder;
};

void TestTotals::lineTotal_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("caption");
    // 10 × 3 = 30, less 10 % gives 27,00.
    QTest::addRow("3 × 10 less 10 %%") << 10.0 << 10.0 << 3.0 << 2 << "27,00";
    // A quantity of 0 is priced as one unit.
    QTest::addRow("quantity 0 counts as the unit price") << 10.0 << 0.0 << 0.0 << 2 << "10,00";
    QTest::addRow("quantity 0 with a discount") << 10.0 << 10.0 << 0.0 << 2 << "9,00";
    // 0,375 × 3 = 1,125 rounds half up to 1,13.
    QTest::addRow("half rounds up") << 0.375 << 0.0 << 3.0 << 2 << "1,13";
    QTest::addRow("negative half rounds away from zero") << 0.125 << 0.0 << -1.0 << 2 << "-0,13";
    // 1.005 is stored just below 1.005 in binary, yet the expected 1,01 shows that rounding works
    // on the decimal value.
    QTest::addRow("decimal half that binary misses") << 1.005 << 0.0 << 1.0 << 2 << "1,01";
    QTest::addRow("no row-total digits") << 2.5 << 0.0 << 1.0 << 0 << "3";
    QTest::addRow("three row-total digits") << 1.2345 << 0.0 << 1.0 << 3 << "1,235";
    QTest::addRow("full discount") << 10.0 << 100.0 << 2.0 << 2 << "0,00";
    // 30 × (1 − 0,33333) = 20,0001, shown as 20,00.
    QTest::addRow("odd discount") << 10.0 << 33.333 << 3.0 << 2 << "20,00";
    // 12,99 × 1,5 = 19,485 rounds to 19,49.
    QTest::addRow("fractional quantity") << 12.99 << 0.0 << 1.5 << 2 << "19,49";
}

void TestTotals::lineTotal()
{
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(double, quantity);
    QFETCH(int, digits);
    // The digit count is a global option, so each row sets it and the row order does not matter.
    SystemOptions.CurrencyRowTotalDecimals = digits;
    QTEST(LineTotalCaption(price, discount, quantity), "caption");
}

void TestTotals::vatRateValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // -1: no rate
    QTest::addRow("whole rate") << "20" << 20.0;
    QTest::addRow("zero") << "0" << 0.0;
    // A point is accepted even though the pinned locale uses a comma.
    QTest::addRow("fractional with a point under a comma locale") << "2.1" << 2.1;
    QTest::addRow("25.5") << "25.5" << 25.5;
    // Empty, non-numeric and negative texts all give no rate.
    QTest::addRow("empty") << "" << -1.0;
    QTest::addRow("text") << "abc" << -1.0;
    QTest::addRow("negative") << "-5" << -1.0;
}

void TestTotals::vatRateValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const auto rate = VatRateValue(text);
    // value_or maps "no rate" onto the -1 used in the table.
    QCOMPARE(rate.value_or(-1.0), value);
}

void TestTotals::totals_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("pricesWithVAT");
    QTest::addColumn<TotalsCaptions>("expected");
    // The captions are summed, so 60,00 + 40,00 gives a base of 100,00.
    const QStringList hundred{"60,00", "40,00"};
    QTest::addRow("20 %%, net prices") << hundred << "20" << false << TotalsCaptions{"100,00", "20,00", "120,00"};
    // Gross prices: net = 100 / 1,2 = 83,333, shown as 83,33; VAT is the 16,67 left over, so the
    // parts add up to the total.
    QTest::addRow("20 %%, gross prices") << hundred << "20" << true << TotalsCaptions{"83,33", "16,67", "100,00"};
    // 6,50 × 9 % = 0,585 rounds to 0,59, so the total is 7,09.
    QTest::addRow("9 %% of 6.50") << QStringList{"6,50"} << "9" << false << TotalsCaptions{"6,50", "0,59", "7,09"};
    // 100 / 1,09 = 91,743 gives 91,74 net and 8,26 VAT.
    QTest::addRow("9 %%, gross prices") << hundred << "9" << true << TotalsCaptions{"91,74", "8,26", "100,00"};
    // 1,05 / 1,2 = 0,875 rounds to 0,88 net, leaving 0,17 VAT.
    QTest::addRow("gross 1.05 at 20 %%") << QStringList{"1,05"} << "20" << true << TotalsCaptions{"0,88", "0,17", "1,05"};
    QTest::addRow("0 %%, net prices") << hundred << "0" << false << TotalsCaptions{"100,00", "0,00", "100,00"};
    QTest::addRow("0 %%, gross prices") << hundred << "0" << true << TotalsCaptions{"100,00", "0,00", "100,00"};
    QTest::addRow("2.1 %%, net prices") << hundred << "2.1" << false << TotalsCaptions{"100,00", "2,10", "102,10"};
    QTest::addRow("13.5 %%, gross prices") << QStringList{"113,50"} << "13.5" << true << TotalsCaptions{"100,00", "13,50", "113,50"};
    // VAT is taken from the sum of the captions as shown: 2,26 × 20 % = 0,452, which gives 0,45
    // and a total of 2,71.
    QTest::addRow("rounded line totals add up as shown") << QStringList{"1,13", "1,13"} << "20" << false << TotalsCaptions{"2,26", "0,45", "2,71"};
    // 1,125 + 1,125 = 2,25 is exact, and the result is shown with two digits.
    QTest::addRow("three-digit line totals") << QStringList{"1,125", "1,125"} << "20" << false << TotalsCaptions{"2,25", "0,45", "2,70"};
    // Captions that do not parse, including the empty one, add zero instead of failing.
    QTest::addRow("a caption that is no number adds nothing") << QStringList{"abc", "10,00", ""} << "20" << false << TotalsCaptions{"10,00", "2,00", "12,00"};
    QTest::addRow("no rows") << QStringList{} << "20" << false << TotalsCaptions{"0,00", "0,00", "0,00"};
    // Credit rows keep their negative sign through VAT and total.
    QTest::addRow("credit rows") << QStringList{"-10,00"} << "20" << false << TotalsCaptions{"-10,00", "-2,00", "-12,00"};
}

void TestTotals::totals()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, rate);
    QFETCH(bool, pricesWithVAT);
    QTEST(ComputeTotals(lines, rate, pricesWithVAT), "expected");
}

void TestTotals::vatCorrection_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("delta");
    QTest::addColumn<TotalsCaptions>("expected");
    // The correction moves VAT by the delta and the total with it, while net stays unchanged.
    QTest::addRow("up") << "20" << 0.01 << TotalsCaptions{"100,00", "20,01", "120,01"};
    QTest::addRow("down") << "20" << -0.01 << TotalsCaptions{"100,00", "19,99", "119,99"};
    // A fractional rate still allows the correction, and it is applied to the VAT caption as
    // given.
    QTest::addRow("fractional rate") << "2.1" << 0.01 << TotalsCaptions{"100,00", "20,01", "120,01"};
    // At 0 % the captions come back unchanged.
    QTest::addRow("no VAT to correct at 0 %%") << "0" << 0.01 << TotalsCaptions{"100,00", "20,00", "120,00"};
}

void TestTotals::vatCorrection()
{
    QFETCH(QString, rate);
    QFETCH(double, delta);
    // Every row starts from the same 100,00 / 20,00 / 120,00 captions.
    QTEST(CorrectVat(TotalsCaptions{"100,00", "20,00", "120,00"}, rate, delta), "expected");
}

void TestTotals::nullVatNote_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("note");
    // An empty setting falls back to the built-in basis text.
    QTest::addRow("built-in basis") << "" << "Неначислен ДДС съгласно чл.113 ал.9 от ЗДДС";
    QTest::addRow("own basis") << "чл.86 от ЗДДС" << "чл.86 от ЗДДС";
    QTest::addRow("exactly 200 characters stay") << QString(200, QChar(u'я')) << QString(200, QChar(u'я'));
    // Longer text is cut to 197 characters plus "...", so the note is exactly 200.
    QTest::addRow("201 characters are cut") << QString(201, QChar(u'я')) << QString(197, QChar(u'я')) + "...";
    QTest::addRow("250 characters are cut") << QString(250, QChar(u'x')) << QString(197, QChar(u'x')) + "...";
}

void TestTotals::nullVatNote()
{
    QFETCH(QString, configured);
    const QString note = NullVatNoteText(NullVatReason(configured));
    QTEST(note, "note");
    // The 200-character limit is checked on every row, not only on the cut ones.
    QVERIFY(note.size() <= 200);
}

void TestTotals::printCurrencyFactor_data()
{
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<int>("oldIndex");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("converted");
    // Each index picks a currency whose entry is its rate to the lev; index 0 needs no entry.
    // 19,56 / 1,95583 = 10,000869.
    QTest::addRow("lev to EUR") << 1 << 0 << 19.56 << "10.000869";
    // 10 × 1,95583 = 19,5583.
    QTest::addRow("EUR to lev") << 0 << 1 << 10.0 << "19.558300";
    // Through the lev: 10 × 1,95583 / 1,8 = 10,865722.
    QTest::addRow("EUR to USD goes through the lev") << 2 << 1 << 10.0 << "10.865722";
    QTest::addRow("USD to EUR") << 1 << 2 << 10.865722 << "10.000000";
    QTest::addRow("no change") << 1 << 1 << 7.0 << "7.000000";
    // An empty, a zero or a text rate each give no factor.
    QTest::addRow("lev to a currency without rate") << 3 << 0 << 7.0 << "none";
    QTest::addRow("from a currency with a zero rate") << 0 << 4 << 7.0 << "none";
    QTest::addRow("to a currency with a text rate") << 5 << 0 << 7.0 << "none";
    // A rate typed with a comma also parses: 19,5583 / 1,95583 = 10.
    QTest::addRow("rate typed with a comma") << 6 << 0 << 19.5583 << "10.000000";
}

void TestTotals::printCurrencyFactor()
{
    // Entries left unset stay empty strings, which count as having no rate.
    Fixings fixings;
    fixings[1] = "1.95583";
    fixings[2] = "1.8";
    fixings[4] = "0";
    fixings[5] = "abc";
    fixings[6] = "1,95583";
    QFETCH(int, newIndex);
    QFETCH(int, oldIndex);
    QFETCH(double, price);
    QTEST(convert(price, newIndex, oldIndex, fixings), "converted");
}

void TestTotals::printCurrencyRoundTrip_data()
{
    QTest::addColumn<QString>("lev");
    QTest::addColumn<QString>("eur");
    QTest::addColumn<QString>("levAgain");
    QTest::addRow("19,56") << "19,56" << "10,00" << "19,56";
    // 1,00 / 1,95583 = 0,5113 gives 0,51, and 0,51 × 1,95583 = 0,9975 rounds back to 1,00.
    QTest::addRow("1,00") << "1,00" << "0,51" << "1,00";
    QTest::addRow("123,45") << "123,45" << "63,12" << "123,45";
    QTest::addRow("1955,83") << "1955,83" << "1000,00" << "1955,83";
    // Two price digits cannot hold every euro price: 0,99 comes back as 1,00.
    QTest::addRow("0,99") << "0,99" << "0,51" << "1,00";
}

void TestTotals::printCurrencyRoundTrip()
{
    // The window writes each converted price with the price digits, and the next
    // conversion starts from that text.
    Fixings fixings;
    fixings[1] = "1.95583";
    QFETCH(QString, lev);
    // The optional is dereferenced directly, which relies on index 1 holding a valid rate; each
    // step is formatted to two digits, as the window does.
    const QString eur = FormatFloatDigits(2, ParseNumber(lev) * *PrintCurrencyFactor(1, 0, fixings));
    QTEST(eur, "eur");
    QTEST(FormatFloatDigits(2, ParseNumber(eur) * *PrintCurrencyFactor(0, 1, fixings)), "levAgain");
}

void TestTotals::unusableFixingSaysWhy()
{
    // The EUR entry is empty, so conversion fails in both directions.
    Fixings fixings;
    fixings[1] = "";
    QString error;
    // The wording of the error follows the global system language, which stays at slEN after this
    // test.
    SystemOptions.SystemLanguage = slBG;
    // The error text is written through the pointer when no factor is returned.
    QVERIFY(!PrintCurrencyFactor(1, 0, fixings, &error));
    QVERIFY2(error.contains("EUR") && error.contains("не са превалутирани"), qPrintable(error));
    SystemOptions.SystemLanguage = slEN;
    QVERIFY(!PrintCurrencyFactor(0, 1, fixings, &error));
    QVERIFY2(error.contains("EUR") && error.contains("not converted"), qPrintable(error));
}

// Needs no GUI: only the locale and data folder are used.
QTEST_GUILESS_MAIN(TestTotals)
#include "test_totals.moc"
