// The interface language of the main window: every listed text in Bulgarian and in
// English, the lists of the drop-down boxes, and what a switch keeps.
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "workspace/frmarticlerow.h"
#include "document/language.h"

#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QJsonObject>
#include <QtTest>

namespace {

// One row of the text table: the object name a control is found by, which of its texts to read (as
// shownText interprets it: "caption", "hint", "column N" or "today button"), and the expected
// Bulgarian and English texts as UTF-8 literals.
struct Text {
    const char *control;
    const char *property;
    const char *bg;
    const char *en;
};

// Every text that follows the interface language, as the user reads it.
const Text Texts[] = {
        {"imgVIES", "hint", "Проверка във VIES", "Check in VIES"},
        {"imgClear", "hint", "Изчистване на полетата", "Clear fields"},
        {"imgAddToRegisterOK", "hint", "Данните са изпратени успешно!", "Data sent successfully!"},
        {"imgCheckEIK", "hint", "Въведеният ЕИК е невалиден! Моля въведете валиден ЕИК (ЕГН) или заместете с 000000000.", "Invalid Company No."},
        {"lblClientEIK", "caption", "ЕИК/ЕГН", "Client №"},
        {"cbFillDDS", "caption", " ДДС №", " VAT №"},
        {"lblClientName", "caption", "Клиент", "Client"},
        {"lblClientAddress", "caption", "Адрес", "Address"},
        {"lblClientFace", "caption", "МОЛ", "Director"},
        {"lblClientReceiver", "caption", "Получател", "Receiver"},
        {"lblDocumentType", "caption", "Документ", "Document"},
        {"lblDate", "caption", "Дата", "Date"},
        {"lblEventDate", "caption", "Събитие", "Event"},
        {"lblPlace", "caption", "Място", "Place"},
        {"lblPrintCurrency", "caption", "Валута", "Currency"},
        {"lblPaymentNote", "caption", "Бележки", "Notes"},
        {"lblProInvoice", "caption", "Към пр. №", "Prof. Ref."},
        {"lblProInvoiceFrom", "caption", "От дата", "from date"},
        {"edtDate", "hint", "DD.MM.YYYY 28.10.2020", "Date format DD.MM.YYYY, Example 28.10.2020"},
        {"edtEventDate", "hint", "DD.MM.YYYY 28.10.2020", "Date format DD.MM.YYYY, Example 28.10.2020"},
        {"edtAttachedDocDate", "hint", "DD.MM.YYYY 28.10.2020", "Date format DD.MM.YYYY, Example 28.10.2020"},
        {"lblReason", "caption", "Основание за промяна при известие:", "Credit note reason"},
        {"lblNullValue", "caption", "Основание за нулева ставка или неначислен ДДС:", "Reason for 0% of VAT"},
        {"lblPaymentMethod", "caption", "Плащане", "Payment"},
        {"lblPayUntil", "caption", "Срок", "Due date"},
        {"lblBank", "caption", "Банка", "Bank"},
        {"lblBIC", "caption", "BIC", "BIC/SWIFT"},
        {"mcDocument", "caption", "Календар", "CALENDAR"},
        {"mcDocument", "today button", "Днешна дата", "Select today"},
        {"lblArticlesName", "caption", "НАИМЕНОВАНИЕ НА СТОКА/УСЛУГА", "ITEM DESCRIPTION"},
        {"lblArticlesQuantity", "caption", "КОЛ-ВО", "QTY"},
        {"lblArticlesMeasure", "caption", "МЯРКА", "UNIT"},
        {"lblArticlesDiscount", "caption", "ТО %", "DISC.%"},
        {"lblArticlesPrice", "caption", "ЕД. ЦЕНА", "PRICE"},
        {"lblArticlesPrice", "hint", "Натиснете F10, за да премахнете ДДС от цената", "Press F10 to remove VAT from price"},
        {"lblArticlesSum", "caption", "СТОЙНОСТ", "TOTAL"},
        {"imgDocRowAdd", "hint", "Добавяне на нов ред", "Add New Row"},
        {"lvAutocomplete", "column 0", "Арт. №", "Item No"},
        {"lvAutocomplete", "column 1", "Име", "Name"},
        {"lvAutocomplete", "column 2", "Цена с ДДС", "Price /+VAT/"},
        {"lvAutocomplete", "column 3", "Ед. цена", "Price"},
        {"lblSUM", "caption", "Данъчна основа", "Total (excl. VAT)"},
        {"lblDDS", "caption", "ДДС", "VAT"},
        {"lblAll", "caption", "Сума за плащане", "GRAND TOTAL"},
        {"btnNewDocument", "caption", "Нов документ", "New Document"},
        {"btnPDFCopy", "caption", "Копие", "Copy"},
        {"btnPrintCopy", "caption", " Копие", " Copy"},
        {"btnPrintCopy", "hint", "Печат на копие", "Print Copy"},
        {"btnFDevice", "caption", "Фискален бон", "Fiscal Receipt"},
        {"miLanguage", "caption", "Език на интерфейса", "User Interface"},
        {"miPrimaryCurrency", "caption", "Основна валута", "Primary Currency"},
        {"InsertRows1", "caption", "Добавяне на редове", "Insert Rows"},
        {"miAutoInc", "caption", "Автоматичен брояч", "Automatic Counter"},
        {"miTradeDocument", "caption", "Търговски документ", "Trade Document"},
        {"miAnul", "caption", "Анулиране", "Cancel Document"},
        {"miPricesWithVAT", "caption", "Работа с цени с ДДС", "Prices include VAT"},
        {"miSaveToTXT", "caption", "Запис на фактури в TXT файл", "Save to TXT file"},
        {"miNewRowEnter", "caption", "Нов ред с Enter", "New row with Enter key"},
        {"miOriginalCopyBoth", "caption", "Оригинал и копие на една страница", "Original && Copy on one page"},
        {"miOriginalCopyBothPDF", "caption", "Оригинал и копие в един PDF файл", "Original && Copy on one PDF file"},
        {"miIncludeDiscountInPriceInvoice", "caption", "Включване на ТО в ед. цена във фактурата", "Include discount in item price (for Invoice)"},
        {"miPrintBarcodes", "caption", "Печат на баркодове", "Print Barcodes"},
        {"miBarcodeType", "caption", "Баркод стандарт", "Barcode Type"},
        {"miCheckClient", "caption", "Проверка на клиентски полета", "Check Client"},
        {"miCheckClientNumber", "caption", "Проверка за валидност на ЕИК/ЕГН", "Check Client Number"},
        {"miAddItemCode", "caption", "Добавяне на арт. № при избор", "Auto assign SKU on selection"},
        {"miActiveInput", "caption", "Поле на фокус", "Input on Focus"},
        {"miActiveInputNumber", "caption", "ЕИК", "Comapany No"},
        {"miActiveInputVAT", "caption", "ДДС №", "VAT No"},
        {"miActiveInputClient", "caption", "Клиент", "Client Name"},
        {"miFormatDigits", "caption", "Форматиране на числа", "Format numbers"},
        {"miFormatQuantities", "caption", "Количества", "Quantities"},
        {"miFormatPrices", "caption", "Единични цени", "Single prices"},
        {"miFormatTotals", "caption", "Суми на редове", "Totals of rows"},
        {"miGeneralSettings", "caption", "Основни настройки", "Preferences"},
        {"miPrintSettings", "caption", "Настройки при печат", "Print Settings"},
        {"miPrintSettingsBeforePrint", "caption", "Диалог с настройки преди печат", "Printer Dialog before Print"},
        {"miDirectPrint", "caption", "Директен печат без предварителен преглед", "Direct Print"},
        {"miPrintCopies", "caption", "Брой копия при печат", "Number of Copies"},
        {"miAnalyze", "caption", "Анализ на софтуера", "System Analyze"},
        {"miUpdate", "caption", "Обновяване...", "Update..."},
        {"miPrimaryDocument", "caption", "Основен документ", "Primary Document"},
        {"miDocInvoice", "caption", "Фактура", "Invoice"},
        {"miDocCreditNote", "caption", "Кредитно известие", "Credit Note"},
        {"miDocDebitNote", "caption", "Дебитно известие", "Debit Note"},
        {"miDocProinvoice", "caption", "Проформа-фактура", "Proforma"},
        {"miDocReceipt", "caption", "Стокова разписка", "Receipt"},
        {"miDocProtocol", "caption", "Протокол", "Protocol"},
        {"miDocOffer", "caption", "Оферта", "Offer"},
        {"miDocOrder", "caption", "Поръчка", "Order"},
        {"miFDevices", "caption", "Фискално устройство", "Fiscal Device"},
        {"miErpNet", "caption", "Настройки ...", "Settings ..."},
        {"miFDevicePrintInvoice", "caption", "Печат № и дата на фактура", "Print Invoice No & Date"},
        {"miFDevicePrintLongNames", "caption", "Печат на дълги имена в коментар", "Print long names in a comment"},
        {"miFDeviceUSN", "caption", "Генериране на УНП", "Unique Sale Number"},
        {"miMoneyIn", "caption", "Служебно въвеждане", "Input Amount"},
        {"miMoneyOut", "caption", "Служебно извеждане", "Output Amount"},
        {"N10", "caption", "Дневен отчет с нулиране", "Prints & Zeroes Turnover Report"},
        {"N12", "caption", "Дневен отчет без нулиране", "Print Turnover Report"},
};

// The text a property of a control shows; a missing control reads as a marker.
QString shownText(const TfrmDocument &w, const QString &control, const QString &property)
{
    // Captions and hints are looked up among actions first, because menu items can be QActions
    // rather than widgets. A caption is the action's text and a hint its tooltip. When no action
    // has the name, the lookup falls through to widgets.
    if (property == "caption" || property == "hint") {
        // findChildren searches recursively below the window, so an action anywhere in the tree
        // counts. When several share the name, only the first one found is read.
        const QList<QAction *> actions = w.findChildren<QAction *>(control);
        if (!actions.isEmpty())
            return property == "caption" ? actions.first()->text() : actions.first()->toolTip();
    }
    // A widget is searched recursively too. This search serves "column N" and "today button", and
    // any caption or hint that no action answered.
    const QWidget *c = w.findChild<QWidget *>(control);
    // A missing control returns a marker string instead of failing on a null pointer. The QCOMPARE
    // then fails and prints the control name it could not find.
    if (!c)
        return "<missing " + control + ">";
    // For a widget, a hint is always its tooltip, whatever kind of widget it is.
    if (property == "hint")
        return c->toolTip();
    // The index comes after the seven-character prefix "column ". For example, "column 2" gives
    // mid(7) = "2", which selects the third header section. A control that is not a QTreeWidget
    // answers "<not a list>".
    if (property.startsWith("column ")) {
        auto *list = qobject_cast<const QTreeWidget *>(c);
        return list ? list->headerItem()->text(property.mid(7).toInt()) : "<not a list>";
    }
    // The calendar's texts as shown: its caption above the month, its today button.
    if (property == "today button") {
        // The today button is a child named btnToday inside the control. When it is absent, a
        // marker is returned instead.
        const auto *today = c->findChild<const QAbstractButton *>("btnToday");
        return today ? today->text() : "<no today button>";
    }
    // Any widget holding a child label named lblCalendarCaption answers a caption with that
    // label's text. The check comes before the QLabel and button checks, so it decides for a
    // composite control such as the calendar.
    if (const auto *caption = c->findChild<const QLabel *>("lblCalendarCaption"))
        return caption->text();
    // A plain label answers with its own text.
    if (auto *l = qobject_cast<const QLabel *>(c))
        return l->text();
    // Any button kind, push or tool, answers with its text.
    if (auto *b = qobject_cast<const QAbstractButton *>(c))
        return b->text();
    // Any other widget answers with its window title.
    return c->windowTitle();
}

// Reads back what the window actually wrote to settings.json in the temporary folder, not the
// in-memory option.
QString storedSetting(const TempDataFolder &folder, const char *key)
{
    // When the file does not parse, fromJson gives a null document whose object() is empty. Every
    // lookup then yields an empty string, which fails a comparison with "0" or "1".
    const QJsonObject root = QJsonDocument::fromJson(folder.read("settings.json")).object();
    // Keys sit one level down, inside the "settings" object. Values are compared as strings,
    // matching how the fixture stores them, e.g. "system_language": "1".
    return root.value("settings").toObject().value(QLatin1String(key)).toString();
}

// Collects every item text of a combo box in index order, so a whole drop-down list can be
// compared in one QCOMPARE.
QStringList items(const QComboBox *combo)
{
    QStringList l;
    for (int i = 0; i < combo->count(); ++i)
        l << combo->itemText(i);
    return l;
}

// Builds a QStringList from UTF-8 literals, keeping the encoding of the Cyrillic expectations
// explicit.
QStringList fromUtf8(std::initializer_list<const char *> texts)
{
    QStringList l;
    for (const char *t : texts)
        l << QString::fromUtf8(t);
    return l;
}

} // namespace

// Each test builds its own TempDataFolder, RecordingMessageSink and TfrmDocument, in that order.
// As locals, the folder and sink exist before the window is built and are destroyed after it, in
// reverse order of declaration.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, before the first test function, so every test runs after
    // pinBulgarianLocale.
    void initTestCase() { pinBulgarianLocale(); }

    // Produces one data row per Texts entry, named after control and property, e.g. "mcDocument
    // today button". Object names and properties are ASCII, so fromLatin1 is enough for them; the
    // visible texts are decoded as UTF-8.
    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("bg");
        QTest::addColumn<QString>("en");
        for (const Text &t : Texts)
            QTest::addRow("%s %s", t.control, t.property)
                << QString::fromLatin1(t.control) << QString::fromLatin1(t.property) << QString::fromUtf8(t.bg)
                << QString::fromUtf8(t.en);
    }
    // Switches to English first and back to Bulgarian second in the same window. The Bulgarian
    // check therefore proves that the switch sets the text again, and not merely that construction
    // left it in place.
    void textsFollowTheLanguage()
    {
        QFETCH(QString, control);
        QFETCH(QString, property);
        QFETCH(QString, bg);
        QFETCH(QString, en);
        // The folder and sink precede the window so they are in place while it is constructed.
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w;
        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // The texts are read straight after trigger(), so the switch must update these texts
        // synchronously.
        QCOMPARE(shownText(w, control, property), en);
        ::control<QAction>(&w, "miLanguageBG")->trigger();
        // The Bulgarian text after the switch back must equal the table's, not the English one
        // left over.
        QCOMPARE(shownText(w, control, property), bg);
    }

    // Qt's own buttons and dialogs speak the interface language: Bulgarian from the
    // start, English after the switch, Bulgarian again after the switch back.
    void qtOwnTextsFollowTheLanguage()
    {
        // Same setup as the other tests, although only the language actions of the window are used
        // here.
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w;
        // A standalone button box with standard buttons, not part of the window, whose texts come
        // from Qt's own translations.
        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        // Reads both button texts on every call, so each comparison sees the state after the
        // latest switch.
        const auto shown = [&buttons] {
            return QStringList{buttons.button(QDialogButtonBox::Save)->text(),
                               buttons.button(QDialogButtonBox::Cancel)->text()};
        };
        // Before any switch the standard buttons already read in Bulgarian.
        QCOMPARE(shown(), (QStringList{QStringLiteral("Запазване"), QStringLiteral("Отказ")}));
        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // Installing or removing a translator only posts LanguageChange events. QDialogButtonBox
        // renames its standard buttons when that event arrives, so it is delivered here; without
        // this the old texts would still show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // After delivery the buttons use Qt's untranslated English names.
        QCOMPARE(shown(), (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel")}));
        ::control<QAction>(&w, "miLanguageBG")->trigger();
        // The switch back posts LanguageChange events again, which must be delivered the same way
        // before the texts are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // The Bulgarian names return, which shows the switch back restores the Qt translation
        // rather than leaving it removed.
        QCOMPARE(shown(), (QStringList{QStringLiteral("Запазване"), QStringLiteral("Отказ")}));
    }

    // Rows made before a switch show the same currency as the totals afterwards.
    void rowsShowTheTotalsCurrency()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w;
        // The window starts with one row (switchKeepsRowUnits counts three after adding two), so
        // it now has two.
        w.AddRows(1);
        // Collects the three totals currency labels first, then the price currency label of each
        // row in frame order.
        auto shown = [&w] {
            QStringList texts{::control<QLabel>(&w, "lblSumValueCurrency")->text(), ::control<QLabel>(&w, "lblDDSValueCurrency")->text(),
                              ::control<QLabel>(&w, "lblAllValueCurrency")->text()};
            for (const TfrmArticleRowBrisol *row : rowFrames(&w))
                texts << row->lblPriceCurrency->text();
            return texts;
        };
        // Five texts: three totals labels plus two rows, all in the Bulgarian short form.
        QCOMPARE(shown(), QStringList(5, QString::fromUtf8("лв.")));
        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // Rows made before the switch follow it, not only the totals.
        QCOMPARE(shown(), QStringList(5, QString("BGN")));
        // A third row is created while English is in effect.
        w.AddRows(1);
        // The count is now six, and the new row takes the English name like the others.
        QCOMPARE(shown(), QStringList(6, QString("BGN")));
        ::control<QComboBox>(&w, "cbPrintCurrency")->setCurrentIndex(1);
        // In English, index 1 of the print currency box is EUR (listsFollowTheLanguage checks
        // this), and rows and totals follow it together.
        QCOMPARE(shown(), QStringList(6, QString("EUR")));
        // A change of the print currency names the currency as the box does: by its code
        // in English.
        ::control<QComboBox>(&w, "cbPrintCurrency")->setCurrentIndex(0);
        // Returning to index 0 gives BGN again, the code the box itself shows in English.
        QCOMPARE(shown(), QStringList(6, QString("BGN")));
        ::control<QAction>(&w, "miLanguageBG")->trigger();
        // The switch back renames every label, including those of rows added in English.
        QCOMPARE(shown(), QStringList(6, QString::fromUtf8("лв.")));
    }

    // Checks the drop-down lists, the currency names, the company register menu and the calendar
    // names in both languages within one window.
    void listsFollowTheLanguage()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w;
        // Ten document kinds in Bulgarian; the English list below also has ten, so the indexes
        // line up.
        QCOMPARE(items(::control<QComboBox>(&w, "cbDocKind")).size(), 10);
        // Nineteen payment methods in Bulgarian, the same count as in English.
        QCOMPARE(items(::control<QComboBox>(&w, "cbPaymentMethod")).size(), 19);
        QCOMPARE(::control<QComboBox>(&w, "cbPaymentMethod")->itemText(18), QString::fromUtf8("На изплащане"));
        // In Bulgarian the first print currency is shown by its short Bulgarian form, not by a
        // code.
        QCOMPARE(::control<QComboBox>(&w, "cbPrintCurrency")->itemText(0), QString::fromUtf8("лв."));
        QCOMPARE(::control<QLabel>(&w, "lblAllValueCurrency")->text(), QString::fromUtf8("лв."));
        // The company register menu is shown in Bulgarian, hidden in English and shown again after
        // the switch back.
        QVERIFY(::control<QMenu>(&w, "miCompanyRegister")->menuAction()->isVisible());

        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // "RECEIPT" appears at both index 4 and index 8, so a kind can only be told apart by its
        // index. That is why switchKeepsTheDocument compares indexes.
        QCOMPARE(items(::control<QComboBox>(&w, "cbDocKind")),
                 QStringList({"INVOICE", "CREDIT NOTE", "DEBIT NOTE", "PROFORMA", "RECEIPT", "PROTOCOL", "OFFER",
                              "ORDER", "RECEIPT", "WAREHOUSE RECEIPT"}));
        // Eleven term choices; the Bulgarian list after the switch back has the same eleven in the
        // same order.
        QCOMPARE(items(::control<QComboBox>(&w, "cbPaymentUntil")),
                 QStringList({"none", "already paid", "1 day", "2 days", "3 days", "1 week", "2 weeks", "1 month",
                              "45 days", "2 months", "3 months"}));
        const QStringList methods = items(::control<QComboBox>(&w, "cbPaymentMethod"));
        // The method count stays 19 across the switch, so a method index means the same method in
        // either language.
        QCOMPARE(methods.size(), 19);
        QCOMPARE(methods.mid(0, 3), QStringList({"cash", "bank transfer", "credit card"}));
        QCOMPARE(methods.at(6), QString("cash on delivery"));
        QCOMPARE(methods.at(17), QString("Online Sales agreement"));
        // Eighteen print currencies in English, named by code, with BGN at index 0 and EUR at
        // index 1.
        QCOMPARE(::control<QComboBox>(&w, "cbPrintCurrency")->count(), 18);
        QCOMPARE(::control<QComboBox>(&w, "cbPrintCurrency")->itemText(0), QString("BGN"));
        QCOMPARE(::control<QComboBox>(&w, "cbPrintCurrency")->itemText(1), QString("EUR"));
        QCOMPARE(::control<QLabel>(&w, "lblSumValueCurrency")->text(), QString("BGN"));
        // The global option's currency suffix follows the language as well, not just the labels
        // showing it.
        QCOMPARE(SystemOptions.CurrencySufix, QString("BGN"));
        QVERIFY(!::control<QMenu>(&w, "miCompanyRegister")->menuAction()->isVisible());
        // The short day names start with Sunday.
        QCOMPARE(ShortDayNames(), QStringList({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
        // Month names follow the interface language as well.
        QCOMPARE(LongMonthNames().first(), QString("January"));
        QCOMPARE(LongMonthNames().last(), QString("December"));

        ::control<QAction>(&w, "miLanguageBG")->trigger();
        // Compared as a whole list, so order and count must match the English list item for item.
        QCOMPARE(items(::control<QComboBox>(&w, "cbPaymentUntil")),
                 fromUtf8({"без срок", "вече платено", "1 ден", "2 дни", "3 дни", "1 седмица", "2 седмици",
                           "1 месец", "45 дни", "2 месеца", "3 месеца"}));
        // Index 9, the last kind, has a Bulgarian name of its own.
        QCOMPARE(items(::control<QComboBox>(&w, "cbDocKind")).at(9), QString::fromUtf8("СКЛ. РАЗПИСКА"));
        // Bulgarian short day names also start with Sunday.
        QCOMPARE(ShortDayNames(), fromUtf8({"Нд", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"}));
        // Index 8 is the ninth month, September.
        QCOMPARE(LongMonthNames().at(8), QString::fromUtf8("Септември"));
        QVERIFY(::control<QMenu>(&w, "miCompanyRegister")->menuAction()->isVisible());
        // The whole series of switches reports nothing through the sink.
        QVERIFY(sink.messages.isEmpty());
    }

    // A window started in English shows the kind-dependent captions of its document in
    // English too, and ticks English in the menu.
    void startsInTheStoredLanguage()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // Starts from the fixture settings, which the following replaces edit before the window
        // reads them.
        QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json"));
        QByteArray settings = folder.read("settings.json");
        // QByteArray::replace edits the exact text. If the fixture's spacing differed, nothing
        // would be replaced and the language checks below would fail. Per switchIsStoredAndTicked,
        // "0" is stored for English.
        settings.replace("\"system_language\": \"1\"", "\"system_language\": \"0\"");
        // The stored currency becomes "2", which the checks below expect to show as USD.
        settings.replace("\"currency\": \"0\"", "\"currency\": \"2\"");
        QVERIFY(folder.write("settings.json", settings));
        TfrmDocument w;
        // The stored value alone, read at construction, puts the option on English without any
        // menu action.
        QCOMPARE(SystemOptions.SystemLanguage, slEN);
        QVERIFY(::control<QAction>(&w, "miLanguageEN")->isChecked());
        QCOMPARE(::control<QComboBox>(&w, "cbDocKind")->currentText(), QString("INVOICE"));
        // The print button's caption has a leading space, like " Copy" in the text table.
        QCOMPARE(::control<QPushButton>(&w, "btnPrint")->text(), QString(" Original"));
        QCOMPARE(::control<QLabel>(&w, "lblProInvoice")->text(), QString("Prof. Ref."));
        // The initial payment method is also shown with its English name.
        QCOMPARE(::control<QComboBox>(&w, "cbPaymentMethod")->currentText(), QString("bank transfer"));
        // The print currency starts as the primary currency.
        QCOMPARE(::control<QComboBox>(&w, "cbPrintCurrency")->currentText(), QString("USD"));
        // The totals show the same currency code as the print currency box.
        QCOMPARE(::control<QLabel>(&w, "lblAllValueCurrency")->text(), QString("USD"));
        // The default first row's measure, id 70 in the fixture, shows its English name.
        QCOMPARE(rowFrames(&w).first()->cbMeasures->currentText(), QString("pcs"));
    }

    // The language menu ticks the language in effect and stores a switch.
    void switchIsStoredAndTicked()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // A valid settings file is needed so that the switch can be stored.
        QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json"));
        TfrmDocument w;
        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // The option changes as soon as the action is triggered.
        QCOMPARE(SystemOptions.SystemLanguage, slEN);
        // "0" is what the file stores for English.
        QCOMPARE(storedSetting(folder, "system_language"), QString("0"));
        // The ticks are set when the menu is about to show, so the signal is emitted by hand in
        // place of opening the menu.
        emit ::control<QMenu>(&w, "miLanguage")->aboutToShow();
        QVERIFY(::control<QAction>(&w, "miLanguageEN")->isChecked());
        QVERIFY(!::control<QAction>(&w, "miLanguageBG")->isChecked());

        ::control<QAction>(&w, "miLanguageBG")->trigger();
        QCOMPARE(SystemOptions.SystemLanguage, slBG);
        // "1" is stored for Bulgarian.
        QCOMPARE(storedSetting(folder, "system_language"), QString("1"));
        // The option is set directly, bypassing the actions, and the next aboutToShow must tick
        // English. The tick is therefore derived from SystemOptions at show time, not from the
        // last triggered action.
        SystemOptions.SystemLanguage = slEN; // changed elsewhere: the menu follows the option
        emit ::control<QMenu>(&w, "miLanguage")->aboutToShow();
        QVERIFY(::control<QAction>(&w, "miLanguageEN")->isChecked());
        QVERIFY(!::control<QAction>(&w, "miLanguageBG")->isChecked());
    }

    // A language that cannot be stored is not switched to: the window says so in the
    // language in effect and keeps it.
    void unstoredSwitchKeepsTheLanguage()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // The text is not valid JSON, so storing a switch fails.
        QVERIFY(folder.write("settings.json", "{ damaged"));
        TfrmDocument w;
        // Messages from construction with the damaged file are cleared, so the count below covers
        // only the switch.
        sink.messages.clear();
        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // The language stays Bulgarian because the switch could not be stored.
        QCOMPARE(SystemOptions.SystemLanguage, slBG);
        QVERIFY(::control<QAction>(&w, "miLanguageBG")->isChecked());
        QVERIFY(!::control<QAction>(&w, "miLanguageEN")->isChecked());
        // The interface texts stay Bulgarian as well.
        QCOMPARE(::control<QLabel>(&w, "lblDate")->text(), QString::fromUtf8("Дата"));
        // Exactly one message is raised, and it is in Bulgarian, the language still in effect.
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY(sink.messages.first().startsWith(QString::fromUtf8("Настройката не беше записана.")));
    }

    // A switch keeps the document as it is: its kind (also the one without an English
    // name of its own before), payment method, term text, print currency and row units.
    void switchKeepsTheDocument_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("method");
        // Kind 0 is the invoice and method 2 the credit card, per the English lists.
        QTest::addRow("invoice by card") << 0 << 2;
        // Kind 9, the last one, with method 18, the last method.
        QTest::addRow("warehouse receipt by instalments") << 9 << 18;
        // Kind 3 with method 6, which is "cash on delivery" in English.
        QTest::addRow("proforma cash on delivery") << 3 << 6;
    }
    void switchKeepsTheDocument()
    {
        QFETCH(int, kind);
        QFETCH(int, method);
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w;
        ::control<QComboBox>(&w, "cbDocKind")->setCurrentIndex(kind);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice. It is
        // emitted by hand so the window reacts as to a user's pick.
        emit ::control<QComboBox>(&w, "cbDocKind")->activated(kind);
        ::control<QComboBox>(&w, "cbPaymentMethod")->setCurrentIndex(method);
        // The same applies to the payment method.
        emit ::control<QComboBox>(&w, "cbPaymentMethod")->activated(method);
        ::control<QComboBox>(&w, "cbPaymentUntil")->setEditText("15.04.2025");
        ::control<QComboBox>(&w, "cbPrintCurrency")->setCurrentIndex(1);
        // The clearing happens after all edits, so the final isEmpty check covers only the
        // switches.
        sink.messages.clear(); // the euro without a rate: the totals say so, not our concern here

        // English is tried first and Bulgarian second, checking everything after each switch.
        for (bool english : {true, false}) {
            (english ? ::control<QAction>(&w, "miLanguageEN") : ::control<QAction>(&w, "miLanguageBG"))->trigger();
            // The box index must survive the list being refilled with the other language's names.
            QCOMPARE(::control<QComboBox>(&w, "cbDocKind")->currentIndex(), kind);
            // The document's kind must equal the index too, cast to int for the comparison, so the
            // model itself must not change.
            QCOMPARE(int(w.document().kind), kind);
            QCOMPARE(::control<QComboBox>(&w, "cbPaymentMethod")->currentIndex(), method);
            // A date typed into the editable term box survives the refill as free text.
            QCOMPARE(::control<QComboBox>(&w, "cbPaymentUntil")->currentText(), QString("15.04.2025"));
            // The print currency index must survive the refill as well.
            QCOMPARE(::control<QComboBox>(&w, "cbPrintCurrency")->currentIndex(), 1);
        }
        // Switches with a non-default kind, method and currency report nothing.
        QVERIFY(sink.messages.isEmpty());
    }

    void switchKeepsRowUnits()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // The fixture is needed for the default unit the first row takes.
        QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json")); // measure_id 70: "бр." / "pcs"
        TfrmDocument w;
        w.AddRows(2);
        // The window's own row plus the two added ones.
        QCOMPARE(rowFrames(&w).size(), 3);
        // Row 1 keeps the default, row 2 takes the kilogram, row 3 a unit that only the
        // Bulgarian table knows.
        auto pick = [](TfrmArticleRowBrisol *row, int id) {
            // The row's article must record the id right away, so the switch starts from a known
            // state.
            row->selectMeasure(id);
            QCOMPARE(row->ArticleObject.MeasureID, id);
        };
        // Frames are indexed from zero, so this is the second row.
        pick(rowFrames(&w)[1], 290);
        pick(rowFrames(&w)[2], 162);

        ::control<QAction>(&w, "miLanguageEN")->trigger();
        // Units are checked by id, because names differ between languages.
        QCOMPARE(rowFrames(&w)[0]->selectedMeasureID(), 70);
        QCOMPARE(rowFrames(&w)[1]->selectedMeasureID(), 290);
        QCOMPARE(rowFrames(&w)[2]->selectedMeasureID(), 162); // not in English: kept, by its Bulgarian name
        // A unit missing from the English table keeps showing its Bulgarian name rather than being
        // replaced or cleared.
        QCOMPARE(rowFrames(&w)[2]->cbMeasures->currentText(), QString::fromUtf8("думи"));
        // The default unit shows its English name.
        QCOMPARE(rowFrames(&w)[0]->cbMeasures->currentText(), QString("pcs"));

        ::control<QAction>(&w, "miLanguageBG")->trigger();
        // The ids survive the switch back too.
        QCOMPARE(rowFrames(&w)[1]->selectedMeasureID(), 290);
        QCOMPARE(rowFrames(&w)[2]->selectedMeasureID(), 162);
        // The default unit is shown by its Bulgarian name again.
        QCOMPARE(rowFrames(&w)[0]->cbMeasures->currentText(), QString::fromUtf8("бр."));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot of
// TestLanguage. The class declares Q_OBJECT inside this .cpp file, so the generated .moc is
// included at the end.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
