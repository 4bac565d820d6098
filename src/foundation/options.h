#pragma once
// Options and process-wide values shared by the whole program. They are plain values,
// set by the start-up and the settings readers, changed by the menus, read everywhere,
// and touched only from the main thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

enum TSystemLanguage { slEN = 0, slBG = 1 };
enum TPrintLanguage { plPrimary = 0, plEN, plDualBG, plDual };
enum TMeasureMode { mmFullName = 0x1, mmBlankRow = 0x2, mmLoadForPrint = 0x4 };
using TMeasureModes = int; // a combination of TMeasureMode flags

constexpr int CurrencyCount = 18;
constexpr double EURFixing = 1.95583; // BGN per EUR

struct TSystemOptions {
    QString CountryCode;
    QString CompanyNumber;
    QString CompanyVATNumber;
    QString CompanyName;
    QString CompanyAddress;
    QString CompanyCreator;
    QString CompanyFace;
    QString DocumentPlace;
    QString CompanyNameEN;
    QString CompanyAddressEN;
    QString CompanyCreatorEN;
    QString CompanyFaceEN;
    QString DocumentPlaceEN;
    int PaymentMethod = 0;
    QString CompanyIBAN;
    QString CompanyBANK;
    QString CompanyBIC;
    QString CompanyIBANEN;
    QString CompanyBANKEN;
    QString CompanyBICEN;
    QString Row1Text;
    QString Row2Text;
    QString TradeDocumentText;
    QString NullText;
    int VATPercent = 0;
    int Currency = 0;
    int PrintMode = 0;
    std::array<QString, CurrencyCount> Fixings;
    int InputOnFocus = 0;
    TSystemLanguage SystemLanguage = slBG;
    unsigned char PrintCopies = 0;
    bool PrintDirect = false;
    QString CurrencySufix;
    int QuantityDecimals = 2;
    int CurrencyRowTotalDecimals = 2;
    int RowsInDocument = 1;
    int MeasureID = 0;
    int PriceDecimalsForPrint = 2;

    // The values the main window's creation sets before the settings are read (the
    // price digits of AppFormatSettings included).
    void setStartValues();
};

// Date and price-digit settings of the program, separate from the system locale.
struct TAppFormatSettings {
    int CurrencyDecimals = 2;
    QChar DateSeparator = QLatin1Char('.');
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("dd.mm.yyyy");
    // Texts of a zero amount, built once after the settings are read (BuildZeroTexts):
    // a price, a line total and a document total.
    QString PriceFormat;
    QString RowTotalFormat;
    QString TotalFormat;
};

extern TSystemOptions SystemOptions;
// A text of the program's own in the interface language: `bg` for the Bulgarian interface,
// `en` for the English one (both UTF-8).
QString InterfaceText(const char *bg, const char *en);
extern TAppFormatSettings AppFormatSettings;

// The data folder (with a trailing '/') and the data files in it.
struct TDataFiles {
    QString DataFolder;
    QString ConfigFileName;   // zentavor.cnf
    QString SettingsFileName; // settings.json
    QString ClientsFileName;  // my_clients.txt
};
extern TDataFiles DataFiles;
// Points DataFiles.DataFolder and the file names at a folder (the program's own by default).
void SetDataFolder(const QString &folder);
// The configuration file a reading of the settings takes: "settings.json", unless only
// the legacy "zentavor.cnf" is there. Where neither exists, "settings.json" is the file
// to supply. A message that sends the user to the settings names this one.
QString ConfigurationFileName();
// Only the legacy file is there: it is the configuration, and settings.json is not read.
bool LegacyConfigurationOnly();

// One setting as a file stores it.
struct TSettingValue {
    QString section, key, value;
    bool operator==(const TSettingValue &) const = default;
};
extern QStringList VATRates;

// Builds the zero texts of AppFormatSettings from the digits in effect.
void BuildZeroTexts();

// The option flags of the section "settings" ("1" means true) and the barcode type, as
// the settings give them and the menus change them.
struct TOptionFlags {
    bool CheckClient = true;
    bool CheckClientNumber = true;
    bool PricesWithVAT = false;
    bool SaveToTXTFile = false;
    bool NewRowEnter = true;
    bool PrintOriginalCopy = false;
    bool PrintOriginalCopyPDF = false;
    bool IncludeDiscountInPriceInvoice = false;
    bool PrintBarcodes = false;
    int BarcodeType = 5;
    bool AddItemCode = false;
    bool CompanyRegisterGlobal = true;
};
extern TOptionFlags OptionFlags;

// Puts every value of this file, and the fiscal connection, back to its initial value
// (used by tests and start-up).
void ResetGlobals();
