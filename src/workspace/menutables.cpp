/*
 * Lists the settings items of the main window's menu as constant data: the value groups, whose
 * items each carry a tag for the value they select, and the on/off switches, each tied to a
 * settings key and, for most, to a field of OptionFlags. The groups are built once on first use
 * and stored in MenuGroup order, so menuValueGroup reaches a group by turning its enum value into
 * a list index. Callers receive references and pointers into function-local statics that live
 * until the program ends.
 */
#include "workspace/menutables.h"
#include "foundation/options.h"
#include "document/settingskeys.h"
#include "document/settingsloader.h"

namespace {

// Turns a UTF-8 literal into a QString; the Cyrillic captions need it, since a plain char literal
// would not be read as UTF-8.
QString U(const char *s) { return QString::fromUtf8(s); }

// Builds a group of seven items for 0 to 6 decimal places. Item i is named parent plus i and has
// tag i; for example, digitsGroup("miFormatPrices", key) gives "miFormatPrices2" with caption
// "0.00" and tag 2.
TMenuValueGroup digitsGroup(const char *parent, const QString &key)
{
    // The seven captions match the seven loop passes below; changing one count without the other
    // reads past the array or leaves items out.
    static const char *const captions[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};
    TMenuValueGroup g{U(parent), key, true, {}};
    for (int i = 0; i < 7; ++i)
        g.items.append({U(parent) + QString::number(i), U(captions[i]), i});
    return g;
}

// Appends the groups in exactly the order of the MenuGroup enum, DocKind first and CompanyRegister
// last, because menuValueGroup uses the enum value as the list index. A new group needs an enum
// value and an append in the same place.
QList<TMenuValueGroup> buildGroups()
{
    QList<TMenuValueGroup> g;
    g.append({QStringLiteral("miPrimaryDocument"), settingKeyName(&TWindowSettings::docType), true,
              {{U("miDocInvoice"), U("Фактура"), 0},
               {U("miDocCreditNote"), U("Кредитно известие"), 1},
               {U("miDocDebitNote"), U("Дебитно известие"), 2},
               {U("miDocProinvoice"), U("Проформа-фактура"), 3},
               {U("miDocReceipt"), U("Стокова разписка"), 4},
               {U("miDocProtocol"), U("Протокол"), 5},
               {U("miDocOffer"), U("Оферта"), 6},
               {U("miDocOrder"), U("Поръчка"), 7}}});
    // Menu order; the tag is the currency index. Index 17 has no item.
    g.append({QStringLiteral("miPrimaryCurrency"), settingKeyName(&SystemOptions.Currency), true,
              {{U("EUR1"), U("EUR (Euro)"), 1},
               {U("USD1"), U("USD (United States dollar)"), 2},
               {U("GBP1"), U("GBP (British Pound)"), 3},
               {QString(), QString(), -1},
               {U("AUD1"), U("AUD (Australian dollar)"), 4},
               {U("BGN1"), U("BGN (Bulgarian lev)"), 0},
               {U("CAD1"), U("CAD (Canadian dollar)"), 5},
               {U("CHF1"), U("CHF (Swiss franc)"), 11},
               {U("INR1"), U("INR (Indian rupee)"), 16},
               {U("NOK1"), U("NOK (Norwegian krone)"), 7},
               {U("NZD1"), U("NZD (New Zealand dollar)"), 6},
               {U("PLN1"), U("PLN (Polish złoty)"), 14},
               {U("RON1"), U("RON (Romanian leu)"), 8},
               {U("RUB1"), U("RUB (Russian ruble)"), 9},
               {U("SGD1"), U("SGD (Singapore dollar)"), 15},
               {U("TRY1"), U("TRY (Turkish lira)"), 10},
               {U("JPY1"), U("JPY (Japanese yen)"), 13},
               {U("ZAR1"), U("ZAR (South African rand)"), 12}}});
    // Tags 0 to 2 are the only values that the settings readers accept for InputOnFocus; they turn
    // any other value into 0.
    g.append({QStringLiteral("miActiveInput"), settingKeyName(&SystemOptions.InputOnFocus), true,
              {{U("miActiveInputNumber"), U("ЕИК"), 0},
               {U("miActiveInputVAT"), U("ДДС №"), 1},
               {U("miActiveInputClient"), U("Клиент"), 2}}});
    g.append(digitsGroup("miFormatQuantities", settingKeyName(&SystemOptions.QuantityDecimals)));
    g.append(digitsGroup("miFormatPrices", settingKeyName(&AppFormatSettings.CurrencyDecimals)));
    g.append(digitsGroup("miFormatTotals", settingKeyName(&SystemOptions.CurrencyRowTotalDecimals)));
    {
        // The one group built with radio false: the items are ticked only when the submenu opens,
        // not kept exclusive.
        TMenuValueGroup copies{U("miPrintCopies"), settingKeyName(&TWindowSettings::printCopies), false, {}};
        // Five items named "miPrintCopies1" to "miPrintCopies5", each with its copy count as the
        // tag.
        for (int i = 1; i <= 5; ++i)
            copies.items.append({U("miPrintCopies") + QString::number(i), QString::number(i), i});
        g.append(copies);
    }
    {
        // The list position is the tag, so tag 5, the default that the settings readers use, is
        // "Code128".
        static const char *const barcodes[] = {
            "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39", "Code39Extended",
            "Code128", "Code128A", "Code128B", "Code128C", "Code93", "Code93 Extended", "MSI",
            "PostNet", "Codabar", "EAN8", "EAN13", "UPC_A", "UPC_E0", "UPC_E1", "UPC_Supp2",
            "UPC_Supp5", "EAN128", "EAN128A", "EAN128B", "EAN128C"};
        TMenuValueGroup bc{U("miBarcodeType"), settingKeyName(&TOptionFlags::BarcodeType), true, {}};
        // The 25 passes must match the 25 names above.
        for (int i = 0; i < 25; ++i)
            bc.items.append({U("miBarcode") + QString::number(i), U(barcodes[i]), i});
        g.append(bc);
    }
    // "Английски език" is a plain item beside the three radio items; the submenu
    // opener ticks exactly one of the four in any case.
    g.append({QStringLiteral("miPrintMode"), settingKeyName(&SystemOptions.PrintMode), true,
              {{U("miPrintMode0"), U("Едновалутен"), 0},
               {U("miPrintMode1"), U("лв./€"), 1},
               {U("miPrintMode2"), U("€/лв."), 2},
               {U("miPrintMode3"), U("Английски език"), 3}}});
    // Tag 0 is the global register and tag 1 the local one.
    g.append({QStringLiteral("miCompanyRegisterSave"), settingKeyName(&TOptionFlags::CompanyRegisterGlobal), true,
              {{U("miCompanyRegisterGlobal"), U("Глобален фирмен регистър"), 0},
               {U("miCompanyRegisterLocal"), U("Локален фирмен регистър"), 1}}});
    return g;
}

} // namespace

// The static list is built on the first call only. at() expects a valid enum value, and the value
// works only while buildGroups keeps enum order.
const TMenuValueGroup &menuValueGroup(MenuGroup group)
{
    static const QList<TMenuValueGroup> groups = buildGroups();
    return groups.at(int(group));
}

// Gives every group in enum order, so a loop over it reaches each group that buildGroups made.
QList<MenuGroup> allMenuGroups()
{
    return {MenuGroup::DocKind,          MenuGroup::Currency,     MenuGroup::ActiveInput,
            MenuGroup::FormatQuantities, MenuGroup::FormatPrices, MenuGroup::FormatTotals,
            MenuGroup::PrintCopies,      MenuGroup::BarcodeType,  MenuGroup::PrintMode,
            MenuGroup::CompanyRegister};
}

// Built once. flag points into the global OptionFlags, so a switch can set its option directly;
// the two print switches with nullptr take their key from settingKeyOfMenuItem and hold their
// state only in the tick.
const QList<TMenuSwitch> &menuSwitches()
{
    static const QList<TMenuSwitch> switches = {
        {U("miPricesWithVAT"), U("Работа с цени с ДДС"),
         settingKeyName(&TOptionFlags::PricesWithVAT), &OptionFlags.PricesWithVAT},
        {U("miNewRowEnter"), U("Нов ред с Enter"),
         settingKeyName(&TOptionFlags::NewRowEnter), &OptionFlags.NewRowEnter},
        {U("miAddItemCode"), U("Добавяне на арт. № при избор"),
         settingKeyName(&TOptionFlags::AddItemCode), &OptionFlags.AddItemCode},
        {U("miCheckClient"), U("Проверка на клиентски полета"),
         settingKeyName(&TOptionFlags::CheckClient), &OptionFlags.CheckClient},
        {U("miCheckClientNumber"), U("Проверка на ЕИК/ЕГН"),
         settingKeyName(&TOptionFlags::CheckClientNumber), &OptionFlags.CheckClientNumber},
        {U("miSaveToTXT"), U("Запис на фактури в TXT файл"),
         settingKeyName(&TOptionFlags::SaveToTXTFile), &OptionFlags.SaveToTXTFile},
        {U("miPrintSettingsBeforePrint"), U("Диалог с настройки преди печат"),
         settingKeyOfMenuItem(U("miPrintSettingsBeforePrint")), nullptr},
        {U("miDirectPrint"), U("Директен печат без предварителен преглед"),
         settingKeyOfMenuItem(U("miDirectPrint")), nullptr},
        {U("miOriginalCopyBoth"), U("Оригинал и копие на една страница"),
         settingKeyName(&TOptionFlags::PrintOriginalCopy), &OptionFlags.PrintOriginalCopy},
        {U("miOriginalCopyBothPDF"), U("Оригинал и копие в един PDF файл"),
         settingKeyName(&TOptionFlags::PrintOriginalCopyPDF), &OptionFlags.PrintOriginalCopyPDF},
        {U("miIncludeDiscountInPriceInvoice"), U("Включване на ТО в ед. цена във фактура"),
         settingKeyName(&TOptionFlags::IncludeDiscountInPriceInvoice), &OptionFlags.IncludeDiscountInPriceInvoice},
        {U("miPrintBarcodes"), U("Печат на баркодове"),
         settingKeyName(&TOptionFlags::PrintBarcodes), &OptionFlags.PrintBarcodes},
    };
    return switches;
}

// Linear search by object name. It returns the first match, or nullptr when no switch has that
// name; the pointer refers to the static list and stays valid.
const TMenuSwitch *findMenuSwitch(const QString &name)
{
    for (const TMenuSwitch &s : menuSwitches())
        if (s.name == name)
            return &s;
    return nullptr;
}
