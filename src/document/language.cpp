/*
 * Holds the program's interface texts and the per-language item lists of its boxes. buildTexts
 * fills a table whose entries each pair a control's object name and a property with a Bulgarian
 * and an English text; interfaceTexts keeps that table for the life of the program and
 * findInterfaceText searches it. The list functions return items by position: the Bulgarian and
 * English lists of each box hold the same count in the same order, so a chosen index means the
 * same item in either language. The remaining helpers build single captions and messages from a
 * language and a value.
 */
#include "document/language.h"

#include "foundation/tables.h"

namespace {

using P = TextProperty;

// Entries are appended in the order written and the groups only order the reading; since
// findInterfaceText returns the first entry for a control and property, a second entry for the
// same pair would never be found.
QList<TInterfaceText> buildTexts()
{
    // The literals are UTF-8 in the source, so they are converted with fromUtf8 rather than read
    // as Latin-1.
    auto S = [](const char *s) { return QString::fromUtf8(s); };
    QList<TInterfaceText> t;
    // The control name is kept as the literal itself; findInterfaceText compares it as Latin-1, so
    // control names must stay ASCII.
    auto add = [&](const char *control, P p, const char *bg, const char *en) {
        t.append({control, p, S(bg), S(en)});
    };

    // Client block
    add("imgVIES", P::Hint, "Проверка във VIES", "Check in VIES");
    add("imgClear", P::Hint, "Изчистване на полетата", "Clear fields");
    add("imgAddToRegisterOK", P::Hint, "Данните са изпратени успешно!", "Data sent successfully!");
    add("imgCheckEIK", P::Hint,
        "Въведеният ЕИК е невалиден! Моля въведете валиден ЕИК (ЕГН) или заместете с 000000000.",
        "Invalid Company No.");
    add("lblClientEIK", P::Caption, "ЕИК/ЕГН", "Client №");
    add("cbFillDDS", P::Caption, " ДДС №", " VAT №");
    add("lblClientName", P::Caption, "Клиент", "Client");
    add("lblClientAddress", P::Caption, "Адрес", "Address");
    add("lblClientFace", P::Caption, "МОЛ", "Director");
    add("lblClientReceiver", P::Caption, "Получател", "Receiver");

    // Document header and payment block
    add("lblDocumentType", P::Caption, "Документ", "Document");
    add("lblDate", P::Caption, "Дата", "Date");
    add("lblEventDate", P::Caption, "Събитие", "Event");
    add("lblPlace", P::Caption, "Място", "Place");
    add("lblPrintCurrency", P::Caption, "Валута", "Currency");
    add("lblPaymentNote", P::Caption, "Бележки", "Notes");
    add("lblProInvoice", P::Caption, "Към пр. №", "Prof. Ref.");
    add("lblProInvoiceFrom", P::Caption, "От дата", "from date");
    // The three date fields share one hint, added once per name because lookup goes by control
    // name.
    for (const char *date : {"edtDate", "edtEventDate", "edtAttachedDocDate"})
        add(date, P::Hint, "DD.MM.YYYY 28.10.2020", "Date format DD.MM.YYYY, Example 28.10.2020");
    add("lblReason", P::Caption, "Основание за промяна при известие:", "Credit note reason");
    add("lblNullValue", P::Caption, "Основание за нулева ставка или неначислен ДДС:",
        "Reason for 0% of VAT");
    add("lblPaymentMethod", P::Caption, "Плащане", "Payment");
    add("lblPayUntil", P::Caption, "Срок", "Due date");
    add("lblBank", P::Caption, "Банка", "Bank");
    add("lblBIC", P::Caption, "BIC", "BIC/SWIFT");
    // One control may hold several entries when their properties differ, as mcDocument's title and
    // today button, or the caption and hint of lblArticlesPrice and btnPrintCopy.
    add("mcDocument", P::Title, "Календар", "CALENDAR");
    add("mcDocument", P::TodayButton, "Днешна дата", "Select today");

    // Rows header, totals and buttons
    add("lblArticlesName", P::Caption, "НАИМЕНОВАНИЕ НА СТОКА/УСЛУГА", "ITEM DESCRIPTION");
    add("lblArticlesQuantity", P::Caption, "КОЛ-ВО", "QTY");
    add("lblArticlesMeasure", P::Caption, "МЯРКА", "UNIT");
    add("lblArticlesDiscount", P::Caption, "ТО %", "DISC.%");
    add("lblArticlesPrice", P::Caption, "ЕД. ЦЕНА", "PRICE");
    add("lblArticlesPrice", P::Hint, "Натиснете F10, за да премахнете ДДС от цената",
        "Press F10 to remove VAT from price");
    add("lblArticlesSum", P::Caption, "СТОЙНОСТ", "TOTAL");
    add("imgDocRowAdd", P::Hint, "Добавяне на нов ред", "Add New Row");
    add("lvAutocomplete", P::Column0, "Арт. №", "Item No");
    add("lvAutocomplete", P::Column1, "Име", "Name");
    add("lvAutocomplete", P::Column2, "Цена с ДДС", "Price /+VAT/");
    add("lvAutocomplete", P::Column3, "Ед. цена", "Price");
    add("lblSUM", P::Caption, "Данъчна основа", "Total (excl. VAT)");
    add("lblDDS", P::Caption, "ДДС", "VAT");
    add("lblAll", P::Caption, "Сума за плащане", "GRAND TOTAL");
    add("btnNewDocument", P::Caption, "Нов документ", "New Document");
    add("btnPDFCopy", P::Caption, "Копие", "Copy");
    add("btnPrint", P::Caption, " Печат", " Print");
    add("btnPrintCopy", P::Caption, " Копие", " Copy");
    add("btnPrintCopy", P::Hint, "Печат на копие", "Print Copy");
    add("btnFDevice", P::Caption, "Фискален бон", "Fiscal Receipt");

    // Menus ("&&" shows as one ampersand)
    add("miLanguage", P::Caption, "Език на интерфейса", "User Interface");
    add("miPrimaryCurrency", P::Caption, "Основна валута", "Primary Currency");
    add("InsertRows1", P::Caption, "Добавяне на редове", "Insert Rows");
    add("miAutoInc", P::Caption, "Автоматичен брояч", "Automatic Counter");
    add("miTradeDocument", P::Caption, "Търговски документ", "Trade Document");
    add("miAnul", P::Caption, "Анулиране", "Cancel Document");
    add("miPricesWithVAT", P::Caption, "Работа с цени с ДДС", "Prices include VAT");
    add("miSaveToTXT", P::Caption, "Запис на фактури в TXT файл", "Save to TXT file");
    add("miNewRowEnter", P::Caption, "Нов ред с Enter", "New row with Enter key");
    add("miOriginalCopyBoth", P::Caption, "Оригинал и копие на една страница",
        "Original && Copy on one page");
    add("miOriginalCopyBothPDF", P::Caption, "Оригинал и копие в един PDF файл",
        "Original && Copy on one PDF file");
    add("miIncludeDiscountInPriceInvoice", P::Caption, "Включване на ТО в ед. цена във фактурата",
        "Include discount in item price (for Invoice)");
    add("miPrintBarcodes", P::Caption, "Печат на баркодове", "Print Barcodes");
    add("miBarcodeType", P::Caption, "Баркод стандарт", "Barcode Type");
    add("miCheckClient", P::Caption, "Проверка на клиентски полета", "Check Client");
    add("miCheckClientNumber", P::Caption, "Проверка за валидност на ЕИК/ЕГН", "Check Client Number");
    add("miAddItemCode", P::Caption, "Добавяне на арт. № при избор", "Auto assign SKU on selection");
    add("miActiveInput", P::Caption, "Поле на фокус", "Input on Focus");
    add("miActiveInputNumber", P::Caption, "ЕИК", "Comapany No");
    add("miActiveInputVAT", P::Caption, "ДДС №", "VAT No");
    add("miActiveInputClient", P::Caption, "Клиент", "Client Name");
    add("miFormatDigits", P::Caption, "Форматиране на числа", "Format numbers");
    add("miFormatQuantities", P::Caption, "Количества", "Quantities");
    add("miFormatPrices", P::Caption, "Единични цени", "Single prices");
    add("miFormatTotals", P::Caption, "Суми на редове", "Totals of rows");
    add("miGeneralSettings", P::Caption, "Основни настройки", "Preferences");
    add("miPrintSettings", P::Caption, "Настройки при печат", "Print Settings");
    add("miPrintSettingsBeforePrint", P::Caption, "Диалог с настройки преди печат",
        "Printer Dialog before Print");
    add("miDirectPrint", P::Caption, "Директен печат без предварителен преглед", "Direct Print");
    add("miPrintCopies", P::Caption, "Брой копия при печат", "Number of Copies");
    add("miAnalyze", P::Caption, "Анализ на софтуера", "System Analyze");
    add("miUpdate", P::Caption, "Обновяване...", "Update...");
    add("miPrimaryDocument", P::Caption, "Основен документ", "Primary Document");
    add("miDocInvoice", P::Caption, "Фактура", "Invoice");
    add("miDocCreditNote", P::Caption, "Кредитно известие", "Credit Note");
    add("miDocDebitNote", P::Caption, "Дебитно известие", "Debit Note");
    add("miDocProinvoice", P::Caption, "Проформа-фактура", "Proforma");
    add("miDocReceipt", P::Caption, "Стокова разписка", "Receipt");
    add("miDocProtocol", P::Caption, "Протокол", "Protocol");
    add("miDocOffer", P::Caption, "Оферта", "Offer");
    add("miDocOrder", P::Caption, "Поръчка", "Order");

    // Fiscal-device menu
    add("miFDevices", P::Caption, "Фискално устройство", "Fiscal Device");
    add("miErpNet", P::Caption, "Настройки ...", "Settings ...");
    add("miFDevicePrintInvoice", P::Caption, "Печат № и дата на фактура", "Print Invoice No & Date");
    add("miFDevicePrintLongNames", P::Caption, "Печат на дълги имена в коментар",
        "Print long names in a comment");
    add("miFDeviceUSN", P::Caption, "Генериране на УНП", "Unique Sale Number");
    add("miMoneyIn", P::Caption, "Служебно въвеждане", "Input Amount");
    add("miMoneyOut", P::Caption, "Служебно извеждане", "Output Amount");
    add("N10", P::Caption, "Дневен отчет с нулиране", "Prints & Zeroes Turnover Report");
    add("N12", P::Caption, "Дневен отчет без нулиране", "Print Turnover Report");
    return t;
}

// Builds a new list on each call, so a caller may change what it gets.
QStringList fromUtf8(std::initializer_list<const char *> items)
{
    QStringList l;
    for (const char *s : items)
        l << QString::fromUtf8(s);
    return l;
}

} // namespace

const QList<TInterfaceText> &interfaceTexts()
{
    // A function-local static is built on the first call, only once even with several threads, and
    // never changed after, so the pointers findInterfaceText returns stay valid.
    static const QList<TInterfaceText> texts = buildTexts();
    return texts;
}

const TInterfaceText *findInterfaceText(const QString &control, TextProperty property)
{
    // A linear scan matching both property and name; nullptr when the control has no text for that
    // property.
    for (const TInterfaceText &t : interfaceTexts())
        if (t.property == property && control == QLatin1String(t.control))
            return &t;
    return nullptr;
}

QStringList docKindItems(TSystemLanguage language)
{
    // Both lists hold ten kinds in the same order; the English one shows RECEIPT at two places,
    // told apart only by index.
    if (language == slBG)
        return fromUtf8({"ФАКТУРА", "КР. ИЗВЕСТИЕ", "ДЕБ. ИЗВЕСТИЕ", "ПРОФОРМА", "СТ. РАЗПИСКА",
                         "ПРОТОКОЛ", "ОФЕРТА", "ПОРЪЧКА", "КВИТАНЦИЯ", "СКЛ. РАЗПИСКА"});
    // The warehouse receipt has an English line too, so that the kind box keeps showing
    // the open document's kind after a switch of the interface language.
    return fromUtf8({"INVOICE", "CREDIT NOTE", "DEBIT NOTE", "PROFORMA", "RECEIPT", "PROTOCOL",
                     "OFFER", "ORDER", "RECEIPT", "WAREHOUSE RECEIPT"});
}

QStringList paymentTermItems(TSystemLanguage language)
{
    // Eleven terms in each language, matched by index.
    if (language == slBG)
        return fromUtf8({"без срок", "вече платено", "1 ден", "2 дни", "3 дни", "1 седмица",
                         "2 седмици", "1 месец", "45 дни", "2 месеца", "3 месеца"});
    return fromUtf8({"none", "already paid", "1 day", "2 days", "3 days", "1 week", "2 weeks",
                     "1 month", "45 days", "2 months", "3 months"});
}

QStringList paymentMethodItems(TSystemLanguage language)
{
    // Nineteen methods in each language; service names read the same in both.
    if (language == slBG)
        return fromUtf8({"в брой", "по банков път", "POS/Карта", "ePay.bg", "частично в брой",
                         "наср. прихващане", "наложен платеж", "пощенски паричен превод", "PayPal",
                         "myPOS", "Paysera", "виртуален POS", "Stripe", "комбинирано",
                         "Amazon Pay", "Apple Pay", "Google Pay",
                         "Споразумение за онлайн продажби", "На изплащане"});
    // Payment by instalments has an English line too, so that a switch of the interface
    // language keeps every chosen payment method.
    return fromUtf8({"cash", "bank transfer", "credit card", "ePay.bg", "partial (in cash)",
                     "offset payment", "cash on delivery", "money transfer", "PayPal", "myPOS",
                     "Paysera", "VPOS", "Stripe", "combined", "Amazon Pay", "Apple Pay",
                     "Google Pay", "Online Sales agreement", "by instalments"});
}

QStringList shortDayNames(TSystemLanguage language)
{
    // Index 0 is Sunday in both languages.
    if (language == slBG)
        return fromUtf8({"Нд", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"});
    return fromUtf8({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
}

QStringList longMonthNames(TSystemLanguage language)
{
    if (language == slBG)
        return fromUtf8({"Януари", "Февруари", "Март", "Април", "Май", "Юни", "Юли", "Август",
                         "Септември", "Октомври", "Ноември", "Декември"});
    return fromUtf8({"January", "February", "March", "April", "May", "June", "July", "August",
                     "September", "October", "November", "December"});
}

QStringList ShortDayNames()
{
    // Any interface language other than Bulgarian reads as English.
    return shortDayNames(SystemOptions.SystemLanguage == slBG ? slBG : slEN);
}

QStringList LongMonthNames()
{
    return longMonthNames(SystemOptions.SystemLanguage == slBG ? slBG : slEN);
}

QString pdfButtonCaption(TSystemLanguage language, bool originalCopyPDF)
{
    // With original and copy in one PDF the button names the PDF file; otherwise it names the
    // original.
    if (originalCopyPDF)
        return language == slBG ? QString::fromUtf8("PDF файл") : QStringLiteral("PDF file");
    return language == slBG ? QString::fromUtf8("Оригинал") : QStringLiteral("Original");
}

QString currencySuffix(TSystemLanguage language, int currencyIndex)
{
    // An index outside the currency table gives an empty suffix instead of reading past
    // CurrencyCount.
    if (currencyIndex < 0 || currencyIndex >= CurrencyCount)
        return QString();
    // Bulgarian shows the currency symbol, English its code.
    return language == slBG ? CurrencySymbolAt(currencyIndex) : CurrencyCodeAt(currencyIndex);
}

QString todayText(TSystemLanguage language, const QDate &today)
{
    const bool bg = language == slBG;
    const QStringList &days = bg ? WeekDaysBG() : WeekDaysEN();
    // QDate::dayOfWeek counts Monday as 1 through Sunday as 7; modulo 7 turns Sunday into 0 so
    // that index 0 stands for Sunday, and value() gives an empty name for an index the list lacks.
    // For 28.10.2020, a Wednesday, dayOfWeek is 3 and the text ends with entry 3 of the list,
    // lowercased, in brackets.
    return (bg ? QString::fromUtf8("Днес е ") : QStringLiteral("Today is ")) + today.toString(QStringLiteral("dd.MM.yyyy"))
         + QStringLiteral(" (") + days.value(today.dayOfWeek() % 7).toLower() + QLatin1Char(')');
}

QString settingsWarningText(TSystemLanguage language, bool damaged)
{
    // damaged chooses between the two warnings; every other case is reported as a missing file.
    if (damaged)
        return language == slBG ? QString::fromUtf8("Файлът с настройки е повреден.") : QStringLiteral("Corrupted settings file.");
    return language == slBG ? QString::fromUtf8("Липсва файл с настройки.") : QStringLiteral("Missing settings file.");
}
