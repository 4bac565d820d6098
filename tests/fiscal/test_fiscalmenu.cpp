/*
 * Tests the document window's fiscal menu, its money dialog and its device settings dialog by
 * driving real widgets through QtTest. Operations take one of two routes.
 * FiscalConnection.FiscalLibraryID "1" sends HTTP posts to a FakeHttpServer. "2" writes the
 * command file 42.inp into the data folder, named after the document number the fixture types. The
 * dialogs are driven by lambdas installed through setMoneyDialogDriver and setDeviceDialogDriver,
 * which type into the form and return its result. stored then reads back what reached
 * settings.json. FiscalConnection, SystemOptions and serviceControl() are shared globals, so tests
 * that change them put some values back before checking.
 */
#include "fiscal/fdeviceutils.h"
#include "fiscal/frmdevice.h"
#include "fiscal/frmmoney.h"
#include "fiscal/servicecontrol.h"
#include "foundation/controls.h"
#include "foundation/jsondoc.h"
#include "foundation/options.h"
#include "workspace/frmdocument.h"

#include "support/fakehttpserver.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QClipboard>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// One printer under the key dt123456, the id in every post path these tests expect.
const QByteArray Printers = R"({"dt123456":{"uri":"bg.dt.c.isl.com://COM6","serialNumber":"DT123456",)"
                            R"("fiscalMemorySerialNumber":"02123456","manufacturer":"Datecs","model":"DP-25",)"
                            R"("itemTextMaxLength":22,"commentTextMaxLength":40}})";

// Reads settings.json from disk, not the options in memory, so it shows what was written. It
// returns <absent> for a missing section or key and for any non-string value, and the tests use
// that to show nothing was stored.
QString stored(const TempDataFolder &folder, const QString &key)
{
    const QJsonObject root = QJsonDocument::fromJson(folder.read("settings.json")).object();
    const QJsonValue v = root.value("fiscal_device").toObject().value(key);
    return v.isString() ? v.toString() : QStringLiteral("<absent>");
}

// A window over a data folder with a settings document, a fake fiscal server and the
// program's fiscal printer pointed at it.
struct Fixture {
    // Settings are copied in before the window is built, and the printer is created before the
    // window and pointed at the fake server after it.
    Fixture()
    {
        QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json"));
        server.on("GET", "/printers/", FakeHttpResponse::json(Printers));
        server.setDefault(FakeHttpResponse::json(R"({"ok":true})"));
        CreateFiscalPrinter();
        window = std::make_unique<TfrmDocument>();
        FiscalPrinter->SetServerAddress(server.baseUrl() + QLatin1Char('/'));
        // Document number 42 names the command file 42.inp that the file-route tests read.
        control<LineEdit>(window.get(), "edtDocNumber")->setText(QStringLiteral("42"));
    }
    // The drivers are cleared so later tests get the plain dialogs again, and the window goes
    // before the printer is freed.
    ~Fixture()
    {
        setMoneyDialogDriver({});
        setDeviceDialogDriver({});
        window.reset();
        FreeFiscalPrinter();
    }
    TempDataFolder folder;
    RecordingMessageSink sink;
    FakeHttpServer server;
    std::unique_ptr<TfrmDocument> window;
};

// Focuses the sum, types, clicks Save and returns form.result(), which is Accepted only if Save
// closed the dialog.
int typeAmount(TfrmMoney &form, const QString &amount)
{
    form.show();
    form.edtSum->setFocus();
    QTest::keyClicks(form.edtSum, amount);
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    return form.result();
}

// Invoice 42: one tea at 10, VAT 20 %.
Document teaSale()
{
    // The fields are strings. receiptAsACommandFile shows that price 10 at 20 % goes out as 12.00.
    Document d;
    d.number = QStringLiteral("42");
    d.vatRate = QStringLiteral("20");
    DocumentRow r;
    r.name = QStringLiteral("Tea");
    r.quantity = QStringLiteral("1");
    r.price = QStringLiteral("10");
    d.rows << r;
    return d;
}

} // namespace

// Each test builds its own forms or Fixture.
class TestFiscalMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void moneyFilter_data();
    void moneyFilter();
    void moneyDialogHoldsBadAmounts();
    void cashOutToTheServer();
    void cashOutAsACommandFile();
    void cashAmountsAsTheDeviceTakesThem_data();
    void cashAmountsAsTheDeviceTakesThem();
    void zReportAnsweredNoSendsNothing();
    void reportsToTheServerAndAsFiles();
    void switchesStoreTheirTick_data();
    void switchesStoreTheirTick();
    void receiptAsACommandFile();

    void deviceDialogModes();
    void automaticDiscoveryFillsTheFields();
    void pastedEmojiInTheSerialNumberKeepsTheSettingsReadable();
    void halfAnEmojiWrittenByAnEarlierBuildReadsAsTheSubstitute();
    void confirmAppliesTheAddressAtOnce();
    void cancelKeepsTheDeviceInEffect();
    void portMustBeAPortNumber_data();
    void portMustBeAPortNumber();
    void restartWithoutRightsAsksForAnAdministrator();
    void failedServiceRestartSaysSo();
};

void TestFiscalMenu::moneyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The filter turns a point into the comma separator.
    QTest::addRow("point becomes the separator") << "12.5" << "12,5";
    QTest::addRow("comma kept") << "12,5" << "12,5";
    // Only the first separator stays: 1,2.3 becomes 1,23.
    QTest::addRow("second separator dropped") << "1,2.3" << "1,23";
    QTest::addRow("letters dropped") << "2a0b" << "20";
    QTest::addRow("a third decimal dropped") << "1,234" << "1,23";
    // At most two decimals. The third is dropped rather than rounded, as 7,12999 to 7,12 and 0,015
    // to 0,01 elsewhere show, so 0,004 shows 0,00.
    QTest::addRow("0,004 shows what the device takes") << "0,004" << "0,00";
}

void TestFiscalMenu::moneyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    RecordingMessageSink sink;
    // true gives the deposit wording checked below.
    TfrmMoney form(true);
    form.show();
    QTest::keyClicks(form.edtSum, typed);
    QCOMPARE(form.edtSum->text(), shown);
    QCOMPARE(form.windowTitle(), QStringLiteral("Служебно въвеждане"));
    QCOMPARE(form.btnSave->text(), QStringLiteral(" Въвеждане"));
}

void TestFiscalMenu::moneyDialogHoldsBadAmounts()
{
    RecordingMessageSink sink;
    TfrmMoney form(false);
    form.show();
    // Save with nothing typed keeps the dialog open and asks for a sum.
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(sink.messages, QStringList{QStringLiteral("Моля, въведете сума!")});
    // Zero is refused with its own message, added after the first.
    form.edtSum->setText(QStringLiteral("0"));
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(sink.messages, (QStringList{QStringLiteral("Моля, въведете сума!"), QStringLiteral("Сумата трябва да бъде над 0,00!")}));
    // A pasted amount is cut to the two decimals the device keeps.
    form.edtSum->setText(QStringLiteral("0,0049"));
    QCOMPARE(form.edtSum->text(), QStringLiteral("0,00"));
    form.edtSum->setText(QStringLiteral("7,12999"));
    QCOMPARE(form.edtSum->text(), QStringLiteral("7,12"));
    // Escape closes the dialog as Rejected.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

void TestFiscalMenu::cashOutToTheServer()
{
    Fixture f;
    // The driver types 20 and saves; the menu action then posts a withdrawal.
    setMoneyDialogDriver([](TfrmMoney &form) { return typeAmount(form, QStringLiteral("20")); });
    control<QAction>(f.window.get(), "miMoneyOut")->trigger();
    QCOMPARE(f.server.lastRequest().path, QStringLiteral("/printers/dt123456/withdraw"));
    QCOMPARE(f.server.lastRequest().body, QByteArray(R"({"amount":20.00})"));
    // The typed amount is remembered under money_out.
    QCOMPARE(stored(f.folder, "money_out"), QStringLiteral("20"));
    QVERIFY(f.sink.messages.isEmpty());
}

void TestFiscalMenu::cashOutAsACommandFile()
{
    Fixture f;
    // Library 2 switches the menu to command files, so no request reaches the server.
    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    setMoneyDialogDriver([](TfrmMoney &form) { return typeAmount(form, QStringLiteral("20")); });
    control<QAction>(f.window.get(), "miMoneyOut")->trigger();
    // After the prefix comes 1 for out or 0 for in, then the amount with a point: 12,5 typed gives
    // 12.5.
    QCOMPARE(f.folder.read("42.inp"), QByteArray("I,1,______,_,__;1;20;;;;\r\n"));
    QCOMPARE(f.server.requestCount(), 0);
    setMoneyDialogDriver([](TfrmMoney &form) { return typeAmount(form, QStringLiteral("12,5")); });
    control<QAction>(f.window.get(), "miMoneyIn")->trigger();
    QCOMPARE(f.folder.read("42.inp"), QByteArray("I,1,______,_,__;0;12.5;;;;\r\n"));
    // money_in keeps the amount in its typed comma form.
    QCOMPARE(stored(f.folder, "money_in"), QStringLiteral("12,5"));
}

// With three price digits an amount may still be typed with a third decimal: the dialog
// keeps the two the device takes, refuses an amount that comes to 0,00, and the server and
// the command file get the same amount.
void TestFiscalMenu::cashAmountsAsTheDeviceTakesThem_data()
{
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("sent"); // the server's body, or the file; empty: nothing
    QTest::addColumn<QString>("message");
    const QString zero = QStringLiteral("Сумата трябва да бъде над 0,00!");
    // Every row runs on both routes.
    for (const bool files : {false, true}) {
        const char *road = files ? "command file" : "server";
        // 0,004 and 0,005 both cut to 0,00 and are refused: nothing is posted, no file is written,
        // nothing is stored.
        QTest::addRow("cash in of 0,004, %s", road) << files << true << false << "0,004" << "0,00" << QByteArray() << zero;
        QTest::addRow("cash out of 0,005, %s", road) << files << false << false << "0,005" << "0,00" << QByteArray() << zero;
        // The refusal text follows the interface language.
        QTest::addRow("cash in of 0,004, English interface, %s", road)
            << files << true << true << "0,004" << "0,00" << QByteArray() << "The sum must be above 0,00!";
        // 12,345 keeps 12,34. The file writes it with a point and the server body holds the same
        // digits.
        QTest::addRow("cash in of 12,345, %s", road)
            << files << true << false << "12,345" << "12,34"
            << (files ? QByteArray("I,1,______,_,__;0;12.34;;;;\r\n") : QByteArray(R"({"amount":12.34})")) << QString();
        QTest::addRow("cash out of 0,015, %s", road)
            << files << false << false << "0,015" << "0,01"
            << (files ? QByteArray("I,1,______,_,__;1;0.01;;;;\r\n") : QByteArray(R"({"amount":0.01})")) << QString();
    }
}

void TestFiscalMenu::cashAmountsAsTheDeviceTakesThem()
{
    QFETCH(bool, files);
    QFETCH(bool, input);
    QFETCH(bool, english);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, sent);
    QFETCH(QString, message);
    Fixture f;
    control<QAction>(f.window.get(), "miFormatPrices3")->trigger();
    // Confirms the menu took effect before the rows rely on it.
    QCOMPARE(AppFormatSettings.CurrencyDecimals, 3);
    if (files) {
        FiscalConnection.FiscalLibraryID = QStringLiteral("2");
        FiscalConnection.FiscalSerialNumber = QStringLiteral("DT123456");
    }
    // The language is global. It is saved here and restored right after the action, before any
    // check could fail, return early and leave it changed.
    const TSystemLanguage language = SystemOptions.SystemLanguage;
    if (english)
        SystemOptions.SystemLanguage = slEN;
    QString seen;
    setMoneyDialogDriver([&](TfrmMoney &form) {
        form.show();
        LineEdit *sum = control<LineEdit>(&form, "edtSum");
        sum->setFocus();
        QTest::keyClicks(sum, typed);
        // The field as typed, before Save, to compare with shown.
        seen = sum->text();
        QTest::mouseClick(control<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        // A refused amount keeps the dialog open: the user closes it.
        if (form.isVisible())
            QTest::mouseClick(control<QPushButton>(&form, "btnClose"), Qt::LeftButton);
        return form.result();
    });
    control<QAction>(f.window.get(), input ? "miMoneyIn" : "miMoneyOut")->trigger();
    SystemOptions.SystemLanguage = language;
    // Back to library 1, whatever route the row used.
    FiscalConnection.FiscalLibraryID = QStringLiteral("1");

    QCOMPARE(seen, shown);
    QCOMPARE(f.sink.messages, message.isEmpty() ? QStringList() : QStringList{message});
    const bool inFile = QFileInfo::exists(f.folder.filePath("42.inp"));
    int posts = 0;
    // Only POSTs count, so any GET the action makes is left out.
    for (const FakeHttpRequest &r : f.server.requests())
        posts += r.method == "POST";
    if (sent.isEmpty()) {
        QCOMPARE(posts, 0);
        QVERIFY(!inFile);
        // A refused amount is not remembered.
        QCOMPARE(stored(f.folder, input ? "money_in" : "money_out"), QStringLiteral("<absent>"));
        return;
    }
    QCOMPARE(stored(f.folder, input ? "money_in" : "money_out"), shown);
    if (files) {
        QCOMPARE(posts, 0);
        QCOMPARE(f.folder.read("42.inp"), sent);
        return;
    }
    QCOMPARE(posts, 1);
    QCOMPARE(f.server.lastRequest().path,
             input ? QStringLiteral("/printers/dt123456/deposit") : QStringLiteral("/printers/dt123456/withdraw"));
    QCOMPARE(f.server.lastRequest().body, sent);
}

void TestFiscalMenu::zReportAnsweredNoSendsNothing()
{
    Fixture f;
    // The answer is taken by the confirmation question, and No stops before any request.
    f.sink.answers = {mrNo};
    control<QAction>(f.window.get(), "N10")->trigger();
    QCOMPARE(f.sink.questions, QStringList{QStringLiteral("Сигурни ли сте, че желаете да изпълните дневен отчет с нулиране?")});
    QCOMPARE(f.server.requestCount(), 0);
    // The same refusal on the file route writes no file.
    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    f.sink.answers = {mrNo};
    control<QAction>(f.window.get(), "N10")->trigger();
    QVERIFY(!QFile::exists(f.folder.filePath("42.inp")));
}

void TestFiscalMenu::reportsToTheServerAndAsFiles()
{
    Fixture f;
    // N12 posts the X report without asking; N10 posts the Z report only after the question,
    // answered Yes here.
    control<QAction>(f.window.get(), "N12")->trigger();
    QVERIFY(f.sink.questions.isEmpty());
    QCOMPARE(f.server.lastRequest().path, QStringLiteral("/printers/dt123456/xreport"));
    f.sink.answers = {mrYes};
    control<QAction>(f.window.get(), "N10")->trigger();
    QCOMPARE(f.server.lastRequest().path, QStringLiteral("/printers/dt123456/zreport"));

    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    control<QAction>(f.window.get(), "N12")->trigger();
    // One line with 0 for X or 1 for Z; each write replaces the file's contents.
    QCOMPARE(f.folder.read("42.inp"), QByteArray("Z,1,______,_,__;0;\r\n"));
    control<QAction>(f.window.get(), "N10")->trigger();
    QCOMPARE(f.folder.read("42.inp"), QByteArray("Z,1,______,_,__;1;\r\n"));
}

void TestFiscalMenu::switchesStoreTheirTick_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addRow("invoice") << "miFDevicePrintInvoice" << "print_invoice";
    QTest::addRow("long names") << "miFDevicePrintLongNames" << "print_long_names";
    QTest::addRow("unique sale number") << "miFDeviceUSN" << "unique_sale_number";
}

void TestFiscalMenu::switchesStoreTheirTick()
{
    QFETCH(QString, item);
    QFETCH(QString, key);
    Fixture f;
    QAction *action = control<QAction>(f.window.get(), item);
    QVERIFY(action);
    // Toggled twice from whatever the settings start with, and each trigger writes 1 or 0 at once.
    const bool before = action->isChecked();
    action->trigger();
    QCOMPARE(stored(f.folder, key), before ? QStringLiteral("0") : QStringLiteral("1"));
    action->trigger();
    QCOMPARE(stored(f.folder, key), before ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestFiscalMenu::receiptAsACommandFile()
{
    Fixture f;
    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    FiscalConnection.FiscalSerialNumber.clear();
    f.window->setDocument(teaSale());
    QTest::mouseClick(control<QPushButton>(f.window.get(), "btnFDevice"), Qt::LeftButton);
    // Without a serial number the file route refuses the receipt with a message.
    QCOMPARE(f.sink.messages, QStringList{QStringLiteral("Моля въведете серийния номер на фискалното устройство в настройките!")});
    FiscalConnection.FiscalSerialNumber = QStringLiteral("DT123456");
    // With unique sale numbers on, a 48 line carries the serial, 0001 and the document number
    // padded to seven digits: DT123456-0001-0000042.
    control<QAction>(f.window.get(), "miFDeviceUSN")->setChecked(true);
    QTest::mouseClick(control<QPushButton>(f.window.get(), "btnFDevice"), Qt::LeftButton);
    // Price 10 at 20 % VAT goes out as 12.00.
    QCOMPARE(f.folder.read("42.inp"), QByteArray("48,1,______,_,__;1;1;1;0;DT123456-0001-0000042\r\n"
                                                 "S,1,______,_,__;Tea;12.00;1;1;1;2;0;0;\r\nT,1,______,_,__;\r\n"));
    // The button is left disabled once the receipt is written.
    QVERIFY(!control<QPushButton>(f.window.get(), "btnFDevice")->isEnabled());
    QCOMPARE(f.server.requestCount(), 0);
}

void TestFiscalMenu::deviceDialogModes()
{
    TempDataFolder folder;
    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    FiscalConnection.FiscalSerialNumber = QStringLiteral("DT000001");
    TfrmDevice form;
    // slEN gives the English title and button text.
    form.Initialize(slEN);
    QCOMPARE(form.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(form.btnClose->text(), QStringLiteral("Close  "));
    // Library 2 opens with only the serial number and Button3 enabled.
    QVERIFY(form.rbDatecs->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{form.edtServerIP, form.edtServerPort, form.btnAutoConfig, form.Button1,
                                                       form.Button2, form.Button4})
        QVERIFY(!w->isEnabled());
    QVERIFY(form.edtSerialNumber->isEnabled());
    QVERIFY(form.Button3->isEnabled());
    QCOMPARE(form.edtSerialNumber->text(), QStringLiteral("DT000001"));
    form.show();
    // Switching to rbERP enables the server fields and discovery and disables the serial number.
    QTest::mouseClick(form.rbERP, Qt::LeftButton);
    QVERIFY(form.edtServerIP->isEnabled());
    QVERIFY(form.btnAutoConfig->isEnabled());
    QVERIFY(!form.edtSerialNumber->isEnabled());
}

// The serial number takes 8 characters: an emoji pasted after seven of them is left out
// whole, and the next start reads the settings and the number.
void TestFiscalMenu::pastedEmojiInTheSerialNumberKeepsTheSettingsReadable()
{
    Fixture f;
    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    FiscalConnection.FiscalSerialNumber.clear();
    QString typed;
    setDeviceDialogDriver([&](TfrmDevice &form) {
        form.show();
        form.edtSerialNumber->setFocus();
        // Seven characters plus the emoji, which takes two UTF-16 units. It would need the eighth
        // and ninth of an 8-unit field, so it is dropped whole instead of being split.
        QApplication::clipboard()->setText(QStringLiteral("1234567") + QString::fromUtf8("\xF0\x9F\x98\x80"));
        QTest::keyClick(form.edtSerialNumber, Qt::Key_V, Qt::ControlModifier);
        typed = form.edtSerialNumber->text();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        return form.result();
    });
    control<QAction>(f.window.get(), "miErpNet")->trigger();
    QCOMPARE(typed, QStringLiteral("1234567"));
    QCOMPARE(stored(f.folder, "serial_number"), QStringLiteral("1234567"));

    // The window is rebuilt after the global is cleared, so the number it holds must come from the
    // settings file.
    f.window.reset();
    FiscalConnection.FiscalSerialNumber.clear();
    f.window = std::make_unique<TfrmDocument>();
    QCOMPARE(f.sink.messages, QStringList());
    QCOMPARE(FiscalConnection.FiscalSerialNumber, QStringLiteral("1234567"));
}

// Earlier builds stored the number cut after half of the emoji as "1234567\uD83D". That
// file starts the program with its settings in effect and the half as "?", and the next
// write leaves a file that reads as it is.
void TestFiscalMenu::halfAnEmojiWrittenByAnEarlierBuildReadsAsTheSubstitute()
{
    Fixture f;
    std::optional<JsonValue> document = JsonValue::parse(f.folder.read("settings.json"));
    QVERIFY(document);
    JsonValue device = JsonValue::object();
    device.append(QStringLiteral("library_id"), JsonValue::string(QStringLiteral("2")));
    device.append(QStringLiteral("serial_number"), JsonValue::string(QStringLiteral("SERIAL")));
    document->set(QStringLiteral("fiscal_device"), device);
    // The document is serialized, then the placeholder SERIAL is swapped for the lone
    // high-surrogate escape.
    QByteArray earlier = document->toJson() + "\r\n";
    earlier.replace(R"("SERIAL")", R"("1234567\uD83D")");
    // The company name must be present as escapes; after the restart it is compared decoded.
    QVERIFY(earlier.contains(R"("name":"\u0422\u0435\u0441\u0442 \u041E\u041E\u0414")"));
    QVERIFY(f.folder.write("settings.json", earlier));

    f.window.reset();
    // Globals are cleared so each value checked after the restart comes from the file.
    SystemOptions.CompanyName.clear();
    FiscalConnection.FiscalLibraryID.clear();
    FiscalConnection.FiscalSerialNumber.clear();
    f.window = std::make_unique<TfrmDocument>();
    // No warning panel and no message: the odd escape does not make the file rejected.
    QVERIFY(!control<QFrame>(f.window.get(), "pnlWarning")->isVisibleTo(f.window.get()));
    QCOMPARE(f.sink.messages, QStringList());
    QCOMPARE(SystemOptions.CompanyName, QStringLiteral("Тест ООД"));
    QCOMPARE(FiscalConnection.FiscalLibraryID, QStringLiteral("2"));
    // The lone surrogate reads as ?.
    QCOMPARE(FiscalConnection.FiscalSerialNumber, QStringLiteral("1234567?"));
    QString shown;
    setDeviceDialogDriver([&](TfrmDevice &form) {
        shown = form.edtSerialNumber->text();
        // The driver rejects without showing the dialog; it only reads the field.
        return int(QDialog::Rejected);
    });
    control<QAction>(f.window.get(), "miErpNet")->trigger();
    QCOMPARE(shown, QStringLiteral("1234567?"));

    // A switch of the menu writes the file: the half goes out as the substitute.
    control<QAction>(f.window.get(), "miFDeviceUSN")->trigger();
    QCOMPARE(f.sink.messages, QStringList());
    const QByteArray written = f.folder.read("settings.json");
    QVERIFY2(written.contains(R"("serial_number":"1234567?")"), written.constData());
    QVERIFY(!written.contains("\\uD83D"));
    QCOMPARE(stored(f.folder, "serial_number"), QStringLiteral("1234567?"));
    QCOMPARE(stored(f.folder, "unique_sale_number"), QStringLiteral("1"));

    f.window.reset();
    FiscalConnection.FiscalSerialNumber.clear();
    f.window = std::make_unique<TfrmDocument>();
    QVERIFY(!control<QFrame>(f.window.get(), "pnlWarning")->isVisibleTo(f.window.get()));
    QCOMPARE(f.sink.messages, QStringList());
    QCOMPARE(FiscalConnection.FiscalSerialNumber, QStringLiteral("1234567?"));
    QVERIFY(control<QAction>(f.window.get(), "miFDeviceUSN")->isChecked());
}

void TestFiscalMenu::automaticDiscoveryFillsTheFields()
{
    Fixture f;
    // reset drops the fixture's default reply, so only the list route answers.
    f.server.reset();
    f.server.on("GET", "/printers/", FakeHttpResponse::json(Printers));
    setDeviceDialogDriver([&](TfrmDevice &form) {
        form.show();
        form.edtServerIP->setText(QStringLiteral("127.0.0.1"));
        form.edtServerPort->setText(QString::number(f.server.port()));
        QTest::mouseClick(form.btnAutoConfig, Qt::LeftButton);
        // The driver rejects unless every field matches the list, so a failed fill shows up as
        // nothing stored.
        if (form.edtSerialNumber->text() != QLatin1String("DT123456") || form.edtFMNumber->text() != QLatin1String("02123456")
            || form.edtURI->text() != QLatin1String("bg.dt.c.isl.com://COM6") || form.edtModel->text() != QLatin1String("DP-25")
            || form.edtManufacturer->text() != QLatin1String("Datecs"))
            return int(QDialog::Rejected);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        return form.result();
    });
    control<QAction>(f.window.get(), "miErpNet")->trigger();
    QCOMPARE(f.server.lastRequest().path, QStringLiteral("/printers/"));
    QCOMPARE(stored(f.folder, "serial_number"), QStringLiteral("DT123456"));
    // Saving after discovery stores library 1 and the typed server.
    QCOMPARE(stored(f.folder, "library_id"), QStringLiteral("1"));
    QCOMPARE(stored(f.folder, "server"), QStringLiteral("127.0.0.1"));
    QCOMPARE(FiscalConnection.FiscalSerialNumber, QStringLiteral("DT123456"));
    QVERIFY(f.sink.messages.isEmpty());

    // No device on the server.
    f.server.reset();
    f.server.on("GET", "/printers/", FakeHttpResponse::json("{}"));
    TfrmDevice form;
    form.edtServerIP->setText(QStringLiteral("127.0.0.1"));
    form.edtServerPort->setText(QString::number(f.server.port()));
    // Called directly without showing the dialog; an empty list gives the no-devices message.
    form.btnAutoConfigClick();
    QCOMPARE(f.sink.messages, QStringList{QStringLiteral("Не са открити фискални устройства! Моля, проверете дали "
                                                         "устройството е включено в режим фискален принтер ")});
}

void TestFiscalMenu::confirmAppliesTheAddressAtOnce()
{
    Fixture f;
    setDeviceDialogDriver([](TfrmDevice &form) {
        form.show();
        form.edtServerIP->setText(QStringLiteral("fp.local"));
        form.edtServerPort->setText(QStringLiteral("9001"));
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        return form.result();
    });
    control<QAction>(f.window.get(), "miErpNet")->trigger();
    // Confirm rebuilds the printer's address from host and port at once.
    QCOMPARE(FiscalPrinter->GetServerAddress(), QStringLiteral("http://fp.local:9001/printers/"));
    QCOMPARE(stored(f.folder, "port"), QStringLiteral("9001"));
    QCOMPARE(FiscalConnection.FiscalPort, QStringLiteral("9001"));
}

// The automatic configuration finds another server's device; Cancel leaves the server,
// the device and the settings as they were, and the next receipt goes where it went.
void TestFiscalMenu::cancelKeepsTheDeviceInEffect()
{
    Fixture f;
    // A device is found first, so there is one that Cancel must keep.
    QCOMPARE(FiscalPrinter->FindDevice(false), fdFound);
    const QString address = FiscalPrinter->GetServerAddress();
    FakeHttpServer other;
    other.on("GET", "/printers/", FakeHttpResponse::json(R"({"zz000001":{"serialNumber":"ZZ000001","fiscalMemorySerialNumber":"5001"}})"));
    other.setDefault(FakeHttpResponse::json(R"({"ok":true})"));
    setDeviceDialogDriver([&](TfrmDevice &form) {
        form.show();
        form.edtServerIP->setText(QStringLiteral("127.0.0.1"));
        form.edtServerPort->setText(QString::number(other.port()));
        QTest::mouseClick(form.btnAutoConfig, Qt::LeftButton);
        if (form.edtSerialNumber->text() != QLatin1String("ZZ000001"))
            return int(QDialog::Accepted); // fails below: the search did not run
        QTest::mouseClick(form.btnClose, Qt::LeftButton);
        return form.result();
    });
    control<QAction>(f.window.get(), "miErpNet")->trigger();
    // The other server received only the dialog's discovery request.
    QCOMPARE(other.requestCount(), 1);
    QCOMPARE(FiscalPrinter->GetServerAddress(), address);
    QCOMPARE(FiscalDevice()->SerialNumber, QStringLiteral("DT123456"));
    // Nothing about the other server reached the settings.
    QCOMPARE(stored(f.folder, "server"), QStringLiteral("<absent>"));
    QCOMPARE(stored(f.folder, "serial_number"), QStringLiteral("<absent>"));

    f.window->setDocument(teaSale());
    QTest::mouseClick(control<QPushButton>(f.window.get(), "btnFDevice"), Qt::LeftButton);
    // The receipt still goes to the first server's printer path, and the other server gets nothing
    // more.
    QCOMPARE(f.server.lastRequest().path, QStringLiteral("/printers/dt123456/receipt"));
    QCOMPARE(other.requestCount(), 1);
    QVERIFY(f.sink.messages.isEmpty());
}

void TestFiscalMenu::portMustBeAPortNumber_data()
{
    QTest::addColumn<QString>("libraryID");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("accepted");
    // On library 1 the port must lie from 1 to 65535; the bounds just outside, letters and empty
    // are refused.
    QTest::addRow("0") << "1" << "0" << false;
    QTest::addRow("65536") << "1" << "65536" << false;
    QTest::addRow("letters") << "1" << "80a" << false;
    QTest::addRow("empty") << "1" << "" << false;
    QTest::addRow("1") << "1" << "1" << true;
    QTest::addRow("65535") << "1" << "65535" << true;
    // With command files the port field is disabled: what is stored cannot block Confirm.
    QTest::addRow("letters, command files") << "2" << "80a" << true;
    QTest::addRow("empty, command files") << "2" << "" << true;
}

// The port as the settings hold it, confirmed in the mode the settings hold.
void TestFiscalMenu::portMustBeAPortNumber()
{
    QFETCH(QString, libraryID);
    QFETCH(QString, port);
    QFETCH(bool, accepted);
    TempDataFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    RecordingMessageSink sink;
    TfrmDocument window;
    // Set after the window is made, so the form starts from the row's values.
    FiscalConnection.FiscalLibraryID = libraryID;
    FiscalConnection.FiscalPort = port;
    TfrmDevice form;
    form.Initialize(slBG);
    form.show();
    // The port field is enabled only on library 1.
    QCOMPARE(form.edtServerPort->isEnabled(), libraryID == QLatin1String("1"));
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    QCOMPARE(form.isVisible(), !accepted);
    QCOMPARE(sink.messages, accepted ? QStringList() : QStringList{QStringLiteral("Портът трябва да е число от 1 до 65535.")});
    // An accepted port is written back as given, even when it was not checked.
    if (accepted)
        QCOMPARE(stored(folder, "port"), port);
}

// A user without the rights: systemctl with --no-ask-password gets polkit's answer.
void TestFiscalMenu::restartWithoutRightsAsksForAnAdministrator()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // The script writes those two lines to stderr and exits 1; the dialog must turn that into the
    // run-as-administrator message.
    QVERIFY(folder.write("systemctl", "#!/bin/sh\n"
                                      "echo 'Failed to stop ErpNetFPServer.service: Interactive authentication required.' >&2\n"
                                      "echo \"See system logs and 'systemctl status ErpNetFPServer.service' for details.\" >&2\n"
                                      "exit 1\n"));
    // The owner may read and execute it, so it can be run.
    QFile::setPermissions(folder.filePath(QStringLiteral("systemctl")), QFile::ReadOwner | QFile::ExeOwner);
    const QString saved = serviceControl().Program;
    // serviceControl().Program is global; it is put back right after the click, before any check.
    serviceControl().Program = folder.filePath(QStringLiteral("systemctl"));
    TfrmDevice form;
    form.Button2Click();
    serviceControl().Program = saved;
    QCOMPARE(sink.messages,
             QStringList{QStringLiteral("Моля отворете софтуера с десния бутон на мишката като администратор и опитайте отново.")});
}

void TestFiscalMenu::failedServiceRestartSaysSo()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    const QString saved = serviceControl().Program;
    // No program exists at this path, so starting it fails, and the message must say the service
    // was not restarted.
    serviceControl().Program = folder.filePath(QStringLiteral("no-systemctl"));
    TfrmDevice form;
    form.Button2Click();
    serviceControl().Program = saved;
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY2(sink.messages.first().startsWith(QStringLiteral("Услугата „ErpNetFPServer“ не беше рестартирана.")),
             qPrintable(sink.messages.first()));
}

QTEST_MAIN(TestFiscalMenu)
#include "test_fiscalmenu.moc"
