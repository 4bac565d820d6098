// The settings items of the main window's menu: each click changes the option and the
// stored value at once, and each submenu ticks the value in effect when it opens.
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "workspace/frmarticlerow.h"
#include "workspace/menutables.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Parses the stored settings document on each call, so it always sees what the last handler wrote.
// A string value is returned as it is; anything else becomes "<absent>" or "<not a string>", so a
// check against "0" or "1" fails with a readable reason instead of matching an empty string. A
// damaged file parses to an empty object, which reads as "<absent>".
QString stored(const TempDataFolder &folder, const QString &key)
{
    const QJsonObject root = QJsonDocument::fromJson(folder.read("settings.json")).object();
    const QJsonValue v = root.value("settings").toObject().value(key);
    return v.isString() ? v.toString() : QStringLiteral("<%1>").arg(v.isUndefined() ? "absent" : "not a string");
}

// The items of a submenu that carry a tick, by name.
QStringList ticked(const QMenu *menu)
{
    // Names come back in the menu's own order, so comparing with a one-name list also proves that
    // no other item carries a tick.
    QStringList names;
    for (const QAction *a : menu->actions())
        if (a->isChecked())
            names << a->objectName();
    return names;
}

// Decodes the literal as UTF-8 explicitly, so the Cyrillic expectations compare as the intended
// characters.
QString U(const char *s) { return QString::fromUtf8(s); }

// A window over a data folder holding a valid settings document.
struct Fixture {
    // The fixture file is copied before the window is built, so the window reads a valid settings
    // document when it is constructed. The QVERIFY in the constructor can only return early from
    // the constructor; the test still reports the failure.
    Fixture()
    {
        QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json"));
        window = std::make_unique<TfrmDocument>();
    }
    // A fresh temporary data folder for each fixture, holding the copied settings.json that
    // stored() reads.
    TempDataFolder folder;
    // Collects the messages the program would show the user, so a test can require that there are
    // none.
    RecordingMessageSink sink;
    // Declared last, so it is destroyed first, while the folder and the sink still exist.
    std::unique_ptr<TfrmDocument> window;
};

} // namespace

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    // Expected texts such as "120,00" and "50,000" use a decimal comma, so the locale is pinned
    // once before any test runs.
    void initTestCase() { pinBulgarianLocale(); }

    // Each row names a checkable action, the settings key it writes, and the in-memory bool it
    // drives. Where the pointer is null, only the tick and the stored value are checked.
    void switchTurnsOptionAndStoresIt_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<void *>("flag"); // nullptr: the tick is the option

        // QTest columns need a registered type, so the bool address travels as void * and is cast
        // back to bool * in the test.
        QTest::addRow("prices with VAT") << "miPricesWithVAT" << "prices_with_vat" << (void *)&OptionFlags.PricesWithVAT;
        QTest::addRow("new row with Enter") << "miNewRowEnter" << "new_row_enter" << (void *)&OptionFlags.NewRowEnter;
        QTest::addRow("item code") << "miAddItemCode" << "add_item_code" << (void *)&OptionFlags.AddItemCode;
        QTest::addRow("check client") << "miCheckClient" << "check_client" << (void *)&OptionFlags.CheckClient;
        QTest::addRow("check EIK") << "miCheckClientNumber" << "check_client_number" << (void *)&OptionFlags.CheckClientNumber;
        QTest::addRow("archive") << "miSaveToTXT" << "save_to_txt_file" << (void *)&OptionFlags.SaveToTXTFile;
        // These two rows have no flag pointer: their state is checked only through the action's
        // tick and the stored value.
        QTest::addRow("print dialog") << "miPrintSettingsBeforePrint" << "settings_before_print" << (void *)nullptr;
        QTest::addRow("direct print") << "miDirectPrint" << "direct_print" << (void *)nullptr;
        QTest::addRow("original and copy") << "miOriginalCopyBoth" << "print_original_copy" << (void *)&OptionFlags.PrintOriginalCopy;
        QTest::addRow("original and copy PDF") << "miOriginalCopyBothPDF" << "print_original_copy_pdf"
                                               << (void *)&OptionFlags.PrintOriginalCopyPDF;
        QTest::addRow("discount in price") << "miIncludeDiscountInPriceInvoice" << "include_discount_in_price_invoice"
                                           << (void *)&OptionFlags.IncludeDiscountInPriceInvoice;
        QTest::addRow("barcodes") << "miPrintBarcodes" << "print_barcodes" << (void *)&OptionFlags.PrintBarcodes;
    }
    // Starts from whatever state the fixture gives and toggles twice, so every row checks both
    // directions. For example, if the item starts unticked, the first trigger must store "1" and
    // the second must store "0".
    void switchTurnsOptionAndStoresIt()
    {
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(void *, flag);
        Fixture f;
        QAction *a = control<QAction>(f.window.get(), item);
        QVERIFY(a);
        // Opening the submenu syncs the ticks from the options first, so `before` is the value in
        // effect and not a default tick.
        emit control<QMenu>(f.window.get(), "miGeneralSettings")->aboutToShow();
        const bool before = a->isChecked();
        if (flag)
            QCOMPARE(*static_cast<bool *>(flag), before);

        // trigger() on a checkable action flips its check state before the handler runs; the
        // handler must then update the flag and write the file at once.
        a->trigger();
        QCOMPARE(a->isChecked(), !before);
        if (flag)
            QCOMPARE(*static_cast<bool *>(flag), !before);
        // The value is stored as the string "0" or "1", not as a JSON bool, which is why stored()
        // compares strings.
        QCOMPARE(stored(f.folder, key), before ? QString("0") : QString("1"));

        a->trigger();
        QCOMPARE(a->isChecked(), before);
        if (flag)
            QCOMPARE(*static_cast<bool *>(flag), before);
        QCOMPARE(stored(f.folder, key), before ? QString("1") : QString("0"));
        // No message means both writes succeeded; a failed write would have reported through the
        // sink.
        QVERIFY(f.sink.messages.isEmpty());
    }

    // Each row names a value item, the key it writes, and the exact string expected in the file.
    // The last row shows that the stored value, not the action's tag, is what counts.
    void valueItemStoresItsValue_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::addRow("credit note") << "miDocCreditNote" << "doc_type" << "1";
        QTest::addRow("order") << "miDocOrder" << "doc_type" << "7";
        QTest::addRow("Swiss franc") << "CHF1" << "currency" << "11";
        QTest::addRow("euro") << "EUR1" << "currency" << "1";
        QTest::addRow("focus on VAT number") << "miActiveInputVAT" << "input_on_focus" << "1";
        QTest::addRow("quantities with 3 digits") << "miFormatQuantities3" << "quantity_digits" << "3";
        QTest::addRow("prices with 3 digits") << "miFormatPrices3" << "price_digits" << "3";
        QTest::addRow("row totals without digits") << "miFormatTotals0" << "row_total_digits" << "0";
        QTest::addRow("4 copies") << "miPrintCopies4" << "print_copies" << "4";
        QTest::addRow("EAN13") << "miBarcode15" << "barcode_type" << "15";
        QTest::addRow("print in leva and euro") << "miPrintMode1" << "print_mode" << "1";
        QTest::addRow("print in English") << "miPrintMode3" << "print_mode" << "3";
        QTest::addRow("global register") << "miCompanyRegisterGlobal" << "company_register_global" << "1";
        QTest::addRow("local register writes 0 despite its tag 1") << "miCompanyRegisterLocal"
                                                                    << "company_register_global" << "0";
    }
    // Triggers the item on a fresh window, then checks three things in turn: the stored string,
    // the matching value in memory, and the tick the submenu shows when it is reopened.
    void valueItemStoresItsValue()
    {
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Fixture f;
        TfrmDocument &w = *f.window;
        QAction *a = control<QAction>(&w, item);
        QVERIFY(a);
        a->trigger();
        QCOMPARE(stored(f.folder, key), value);

        // The option in memory agrees, and the submenu ticks the chosen item.
        const int v = value.toInt();
        // Each key has its own owner in memory. For "credit note", for instance, v is 1, so both
        // the document kind and the kind combo's index must be 1.
        if (key == "doc_type") {
            QCOMPARE(int(w.document().kind), v);
            QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentIndex(), v);
        } else if (key == "currency") {
            // For the Swiss franc row, v is 11: the primary currency and the print currency combo
            // index both become 11.
            QCOMPARE(SystemOptions.Currency, v);
            QCOMPARE(control<QComboBox>(&w, "cbPrintCurrency")->currentIndex(), v);
        } else if (key == "input_on_focus") {
            QCOMPARE(SystemOptions.InputOnFocus, v);
        } else if (key == "quantity_digits") {
            QCOMPARE(SystemOptions.QuantityDecimals, v);
        } else if (key == "price_digits") {
            // One price-digit choice drives two values, the display decimals and the print
            // decimals; both must equal v.
            QCOMPARE(AppFormatSettings.CurrencyDecimals, v);
            QCOMPARE(SystemOptions.PriceDecimalsForPrint, v);
        } else if (key == "row_total_digits") {
            QCOMPARE(SystemOptions.CurrencyRowTotalDecimals, v);
        } else if (key == "print_copies") {
            // The copy count lives in the submenu's own menu action data, not in an options
            // struct.
            QCOMPARE(control<QMenu>(&w, "miPrintCopies")->menuAction()->data().toInt(), v);
        } else if (key == "barcode_type") {
            QCOMPARE(OptionFlags.BarcodeType, v);
        } else if (key == "print_mode") {
            QCOMPARE(SystemOptions.PrintMode, v);
        } else if (key == "company_register_global") {
            // The register choice is a bool in memory, so only the value 1 means global, and the
            // local item's stored "0" gives false.
            QCOMPARE(OptionFlags.CompanyRegisterGlobal, v == 1);
        }
        // The value items are expected to be children of their submenu; the QVERIFY stops the test
        // before a null menu is used.
        auto *menu = qobject_cast<QMenu *>(a->parent());
        QVERIFY(menu);
        // Triggering a checkable action ticks it by itself, so every tick is cleared first; the
        // tick seen after aboutToShow must then come from the option alone.
        for (QAction *other : menu->actions())
            other->setChecked(false);
        emit menu->aboutToShow();
        QCOMPARE(ticked(menu), QStringList{item});
    }

    // The menu the window builds and the tables its handlers read agree on every item:
    // a value read from a wrong tag would be stored as the wrong setting.
    void menuItemsCarryTheirValues()
    {
        Fixture f;
        TfrmDocument &w = *f.window;
        // For every group, the table's items and the built menu's actions are rendered as
        // "name=tag" strings and compared in order, for example "miPrintCopies4=4". Separators are
        // skipped on both sides, and actions that open nested submenus are skipped on the menu
        // side.
        for (MenuGroup group : allMenuGroups()) {
            const TMenuValueGroup &g = menuValueGroup(group);
            QMenu *menu = w.findChild<QMenu *>(g.parent);
            QVERIFY2(menu, qPrintable(g.parent));
            QStringList expected, actual;
            for (const TMenuValueItem &v : g.items)
                if (!v.isSeparator())
                    expected << QStringLiteral("%1=%2").arg(v.name).arg(v.tag);
            for (const QAction *a : menu->actions())
                if (!a->isSeparator() && !a->menu())
                    actual << QStringLiteral("%1=%2").arg(a->objectName()).arg(a->data().toInt());
            QCOMPARE(actual, expected);
        }
        // Every switch in the table must exist and be checkable; otherwise trigger() would not
        // toggle it.
        for (const TMenuSwitch &s : menuSwitches()) {
            QAction *a = control<QAction>(&w, s.name);
            QVERIFY2(a && a->isCheckable(), qPrintable(s.name));
        }
    }

    // Each submenu opens with the value in effect ticked, or nothing when the value has no item.
    void submenuTicksValueInEffect()
    {
        Fixture f;
        TfrmDocument &w = *f.window;

        // 17 has no item in the currency menu, so the menu must open with nothing ticked rather
        // than keep an earlier tick. 0 then ticks BGN1.
        SystemOptions.Currency = 17;
        emit control<QMenu>(&w, "miPrimaryCurrency")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miPrimaryCurrency")), QStringList());
        SystemOptions.Currency = 0;
        emit control<QMenu>(&w, "miPrimaryCurrency")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miPrimaryCurrency")), QStringList{"BGN1"});

        control<QMenu>(&w, "miPrintCopies")->menuAction()->setData(9); // read from the file, outside the menu
        emit control<QMenu>(&w, "miPrintCopies")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miPrintCopies")), QStringList());

        // Two values in a row prove the tick moves on each opening, not only on the first.
        SystemOptions.PrintMode = 3;
        emit control<QMenu>(&w, "miPrintMode")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miPrintMode")), QStringList{"miPrintMode3"});
        SystemOptions.PrintMode = 0;
        emit control<QMenu>(&w, "miPrintMode")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miPrintMode")), QStringList{"miPrintMode0"});

        // A price digit count of 4 must tick the 4-digit item, even though 2 is the fixture's
        // value.
        AppFormatSettings.CurrencyDecimals = 4;
        emit control<QMenu>(&w, "miFormatPrices")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miFormatPrices")), QStringList{"miFormatPrices4"});

        // A false global-register flag must tick the local item.
        OptionFlags.CompanyRegisterGlobal = false;
        emit control<QMenu>(&w, "miCompanyRegisterSave")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miCompanyRegisterSave")), QStringList{"miCompanyRegisterLocal"});

        // The primary-document menu shows the open document's kind, not the stored default.
        control<QComboBox>(&w, "cbDocKind")->setCurrentIndex(btOffer);
        // setCurrentIndex does not emit activated, so the signal a user choice would send is
        // emitted by hand to make the window switch its document kind.
        emit control<QComboBox>(&w, "cbDocKind")->activated(btOffer);
        emit control<QMenu>(&w, "miPrimaryDocument")->aboutToShow();
        QCOMPARE(ticked(control<QMenu>(&w, "miPrimaryDocument")), QStringList{"miDocOffer"});
        // Changing the open document's kind leaves the stored default at "0".
        QCOMPARE(stored(f.folder, "doc_type"), QString("0"));

        // The two flags are set to opposite values, so each item is shown to read its own flag and
        // not its neighbour's.
        OptionFlags.CheckClient = false;
        OptionFlags.CheckClientNumber = true;
        emit control<QMenu>(&w, "miGeneralSettings")->aboutToShow();
        QVERIFY(!control<QAction>(&w, "miCheckClient")->isChecked());
        QVERIFY(control<QAction>(&w, "miCheckClientNumber")->isChecked());
    }

    // Choosing credit note from the menu must switch the open document, not only the stored
    // default: the kind, the combo text, the visible reason field and the label all change
    // together.
    void primaryDocumentSwitchesTheOpenDocument()
    {
        Fixture f;
        TfrmDocument &w = *f.window;
        // The reason field starts hidden, so its becoming visible is caused by the switch.
        QVERIFY(!control<MemoEdit>(&w, "memReason")->isVisibleTo(&w));
        control<QAction>(&w, "miDocCreditNote")->trigger();
        QCOMPARE(int(w.document().kind), int(btCredit));
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), U("КР. ИЗВЕСТИЕ"));
        QVERIFY(control<MemoEdit>(&w, "memReason")->isVisibleTo(&w));
        QCOMPARE(control<QLabel>(&w, "lblProInvoice")->text(), U("Към ф. №"));
    }

    // Rows give the print mode item, the print currency index expected afterwards, and the bank
    // text expected in the bank field.
    void printModeChoosesPrintCurrencyAndBankSet_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("currency"); // print currency afterwards
        QTest::addColumn<QString>("bank");

        // Index 2 is set before each trigger, so a result of 2 means the mode left the box alone,
        // while 0 or 1 means the mode chose a currency.
        QTest::addRow("single currency leaves the box") << "miPrintMode0" << 2 << U("БНБ");
        QTest::addRow("leva and euro start from the lev") << "miPrintMode1" << 0 << U("БНБ");
        QTest::addRow("euro and leva start from the euro") << "miPrintMode2" << 1 << U("БНБ");
        QTest::addRow("English leaves the box, English bank") << "miPrintMode3" << 2 << "BNB";
    }
    void printModeChoosesPrintCurrencyAndBankSet()
    {
        QFETCH(QString, item);
        QFETCH(int, currency);
        QFETCH(QString, bank);
        Fixture f;
        TfrmDocument &w = *f.window;
        // Fixings for indices 1 and 2 are filled in, so the modes that choose a print currency
        // have values to work with.
        SystemOptions.Fixings[1] = "1,95583";
        SystemOptions.Fixings[2] = "1,8";
        control<QComboBox>(&w, "cbPrintCurrency")->setCurrentIndex(2);
        control<QAction>(&w, item)->trigger();
        QCOMPARE(control<QComboBox>(&w, "cbPrintCurrency")->currentIndex(), currency);
        QCOMPARE(control<LineEdit>(&w, "edtBank")->text(), bank);
    }

    // Toggling the item on hides the copy button and relabels the PDF button; toggling it off
    // restores both. Each relabel uses the current language.
    void originalAndCopyInOnePDFChangesThePDFButtons()
    {
        Fixture f;
        TfrmDocument &w = *f.window;
        QVERIFY(!control<QPushButton>(&w, "btnPDFCopy")->isHidden());
        control<QAction>(&w, "miOriginalCopyBothPDF")->trigger();
        QVERIFY(control<QPushButton>(&w, "btnPDFCopy")->isHidden());
        QCOMPARE(control<QPushButton>(&w, "btnPDF")->text(), U("PDF файл"));
        control<QAction>(&w, "miOriginalCopyBothPDF")->trigger();
        QVERIFY(!control<QPushButton>(&w, "btnPDFCopy")->isHidden());
        QCOMPARE(control<QPushButton>(&w, "btnPDF")->text(), U("Оригинал"));

        // After switching to English, the option is turned on once more (it was off after the
        // second toggle), so the label must come out in English.
        control<QAction>(&w, "miLanguageEN")->trigger();
        control<QAction>(&w, "miOriginalCopyBothPDF")->trigger();
        QCOMPARE(control<QPushButton>(&w, "btnPDF")->text(), QString("PDF file"));
    }

    // Prices with VAT need six price digits while the program runs; the stored price
    // digits stay for the next start.
    void pricesWithVATUseSixPriceDigits()
    {
        // The fixture starts at 2 price digits. Turning VAT-inclusive prices on raises both
        // decimal counts to 6 in memory only: the file's price_digits stays the number the fixture
        // holds, which stored() reports as "<not a string>".
        Fixture f;
        TfrmDocument &w = *f.window;
        QCOMPARE(AppFormatSettings.CurrencyDecimals, 2);
        control<QAction>(&w, "miPricesWithVAT")->trigger();
        QCOMPARE(AppFormatSettings.CurrencyDecimals, 6);
        QCOMPARE(SystemOptions.PriceDecimalsForPrint, 6);
        QCOMPARE(stored(f.folder, "prices_with_vat"), QString("1"));
        QCOMPARE(stored(f.folder, "price_digits"), QString("<not a string>")); // the file's own number 2
        control<QAction>(&w, "miPricesWithVAT")->trigger();
        // Turning the switch off stores "0" but leaves the in-memory digits at 6.
        QCOMPARE(AppFormatSettings.CurrencyDecimals, 6);
        QCOMPARE(stored(f.folder, "prices_with_vat"), QString("0"));
    }

    // Digit and price-mode changes reach the rows and the totals at once.
    void digitsAndPriceModeReachRowsAndTotals()
    {
        Fixture f;
        TfrmDocument &w = *f.window;
        // The window is shown and exposed so that key clicks reach the row editors.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        control<QComboBox>(&w, "cbDDSPercent")->setCurrentIndex(0); // 20 %
        TfrmArticleRowBrisol *row = rowFrames(&w).first();
        // selectAll before typing replaces any preset text, so the fields hold exactly "2" and
        // "50". The totals then trace as 2 × 50 = 100 plus 20 % = 120,00.
        for (auto [edit, text] : {std::pair{row->edtQuantity, "2"}, std::pair{row->edtPrice, "50"}}) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QString("120,00"));

        // The row editors reformat at once: the price becomes "50,000" with 3 digits, and the
        // quantity shows "2" with 0 digits.
        control<QAction>(&w, "miFormatPrices3")->trigger();
        QCOMPARE(row->edtPrice->text(), QString("50,000"));
        control<QAction>(&w, "miFormatQuantities0")->trigger();
        QCOMPARE(row->edtQuantity->text(), QString("2"));

        // With prices that include VAT the row sum is the amount due.
        control<QAction>(&w, "miPricesWithVAT")->trigger();
        // With VAT-inclusive prices the 100 row sum is the total due: 100 / 1,2 = 83,33 net, 16,67
        // VAT, 100,00 total.
        QCOMPARE(control<QLabel>(&w, "lblSumValue")->text(), QString("83,33"));
        QCOMPARE(control<QLabel>(&w, "lblDDSValue")->text(), QString("16,67"));
        QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QString("100,00"));
        // Switching back restores the first figures: 100,00 net, 20,00 VAT, 120,00 total.
        control<QAction>(&w, "miPricesWithVAT")->trigger();
        QCOMPARE(control<QLabel>(&w, "lblSumValue")->text(), QString("100,00"));
        QCOMPARE(control<QLabel>(&w, "lblDDSValue")->text(), QString("20,00"));
        QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QString("120,00"));
        QVERIFY(f.sink.messages.isEmpty());
    }

    // A value that cannot be stored is not shown as chosen: the user is told and the
    // option and its tick stay as they were.
    void failedWriteKeepsOptionAndTick()
    {
        // No fixture here: the settings file is written damaged before the window exists, so every
        // settings write the handlers try is refused.
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write("settings.json", "{ damaged"));
        TfrmDocument w;
        // Messages caused by loading the damaged file are discarded, so the counts below cover
        // only the three triggers.
        sink.messages.clear();
        // The file's bytes are kept, to prove at the end that none of the refused writes touched
        // it.
        const QByteArray before = folder.read("settings.json");

        // The flag's value is read rather than assumed, since the damaged file decides what the
        // window starts with.
        const bool vat = OptionFlags.PricesWithVAT;
        control<QAction>(&w, "miPricesWithVAT")->trigger();
        QCOMPARE(OptionFlags.PricesWithVAT, vat);
        QCOMPARE(control<QAction>(&w, "miPricesWithVAT")->isChecked(), vat);
        // The refused VAT switch must not raise the price digits to 6 either.
        QCOMPARE(AppFormatSettings.CurrencyDecimals, 2);
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY(sink.messages.first().contains(U("Настройката не беше записана")));

        // The quantity menu is checked without reopening it, so the handler itself must undo the
        // tick the trigger put on the 4-digit item and leave 2 ticked.
        control<QAction>(&w, "miFormatQuantities4")->trigger();
        QCOMPARE(SystemOptions.QuantityDecimals, 2);
        QCOMPARE(ticked(control<QMenu>(&w, "miFormatQuantities")), QStringList{"miFormatQuantities2"});

        // The refused document kind leaves the open document as an invoice, and the menu still
        // ticks the invoice item.
        control<QAction>(&w, "miDocProtocol")->trigger();
        QCOMPARE(int(w.document().kind), int(btInvoice));
        QCOMPARE(ticked(control<QMenu>(&w, "miPrimaryDocument")), QStringList{"miDocInvoice"});
        // One message is expected for each refused change: the VAT switch, the quantity digits and
        // the document kind.
        QCOMPARE(sink.messages.size(), 3);
        QCOMPARE(folder.read("settings.json"), before);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMenus)
#include "test_menus.moc"
