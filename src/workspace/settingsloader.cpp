/*
 * Loads the program's configuration into global options and the document window, from a JSON
 * settings document or, when that file is absent, from a legacy INI file. The JSON reader parses
 * the file, keeps it as SettingsJSON and reads three sections in order; keys it may default are
 * written back into that document, while a missing required key stops the read with a
 * SettingsFailure. Both readers fill a TWindowSettings state that readIntoWindow builds from the
 * window first and then applies to it, even after a failure. Both also turn each stored last
 * number into the next number to issue. LoadConfiguration picks the reader and then sets the
 * warning panel, the currency box and the window title.
 */
#include "workspace/settingsloader.h"

#include "fiscal/fdeviceutils.h"
#include "foundation/inifile.h"
#include "foundation/jsondoc.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"
#include "online/onlinesettings.h"
#include "workspace/frmdocument.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

// Set by both readers from the fiscal server and port; readIntoWindow passes it to FiscalPrinter
// when it is not empty.
QString FiscalServerAddress;

namespace {

// Shown by setNextNumber whenever a next number is longer than 10 characters.
const QString LongNumberWarning = QStringLiteral("Внимание! Номерът на документа е с повече от 10 цифри!");

// The reading stops here; the text names the key.
struct SettingsFailure : std::runtime_error {
    // what() carries the message as a std::string; the readers turn it back into a QString in
    // their catch blocks.
    explicit SettingsFailure(const QString &why) : std::runtime_error(why.toStdString()) {}
};

// The six counter slots that stand in the settings, with their keys.
struct CounterKey {
    int slot;
    const char *key;
};
// Slots 1 and 2 have no key here; showDocNumber reads slot 0 for every doc type up to btDebit.
constexpr CounterKey CounterKeys[] = {
    {0, "last_number"},   {3, "last_number_proinvoice"}, {4, "last_number_receipt"},
    {5, "last_number_protocol"}, {6, "last_number_offer"}, {7, "last_number_order"},
};

QString serverAddress(const QString &server, const QString &port)
{
    return QStringLiteral("http://") + server + QLatin1Char(':') + port + QLatin1Char('/');
}

// A last number as written: optional sign, decimal digits.
bool parseInt64(const QString &text, qint64 &value)
{
    // An empty text is not a number, so setNextNumber throws for a key that is present but blank.
    if (text.isEmpty())
        return false;
    int i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))
        i = 1;
    // A lone sign such as "-" is rejected.
    if (i == text.size())
        return false;
    // Only digits may follow the sign, so spaces, dots and exponents are refused before the
    // conversion.
    for (int j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return false;
    bool ok = false;
    // A run of digits too long for qint64 makes ok false, and setNextNumber then throws.
    value = text.toLongLong(&ok, 10);
    return ok;
}

// Entry := last issued number + 1, as decimal text; warns once for more than 10 characters.
void setNextNumber(int slot, const QString &lastIssued, const char *key)
{
    qint64 value = 0;
    // The maximum is refused so that value + 1 cannot overflow. For example, "0041" parses to 41
    // and is stored as "42", and "9999999999" becomes "10000000000", eleven characters, which
    // shows the warning.
    if (!parseInt64(lastIssued, value) || value == std::numeric_limits<qint64>::max())
        throw SettingsFailure(QStringLiteral("%1 is not a whole number").arg(QLatin1String(key)));
    LastNumbers[slot] = QString::number(value + 1);
    if (LastNumbers[slot].size() > 10)
        ShowSysMessage(LongNumberWarning);
}

void showDocNumber(TWindowSettings &window)
{
    // Doc types up to btDebit share counter slot 0; any other type uses its own number as the
    // slot, and a slot at or past DocKindCount leaves docNumberSet false.
    const int slot = window.docType <= btDebit ? 0 : int(window.docType);
    if (slot < DocKindCount) {
        window.docNumber = LastNumbers[slot];
        window.docNumberSet = true;
    }
}

// An empty IBAN adds no account. The list line is iban plus " (bank)", or plus "(bank)" with no
// space for the English account; the account object moves into window.accounts.
void addAccount(TWindowSettings &window, const QString &iban, const QString &bank, const QString &bic,
                bool english)
{
    if (iban.isEmpty())
        return;
    auto account = std::make_unique<TAccountObject>();
    account->IBAN = iban;
    account->Bank = bank;
    account->BIC = bic;
    const QString line = iban + (english ? QStringLiteral("(") : QStringLiteral(" (")) + bank + QLatin1Char(')');
    window.accounts.append(line, std::move(account));
}

// Reading one section of the settings document.
class SectionReader {
public:
    // m_section is not owned; it points into SettingsJSON, which must outlive the reader. added()
    // writes into that document.
    SectionReader(JsonValue *section, QString name) : m_section(section), m_name(std::move(name)) {}

    bool has(const char *key) const { return m_section->find(QLatin1String(key)) != nullptr; }

    // A missing key throws, naming section and key, for example "company.number is missing".
    QString required(const char *key) const
    {
        const JsonValue *v = m_section->find(QLatin1String(key));
        if (!v)
            throw SettingsFailure(QStringLiteral("%1.%2 is missing").arg(m_name, QLatin1String(key)));
        return SettingsValueText(*v);
    }
    // The text, or `fallback` when the key is missing.
    QString text(const char *key, const QString &fallback) const
    {
        const JsonValue *v = m_section->find(QLatin1String(key));
        return v ? SettingsValueText(*v) : fallback;
    }
    // The text; when missing, `added` is appended to the section and returned.
    QString added(const char *key, const QString &addedValue)
    {
        // A present key keeps its stored value, even an empty one; only an absent key receives the
        // default.
        if (const JsonValue *v = m_section->find(QLatin1String(key)))
            return SettingsValueText(*v);
        m_section->append(QLatin1String(key), JsonValue::string(addedValue));
        return addedValue;
    }
    // key is used only for the message. The text must parse as an integer and carry no surrounding
    // blanks, so " 5" throws.
    int integer(const char *key, const QString &textValue) const
    {
        int value = 0;
        if (!ParseProfileInteger(textValue, value) || textValue.trimmed() != textValue)
            throw SettingsFailure(QStringLiteral("%1.%2 is not an integer").arg(m_name, QLatin1String(key)));
        return value;
    }
    int requiredInteger(const char *key) const { return integer(key, required(key)); }

private:
    JsonValue *m_section;
    QString m_name;
};

// Only the exact text "1" is on; "0", "" and "2" are all off.
bool flag(const QString &text)
{
    return text == QLatin1String("1");
}

// Text with blanks and control characters removed from both ends.
QString trimmedText(const QString &text)
{
    // Strips every character with a code of 32 or less, so spaces, tabs and line breaks go from
    // both ends, and a file of blanks becomes empty.
    int begin = 0, end = int(text.size());
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Requires every company key except country_code. Fields read before the first missing key stay
// set in SystemOptions, because the globals are written as the reading goes.
void readCompany(JsonValue &root, TWindowSettings &window)
{
    JsonValue *company = root.find(QStringLiteral("company"));
    if (!company || !company->isObject())
        throw SettingsFailure(QStringLiteral("the section company is missing"));
    SectionReader c(company, QStringLiteral("company"));
    TSystemOptions &o = SystemOptions;
    if (c.has("country_code"))
        o.CountryCode = c.required("country_code");
    o.CompanyNumber = c.required("number");
    o.CompanyVATNumber = c.required("vat_number");
    o.CompanyName = c.required("name");
    o.CompanyAddress = c.required("address");
    o.CompanyCreator = c.required("creator");
    o.CompanyFace = c.required("face");
    o.DocumentPlace = c.required("place");
    o.CompanyNameEN = c.required("name_english");
    o.CompanyAddressEN = c.required("address_english");
    o.CompanyCreatorEN = c.required("creator_english");
    o.CompanyFaceEN = c.required("face_english");
    o.DocumentPlaceEN = c.required("place_english");
    // Reset here so that readSettings, which runs next, leaves 0 when it finds no print_mode.
    o.PrintMode = 0; // a missing print_mode means single-currency printing
    const int payment = c.requiredInteger("payment_method");
    // A value outside 0..7 keeps the previous payment method without failing.
    if (payment >= 0 && payment <= 7)
        o.PaymentMethod = payment;
    const int vat = c.requiredInteger("vat_percent");
    if (vat >= 0 && vat <= 3)
        o.VATPercent = vat;
    o.CompanyIBAN = c.required("iban");
    o.CompanyBANK = c.required("bank");
    o.CompanyBIC = c.required("bic");
    // The local account goes in before the English one; when an English bank key is missing, the
    // local account has already been added.
    addAccount(window, o.CompanyIBAN, o.CompanyBANK, o.CompanyBIC, false);
    o.CompanyIBANEN = c.required("iban_english");
    o.CompanyBANKEN = c.required("bank_english");
    o.CompanyBICEN = c.required("bic_english");
    addAccount(window, o.CompanyIBANEN, o.CompanyBANKEN, o.CompanyBICEN, true);
}

void readSettings(JsonValue &root, TWindowSettings &window)
{
    TSystemOptions &o = SystemOptions;
    JsonValue *settings = root.find(QStringLiteral("settings"));
    // The fixings are cleared before the throw, so none from an earlier load remain.
    if (!settings || !settings->isObject()) {
        for (QString &fixing : o.Fixings)
            fixing.clear();
        throw SettingsFailure(QStringLiteral("the section settings is missing"));
    }
    SectionReader s(settings, QStringLiteral("settings"));
    // Addresses and access codes of the online services: only when present, never added.
    ApplyOnlineSettings([&](const QString &key) -> std::optional<QString> {
        const QByteArray k = key.toLatin1();
        return s.has(k.constData()) ? std::optional<QString>(s.required(k.constData())) : std::nullopt;
    });
    // Keys fixing_0 up to fixing_(CurrencyCount-1); a missing one overwrites the fixing with an
    // empty text.
    for (int i = 0; i < CurrencyCount; ++i) {
        const QByteArray key = "fixing_" + QByteArray::number(i);
        o.Fixings[i] = s.text(key.constData(), QString());
    }
    o.RowsInDocument = s.has("rows_in_document") ? s.integer("rows_in_document", s.required("rows_in_document")) : 1;
    const int docType = s.requiredInteger("doc_type");
    // Outside 0..7 the window keeps the doc type it already had, since the state was copied from
    // the window.
    if (docType >= 0 && docType <= 7)
        window.docType = TBrisolType(docType);
    o.Row1Text = s.required("row_text");
    if (s.has("row2_text"))
        o.Row2Text = s.required("row2_text");
    o.TradeDocumentText = s.text("tdocument_text", QString());
    o.NullText = s.required("null_text");
    // Only the low byte is kept: 258 becomes 2 and -1 becomes 255.
    const int priceDigits = s.requiredInteger("price_digits") & 0xFF;
    o.PriceDecimalsForPrint = priceDigits;
    AppFormatSettings.CurrencyDecimals = priceDigits;
    o.QuantityDecimals = s.requiredInteger("quantity_digits");
    if (s.has("row_total_digits"))
        o.CurrencyRowTotalDecimals = s.requiredInteger("row_total_digits");
    if (s.has("print_mode"))
        o.PrintMode = s.requiredInteger("print_mode");
    o.MeasureID = s.requiredInteger("measure_id");
    const int language = s.requiredInteger("system_language");
    // Any other value keeps the current language.
    if (language == slEN || language == slBG)
        o.SystemLanguage = TSystemLanguage(language);
    // Not range-checked here; LoadConfiguration limits it to the entries of the currency box.
    o.Currency = s.requiredInteger("currency");
    if (s.has("input_on_focus")) {
        const int focus = s.requiredInteger("input_on_focus");
        // Out of range falls back to 0, unlike doc_type, which keeps the old value.
        o.InputOnFocus = focus >= 0 && focus <= 2 ? focus : 0;
    }
    // A missing counter counts as "0", so the next number becomes "1". The first invalid counter
    // throws, and slots already updated keep their new numbers.
    QString lastIssued[std::size(CounterKeys)];
    for (std::size_t i = 0; i < std::size(CounterKeys); ++i)
        lastIssued[i] = s.text(CounterKeys[i].key, QStringLiteral("0"));
    for (std::size_t i = 0; i < std::size(CounterKeys); ++i)
        setNextNumber(CounterKeys[i].slot, lastIssued[i], CounterKeys[i].key);
    showDocNumber(window);

    // Reads the flag, adding the default to the document when it is absent, records the tick under
    // the menu item's name and returns the value for the global option.
    auto tick = [&](const char *key, const char *item, const char *defaultValue) {
        const bool on = flag(s.added(key, QLatin1String(defaultValue)));
        window.ticks.insert(QLatin1String(item), on);
        return on;
    };
    tick("settings_before_print", "miPrintSettingsBeforePrint", "0");
    tick("direct_print", "miDirectPrint", "0");
    // The added default "1" goes through integer(), so a stored value that is not an integer stops
    // the read.
    window.printCopies = s.integer("print_copies", s.added("print_copies", QStringLiteral("1")));
    NewRowEnter = tick("new_row_enter", "miNewRowEnter", "0");
    PrintOriginalCopy = tick("print_original_copy", "miOriginalCopyBoth", "0");
    PrintOriginalCopyPDF = tick("print_original_copy_pdf", "miOriginalCopyBothPDF", "0");
    PricesWithVAT = tick("prices_with_vat", "miPricesWithVAT", "0");
    SaveToTXTFile = tick("save_to_txt_file", "miSaveToTXT", "0");
    PrintBarcodes = tick("print_barcodes", "miPrintBarcodes", "0");
    IncludeDiscountInPriceInvoice = tick("include_discount_in_price_invoice", "miIncludeDiscountInPriceInvoice", "0");
    BarcodeType = s.integer("barcode_type", s.added("barcode_type", QStringLiteral("5")));
    AddItemCode = tick("add_item_code", "miAddItemCode", "0");
    // These three are read without a tick entry in window.ticks.
    CompanyRegisterGlobal = flag(s.added("company_register_global", QStringLiteral("1")));
    CheckClient = flag(s.added("check_client", QStringLiteral("1")));
    CheckClientNumber = flag(s.added("check_client_number", QStringLiteral("1")));
}

void readFiscalDevice(JsonValue &root, TWindowSettings &window)
{
    JsonValue *fiscal = root.find(QStringLiteral("fiscal_device"));
    if (!fiscal) {
        root.append(QStringLiteral("fiscal_device"), JsonValue::object());
        // Found again after the append, so the pointer refers to the object stored in the
        // document.
        fiscal = root.find(QStringLiteral("fiscal_device"));
    } else if (!fiscal->isObject()) {
        *fiscal = JsonValue::object(); // a section that is no object counts as missing
    }
    SectionReader f(fiscal, QStringLiteral("fiscal_device"));
    FiscalLibraryID = f.added("library_id", QStringLiteral("1"));
    // Read without adding, so a missing serial number stays out of the document.
    FiscalSerialNumber = f.text("serial_number", QString());
    FiscalServer = f.added("server", QStringLiteral("localhost"));
    FiscalPort = f.added("port", QStringLiteral("8001"));
    FiscalCommandFolder = f.text("command_folder", QString());
    FiscalServiceName = f.text("service_name", QString::fromLatin1(DefaultFiscalServiceName));
    window.ticks.insert(QStringLiteral("miFDevicePrintInvoice"), flag(f.added("print_invoice", QStringLiteral("0"))));
    window.ticks.insert(QStringLiteral("miFDevicePrintLongNames"), flag(f.added("print_long_names", QStringLiteral("0"))));
    window.ticks.insert(QStringLiteral("miFDeviceUSN"), flag(f.added("unique_sale_number", QStringLiteral("0"))));
    // Built from the values just read; readIntoWindow passes it on to the fiscal client.
    FiscalServerAddress = serverAddress(FiscalServer, FiscalPort);
}

} // namespace

// Turns any JSON value into the text form that the readers parse. Strings, booleans and null use
// their own text, while arrays and objects give an empty text.
QString SettingsValueText(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::String:
    case JsonValue::Bool:
    case JsonValue::Null:
        return value.text();
    case JsonValue::Array:
    case JsonValue::Object:
        return QString();
    case JsonValue::Number:
        break;
    }
    const QString written = value.text();
    // Whole numbers as plain digits, also beyond what a double holds exactly.
    static const QRegularExpression wholeDigits(QStringLiteral("^-?[0-9]+$"));
    // Whole numbers are kept as written, so a 20-digit value stays exact; "-0" becomes "0".
    if (wholeDigits.match(written).hasMatch())
        return written == QLatin1String("-0") ? QStringLiteral("0") : written;
    bool ok = false;
    const double number = written.toDouble(&ok);
    if (!ok)
        return written;
    // Other whole values under 1e18 print as integers: "1e3" gives "1000". Fractions use 15
    // significant digits in the default QLocale, so "2.50" gives "2.5", with that locale's decimal
    // separator and no grouping.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e18)
        return QString::number(qint64(number));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'g', 15);
}

bool ReadSettingsDocument(const QString &fileName, TWindowSettings &window, QString *failure)
{
    // Cleared first, so a failure leaves no document behind.
    SettingsJSON.reset();
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw SettingsFailure(QStringLiteral("the file cannot be read: ") + file.errorString());
        const QString text = trimmedText(decodeText(file.readAll()));
        QString error;
        std::optional<JsonValue> parsed = JsonValue::parse(text, &error);
        // A text that trims to nothing reports an empty file rather than the parser's error.
        if (!parsed)
            throw SettingsFailure(text.isEmpty() ? QStringLiteral("the file is empty") : error);
        if (!parsed->isObject())
            throw SettingsFailure(QStringLiteral("the document is not a JSON object"));
        // Stored before the section readers run, because SectionReader points into this document
        // and added defaults must land in it.
        SettingsJSON = std::make_unique<JsonValue>(std::move(*parsed));
        // The order matters: readCompany resets PrintMode, which readSettings may then set.
        readCompany(*SettingsJSON, window);
        readSettings(*SettingsJSON, window);
        readFiscalDevice(*SettingsJSON, window);
        return true;
    } catch (const std::exception &e) {
        // The document is dropped, but globals and window state assigned before the failure keep
        // their values.
        SettingsJSON.reset();
        if (failure)
            *failure = QString::fromStdString(e.what());
        return false;
    }
}

// Every key has a default here, so the read fails mainly on a bad last number in setNextNumber.
// Nothing is written back and SettingsJSON is not touched.
bool ReadLegacyDocument(const QString &fileName, TWindowSettings &window, QString *failure)
{
    try {
        const IniFile ini(fileName);
        TSystemOptions &o = SystemOptions;
        const QString company = QStringLiteral("company");
        auto str = [&](const char *key) { return IniReadString(ini, company, QLatin1String(key), QString()); };
        o.CompanyNumber = str("number");
        o.CompanyVATNumber = str("vat_number");
        o.CompanyName = str("name");
        o.CompanyAddress = str("address");
        o.CompanyCreator = str("creator");
        o.CompanyFace = str("face");
        o.CompanyNameEN = str("name_english");
        o.CompanyAddressEN = str("address_english");
        o.CompanyCreatorEN = str("creator_english");
        o.CompanyFaceEN = str("face_english");
        o.DocumentPlace = str("place");
        o.DocumentPlaceEN = str("place_english");
        o.RowsInDocument = IniReadInteger(ini, company, QStringLiteral("rows_in_document"), 1);
        const int payment = IniReadInteger(ini, company, QStringLiteral("payment_method"), 0);
        if (payment >= 0 && payment <= 7)
            o.PaymentMethod = payment;
        const int vat = IniReadInteger(ini, company, QStringLiteral("vat_percent"), 0);
        if (vat >= 0 && vat <= 3)
            o.VATPercent = vat;
        o.CompanyIBAN = str("iban");
        o.CompanyBANK = str("bank");
        o.CompanyBIC = str("bic");
        addAccount(window, o.CompanyIBAN, o.CompanyBANK, o.CompanyBIC, false);
        o.CompanyIBANEN = str("iban_english");
        o.CompanyBANKEN = str("bank_english");
        o.CompanyBICEN = str("bic_english");
        addAccount(window, o.CompanyIBANEN, o.CompanyBANKEN, o.CompanyBICEN, true);

        const QString settings = QStringLiteral("settings");
        auto sstr = [&](const char *key, const QString &def = QString()) {
            return IniReadString(ini, settings, QLatin1String(key), def);
        };
        auto sint = [&](const char *key, int def) { return IniReadInteger(ini, settings, QLatin1String(key), def); };
        ApplyOnlineSettings([&](const QString &key) -> std::optional<QString> {
            return ini.contains(settings, key) ? std::optional<QString>(IniReadString(ini, settings, key, QString()))
                                               : std::nullopt;
        });
        const int docType = sint("doc_type", 0);
        if (docType >= 0 && docType <= 7)
            window.docType = TBrisolType(docType);
        o.Row1Text = sstr("row_text");
        o.Row2Text = sstr("row2_text");
        o.TradeDocumentText = sstr("tdocument_text");
        o.NullText = sstr("null_text");
        const int priceDigits = sint("price_digits", 2) & 0xFF;
        o.PriceDecimalsForPrint = priceDigits;
        AppFormatSettings.CurrencyDecimals = priceDigits;
        o.QuantityDecimals = sint("quantity_digits", 2);
        o.PrintMode = sint("print_mode", 0);
        o.CurrencyRowTotalDecimals = sint("row_total_digits", 2);
        o.MeasureID = sint("measure_id", 70);
        const int language = sint("system_language", 1);
        if (language == slEN || language == slBG)
            o.SystemLanguage = TSystemLanguage(language);
        o.Currency = sint("currency", 0);
        const int focus = sint("input_on_focus", 0);
        o.InputOnFocus = focus >= 0 && focus <= 2 ? focus : 0;
        QString lastIssued[std::size(CounterKeys)];
        for (std::size_t i = 0; i < std::size(CounterKeys); ++i)
            lastIssued[i] = sstr(CounterKeys[i].key, QStringLiteral("0"));
        for (std::size_t i = 0; i < std::size(CounterKeys); ++i)
            setNextNumber(CounterKeys[i].slot, lastIssued[i], CounterKeys[i].key);
        showDocNumber(window);

        auto tick = [&](const char *key, const char *item, const char *def) {
            const bool on = flag(sstr(key, QLatin1String(def)));
            if (item)
                window.ticks.insert(QLatin1String(item), on);
            return on;
        };
        tick("settings_before_print", "miPrintSettingsBeforePrint", "0");
        tick("direct_print", "miDirectPrint", "0");
        window.printCopies = sint("print_copies", 1);
        PrintOriginalCopy = tick("print_original_copy", "miOriginalCopyBoth", "0");
        PrintOriginalCopyPDF = tick("print_original_copy_pdf", "miOriginalCopyBothPDF", "0");
        PricesWithVAT = tick("prices_with_vat", "miPricesWithVAT", "0");
        SaveToTXTFile = tick("save_to_txt_file", "miSaveToTXT", "0");
        NewRowEnter = tick("new_row_enter", "miNewRowEnter", "0");
        PrintBarcodes = tick("print_barcodes", "miPrintBarcodes", "0");
        IncludeDiscountInPriceInvoice = tick("include_discount_in_price_invoice", "miIncludeDiscountInPriceInvoice", "0");
        BarcodeType = sint("barcode_type", 5);
        AddItemCode = tick("add_item_code", "miAddItemCode", "0");
        // Passing nullptr records no tick; the two register items are then set explicitly, so
        // exactly one of them is ticked.
        CompanyRegisterGlobal = tick("company_register_global", nullptr, "1");
        window.ticks.insert(QStringLiteral("miCompanyRegisterGlobal"), CompanyRegisterGlobal);
        window.ticks.insert(QStringLiteral("miCompanyRegisterLocal"), !CompanyRegisterGlobal);
        CheckClient = tick("check_client", nullptr, "1");
        CheckClientNumber = tick("check_client_number", nullptr, "1");

        const QString fiscal = QStringLiteral("fiscal_device");
        auto fstr = [&](const char *key, const char *def) {
            return IniReadString(ini, fiscal, QLatin1String(key), QLatin1String(def));
        };
        FiscalServer = fstr("server", "localhost");
        FiscalPort = fstr("port", "8001");
        FiscalLibraryID = fstr("library_id", "1");
        FiscalSerialNumber = fstr("serial_number", "");
        FiscalCommandFolder = fstr("command_folder", "");
        FiscalServiceName = fstr("service_name", DefaultFiscalServiceName);
        window.ticks.insert(QStringLiteral("miFDevicePrintInvoice"), flag(fstr("print_invoice", "0")));
        window.ticks.insert(QStringLiteral("miFDevicePrintLongNames"), flag(fstr("print_long_names", "0")));
        window.ticks.insert(QStringLiteral("miFDeviceUSN"), flag(fstr("unique_sale_number", "0")));
        FiscalServerAddress = serverAddress(FiscalServer, FiscalPort);
        return true;
    } catch (const std::exception &e) {
        if (failure)
            *failure = QString::fromStdString(e.what());
        return false;
    }
}

// ---- the window's side ----

namespace {
void applyToWindow(TfrmDocument &w, TWindowSettings &state)
{
    w.FDocType = state.docType;
    if (state.docNumberSet)
        w.edtDocNumber->setText(state.docNumber);
    // Ticks whose name has no menu item are skipped.
    for (auto it = state.ticks.cbegin(); it != state.ticks.cend(); ++it)
        if (QAction *item = w.menuItem(it.key()))
            item->setChecked(it.value());
    w.miPrintCopies->menuAction()->setData(state.printCopies);
    // The window takes the accounts and state.accounts is left moved-from; LoadConfiguration
    // clears FAccounts before each load.
    w.FAccounts = std::move(state.accounts);
}

// Only docType and printCopies come from the window, so a value that a reader refuses keeps the
// window's current one.
TWindowSettings currentWindowSettings(const TfrmDocument &w)
{
    TWindowSettings state;
    state.docType = w.FDocType;
    state.printCopies = w.miPrintCopies->menuAction()->data().toInt();
    return state;
}
} // namespace

namespace {
// Reads one configuration file into the window: the reader starts from the window's
// current state, and whatever it applied before a failure stays applied.
using DocumentReader = bool (*)(const QString &, TWindowSettings &, QString *);
bool readIntoWindow(TfrmDocument &window, DocumentReader reader, const QString &fileName, const char *what)
{
    TWindowSettings state = currentWindowSettings(window);
    QString failure;
    const bool ok = reader(fileName, state, &failure);
    // Applied even when the read failed, so the window shows everything read up to the failure.
    applyToWindow(window, state);
    // The fiscal client talks to the server the settings name.
    if (FiscalPrinter && !FiscalServerAddress.isEmpty())
        FiscalPrinter->SetServerAddress(FiscalServerAddress);
    if (!ok)
        qWarning("%s not read: %s", what, qPrintable(failure));
    return ok;
}
} // namespace

bool TfrmDocument::ReadSettingsJson(const QString &FileName)
{
    return readIntoWindow(*this, ReadSettingsDocument, FileName, "settings file");
}

bool TfrmDocument::ReadLegacyConfig()
{
    return readIntoWindow(*this, ReadLegacyDocument, ConfigFileName, "legacy configuration");
}

void TfrmDocument::LoadConfiguration()
{
    // A repeated load starts the account list afresh instead of adding the accounts again.
    FAccounts.clear();
    bool ok = true;
    // The JSON file wins whenever it exists; a JSON file that fails to read does not fall back to
    // the legacy file.
    if (QFile::exists(SettingsFileName)) {
        ok = ReadSettingsJson(SettingsFileName);
        if (ok)
            SettingsAreJSON = true;
    } else if (QFile::exists(ConfigFileName)) {
        ok = ReadLegacyConfig();
    } else {
        // With no file the window keeps its current title and currency box.
        Label1->setText(SystemOptions.SystemLanguage == slBG ? QStringLiteral("Липсва файл с настройки.")
                                                             : QStringLiteral("Missing settings file."));
        pnlWarning->show();
        return;
    }
    if (!ok) {
        Label1->setText(SystemOptions.SystemLanguage == slBG ? QStringLiteral("Файлът с настройки е повреден.")
                                                             : QStringLiteral("Corrupted settings file."));
        pnlWarning->show();
        return;
    }
    pnlWarning->hide();
    {
        // The primary currency, without running the box's change handler; an index the
        // box does not have selects the lev.
        const QSignalBlocker blocker(cbPrintCurrency);
        const int currency = SystemOptions.Currency;
        // With 18 entries, currency 5 selects entry 5 and currency 20 selects entry 0; an empty
        // box gets -1.
        cbPrintCurrency->setCurrentIndex(currency >= 0 && currency < cbPrintCurrency->count() ? currency
                                         : cbPrintCurrency->count() ? 0 : -1);
    }
    QString caption = SystemOptions.SystemLanguage == slBG ? QStringLiteral("\"Зентавор\" 3.15")
                                                           : QStringLiteral("ORVEK 3.15");
    if (!SystemOptions.CompanyName.isEmpty()) {
        // The English company name is used only when miLanguageEN is ticked and that name is not
        // empty.
        caption = miLanguageEN->isChecked() && !SystemOptions.CompanyNameEN.isEmpty() ? SystemOptions.CompanyNameEN
                                                                                      : SystemOptions.CompanyName;
        // The application display name changes only when a company name exists; otherwise only the
        // window title is set.
        QGuiApplication::setApplicationDisplayName(caption);
    }
    setWindowTitle(caption);
}
