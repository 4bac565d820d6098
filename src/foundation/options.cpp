/*
 * Holds the program's global option state and the helpers that work on it. SetDataFolder derives
 * the data file paths from one folder, and ConfigurationFileName picks the legacy file only while
 * no settings.json exists. BuildZeroTexts builds zero format texts from the decimal counts, and
 * ResetGlobals returns the globals to their defaults. SetDataFolder must run before the file-name
 * helpers, since they read DataFiles.
 */
#include "foundation/options.h"
#include "foundation/clientlist.h"
#include "foundation/settingswriter.h"
#include "foundation/connectionsettings.h"
#include <QDir>
#include <QFile>
#include <QLocale>

TSystemOptions SystemOptions;

QString InterfaceText(const char *bg, const char *en)
{
    // Picks the Bulgarian text only when the interface language is slBG; any other language gets
    // the English one.
    return QString::fromUtf8(SystemOptions.SystemLanguage == slBG ? bg : en);
}
TAppFormatSettings AppFormatSettings;

TDataFiles DataFiles;

QStringList VATRates;


TOptionFlags OptionFlags;

void TSystemOptions::setStartValues()
{
    CountryCode = QStringLiteral("BG");
    CompanyNumber.clear();
    CompanyName.clear();
    PaymentMethod = 0;
    Row1Text.clear();
    Row2Text.clear();
    NullText.clear();
    VATPercent = 0;
    Currency = 0;
    InputOnFocus = 0;
    SystemLanguage = slBG;
    QuantityDecimals = 2;
    CurrencyRowTotalDecimals = 2;
    RowsInDocument = 1;
    PriceDecimalsForPrint = 2;
    AppFormatSettings.CurrencyDecimals = 2;
}

void SetDataFolder(const QString &folder)
{
    DataFiles.DataFolder = QDir::fromNativeSeparators(folder);
    // The trailing slash lets file names be appended directly, so "C:\data" becomes "C:/data/" and
    // then "C:/data/zentavor.cnf".
    if (!DataFiles.DataFolder.endsWith(QLatin1Char('/')))
        DataFiles.DataFolder += QLatin1Char('/');
    DataFiles.ConfigFileName = DataFiles.DataFolder + QStringLiteral("zentavor.cnf");
    DataFiles.SettingsFileName = DataFiles.DataFolder + QStringLiteral("settings.json");
    DataFiles.ClientsFileName = DataFiles.DataFolder + QStringLiteral("my_clients.txt");
}

bool LegacyConfigurationOnly()
{
    return !QFile::exists(DataFiles.SettingsFileName) && QFile::exists(DataFiles.ConfigFileName);
}

QString ConfigurationFileName()
{
    return LegacyConfigurationOnly() ? DataFiles.ConfigFileName : DataFiles.SettingsFileName;
}

static QString zeroText(int digits)
{
    const QString sep = QLocale().decimalPoint();
    // Uses the current locale's decimal point: 2 digits under a decimal comma give "0,00", and a
    // negative count gives "0," with no digits.
    return QStringLiteral("0") + sep + QString(qMax(0, digits), QLatin1Char('0'));
}

void BuildZeroTexts()
{
    AppFormatSettings.PriceFormat = zeroText(AppFormatSettings.CurrencyDecimals);
    AppFormatSettings.RowTotalFormat = zeroText(SystemOptions.CurrencyRowTotalDecimals);
    AppFormatSettings.TotalFormat = zeroText(2);
}

void ResetGlobals()
{
    SystemOptions = TSystemOptions();
    AppFormatSettings = TAppFormatSettings();
    SettingsStore.SettingsAreJSON = false;
    SettingsStore.LegacyConfigDamaged = false;
    SettingsStore.LegacyConfigStartValues.clear();
    ClientList.Clients.clear();
    OptionFlags = TOptionFlags();
    // The connection's host, port, library and device; the command folder, the
    // service name and the server address stay as the settings last gave them.
    FiscalConnection.FiscalServer = QStringLiteral("localhost");
    FiscalConnection.FiscalPort = QStringLiteral("8001");
    FiscalConnection.FiscalLibraryID = QStringLiteral("1");
    FiscalConnection.FiscalSerialNumber = QStringLiteral("1");
}
