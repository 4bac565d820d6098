/*
 * Builds the table of configuration keys that the two readers and the writers share, once, and
 * answers lookups into it. buildKeys fills the table with small constructors (text, integer, flag,
 * counter) that set each key's kind, default, document presence and target. Some keys carry an
 * after hook that combines values once the last key of a group has been applied, so the order of
 * the table is part of its meaning. The lookups search the table by target, by section and name,
 * or by menu item, and the write functions pass an entry's section and key name to WriteSetting.
 */
#include "document/settingskeys.h"

#include "foundation/connectionsettings.h"
#include "foundation/settingswriter.h"
#include "document/settingsloader.h"
#include "document/numbering.h"

namespace {

using S = SettingSection;
using T = SettingType;
using P = JsonPresence;

constexpr int MaxStoredDigits = 255;

// Key names and defaults here are ASCII literals, so Latin-1 conversion leaves them unchanged.
QString L(const char *text) { return QString::fromLatin1(text); }

// Only section and key are set here; every other field keeps its SettingKey default (Text,
// Required, no target, the whole int range) until the caller changes it.
SettingKey entry(S section, const QString &key)
{
    SettingKey k;
    k.section = section;
    k.key = key;
    return k;
}

void addAccount(TWindowSettings &window, const QString &iban, const QString &bank, const QString &bic,
                bool english)
{
    // An empty IBAN adds no account, whatever the bank and BIC hold.
    if (iban.isEmpty())
        return;
    auto account = std::make_unique<TAccountObject>();
    account->IBAN = iban;
    account->Bank = bank;
    account->BIC = bic;
    // The label is the IBAN followed by the bank in brackets, with a space before the bracket only
    // for the non-English account: IBAN X with bank Y gives "X (Y)" or "X(Y)".
    const QString line = iban + (english ? QStringLiteral("(") : QStringLiteral(" (")) + bank + QLatin1Char(')');
    window.accounts.append(line, std::move(account));
}

// The number field shows the next number of the kind the settings chose.
void showDocNumber(TWindowSettings &window, const TNumbering &numbering)
{
    // Every document type up to btDebit shares counter slot 0, and any later type uses its own
    // value as the slot. A slot at or beyond DocKindCount leaves the number field unset.
    const int slot = window.docType <= btDebit ? 0 : int(window.docType);
    if (slot < DocKindCount) {
        window.docNumber = numbering.LastNumbers[slot];
        window.docNumberSet = true;
    }
}

// By default a text key is empty and must be present in the settings document.
SettingKey text(S section, const char *key, SettingTarget target, P json = P::Required, const char *def = "")
{
    SettingKey k = entry(section, L(key));
    k.type = T::Text;
    k.defaultValue = L(def);
    k.json = json;
    k.target = target;
    return k;
}

// The default is stored as text, like every other default, and the readers convert it back. By
// default an out-of-range value takes the default instead of keeping the current value.
SettingKey integer(S section, const char *key, SettingTarget target, int def, int minimum, int maximum,
                   P json = P::Required, OutOfRange outOfRange = OutOfRange::TakeDefault)
{
    SettingKey k = entry(section, L(key));
    k.type = T::Integer;
    k.defaultValue = QString::number(def);
    k.json = json;
    k.target = target;
    k.minimum = minimum;
    k.maximum = maximum;
    k.outOfRange = outOfRange;
    return k;
}

// Flags are always Added, so a missing flag is written into the document with its default. A null
// target leaves the variant empty, and the flag then lives only in the window's menu ticks.
SettingKey flag(S section, const char *key, bool TOptionFlags::*target, const char *def,
                const char *menuItem = nullptr)
{
    SettingKey k = entry(section, L(key));
    k.type = T::Flag;
    k.defaultValue = L(def);
    k.json = P::Added;
    k.target = target ? SettingTarget(target) : SettingTarget();
    if (menuItem)
        k.menuItem = L(menuItem);
    return k;
}

// Counters sit in the settings section and are never required. Their default is 0, which the
// reader turns into the next number 1.
SettingKey counter(const char *key, int slot)
{
    SettingKey k = entry(S::Settings, L(key));
    k.type = T::LastNumber;
    k.defaultValue = QStringLiteral("0");
    k.json = P::Default;
    k.counterSlot = slot;
    return k;
}

// This order is the reading order within each section, and the after hooks depend on it. Each hook
// sits on the last key of its group, so it sees every value of that group already applied.
QList<SettingKey> buildKeys()
{
    TSystemOptions &o = SystemOptions;
    QList<SettingKey> keys;

    // company
    keys << text(S::Company, "country_code", &o.CountryCode, P::Keep);
    // The country code is read only from the settings document, where a missing value keeps the
    // one in effect. It is also left out of the list of legacy values in effect.
    keys.last().readFromIni = false;
    keys << text(S::Company, "number", &o.CompanyNumber) << text(S::Company, "vat_number", &o.CompanyVATNumber)
         << text(S::Company, "name", &o.CompanyName) << text(S::Company, "address", &o.CompanyAddress)
         << text(S::Company, "creator", &o.CompanyCreator) << text(S::Company, "face", &o.CompanyFace)
         << text(S::Company, "place", &o.DocumentPlace) << text(S::Company, "name_english", &o.CompanyNameEN)
         << text(S::Company, "address_english", &o.CompanyAddressEN)
         << text(S::Company, "creator_english", &o.CompanyCreatorEN)
         << text(S::Company, "face_english", &o.CompanyFaceEN)
         << text(S::Company, "place_english", &o.DocumentPlaceEN);
    // Payment method, VAT percent, document type and language keep their current value when out of
    // range, instead of taking the default.
    keys << integer(S::Company, "payment_method", &o.PaymentMethod, 0, 0, 7, P::Required, OutOfRange::KeepCurrent);
    keys << integer(S::Company, "vat_percent", &o.VATPercent, 0, 0, 3, P::Required, OutOfRange::KeepCurrent);
    keys << text(S::Company, "iban", &o.CompanyIBAN) << text(S::Company, "bank", &o.CompanyBANK)
         << text(S::Company, "bic", &o.CompanyBIC);
    // The hook is attached to the BIC, the last key of the three, so the account is built from the
    // IBAN, bank and BIC that were just read.
    keys.last().after = [](TWindowSettings &w, const TNumbering &) {
        addAccount(w, SystemOptions.CompanyIBAN, SystemOptions.CompanyBANK, SystemOptions.CompanyBIC, false);
    };
    keys << text(S::Company, "iban_english", &o.CompanyIBANEN) << text(S::Company, "bank_english", &o.CompanyBANKEN)
         << text(S::Company, "bic_english", &o.CompanyBICEN);
    keys.last().after = [](TWindowSettings &w, const TNumbering &) {
        addAccount(w, SystemOptions.CompanyIBANEN, SystemOptions.CompanyBANKEN, SystemOptions.CompanyBICEN, true);
    };

    // settings
    // Addresses and access codes of the online services (online/onlinesettings.h): an
    // absent or empty value means the built-in one; never added to the document.
    using E = TOnlineEndpoints;
    keys << text(S::Settings, "vies_url", &E::ViesURL, P::Default)
         << text(S::Settings, "currency_rates_url", &E::CurrencyRatesURL, P::Default)
         << text(S::Settings, "currency_rates_key", &E::CurrencyRatesKey, P::Default)
         << text(S::Settings, "company_info_url", &E::CompanyInformationURL, P::Default)
         << text(S::Settings, "company_info_auth_code", &E::CompanyInformationAuthCode, P::Default)
         << text(S::Settings, "update_public_key", &E::UpdatePublicKey, P::Default);
    // Exchange rates: while the legacy file is the configuration, the rate edit and the
    // rate download store them there, so they are read from it too (a file without them
    // leaves every rate empty, as before).
    for (int i = 0; i < CurrencyCount; ++i) {
        // The key name is built from the index after the constructor runs, giving fixing_0,
        // fixing_1 and so on up to CurrencyCount - 1.
        SettingKey k = text(S::Settings, "", &o.Fixings[size_t(i)], P::Default);
        k.key = QStringLiteral("fixing_") + QString::number(i);
        keys << k;
    }
    keys << integer(S::Settings, "rows_in_document", &o.RowsInDocument, 1, 1, 100, P::Default);
    // The document keeps the row count under settings, while the legacy file keeps it under
    // company.
    keys.last().iniSection = S::Company;
    // This key is read before the counters, so the showDocNumber hook on the last counter sees the
    // document type from the same reading.
    keys << integer(S::Settings, "doc_type", &TWindowSettings::docType, 0, 0, 7, P::Required, OutOfRange::KeepCurrent);
    keys << text(S::Settings, "row_text", &o.Row1Text) << text(S::Settings, "row2_text", &o.Row2Text, P::Keep)
         << text(S::Settings, "tdocument_text", &o.TradeDocumentText, P::Default)
         << text(S::Settings, "null_text", &o.NullText);
    // Digit counts are used as stored, also beyond the seven the digits menus offer; a
    // count that no byte holds (negative, or one that would write a number thousands of
    // digits long) takes the default.
    keys << integer(S::Settings, "price_digits", &AppFormatSettings.CurrencyDecimals, 2, 0, MaxStoredDigits);
    // The mask is applied before the range check, so 300 becomes 300 & 0xFF = 44, which lies
    // inside 0 to 255.
    keys.last().mask = 0xFF;
    // The print decimals follow the price digits each time the price digits are read.
    keys.last().after = [](TWindowSettings &, const TNumbering &) { SystemOptions.PriceDecimalsForPrint = AppFormatSettings.CurrencyDecimals; };
    keys << integer(S::Settings, "quantity_digits", &o.QuantityDecimals, 2, 0, MaxStoredDigits);
    keys << integer(S::Settings, "row_total_digits", &o.CurrencyRowTotalDecimals, 2, 0, MaxStoredDigits, P::Keep);
    keys << integer(S::Settings, "print_mode", &o.PrintMode, 0, 0, 3, P::Default);
    // With the full int range, every integer passes the range check. The default of 70 is taken
    // only when the legacy file holds text that is not an integer; in the document, such text
    // fails the reading.
    keys << integer(S::Settings, "measure_id", &o.MeasureID, 70, INT_MIN, INT_MAX);
    keys << integer(S::Settings, "system_language", &o.SystemLanguage, 1, slEN, slBG, P::Required,
                    OutOfRange::KeepCurrent);
    keys << integer(S::Settings, "currency", &o.Currency, 0, 0, CurrencyCount - 1);
    keys << integer(S::Settings, "input_on_focus", &o.InputOnFocus, 0, 0, 2, P::Keep);
    keys << counter("last_number", 0) << counter("last_number_proinvoice", 3) << counter("last_number_receipt", 4)
         << counter("last_number_protocol", 5) << counter("last_number_offer", 6) << counter("last_number_order", 7);
    // The hook is on the last of the six counters, so the number field is filled only after every
    // slot has been read.
    keys.last().after = showDocNumber;

    using F = TOptionFlags;
    // With no target, these two flags only set their menu ticks in the window.
    keys << flag(S::Settings, "settings_before_print", nullptr, "0", "miPrintSettingsBeforePrint");
    keys << flag(S::Settings, "direct_print", nullptr, "0", "miDirectPrint");
    // Any copy count the printing can make (a byte's worth), also beyond the five the
    // menu offers.
    keys << integer(S::Settings, "print_copies", &TWindowSettings::printCopies, 1, 1, 255, P::Added);
    keys << flag(S::Settings, "new_row_enter", &F::NewRowEnter, "0", "miNewRowEnter");
    keys << flag(S::Settings, "print_original_copy", &F::PrintOriginalCopy, "0", "miOriginalCopyBoth");
    keys << flag(S::Settings, "print_original_copy_pdf", &F::PrintOriginalCopyPDF, "0", "miOriginalCopyBothPDF");
    keys << flag(S::Settings, "prices_with_vat", &F::PricesWithVAT, "0", "miPricesWithVAT");
    keys << flag(S::Settings, "save_to_txt_file", &F::SaveToTXTFile, "0", "miSaveToTXT");
    keys << flag(S::Settings, "print_barcodes", &F::PrintBarcodes, "0", "miPrintBarcodes");
    keys << flag(S::Settings, "include_discount_in_price_invoice", &F::IncludeDiscountInPriceInvoice, "0",
                 "miIncludeDiscountInPriceInvoice");
    keys << integer(S::Settings, "barcode_type", &F::BarcodeType, 5, 0, 24, P::Added);
    keys << flag(S::Settings, "add_item_code", &F::AddItemCode, "0", "miAddItemCode");
    keys << flag(S::Settings, "company_register_global", &F::CompanyRegisterGlobal, "1", "miCompanyRegisterGlobal");
    // The register choice ticks one of two menu items: the global one while the flag is on, the
    // local one while it is off.
    keys.last().menuItemOff = QStringLiteral("miCompanyRegisterLocal");
    keys << flag(S::Settings, "check_client", &F::CheckClient, "1");
    keys << flag(S::Settings, "check_client_number", &F::CheckClientNumber, "1");

    // fiscal_device
    using C = TFiscalConnection;
    keys << text(S::FiscalDevice, "library_id", &C::FiscalLibraryID, P::Added, "1");
    keys << text(S::FiscalDevice, "serial_number", &C::FiscalSerialNumber, P::Default);
    // Library, server and port are Added, so a document without them gets 1, localhost and 8001
    // written into its fiscal section.
    keys << text(S::FiscalDevice, "server", &C::FiscalServer, P::Added, "localhost");
    keys << text(S::FiscalDevice, "port", &C::FiscalPort, P::Added, "8001");
    keys << text(S::FiscalDevice, "command_folder", &C::CommandFolder, P::Default);
    keys << text(S::FiscalDevice, "service_name", &C::ServiceName, P::Default, DefaultFiscalServiceName);
    keys << text(S::FiscalDevice, "money_in", &C::MoneyIn, P::Default)
         << text(S::FiscalDevice, "money_out", &C::MoneyOut, P::Default);
    keys << flag(S::FiscalDevice, "print_invoice", nullptr, "0", "miFDevicePrintInvoice");
    keys << flag(S::FiscalDevice, "print_long_names", nullptr, "0", "miFDevicePrintLongNames");
    keys << flag(S::FiscalDevice, "unique_sale_number", nullptr, "0", "miFDeviceUSN");
    return keys;
}

} // namespace

// The same name serves as the document's section object and as the legacy file's section.
QString settingSectionName(SettingSection section)
{
    switch (section) {
    case SettingSection::Company: return QStringLiteral("company");
    case SettingSection::Settings: return QStringLiteral("settings");
    case SettingSection::FiscalDevice: return QStringLiteral("fiscal_device");
    }
    // Reached only for a value outside the three enumerators, and then gives an empty name.
    return QString();
}

const QList<SettingKey> &settingKeys()
{
    // Built on the first call and never changed afterwards, so the pointers returned by the
    // lookups stay valid for the life of the program.
    static const QList<SettingKey> keys = buildKeys();
    return keys;
}

const SettingKey *findSettingKey(const SettingTarget &target, const QList<SettingKey> &keys)
{
    // Several flags have no target; without this check, an empty target would match the first of
    // them.
    if (std::holds_alternative<std::monostate>(target))
        return nullptr;
    // The first entry whose variant holds the same alternative with the same pointer wins.
    for (const SettingKey &k : keys)
        if (k.target == target)
            return &k;
    return nullptr;
}

const SettingKey *findSettingKey(SettingSection section, const QString &key, const QList<SettingKey> &keys)
{
    for (const SettingKey &k : keys)
        if (k.section == section && k.key == key)
            return &k;
    return nullptr;
}

QString settingKeyName(const SettingTarget &target)
{
    const SettingKey *k = findSettingKey(target);
    return k ? k->key : QString();
}

const SettingKey *findSettingKeyOfMenuItem(const QString &menuItem)
{
    // Only the on item is matched, so miCompanyRegisterLocal finds no entry.
    for (const SettingKey &k : settingKeys())
        if (k.type == SettingType::Flag && k.menuItem == menuItem)
            return &k;
    return nullptr;
}

QString settingKeyOfMenuItem(const QString &menuItem)
{
    const SettingKey *k = findSettingKeyOfMenuItem(menuItem);
    return k ? k->key : QString();
}

bool WriteSettingKey(const SettingKey &entry, const QString &value, SettingsWriteStatus *status, SettingRetry retry)
{
    // Writes under the entry's own section, not its iniSection.
    return WriteSetting(settingSectionName(entry.section), entry.key, value, status, retry);
}

bool WriteSettingOf(const SettingTarget &target, const QString &value, SettingsWriteStatus *status, SettingRetry retry)
{
    const SettingKey *entry = findSettingKey(target);
    // If there is no entry, the && stops before WriteSettingKey is called, and the function
    // returns false.
    return entry && WriteSettingKey(*entry, value, status, retry);
}
