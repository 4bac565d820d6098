/*
 * Checks the fixed lookup tables: currencies, banks with their IBAN bank codes and BICs, English
 * unit names, VAT rates and the combo that lists them, week day names, and the paired
 * transliteration lists. Lookups with an index, ID or code outside a table are expected to give an
 * empty string or null, never a crash.
 */
#include "foundation/options.h"
#include "foundation/tables.h"

#include <QComboBox>
#include <QtTest>

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void currencies();
    void banks();
    void bankByIBAN_data();
    void bankByIBAN();
    void englishUnitText();
    void measureNameEN_data();
    void measureNameEN();
    void vatRatesAndItems();
    void weekDays();
    void transliterationTablesArePaired();
};

void TestTables::currencies()
{
    QCOMPARE(CurrencyCodes().size(), 18);
    QCOMPARE(CurrencySymbols().size(), 18);
    // The names list is expected to be the symbols list itself, entry for entry.
    QCOMPARE(CurrencyNames(), CurrencySymbols());
    QCOMPARE(CurrencyCodeAt(0), QStringLiteral("BGN"));
    QCOMPARE(CurrencySymbolAt(0), QStringLiteral("лв."));
    QCOMPARE(CurrencyCodeAt(1), QStringLiteral("EUR"));
    QCOMPARE(CurrencySymbolAt(1), QStringLiteral("EUR"));
    QCOMPARE(CurrencyCodeAt(17), QStringLiteral("HUF"));
    QCOMPARE(CurrencyCodes().indexOf(QStringLiteral("JPY")), 13);
    // Outside the table: empty, no crash.
    QCOMPARE(CurrencyCodeAt(18), QString());
    QCOMPARE(CurrencySymbolAt(-1), QString());
}

void TestTables::banks()
{
    const QList<TBanksMap> &b = Banks();
    // There are 25 banks, and the last ID is 32, so an ID is not a position in the list. Each
    // bank's four-letter IBAN code must begin its BIC, and all 25 codes must differ.
    QCOMPARE(b.size(), 25);
    QCOMPARE(b.first().ID, 1);
    QCOMPARE(b.first().Name, QStringLiteral("\"Алианц Банк България\" АД"));
    QCOMPARE(b.last().ID, 32);
    QCOMPARE(b.last().Name, QStringLiteral("Ти Би Ай Банк EАД"));
    QSet<QString> codes;
    for (const TBanksMap &bank : b) {
        QCOMPARE(bank.IBAN.size(), 4);
        QVERIFY2(bank.BIC.startsWith(bank.IBAN), qPrintable(bank.BIC));
        codes.insert(bank.IBAN);
    }
    QCOMPARE(codes.size(), 25);
}

void TestTables::bankByIBAN_data()
{
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic"); // empty: no bank
    // The bank comes from the four letters after the country code and check digits: "BG80BNBG..."
    // gives BNBG. The check digits are not checked ("BG00" still matches). Eight characters
    // ("BG00BPEF") are enough; six are too short.
    QTest::addRow("national bank") << "BG80BNBG96611020345678" << "BNBGBGSD";
    QTest::addRow("Ziraat's odd BIC") << "BG00TCZB00000000000000" << "TCZB9350";
    QTest::addRow("BNP personal finance") << "BG00BPEF" << "BPEFBGS1";
    QTest::addRow("unknown code") << "BG80XXXX96611020345678" << "";
    QTest::addRow("too short") << "BG80BN" << "";
    QTest::addRow("empty") << "" << "";
}

void TestTables::bankByIBAN()
{
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    const TBanksMap *bank = BankByIBAN(iban);
    QCOMPARE(bank ? bank->BIC : QString(), bic);
}

void TestTables::englishUnitText()
{
    const QString &text = MeasuresTextEN();
    // The unit names as one 693-character text that opens and closes with '|'. It holds 2 * 72 + 1
    // = 145 bars.
    QCOMPARE(text.size(), 693);
    QVERIFY(text.startsWith(QLatin1Char('|')) && text.endsWith(QLatin1Char('|')));
    QCOMPARE(text.count(QLatin1Char('|')), 2 * 72 + 1);
}

void TestTables::measureNameEN_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    // IDs are matched exactly: 70 and 710 are listed, while 71, 0 and negative IDs are not. Two
    // IDs, 370 and 490, share "mg", and a name may carry HTML markup.
    QTest::addRow("pieces") << 70 << "pcs";
    QTest::addRow("unknown") << 71 << "";
    QTest::addRow("first entry") << 10 << "acre";
    QTest::addRow("last entry") << 710 << "yard";
    QTest::addRow("milligram 370") << 370 << "mg";
    QTest::addRow("milligram 490") << 490 << "mg";
    QTest::addRow("with markup and blank") << 506 << "m<sup>3</sup> (stacked)";
    QTest::addRow("micrometre") << 390 << QStringLiteral("µm");
    QTest::addRow("zero") << 0 << "";
    QTest::addRow("negative") << -70 << "";
}

void TestTables::measureNameEN()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(MeasureNameEN(id), name);
}

void TestTables::vatRatesAndItems()
{
    // Seeded with a stale entry to show that LoadVATRates replaces the list instead of appending
    // to it.
    VATRates = QStringList{QStringLiteral("old")};
    LoadVATRates();
    QCOMPARE(VATRates.size(), 27);
    QCOMPARE(VATRates.first(), QStringLiteral("20"));
    QCOMPARE(VATRates.last(), QStringLiteral("27"));
    QCOMPARE(VATRates.at(4), QStringLiteral("2.1"));

    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    FillVATItems(&combo);
    // The combo is cleared first: 27 items, not 28 with "stale". Whole rates below 10 get a
    // leading space (" 9%"), while "2.1%" does not.
    QCOMPARE(combo.count(), 27);
    QStringList firstSix;
    for (int i = 0; i < 6; ++i)
        firstSix << combo.itemText(i);
    QCOMPARE(firstSix, (QStringList{"20%", "19%", " 9%", " 0%", "2.1%", " 3%"}));
    QCOMPARE(combo.itemText(26), QStringLiteral("27%"));
    FillVATItems(nullptr); // no combo: nothing happens
}

void TestTables::weekDays()
{
    // Day 1 is Sunday and 7 is Saturday, so 2 is Monday. 0 and 8 fall outside and give an empty
    // string.
    QCOMPARE(WeekDayNameBG(1), QStringLiteral("неделя"));
    QCOMPARE(WeekDayNameBG(7), QStringLiteral("събота"));
    QCOMPARE(WeekDayNameEN(2), QStringLiteral("monday"));
    QCOMPARE(WeekDayNameEN(0), QString());
    QCOMPARE(WeekDayNameBG(8), QString());
}

void TestTables::transliterationTablesArePaired()
{
    // Both lists have 60 entries and line up by index. The Latin entry at a Cyrillic letter's
    // index is its spelling, so "Ц" gives "C".
    QCOMPARE(TranslitCyrillic().size(), 60);
    QCOMPARE(TranslitLatin().size(), 60);
    QCOMPARE(TranslitCyrillic().at(30), QStringLiteral("А"));
    QCOMPARE(TranslitLatin().at(TranslitCyrillic().indexOf(QStringLiteral("Ц"))), QStringLiteral("C"));
}

QTEST_MAIN(TestTables)
#include "test_tables.moc"
