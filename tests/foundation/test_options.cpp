/*
 * Tests the global option objects through setStartValues, ResetGlobals, BuildZeroTexts and
 * SetDataFolder. init() calls ResetGlobals before every test, so changes made by one test never
 * reach the next. initTestCase pins the Bulgarian locale once, and the expected zero texts use a
 * comma as the decimal separator.
 */
#include "foundation/connectionsettings.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "support/testlocale.h"

#include <QtTest>

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void init() { ResetGlobals(); }
    void startValues();
    void zeroTexts_data();
    void zeroTexts();
    void dataFolderAndFileNames();
    void flagsAndFiscalStringsStartAsListed();
};

void TestOptions::startValues()
{
    // Values other than the start ones are set first, so the checks prove setStartValues
    // overwrites them.
    SystemOptions.CountryCode = QStringLiteral("RO");
    SystemOptions.SystemLanguage = slEN;
    SystemOptions.QuantityDecimals = 5;
    SystemOptions.RowsInDocument = 9;
    SystemOptions.CompanyName = QStringLiteral("x");
    SystemOptions.setStartValues();
    QCOMPARE(SystemOptions.CountryCode, QStringLiteral("BG"));
    QCOMPARE(SystemOptions.SystemLanguage, slBG);
    QCOMPARE(SystemOptions.Currency, 0);
    QCOMPARE(SystemOptions.VATPercent, 0);
    QCOMPARE(SystemOptions.InputOnFocus, 0);
    QCOMPARE(SystemOptions.QuantityDecimals, 2);
    QCOMPARE(SystemOptions.CurrencyRowTotalDecimals, 2);
    QCOMPARE(SystemOptions.PriceDecimalsForPrint, 2);
    QCOMPARE(SystemOptions.RowsInDocument, 1);
    QVERIFY(SystemOptions.CompanyName.isEmpty());
    QCOMPARE(AppFormatSettings.CurrencyDecimals, 2);
    // The format string spells the month as "mm".
    QCOMPARE(AppFormatSettings.ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
}

void TestOptions::zeroTexts_data()
{
    QTest::addColumn<int>("priceDigits");
    QTest::addColumn<int>("rowDigits");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("row");
    QTest::addRow("two digits") << 2 << 2 << "0,00" << "0,00";
    QTest::addRow("six price digits") << 6 << 3 << "0,000000" << "0,000";
    // With 0 digits the separator is still written: "0," and not "0".
    QTest::addRow("no digits keeps the separator") << 0 << 0 << "0," << "0,";
}

void TestOptions::zeroTexts()
{
    QFETCH(int, priceDigits);
    QFETCH(int, rowDigits);
    QFETCH(QString, price);
    QFETCH(QString, row);
    AppFormatSettings.CurrencyDecimals = priceDigits;
    SystemOptions.CurrencyRowTotalDecimals = rowDigits;
    BuildZeroTexts();
    QCOMPARE(AppFormatSettings.PriceFormat, price);
    QCOMPARE(AppFormatSettings.RowTotalFormat, row);
    // TotalFormat stays "0,00" in every row, so it depends on neither setting.
    QCOMPARE(AppFormatSettings.TotalFormat, QStringLiteral("0,00"));
}

void TestOptions::dataFolderAndFileNames()
{
    SetDataFolder(QStringLiteral("/opt/zentavor"));
    QCOMPARE(DataFiles.DataFolder, QStringLiteral("/opt/zentavor/"));
    // Every file name is built from the folder with its trailing slash already in place.
    QCOMPARE(DataFiles.ConfigFileName, QStringLiteral("/opt/zentavor/zentavor.cnf"));
    QCOMPARE(DataFiles.SettingsFileName, QStringLiteral("/opt/zentavor/settings.json"));
    QCOMPARE(DataFiles.ClientsFileName, QStringLiteral("/opt/zentavor/my_clients.txt"));
    // A folder that already ends in a slash does not get a second one.
    SetDataFolder(QStringLiteral("/opt/zentavor/"));
    QCOMPARE(DataFiles.DataFolder, QStringLiteral("/opt/zentavor/"));
}

void TestOptions::flagsAndFiscalStringsStartAsListed()
{
    OptionFlags.CheckClient = false;
    OptionFlags.BarcodeType = 1;
    FiscalConnection.FiscalPort = QStringLiteral("9000");
    // Changed values first, then ResetGlobals, so the checks below show it restores them.
    ResetGlobals();
    QVERIFY(OptionFlags.CheckClient && OptionFlags.CheckClientNumber && OptionFlags.NewRowEnter && OptionFlags.CompanyRegisterGlobal);
    QVERIFY(!OptionFlags.PricesWithVAT && !OptionFlags.SaveToTXTFile && !OptionFlags.PrintOriginalCopy && !OptionFlags.PrintOriginalCopyPDF);
    QVERIFY(!OptionFlags.IncludeDiscountInPriceInvoice && !OptionFlags.PrintBarcodes && !OptionFlags.AddItemCode);
    QCOMPARE(OptionFlags.BarcodeType, 5);
    QCOMPARE(FiscalConnection.FiscalServer, QStringLiteral("localhost"));
    QCOMPARE(FiscalConnection.FiscalPort, QStringLiteral("8001"));
    QCOMPARE(FiscalConnection.FiscalLibraryID, QStringLiteral("1"));
    QCOMPARE(FiscalConnection.FiscalSerialNumber, QStringLiteral("1"));
    // ResetGlobals also leaves SettingsAreJSON false.
    QVERIFY(!SettingsStore.SettingsAreJSON);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
