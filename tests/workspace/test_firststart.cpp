// The program as a user meets it over several starts on one data folder: the first start
// on an empty folder, choices made through the menus and dialogs, a new start that must
// bring every choice back and change nothing in the files, an older zentavor.cnf in the
// 8-bit code page, the language switched and back, and a settings file that cannot be
// written or read. Each start is a whole program: units, data modules and main window.
#include "app/application.h"
#include "fiscal/fdeviceutils.h"
#include "fiscal/frmdevice.h"
#include "foundation/http.h"
#include "foundation/options.h"
#include "printing/printcommands.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"
#include "workspace/menutables.h"
#include "support/golden.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/typing.h"
#include "support/controls.h"

#include <QDir>
#include <QMenu>
#include <QRadioButton>
#include <QStringEncoder>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using typing::U;

// Byte-for-byte comparison that prints both sides with CR and LF made visible.
#define COMPARE_BYTES(actual, expected)                                                            \
    do {                                                                                           \
        const QByteArray actual_ = (actual);                                                       \
        const QByteArray expected_ = (expected);                                                   \
        if (actual_ != expected_)                                                                  \
            QFAIL(("--- actual:\n" + showLineEnds(actual_) + "\n--- expected:\n" + showLineEnds(expected_)) \
                      .constData());                                                               \
    } while (false)

namespace {

// One run of the program over the test's data folder, up to its closed window.
class Start {
public:
    Start()
        : m_program([] {
              // The start-up takes the system's number format; the tests run on a Bulgarian one.
              pinBulgarianLocale();
              return std::make_unique<TfrmDocument>();
          })
    {
        m_program.createWindows();
        w = qobject_cast<TfrmDocument *>(m_program.mainWindow());
        if (!w)
            return;
        w->show();
        QApplication::setActiveWindow(w);
        m_exposed = QTest::qWaitForWindowExposed(w);
    }
    ~Start()
    {
        if (w)
            w->close();
    }
    bool ok() const { return w && m_exposed; }

    // Picks a menu item as a user does: each submenu on the way opens (and ticks the
    // values in effect) before the item is clicked.
    void pick(const QString &name) const
    {
        QAction *item = control<QAction>(w, name);
        QVERIFY2(item, qPrintable(name));
        QList<QMenu *> path;
        for (QObject *p = item->parent(); p; p = p->parent())
            if (auto *menu = qobject_cast<QMenu *>(p))
                path.prepend(menu);
        for (QMenu *menu : std::as_const(path))
            emit menu->aboutToShow();
        item->trigger();
    }
    QStringList ticked(const QString &menuName) const
    {
        QStringList names;
        auto *menu = w->findChild<QMenu *>(menuName);
        if (!menu)
            return {QStringLiteral("<no menu %1>").arg(menuName)};
        emit menu->aboutToShow();
        for (const QAction *a : menu->actions())
            if (a->isChecked())
                names << a->objectName();
        return names;
    }

    // What the window shows of the options: the tick of every menu item (each menu opened
    // first, so that a value menu ticks the value in effect), the document kind, its
    // number, the default unit, the print currency, the interface language and the
    // fiscal connection.
    QStringList options() const
    {
        QStringList shown;
        for (QMenu *menu : w->findChildren<QMenu *>())
            emit menu->aboutToShow();
        for (const QAction *a : w->findChildren<QAction *>())
            if (a->isCheckable() && !a->objectName().isEmpty())
                shown << a->objectName() + (a->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off"));
        shown.sort();
        shown << "kind " + control<QComboBox>(w, "cbDocKind")->currentText() << "number " + control<LineEdit>(w, "edtDocNumber")->text()
              << "unit " + rowFrames(w).at(0)->cbMeasures->currentText() << "currency " + control<QComboBox>(w, "cbPrintCurrency")->currentText()
              << "client label " + control<QLabel>(w, "lblClientName")->text()
              << "fiscal " + FiscalConnection.FiscalServer + ':' + FiscalConnection.FiscalPort + " mode " + FiscalConnection.FiscalLibraryID + " serial " + FiscalConnection.FiscalSerialNumber;
        return shown;
    }

    // The on/off items whose tick differs from the option they stand for.
    QStringList switchesNotShowingTheirOption() const
    {
        QStringList wrong;
        for (const TMenuSwitch &sw : menuSwitches())
            if (sw.flag && control<QAction>(w, sw.name)->isChecked() != *sw.flag)
                wrong << sw.name;
        return wrong;
    }

    TfrmDocument *w = nullptr;

private:
    TProgram m_program;
    bool m_exposed = false;
};

// Fills the device dialog when the menu opens it and confirms it.
struct DeviceDialogAnswer {
    DeviceDialogAnswer(QString server, QString port, bool commandFiles, QString serial)
    {
        setDeviceDialogDriver([=](TfrmDevice &form) {
            typing::type(form.edtServerIP, server);
            typing::type(form.edtServerPort, port);
            if (commandFiles) {
                form.rbDatecs->setChecked(true);
                form.rbDatecsClick();
            }
            typing::type(form.edtSerialNumber, serial);
            form.done(QDialog::Accepted);
            return form.result();
        });
    }
    ~DeviceDialogAnswer() { setDeviceDialogDriver(nullptr); }
};

// Records the PDF the user saves.
class PdfOutput : public ReportOutput {
public:
    PdfOutput() { setReportOutput(this); }
    ~PdfOutput() override { setReportOutput(nullptr); }
    void preview(report::Report &, const report::PdfSettings *) override {}
    bool print(report::Report &, QString *) override { return true; }
    QString askPdfFileName(const QString &, const QString &) override { return answer; }
    QString answer;
};

QByteArray cp1251(const QString &text)
{
    QStringEncoder enc("windows-1251");
    return enc(text);
}

QStringList filesIn(const TempDataFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Makes every file write of the process fail after `bytes` bytes while it lives (a full
// disk; a read-only file cannot be had when the tests run as root).
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

const QString NotSaved = QStringLiteral("Настройката не беше записана. Моля, проверете папката на софтуера дали има "
                                        "забрана за запис.");
const QString NotSavedDamaged = QStringLiteral("Настройката не беше записана. Файлът с настройки е повреден.");

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        // No register download: the folder holds only what the user's choices write.
        setInternetProbe([] { return false; });
    }
    void cleanupTestCase() { setInternetProbe(nullptr); }

    void emptyFolderChoicesComeBackAfterARestart();
    void firstIssuedDocumentIsRememberedAfterARestart();
    void legacyFileInTheCodePageIsReadAndKeptByteForByte();
    void languageSwitchedAndBackAcrossRestarts();
    void unwritableSettingsLoseNothing_data();
    void unwritableSettingsLoseNothing();
    void damagedSettingsFileTakesNoChoice_data();
    void damagedSettingsFileTakesNoChoice();
    void englishStartShowsTheStoredRate();
    void readyMadeRatesAsNumbersSurviveAChoice();
    void oneChoiceOnAnEmptyFolderChangesNothingElse_data();
    void oneChoiceOnAnEmptyFolderChangesNothingElse();
    void everyMenuChoiceComesBack_data();
    void everyMenuChoiceComesBack();
};

void TestFirstStart::emptyFolderChoicesComeBackAfterARestart()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // The first choice brought the start values that the file's defaults would not give
    // back: the default unit and "Нов ред с Enter" on.
    const QByteArray expected = "[settings]\r\n"
                                "measure_id=0\r\n"
                                "new_row_enter=1\r\n"
                                "doc_type=5\r\n"
                                "currency=1\r\n"
                                "fixing_1=1,96\r\n"
                                "input_on_focus=2\r\n"
                                "quantity_digits=3\r\n"
                                "print_copies=3\r\n"
                                "barcode_type=15\r\n"
                                "print_mode=3\r\n"
                                "save_to_txt_file=1\r\n"
                                "check_client=0\r\n"
                                "company_register_global=0\r\n"
                                "[fiscal_device]\r\n"
                                "serial_number=DT123456\r\n"
                                "unique_sale_number=1\r\n"
                                "server=192.168.1.5\r\n"
                                "port=4444\r\n"
                                "library_id=2\r\n";
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        // What a new user sees: the warning, the program's name, an empty invoice.
        QVERIFY(control<QFrame>(&w, "pnlWarning")->isVisible());
        QCOMPARE(control<ClickableLabel>(&w, "Label1")->text(), U("Липсва файл с настройки."));
        QCOMPARE(w.windowTitle(), U("Зентавор"));
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), U("ФАКТУРА"));
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("1"));
        QCOMPARE(rowFrames(&w).size(), 1);
        QCOMPARE(control<QComboBox>(&w, "cbDDSPercent")->currentIndex(), 0);
        QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QStringLiteral("0,00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<LineEdit>(&w, "edtClientEIK")));
        QCOMPARE(s.switchesNotShowingTheirOption(), QStringList());
        QVERIFY(control<QAction>(&w, "miNewRowEnter")->isChecked());
        QCOMPARE(filesIn(folder), QStringList());

        s.pick("miDocProtocol");
        s.pick("EUR1");
        QVERIFY(control<LineEdit>(&w, "edtFixing")->isVisible());
        control<LineEdit>(&w, "edtFixing")->setFocus();
        typing::type(control<LineEdit>(&w, "edtFixing"), QStringLiteral("1,96"));
        control<LineEdit>(&w, "edtClientName")->setFocus();
        s.pick("miActiveInputClient");
        s.pick("miFormatQuantities3");
        s.pick("miPrintCopies3");
        s.pick("miBarcode15");
        s.pick("miPrintMode3");
        s.pick("miSaveToTXT");
        s.pick("miCheckClient");
        s.pick("miCompanyRegisterLocal");
        s.pick("miFDeviceUSN");
        {
            DeviceDialogAnswer answer(QStringLiteral("192.168.1.5"), QStringLiteral("4444"), true,
                                      QStringLiteral("DT123456"));
            s.pick("miErpNet");
        }
        // Only the euro's missing rate was worth a word.
        QCOMPARE(sink.messages, QStringList{U("Липсва или е невалиден курсът на EUR. Цените не са превалутирани.")});
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), U("ПРОТОКОЛ"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<LineEdit>(&w, "edtClientName")));
    }
    // The choices went into the legacy file, the one the next start reads; nothing else
    // was written.
    QCOMPARE(filesIn(folder), QStringList{"zentavor.cnf"});
    COMPARE_BYTES(folder.read("zentavor.cnf"), expected);

    sink.messages.clear();
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QVERIFY(!control<QFrame>(&w, "pnlWarning")->isVisible());
        QCOMPARE(int(w.document().kind), int(btProtocol));
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), U("ПРОТОКОЛ"));
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("1"));
        QCOMPARE(SystemOptions.Currency, 1);
        QCOMPARE(control<QComboBox>(&w, "cbPrintCurrency")->currentIndex(), 1);
        QCOMPARE(control<LineEdit>(&w, "edtFixing")->text(), QStringLiteral("1,96"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<LineEdit>(&w, "edtClientName")));
        QCOMPARE(s.ticked("miPrimaryDocument"), QStringList{"miDocProtocol"});
        QCOMPARE(s.ticked("miPrimaryCurrency"), QStringList{"EUR1"});
        QCOMPARE(s.ticked("miActiveInput"), QStringList{"miActiveInputClient"});
        QCOMPARE(s.ticked("miFormatQuantities"), QStringList{"miFormatQuantities3"});
        QCOMPARE(s.ticked("miPrintCopies"), QStringList{"miPrintCopies3"});
        QCOMPARE(s.ticked("miBarcodeType"), QStringList{"miBarcode15"});
        QCOMPARE(s.ticked("miPrintMode"), QStringList{"miPrintMode3"});
        QCOMPARE(s.ticked("miCompanyRegisterSave"), QStringList{"miCompanyRegisterLocal"});
        QVERIFY(control<QAction>(&w, "miSaveToTXT")->isChecked() && OptionFlags.SaveToTXTFile);
        emit control<QMenu>(&w, "miGeneralSettings")->aboutToShow();
        QVERIFY(!control<QAction>(&w, "miCheckClient")->isChecked() && !OptionFlags.CheckClient);
        QVERIFY(control<QAction>(&w, "miFDeviceUSN")->isChecked());
        QCOMPARE(s.switchesNotShowingTheirOption(), QStringList());
        QCOMPARE(FiscalConnection.FiscalServer, QStringLiteral("192.168.1.5"));
        QCOMPARE(FiscalConnection.FiscalPort, QStringLiteral("4444"));
        QCOMPARE(FiscalConnection.FiscalLibraryID, QStringLiteral("2"));
        QCOMPARE(FiscalConnection.FiscalSerialNumber, QStringLiteral("DT123456"));
        QCOMPARE(FiscalPrinter->ServerAddress(), QStringLiteral("http://192.168.1.5:4444/printers/"));
        QCOMPARE(sink.messages, QStringList());
    }
    QCOMPARE(filesIn(folder), QStringList{"zentavor.cnf"});
    COMPARE_BYTES(folder.read("zentavor.cnf"), expected);
}

void TestFirstStart::firstIssuedDocumentIsRememberedAfterARestart()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    PdfOutput output;
    QTemporaryDir pdfFolder;
    output.answer = pdfFolder.filePath("invoice.pdf");
    const auto fillInvoice = [](TfrmDocument &w) {
        typing::type(control<LineEdit>(&w, "edtClientEIK"), QStringLiteral("175074752"));
        typing::type(control<LineEdit>(&w, "edtClientName"), U("Бета ООД"));
        typing::type(control<MemoEdit>(&w, "memClientAddress"), U("София"));
        typing::type(control<LineEdit>(&w, "edtClientFace"), U("Петър Петров"));
        typing::keys(rowFrames(&w).at(0)->memName, U("Услуга"));
        typing::type(rowFrames(&w).at(0)->edtPrice, QStringLiteral("10"));
    };
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        // Without settings the first invoice is offered number 1, but there is no
        // supplier to issue it: the message points to the settings, nothing is written.
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("1"));
        fillInvoice(w);
        sink.messages.clear();
        QTest::mouseClick(control<QPushButton>(&w, "btnPDF"), Qt::LeftButton);
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY2(sink.messages.first().contains(QStringLiteral("settings.json")), qPrintable(sink.messages.first()));
        QVERIFY(!QFile::exists(output.answer));
        sink.messages.clear();
    }
    QCOMPARE(filesIn(folder), QStringList());

    // The company written into the legacy file, as an older installation has it.
    const QByteArray company = "[company]\r\nname=Alfa\r\nnumber=123456789\r\n";
    QVERIFY(folder.write("zentavor.cnf", company));
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("1"));
        fillInvoice(w);
        QTest::mouseClick(control<QPushButton>(&w, "btnPDF"), Qt::LeftButton);
        QCOMPARE(sink.messages, QStringList());
        QVERIFY(QFile::exists(output.answer));
    }
    QCOMPARE(filesIn(folder), (QStringList{"my_clients.txt", "zentavor.cnf"}));
    COMPARE_BYTES(folder.read("my_clients.txt"),
                  cp1251(U("175074752^ ^Бета ООД^София^Петър Петров^Петър Петров\r\n")));
    COMPARE_BYTES(folder.read("zentavor.cnf"), company + "[settings]\r\nlast_number=1\r\n");

    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("2"));
        // The client comes back from the list as the user types the identifier.
        control<LineEdit>(&w, "edtClientEIK")->setFocus();
        typing::type(control<LineEdit>(&w, "edtClientEIK"), QStringLiteral("175074752"));
        QCOMPARE(control<LineEdit>(&w, "edtClientName")->text(), U("Бета ООД"));
        QCOMPARE(control<MemoEdit>(&w, "memClientAddress")->toPlainText(), U("София"));
        QCOMPARE(sink.messages, QStringList());
    }
    COMPARE_BYTES(folder.read("my_clients.txt"),
                  cp1251(U("175074752^ ^Бета ООД^София^Петър Петров^Петър Петров\r\n")));
}

void TestFirstStart::legacyFileInTheCodePageIsReadAndKeptByteForByte()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    const QString before = U("[company]\r\n"
                             "name=Алфа ЕООД\r\n"
                             "name_english=Alfa Ltd\r\n"
                             "place=Пловдив\r\n"
                             "iban=BG18RZBB91550123456789\r\n"
                             "bank=Райфайзенбанк\r\n"
                             "bic=RZBBBGSF\r\n"
                             "rows_in_document=3\r\n"
                             "\r\n"
                             "[settings]\r\n"
                             "doc_type=3\r\n"
                             "last_number_proinvoice=0000000007\r\n"
                             "null_text=чл. 113, ал. 9\r\n"
                             "\r\n"
                             "[fiscal_device]\r\n"
                             "server=10.0.0.2\r\n");
    QVERIFY(folder.write("zentavor.cnf", cp1251(before)));
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QVERIFY(!control<QFrame>(&w, "pnlWarning")->isVisible());
        QCOMPARE(w.windowTitle(), U("Алфа ЕООД"));
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), U("ПРОФОРМА"));
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("8"));
        QCOMPARE(rowFrames(&w).size(), 3);
        QCOMPARE(control<LineEdit>(&w, "edtIBAN")->text(), QStringLiteral("BG18RZBB91550123456789"));
        QCOMPARE(control<LineEdit>(&w, "edtBank")->text(), U("Райфайзенбанк"));
        QCOMPARE(control<LineEdit>(&w, "edtPlace")->text(), U("Пловдив"));
        QCOMPARE(FiscalConnection.FiscalServer, QStringLiteral("10.0.0.2"));
        QCOMPARE(FiscalConnection.FiscalPort, QStringLiteral("8001"));
        s.pick("miLanguageEN");
        QCOMPARE(control<QLabel>(&w, "lblClientName")->text(), QStringLiteral("Client"));
        QCOMPARE(sink.messages, QStringList());
    }
    // One line more, where its section ends; the company's Cyrillic stays in the code page.
    QString after = before;
    after.replace(U("ал. 9\r\n"), U("ал. 9\r\nsystem_language=0\r\n"));
    COMPARE_BYTES(folder.read("zentavor.cnf"), cp1251(after));
    QCOMPARE(filesIn(folder), QStringList{"zentavor.cnf"});
    {
        Start s;
        QVERIFY(s.ok());
        QCOMPARE(control<QLabel>(s.w, "lblClientName")->text(), QStringLiteral("Client"));
        QCOMPARE(control<LineEdit>(s.w, "edtBank")->text(), U("Райфайзенбанк"));
        QCOMPARE(control<LineEdit>(s.w, "edtDocNumber")->text(), QStringLiteral("8"));
    }
    COMPARE_BYTES(folder.read("zentavor.cnf"), cp1251(after));
}

void TestFirstStart::languageSwitchedAndBackAcrossRestarts()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json"));
    {
        Start s;
        QVERIFY(s.ok());
        QCOMPARE(s.w->windowTitle(), U("Тест ООД"));
        s.pick("miLanguageEN");
    }
    const QByteArray english = folder.read("settings.json");
    QVERIFY(english.contains("\"system_language\":\"0\""));
    QVERIFY(english.endsWith("}\r\n"));
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QCOMPARE(control<QLabel>(&w, "lblClientName")->text(), QStringLiteral("Client"));
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), QStringLiteral("INVOICE"));
        QCOMPARE(control<QPushButton>(&w, "btnFDevice")->text(), QStringLiteral("Fiscal Receipt"));
        QCOMPARE(s.ticked("miLanguage"), QStringList{"miLanguageEN"});
        QVERIFY(!control<QMenu>(&w, "miCompanyRegister")->menuAction()->isVisible());
        QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("42"));
        QCOMPARE(folder.read("settings.json"), english);
        s.pick("miLanguageBG");
    }
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QCOMPARE(control<QLabel>(&w, "lblClientName")->text(), U("Клиент"));
        QCOMPARE(control<QComboBox>(&w, "cbDocKind")->currentText(), U("ФАКТУРА"));
        QCOMPARE(s.ticked("miLanguage"), QStringList{"miLanguageBG"});
        QVERIFY(control<QMenu>(&w, "miCompanyRegister")->menuAction()->isVisible());
        QCOMPARE(w.windowTitle(), U("Тест ООД"));
    }
    const QByteArray back = folder.read("settings.json");
    QVERIFY(back.contains("\"system_language\":\"1\""));
    // Only the one key changed between the two files.
    QByteArray expected = english;
    expected.replace("\"system_language\":\"0\"", "");
    QByteArray actual = back;
    actual.replace("\"system_language\":\"1\"", "");
    QCOMPARE(actual, expected);
    QCOMPARE(filesIn(folder), QStringList{"settings.json"});
    QCOMPARE(sink.messages, QStringList());
}

// An English start with a foreign primary currency shows that currency's stored rate;
// passing through the field stores nothing.
void TestFirstStart::englishStartShowsTheStoredRate()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    const QByteArray cnf = "[settings]\r\nsystem_language=0\r\ncurrency=1\r\nfixing_1=1,95583\r\n";
    QVERIFY(folder.write("zentavor.cnf", cnf));
    for (int start = 0; start < 2; ++start) {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QCOMPARE(control<QComboBox>(&w, "cbPrintCurrency")->currentText(), QStringLiteral("EUR"));
        QVERIFY(control<LineEdit>(&w, "edtFixing")->isVisible());
        QCOMPARE(control<LineEdit>(&w, "edtFixing")->text(), QStringLiteral("1,95583"));
        control<LineEdit>(&w, "edtFixing")->setFocus();
        control<LineEdit>(&w, "edtClientName")->setFocus();
    }
    COMPARE_BYTES(folder.read("zentavor.cnf"), cnf);
    QCOMPARE(sink.messages, QStringList());
}

// A ready-made settings.json may hold the rates as JSON numbers. On the users' system
// (decimal comma) one choice and a restart keep the file readable and the rate as it
// was; the start reads the rate in the system's notation.
void TestFirstStart::readyMadeRatesAsNumbersSurviveAChoice()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QByteArray doc = readFixture("settings/minimal.json");
    doc.replace("\"currency\": \"0\"", "\"currency\": \"1\", \"fixing_1\": 1.95583, \"fixing_2\": 1.7");
    QVERIFY(folder.write("settings.json", doc));
    for (int start = 0; start < 2; ++start) {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QVERIFY(!control<QFrame>(&w, "pnlWarning")->isVisible());
        QCOMPARE(control<QComboBox>(&w, "cbPrintCurrency")->currentText(), QStringLiteral("EUR"));
        QCOMPARE(control<LineEdit>(&w, "edtFixing")->text(), QStringLiteral("1,95583"));
        if (start == 0)
            s.pick("miPrintBarcodes");
        else
            QVERIFY(control<QAction>(&w, "miPrintBarcodes")->isChecked());
    }
    const QByteArray written = folder.read("settings.json");
    QVERIFY2(written.contains("\"fixing_1\":1.95583,\"fixing_2\":1.7,"), written.constData());
    QCOMPARE(sink.messages, QStringList());
}

void TestFirstStart::oneChoiceOnAnEmptyFolderChangesNothingElse_data()
{
    QTest::addColumn<QString>("item");
    QTest::addRow("an on/off item") << "miPrintBarcodes";
    QTest::addRow("a value item") << "miDocProtocol";
    QTest::addRow("the language") << "miLanguageEN";
    QTest::addRow("a fiscal switch") << "miFDeviceUSN";
}

// The choice creates the legacy file; the next start reads it and must show every
// option as this start showed it, those the user never touched included.
void TestFirstStart::oneChoiceOnAnEmptyFolderChangesNothingElse()
{
    QFETCH(QString, item);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QStringList before;
    {
        Start s;
        QVERIFY(s.ok());
        const QStringList atStart = s.options();
        s.pick(item);
        before = s.options();
        QVERIFY(before != atStart);
    }
    QCOMPARE(filesIn(folder), QStringList{"zentavor.cnf"});
    {
        Start s;
        QVERIFY(s.ok());
        QCOMPARE(s.options(), before);
    }
    QCOMPARE(sink.messages, QStringList());
}

void TestFirstStart::everyMenuChoiceComesBack_data()
{
    QTest::addColumn<QString>("fixture"); // empty: an empty folder
    QTest::addRow("settings document") << "settings/minimal.json";
    QTest::addRow("empty folder, then the legacy file") << QString();
}

// Every on/off item turned over and the last value of every value menu chosen: the next
// start shows each of them, whichever file holds them.
void TestFirstStart::everyMenuChoiceComesBack()
{
    QFETCH(QString, fixture);
    TempDataFolder folder;
    RecordingMessageSink sink;
    if (!fixture.isEmpty())
        QVERIFY(folder.copyFixture(fixture, "settings.json"));
    QHash<QString, bool> switches;
    QHash<QString, QString> chosen; // submenu → item
    {
        Start s;
        QVERIFY(s.ok());
        for (const TMenuSwitch &sw : menuSwitches()) {
            s.pick(sw.name);
            switches.insert(sw.name, control<QAction>(s.w, sw.name)->isChecked());
        }
        for (MenuGroup group : allMenuGroups()) {
            const TMenuValueGroup &g = menuValueGroup(group);
            chosen.insert(g.parent, g.items.last().name);
            s.pick(g.items.last().name);
        }
    }
    // The last currency has no rate: choosing it says so, and nothing else is said.
    QCOMPARE(sink.messages, QStringList{U("Липсва или е невалиден курсът на ZAR. Цените не са превалутирани.")});
    sink.messages.clear();
    {
        Start s;
        QVERIFY(s.ok());
        emit control<QMenu>(s.w, "miGeneralSettings")->aboutToShow();
        for (auto it = switches.cbegin(); it != switches.cend(); ++it)
            QVERIFY2(control<QAction>(s.w, it.key())->isChecked() == it.value(), qPrintable(it.key()));
        QCOMPARE(s.switchesNotShowingTheirOption(), QStringList());
        for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
            QCOMPARE(s.ticked(it.key()), QStringList{it.value()});
    }
    QCOMPARE(sink.messages, QStringList());
}

void TestFirstStart::unwritableSettingsLoseNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("settings document") << "settings.json" << readFixture("settings/minimal.json");
    QTest::addRow("legacy file") << "zentavor.cnf" << cp1251(U("[company]\r\nname=Алфа ЕООД\r\n[settings]\r\ndoc_type=0\r\n"));
}

// A disk that takes nothing more: each choice says it was not stored and is not shown
// as made, and the file stays as it was.
void TestFirstStart::unwritableSettingsLoseNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(file, bytes));
    {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        FullDisk full(16);
        s.pick("miDocProtocol");
        s.pick("miLanguageEN");
        s.pick("miFDeviceUSN");
        {
            DeviceDialogAnswer answer(QStringLiteral("10.1.1.1"), QStringLiteral("9000"), true, QStringLiteral("X1"));
            s.pick("miErpNet");
        }
        QCOMPARE(sink.messages, QStringList(4, NotSaved));
        QCOMPARE(int(w.document().kind), int(btInvoice));
        QCOMPARE(control<QLabel>(&w, "lblClientName")->text(), U("Клиент"));
        QVERIFY(!control<QAction>(&w, "miFDeviceUSN")->isChecked());
        QCOMPARE(FiscalConnection.FiscalServer, QStringLiteral("localhost"));
        QCOMPARE(FiscalConnection.FiscalLibraryID, QStringLiteral("1"));
        QCOMPARE(FiscalPrinter->ServerAddress(), QStringLiteral("http://localhost:8001/printers/"));
    }
    QCOMPARE(folder.read(file), bytes);
    QCOMPARE(filesIn(folder), QStringList{file});
}

void TestFirstStart::damagedSettingsFileTakesNoChoice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("damaged");
    const QByteArray original = readFixture("settings/minimal.json");
    QTest::addRow("settings document") << "settings.json" << original.left(original.size() / 2);
    QTest::addRow("legacy file") << "zentavor.cnf" << QByteArray("[settings]\r\nlast_number=12a\r\n");
}

// A damaged settings file: the window says so, and no choice is written anywhere,
// neither into it nor into a legacy file the next start would not read.
void TestFirstStart::damagedSettingsFileTakesNoChoice()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, damaged);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(file, damaged));
    for (int start = 0; start < 2; ++start) {
        Start s;
        QVERIFY(s.ok());
        TfrmDocument &w = *s.w;
        QVERIFY(control<QFrame>(&w, "pnlWarning")->isVisible());
        QCOMPARE(control<ClickableLabel>(&w, "Label1")->text(), U("Файлът с настройки е повреден."));
        QCOMPARE(control<QLabel>(&w, "lblClientName")->text(), U("Клиент"));
        QVERIFY(!control<QAction>(&w, "miFDeviceUSN")->isChecked());
        QCOMPARE(FiscalConnection.FiscalServer, QStringLiteral("localhost"));
        sink.messages.clear();
        s.pick("miLanguageEN");
        s.pick("miFDeviceUSN");
        {
            DeviceDialogAnswer answer(QStringLiteral("10.1.1.1"), QStringLiteral("9000"), true, QStringLiteral("X1"));
            s.pick("miErpNet");
        }
        QCOMPARE(sink.messages, QStringList(3, NotSavedDamaged));
    }
    QCOMPARE(folder.read(file), damaged);
    QCOMPARE(filesIn(folder), QStringList{file});
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestFirstStart t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_firststart.moc"
