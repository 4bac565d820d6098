/*
 * Drives the document window's fiscal button and fiscal menu actions end to end and checks the
 * results: requests, messages, button state and pending-receipt notes. Each test uses a local HTTP
 * server acting as the fiscal server, or command files written into a temporary data folder. Every
 * test gets a fresh folder, message sink and server from init(), whose GET /printers/ lists one
 * device and whose other requests succeed. Dialogs are answered by drivers such as confirmReversal
 * and typeTwenty, and by the sink's queued answers, so no test blocks on a modal window. The
 * closing and ending cases run the real application event loop under a guard timer, so that
 * messages shown while the program ends can be told apart from those the user sees.
 */
#include "document/fiscalpending.h"
#include "fiscal/fdeviceutils.h"
#include "fiscal/fiscalreceipt.h"
#include "fiscal/frmmoney.h"
#include "fiscal/frmstorno.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "support/fakehttpserver.h"
#include "support/fiscalrings.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "support/typing.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "printing/docprint.h"
#include "printing/printcommands.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <QWindow>
#include <QtTest>

namespace {

// One device under the key dt123456. The tests expect the receipt path to use that key and sale
// numbers to begin with serialNumber. The JSON ends in "}}", which printersOf relies on.
const QByteArray Printers = R"({"dt123456":{"uri":"bg.dt.c.isl.com://COM6","serialNumber":"DT123456",)"
                            R"("fiscalMemorySerialNumber":"02123456","manufacturer":"Datecs","model":"DP-25",)"
                            R"("itemTextMaxLength":22,"commentTextMaxLength":40}})";
// The success answer; init() makes it the default for every request except the device list.
const QByteArray Ok = R"({"ok":true,"messages":[]})";

// Only name, quantity and price are set, all as typed text; receiptsAddUpToTheTotal sets the
// discount afterwards.
DocumentRow row(const QString &name, const QString &quantity, const QString &price)
{
    DocumentRow r;
    r.name = name;
    r.quantity = quantity;
    r.price = price;
    return r;
}

// Appended to every message about a request whose outcome is unknown; it starts with a space so it
// follows the first sentence directly.
const QString CheckTheDevice =
    QStringLiteral(" Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.");

// Messages as the user sees them: a message box shown while the program ends is never
// seen, as its loop ends before it begins. With `probe` on, such a message goes to
// `unseen` instead of `messages`.
class BoxSink : public RecordingMessageSink {
public:
    // Without probe, the message is recorded as usual. With probe, a nested loop runs, and the
    // zero-delay timer ends it with 0 once events flow. Any other return code means the loop ended
    // without that timer, so the text is filed as unseen.
    void showMessage(const QString &text) override
    {
        if (!probe) {
            RecordingMessageSink::showMessage(text);
            return;
        }
        QEventLoop box;
        QTimer::singleShot(0, &box, [&box] { box.exit(0); });
        (box.exec() == 0 ? messages : unseen) << text;
    }
    // Set only around QApplication::exec in serverBehavioursByOperation and cleared right after
    // it.
    bool probe = false;
    QStringList unseen;
};

// What the user is told when the window is closed while the device works and it then
// carries the operation out.
QString carriedOutWhileClosing(const QString &operation)
{
    // Only receipts and reversals have their own wording; cash in, cash out and both reports share
    // the last sentence.
    if (operation == QLatin1String("receipt"))
        return QStringLiteral("Фискалният бон е отпечатан.");
    if (operation == QLatin1String("reversal"))
        return QStringLiteral("Сторно бонът е отпечатан.");
    return QStringLiteral("Фискалното устройство изпълни операцията.");
}

// The devices of the stand-in server, by what their info says of amounts on the
// sub-total: one takes them, one (an older driver, or one that says false) validates them
// and then leaves them out of the receipt, one asks for their tax group.
using SubTotal = SubTotalAmounts;
// The same receipts written as a command file instead.
constexpr int CommandFile = int(SubTotal::Refused) + 1;

// The flags are inserted before the final two characters of Printers, its closing "}}", so they
// land inside the device object. Takes and NeedsTaxGroup differ only in the tax-group flag; every
// other value, Refused included, reports sub-total amounts as unsupported.
QByteArray printersOf(SubTotal device)
{
    QByteArray flags;
    if (device == SubTotal::Takes)
        flags = R"(,"supportsSubTotalAmountModifiers":true,"subTotalAmountModifiersRequireTaxGroup":false)";
    else if (device == SubTotal::NeedsTaxGroup)
        flags = R"(,"supportsSubTotalAmountModifiers":true,"subTotalAmountModifiersRequireTaxGroup":true)";
    else
        flags = R"(,"supportsSubTotalAmountModifiers":false)";
    QByteArray printers = Printers;
    return printers.insert(printers.size() - 2, flags);
}

// A receipt as the fiscal server checks and prints it: what it refuses answers its error
// and prints nothing. `printed` gets the receipt's printed total in cents.
FakeHttpResponse checkedReceipt(const FakeHttpRequest &request, SubTotal device = SubTotal::Takes,
                                qint64 *printed = nullptr)
{
    // The body is replayed as the given device would print it. A refusal becomes an ok:false
    // answer carrying its code and text, and printed is not touched.
    const ServerRing ring = rungByServer(request.body, device);
    if (!ring.ok)
        return FakeHttpResponse::json(R"({"ok":false,"messages":[{"type":"error","code":")" + ring.code
                                      + R"(","text":")" + ring.text + R"("}]})");
    if (printed)
        *printed = ring.printed;
    return FakeHttpResponse::json(Ok);
}

// Money dialog driver: types 20, saves and returns the dialog's result.
// serverBehavioursByOperation then expects 20 stored as money_in or money_out once a request
// reached the device.
int typeTwenty(TfrmMoney &form)
{
    form.show();
    form.edtSum->setFocus();
    QTest::keyClicks(form.edtSum, QStringLiteral("20"));
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    return form.result();
}

// Storno dialog driver that fills in a reversed sale and accepts it. The fiscal-memory field is
// preset from the device list when a server is used; it is filled here only when it is empty.
int confirmReversal(TfrmStorno &form)
{
    form.cbReason->setCurrentIndex(1);
    form.edtUNP->setText(QStringLiteral("DT123456-0001-0000007"));
    form.edtReceiptNum->setText(QStringLiteral("85"));
    form.edtReceiptDate->setText(QStringLiteral("01.12.2026"));
    if (form.edtFMNumber->text().isEmpty()) // a command file has no device to preset it
        form.edtFMNumber->setText(QStringLiteral("02123456"));
    form.accept();
    return form.result();
}

QString storedSetting(const TempDataFolder &folder, const QString &key)
{
    // A missing file, object or key, or a value that is not a string, all give "<absent>", which
    // the cash rows expect when nothing was posted.
    const QJsonObject root = QJsonDocument::fromJson(folder.read(QStringLiteral("settings.json"))).object();
    const QJsonValue v = root.value(QLatin1String("fiscal_device")).toObject().value(key);
    return v.isString() ? v.toString() : QStringLiteral("<absent>");
}

// The issue commands' output: a PDF file where the test says, no dialog.
class PdfFile : public ReportOutput {
public:
    // Registers itself as the report output for its lifetime, so it must outlive every issue
    // command it serves. A PDF goes to answer without a dialog; preview does nothing and print
    // reports failure.
    PdfFile() { setReportOutput(this); }
    ~PdfFile() override { setReportOutput(nullptr); }
    void preview(report::Report &, const report::PdfSettings *) override {}
    bool print(report::Report &, QString *) override { return false; }
    QString askPdfFileName(const QString &, const QString &) override { return answer; }
    QString answer;
};

// Only POSTs reach the device, so the device-list GET is left out; each bool comparison adds 0 or
// 1.
int postsTo(const FakeHttpServer &server)
{
    int posts = 0;
    for (const FakeHttpRequest &r : server.requests())
        posts += r.method == "POST";
    return posts;
}

// Invoice 42 at 20 % VAT with prices without VAT: Bread 2 x 1,50 and Milk 1 x 2. With VAT these
// become 1,80 and 2,40, so the total is 2 x 1,80 + 2,40 = 6,00.
Document sale()
{
    Document d;
    d.kind = btInvoice;
    d.number = QStringLiteral("42");
    d.date = QStringLiteral("13.12.2026");
    d.vatRate = QStringLiteral("20");
    d.rows = {row(QStringLiteral("Bread"), QStringLiteral("2"), QStringLiteral("1,50")),
              row(QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("2"))};
    return d;
}

} // namespace

class TestFiscalWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Expected texts such as "6,00" use a comma decimal separator, so the locale is pinned
        // before any window exists. The document report is created once for all tests.
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }
    void init();
    void cleanup();

    void saleFromTheWindowIsPosted();
    void zeroTotalAsksForGoods();
    void emptyNameFocusesTheRowAndSendsNothing();
    void creditNoteAsksForTheReversedSale();
    void cancelledReversalSendsNothing();
    void deadServerKeepsTheButton();
    void serverBehavioursByOperation_data();
    void serverBehavioursByOperation();
    void receiptsAddUpToTheTotal_data();
    void receiptsAddUpToTheTotal();
    void reopenedDocumentAsksFirst();
    void receiptInTheDeviceCurrency_data();
    void receiptInTheDeviceCurrency();

private:
    // Created in init() and deleted in cleanup(), so these pointers are valid only inside a test
    // slot.
    TempDataFolder *m_folder = nullptr;
    BoxSink *m_sink = nullptr;
    FakeHttpServer *m_server = nullptr;
};

void TestFiscalWindow::init()
{
    // Every test starts with an empty folder, a fresh sink and fresh routes. The printer is
    // created after the server so that its address can be set to the server's base URL with a
    // trailing slash.
    m_folder = new TempDataFolder;
    m_sink = new BoxSink;
    m_server = new FakeHttpServer;
    m_server->on("GET", "/printers/", FakeHttpResponse::json(Printers));
    m_server->setDefault(FakeHttpResponse::json(Ok));
    CreateFiscalPrinter();
    FiscalPrinter->SetServerAddress(m_server->baseUrl() + QLatin1Char('/'));
}

void TestFiscalWindow::cleanup()
{
    // Clears the dialog drivers some tests install, then frees everything in the reverse order of
    // init().
    setStornoDialogDriver({});
    setMoneyDialogDriver({});
    FreeFiscalPrinter();
    delete m_server;
    delete m_sink;
    delete m_folder;
}

void TestFiscalWindow::saleFromTheWindowIsPosted()
{
    TfrmDocument w;
    w.setDocument(sale());
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);

    // Exactly two requests: the device list first, then one receipt POST.
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/printers/"));
    const FakeHttpRequest post = m_server->requests().at(1);
    QCOMPARE(post.path, QStringLiteral("/printers/dt123456/receipt"));
    // The sale number joins the serial, 0001 and document 42 padded to seven digits. The prices
    // carry VAT (1,50 gives 1.80, 2 gives 2.40), and one cash payment covers the 6.00.
    QCOMPARE(post.body, QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                                   R"({"text":"Bread","quantity":2,"taxGroup":2,"unitPrice":1.80},)"
                                   R"({"text":"Milk","quantity":1,"taxGroup":2,"unitPrice":2.40}],)"
                                   R"("payments":[{"amount":6.00,"paymentType":"cash"}]})"));
    QVERIFY(m_sink->messages.isEmpty());
    // A receipt the server accepted disables the button, so this window cannot send the same sale
    // twice.
    QVERIFY(!control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::zeroTotalAsksForGoods()
{
    TfrmDocument w;
    // No document is set, so the total is zero. No request at all reaches the server, so this
    // check comes before the device list is fetched.
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Моля въведете стока/услуга и ед. цена!")});
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::emptyNameFocusesTheRowAndSendsNothing()
{
    TfrmDocument w;
    // Shown and activated so that QApplication::focusWidget reports the editor the window focuses.
    w.show();
    QApplication::setActiveWindow(&w);
    Document d = sale();
    // Only the second row loses its name, which is why the focus check uses rowFrames index 1.
    d.rows[1].name.clear();
    w.setDocument(d);
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Моля, въведете име на стока!")});
    QCOMPARE(QApplication::focusWidget(), rowFrames(&w).at(1)->memName);
    QCOMPARE(m_server->requestCount(), 1); // the device was asked for, nothing was posted
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::creditNoteAsksForTheReversedSale()
{
    QString presetFM;
    // The field is read before any edit, so presetFM holds what the window filled in from the
    // device list.
    setStornoDialogDriver([&](TfrmStorno &form) {
        presetFM = form.edtFMNumber->text();
        form.cbReason->setCurrentIndex(1);
        form.edtUNP->setText(QStringLiteral("DT123456-0001-0000007"));
        // Typed with leading zeros, and the time as bare hhmmss. The request must carry "85", with
        // the date and time joined into one ISO timestamp.
        form.edtReceiptNum->setText(QStringLiteral("0000085"));
        form.edtReceiptDate->setText(QStringLiteral("01.12.2026"));
        form.edtReceiptTime->setText(QStringLiteral("135518"));
        form.accept();
        return form.result();
    });
    TfrmDocument w;
    Document d = sale();
    d.kind = btCredit;
    w.setDocument(d);
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    // The fiscalMemorySerialNumber of Printers.
    QCOMPARE(presetFM, QStringLiteral("02123456"));
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/printers/dt123456/reversalreceipt"));
    QVERIFY2(m_server->lastRequest().body.startsWith(
                 R"({"uniqueSaleNumber":"DT123456-0001-0000007","receiptNumber":"85","receiptDateTime":"2026-12-01T13:55:18.000Z",)"
                 R"("fiscalMemorySerialNumber":"02123456","reason":"refund","items":[{"text":"Bread")"),
             m_server->lastRequest().body);
    QVERIFY(!control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::cancelledReversalSendsNothing()
{
    // The rejected result makes the window treat the reversal as cancelled.
    setStornoDialogDriver([](TfrmStorno &form) {
        form.reject();
        return form.result();
    });
    TfrmDocument w;
    Document d = sale();
    d.kind = btCredit;
    w.setDocument(d);
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    // Only the device list was fetched: the dialog follows it and the POST never happens.
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
    QVERIFY(m_sink->messages.isEmpty());
}

void TestFiscalWindow::deadServerKeepsTheButton()
{
    // With the server closed even the device list fails, so the message is the one for an
    // unreachable service.
    m_server->close();
    TfrmDocument w;
    w.setDocument(sale());
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{ServiceDownMessage(false)});
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

// What the server does with each operation that changes the device, and what the user
// then sees: a request goes out once whatever happens to it, and only a request the
// device certainly did not carry out leaves the sale to be sent again. The window closed
// with its title bar's X while the server holds the request waits for the answer and
// shows it before the program ends; a receipt whose answer the user could not see (the
// program ended first, or the device printed it as the window closed) makes the same
// sale, sent after a new start, ask first.
void TestFiscalWindow::serverBehavioursByOperation_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("posts");          // requests that reached the server's device
    QTest::addColumn<QString>("message");    // what the user was told; empty: nothing
    QTest::addColumn<bool>("again");         // the fiscal button stays enabled
    // The loop below crosses each behaviour with six operations, giving 72 rows; two more rows
    // cover the program ending.
    const struct {
        const char *name;
        int posts;
        QString message;
        bool again;
    } behaviours[] = {
        {"answers", 1, QString(), false},
        {"refuses", 1, QStringLiteral("Липса на хартия (Out of paper)!"), true},
        {"drops after reading", 1, QStringLiteral("Отговорът на фискалния сървър е прекъснат.") + CheckTheDevice, false},
        {"cuts the answer", 1, QStringLiteral("Отговорът на фискалния сървър е прекъснат.") + CheckTheDevice, false},
        {"slow", 1, QStringLiteral("Фискалният сървър не отговори навреме.") + CheckTheDevice, false},
        {"HTTP 500", 1, QStringLiteral("Фискалният сървър отговори с грешка HTTP 500.") + CheckTheDevice, false},
        {"no device", 0, NoDeviceMessage(), true},
        {"trailers without end", 1,
         QStringLiteral("Отговорът на фискалния сървър е твърде голям и не беше прочетен.") + CheckTheDevice, false},
        {"device list without end", 0, QStringLiteral("Отговорът на фискалния сървър не може да бъде прочетен."), true},
        // The server's words are cut to what a message box shows.
        {"refuses in 8 MB of words", 1,
         QString(ServerTextMaxLength - 1, QLatin1Char('x')) + QChar(0x2026) + QStringLiteral("(X1)"), true},
        {"closed while it prints", 1, QString(), false}, // told what the device did
        {"closed while it is too slow", 1, QStringLiteral("Фискалният сървър не отговори навреме.") + CheckTheDevice,
         false},
    };
    // For "closed while it prints", the empty message is replaced by what each operation tells the
    // user once the device carried it out.
    for (const auto &b : behaviours)
        for (const char *operation : {"receipt", "reversal", "cash in", "cash out", "X report", "Z report"})
            QTest::addRow("%s, %s", b.name, operation)
                << b.name << operation << b.posts
                << (qstrcmp(b.name, "closed while it prints") == 0 ? carriedOutWhileClosing(QLatin1String(operation))
                                                                   : b.message)
                << b.again;
    // The program ended by the system while the server holds the receipt: the message
    // that its outcome is unknown cannot show, so it is kept for the next start.
    for (const char *operation : {"receipt", "reversal"})
        QTest::addRow("ends while it prints, %s", operation)
            << "ends while it prints" << operation << 1 << QString() << false;
}

void TestFiscalWindow::serverBehavioursByOperation()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, operation);
    QFETCH(int, posts);
    QFETCH(QString, message);
    QFETCH(bool, again);
    // The cash rows read money_in and money_out back from this settings file.
    QVERIFY(m_folder->copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    m_server->reset();
    // With "no device" the list is an empty object, so no device is found and nothing is posted.
    FakeHttpResponse printers = FakeHttpResponse::json(behaviour == QLatin1String("no device") ? "{}" : Printers);
    // Marks a response as chunked; its body and stream must then carry the chunk framing
    // themselves.
    const auto chunked = [](FakeHttpResponse &r) {
        r.headers << qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"));
        r.announcedLength = -2;
    };
    if (behaviour == QLatin1String("device list without end")) {
        chunked(printers);
        // A one-byte chunk holding "{" is followed by endless chunks of 0x8000 spaces (8000 in
        // hex). The device list never ends and is reported as unreadable before any POST.
        printers.body = "1\r\n{\r\n";
        printers.stream = [](qint64) { return QByteArray("8000\r\n") + QByteArray(0x8000, ' ') + "\r\n"; };
    }
    m_server->on("GET", "/printers/", printers);
    FakeHttpResponse answer = FakeHttpResponse::json(Ok);
    // The user does not see the server's text "paper": the expected message for code E301 is the
    // program's own.
    if (behaviour == QLatin1String("refuses")) {
        answer = FakeHttpResponse::json(R"({"ok":false,"messages":[{"type":"error","code":"E301","text":"paper"}]})");
    } else if (behaviour == QLatin1String("drops after reading")) {
        answer.dropConnection = true;
    } else if (behaviour == QLatin1String("cuts the answer")) {
        answer.announcedLength = 100047;
    } else if (behaviour == QLatin1String("slow")) {
        // 2500 ms against the 800 ms timeout set below, so the request times out after it reached
        // the device.
        answer.delayMs = 2500;
    } else if (behaviour == QLatin1String("HTTP 500")) {
        answer.status = 500;
    } else if (behaviour == QLatin1String("trailers without end")) {
        chunked(answer);
        // 0x19 is 25, the length of Ok, so this is one full chunk and then the last, zero-length
        // chunk. stream then sends 1000-character header lines with no blank line to end the
        // trailers.
        answer.body = "19\r\n" + Ok + "\r\n0\r\n";
        answer.stream = [](qint64) { return "X-Status: " + QByteArray(1000, 'a') + "\r\n"; };
    } else if (behaviour == QLatin1String("refuses in 8 MB of words")) {
        // Just under 8 MiB of x under code X1.
        answer = FakeHttpResponse::json(R"({"ok":false,"messages":[{"type":"error","code":"X1","text":")"
                                        + QByteArray(8 * 1024 * 1024 - 200, 'x') + R"("}]})");
    } else if (behaviour == QLatin1String("closed while it prints") || behaviour == QLatin1String("ends while it prints")) {
        // Both rows wait 2500 ms but get a 15000 ms timeout, so the answer arrives during the
        // close or after the exit request.
        answer.delayMs = 2500;
    } else if (behaviour == QLatin1String("closed while it is too slow")) {
        // 4000 ms against the 1500 ms timeout below, so the timeout falls while the window is
        // waiting to close.
        answer.delayMs = 4000;
    }
    const bool closing = behaviour.startsWith(QLatin1String("closed"));
    const bool ending = behaviour == QLatin1String("ends while it prints");
    m_server->setDefault(answer);
    // 800 ms is longer than an immediate answer but shorter than the 2500 ms of "slow".
    int timeoutMs = 800;
    if (behaviour.endsWith(QLatin1String("while it prints")))
        timeoutMs = 15000;
    else if (behaviour == QLatin1String("closed while it is too slow"))
        timeoutMs = 1500;
    // The timeout lives on the concrete printer class, hence the cast.
    static_cast<TErpNetPrinter *>(FiscalPrinter)->PrintTimeoutMs = timeoutMs;
    // Both drivers are installed for every row; each operation uses at most one of them.
    setStornoDialogDriver(confirmReversal);
    setMoneyDialogDriver(typeTwenty);

    TfrmDocument w;
    FiscalPrinter->SetServerAddress(m_server->baseUrl() + QLatin1Char('/')); // the settings named another
    Document d = sale();
    d.kind = operation == QLatin1String("reversal") ? btCredit : btInvoice;
    w.setDocument(d);
    QPushButton *button = control<QPushButton>(&w, "btnFDevice");
    // Receipts and reversals go through the fiscal button; the other four operations go through
    // menu actions.
    const bool receipt = operation == QLatin1String("receipt") || operation == QLatin1String("reversal");
    const auto run = [&] {
        if (receipt) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (operation == QLatin1String("cash in")) {
            control<QAction>(&w, "miMoneyIn")->trigger();
        } else if (operation == QLatin1String("cash out")) {
            control<QAction>(&w, "miMoneyOut")->trigger();
        } else if (operation == QLatin1String("X report")) {
            control<QAction>(&w, "N12")->trigger();
        } else {
            // The Z report asks for confirmation first, and the queued yes answers it.
            m_sink->answers = {mrYes};
            control<QAction>(&w, "N10")->trigger();
        }
    };
    if (!closing && !ending) {
        run();
    } else {
        // As the program runs: its event loop, which the last window's close ends.
        m_sink->probe = true;
        w.show();
        // The window must be exposed so that closing its window handle acts like the user's click.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        std::optional<PendingReceipt> noted;
        bool openAfterTheClose = false;
        QString status;
        // Reacts only to the POST, not to the device-list GET. It reads the note at the moment the
        // device holds the request, then 50 ms later either ends the application or closes the
        // window.
        const auto onPost = connect(m_server, &FakeHttpServer::requestReceived, &w, [&](const FakeHttpRequest &request) {
            if (request.method != "POST")
                return;
            // What a kill at this moment leaves on the disk.
            noted = FindPendingReceipt(m_folder->path(), d.kind, d.number);
            QTimer::singleShot(50, &w, [&] {
                if (ending) {
                    QCoreApplication::exit(0);
                    return;
                }
                w.windowHandle()->close(); // the title bar's X
                // Read right after the close: the window must still be open, and its status bar
                // must say that it waits for the answer.
                openAfterTheClose = w.isVisible();
                status = control<QStatusBar>(&w, "StatusBar1")->currentMessage();
            });
        });
        // Queued so that run starts inside QApplication::exec below, not before it.
        QTimer::singleShot(0, &w, run);
        QTimer guard; // a loop that does not end on its own is ended here, with another code
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(30000);
        // 0 comes from the last window closing after the answer, or from the ending row's exit(0);
        // 7 means the guard fired.
        const int code = QApplication::exec();
        // The lambda captures locals of this block, so the connection is cut before they go away
        // and before the restart posts again.
        disconnect(onPost);
        m_sink->probe = false;
        QCOMPARE(code, 0);
        if (closing) {
            // A closing window waits for the answer, so every message it showed was seen.
            QCOMPARE(m_sink->unseen, QStringList());
            QVERIFY(openAfterTheClose);
            QCOMPARE(status, QStringLiteral("Фискалното устройство още не е отговорило: програмата ще се затвори след "
                                            "отговора му."));
            QVERIFY(!w.isVisible());
        } else {
            // The exit cuts the request, so its message never shows and lands in unseen.
            QCOMPARE(m_sink->unseen,
                     QStringList{QStringLiteral("Отговорът на фискалния сървър е прекъснат.") + CheckTheDevice});
        }
        if (receipt) {
            // The note already exists when the server receives the POST, so a kill at that moment
            // leaves an unknown outcome behind.
            QVERIFY(noted);
            QCOMPARE(noted->outcome, PendingReceipt::Outcome::Unknown);
            QCOMPARE(noted->reversal, d.kind == btCredit);
        }
    }

    QCOMPARE(postsTo(*m_server), posts);
    QCOMPARE(m_sink->messages, message.isEmpty() ? QStringList() : QStringList{message});
    // Only receipts can disable the button; cash operations and reports leave it enabled whatever
    // happens.
    QCOMPARE(button->isEnabled(), receipt ? again : true);
    const QString stored = operation == QLatin1String("cash in") ? storedSetting(*m_folder, QStringLiteral("money_in"))
        : operation == QLatin1String("cash out")                 ? storedSetting(*m_folder, QStringLiteral("money_out"))
                                                                 : QString();
    // An amount is stored only once its request reached the device; with no device the setting
    // stays absent.
    if (operation.startsWith(QLatin1String("cash")))
        QCOMPARE(stored, posts ? QStringLiteral("20") : QStringLiteral("<absent>"));
    const std::optional<PendingReceipt> left = FindPendingReceipt(m_folder->path(), d.kind, d.number);
    // A receipt the device may have printed, and whose answer the user saw nothing of or no
    // verdict in, stays noted.
    QCOMPARE(left.has_value(), receipt && !again && behaviour != QLatin1String("answers"));
    if (!left)
        return;

    // A new start reading the same folder, the same sale: asked first, "Не" sends nothing,
    // "Да" sends it and its answer settles the note.
    const QString question = behaviour == QLatin1String("closed while it prints")
        ? QStringLiteral("За документ № 42 вече е издаден фискален бон: фискалното устройство го отпечата, докато "
                         "програмата се затваряше. Да се издаде ли още един фискален бон?")
        : QStringLiteral("За документ № 42 може вече да е издаден фискален бон: програмата не получи отговора на "
                         "фискалното устройство. Проверете на фискалното устройство. Да се издаде ли още един "
                         "фискален бон?");
    m_server->setDefault(FakeHttpResponse::json(Ok));
    m_sink->messages.clear();
    // A second window stands for the new start and reads the note from the same data folder.
    TfrmDocument restarted;
    FiscalPrinter->SetServerAddress(m_server->baseUrl() + QLatin1Char('/'));
    restarted.setDocument(d);
    QPushButton *second = control<QPushButton>(&restarted, "btnFDevice");
    // The note does not disable the button; it only adds a question before sending.
    QVERIFY(second->isEnabled());
    m_sink->answers = {mrNo};
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(m_sink->questions, QStringList{question});
    // No: the question was asked and nothing more was posted.
    QCOMPARE(postsTo(*m_server), posts);
    QVERIFY(second->isEnabled());
    m_sink->answers = {mrYes};
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(m_sink->questions.size(), 2);
    // Yes: one more POST, no message, and both the note and its file are gone.
    QCOMPARE(postsTo(*m_server), posts + 1);
    QCOMPARE(m_sink->messages, QStringList());
    QVERIFY(!FindPendingReceipt(m_folder->path(), d.kind, d.number));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QString::fromLatin1(FiscalPendingFileName))));
}

// Unit prices are rounded one by one and the total once, quantities are counted with
// three decimals: the receipt settles the difference where the device counts it, so every
// device prints the document's total and the customer pays it.
void TestFiscalWindow::receiptsAddUpToTheTotal_data()
{
    QTest::addColumn<int>("device");       // SubTotal, or CommandFile
    QTest::addColumn<bool>("withVAT");     // the typed prices include VAT
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("digits");       // quantity digits of the menu
    QTest::addColumn<int>("priceDigits");  // price digits of the menu
    QTest::addColumn<QStringList>("rows"); // quantity;price;discount
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("total");    // the document's total, as shown
    QTest::addColumn<int>("rowDigits");    // row-total digits of the menu
    QTest::addColumn<QString>("settle");   // "surcharge-amount 0.02": what settles the rounding; empty: nothing
    QTest::addColumn<QString>("sales");    // "Name 0.01|Name 0.01": every sale rung (name and line); empty: not checked
    // Fields from priceDigits on have defaults, so most rows give only eight values. An empty
    // sales string leaves the sales unchecked.
    const struct {
        const char *name;
        bool withVAT;
        const char *rate;
        int digits;
        QStringList rows;
        bool credit;
        const char *total;
        const char *settle;
        int priceDigits = 2;
        int rowDigits = 2;
        const char *settleOnSales = nullptr; // without sub-total amounts, where it differs from `settle`
        const char *salesOnSubTotal = "";    // the sales on a device that takes sub-total amounts
        const char *salesOnSales = "";       // the sales everywhere else
    } receipts[] = {
        // More rows than cents: no sale rings less than a cent, so the rows beyond the
        // cents (the last ones) are told in comments and the rest ring the total.
        {"three screws of 0,005 at 0 %", false, "0", 2, QStringList(3, QStringLiteral("1;0,005;")), false, "0,02",
         "discount-amount 0.01", 3, 3, "", "Item 1 0.01|Item 2 0.01|Item 3 0.01", "Item 1 0.01|Item 2 0.01"},
        {"reversal of three screws of 0,005", false, "0", 2, QStringList(3, QStringLiteral("1;0,005;")), true, "0,02",
         "discount-amount 0.01", 3, 3, "", "", "Item 1 0.01|Item 2 0.01"},
        {"35 rows of 0,006", false, "0", 2, QStringList(35, QStringLiteral("1;0,006;")), false, "0,21",
         "discount-amount 0.14", 3, 3, ""},
        {"reversal of 35 rows of 0,006", false, "0", 2, QStringList(35, QStringLiteral("1;0,006;")), true, "0,21",
         "discount-amount 0.14", 3, 3, ""},
        {"two rows of 0 x 0,005", false, "0", 2, QStringList(2, QStringLiteral("0;0,005;")), false, "0,01",
         "discount-amount 0.01", 3, 3, "", "", "Item 1 0.01"},
        // Rows of less than half a cent each ring nothing: one sale rings the total on
        // every device.
        {"three rows of 0,004", false, "0", 2, QStringList(3, QStringLiteral("1;0,004;")), false, "0,01", "", 3, 3,
         nullptr, "Закръгляне 0.01", "Закръгляне 0.01"},
        {"reversal of three rows of 0,004", false, "0", 2, QStringList(3, QStringLiteral("1;0,004;")), true, "0,01", "",
         3, 3, nullptr, "Закръгляне 0.01", "Закръгляне 0.01"},
        // A unit price that rounds to nothing goes out as one unit at its row total: the
        // odd rows first.
        {"tiny price beside a price", false, "20", 2, {"10;0,004;", "1;1,00;"}, false, "1,25", "", 3},
        {"bread, a box of quantity 0, screws at 9 %", false, "9", 2, {"7;1,15;", "0;5;", "10;0,004;"}, false, "14,27",
         "surcharge-amount 0.03", 3},
        {"3 x 12,345 beside 1 x 1,01", false, "20", 2, {"3;12,345;", "1;1,01;"}, false, "45,66", "surcharge-amount 0.02", 3},
        {"reversal of a tiny price", false, "9", 3, {"2,5;0,004;", "1;0,99;"}, true, "1,09", "", 3},
        {"a free row", true, "20", 2, {"1;0;", "2;1,99;"}, false, "3,98", ""},
        {"3 x 0,99 at 20 %", false, "20", 2, {"3;0,99;"}, false, "3,56", "discount-amount 0.01"},
        {"7 x 1,15 at 9 %", false, "9", 2, {"7;1,15;"}, false, "8,77", "surcharge-amount 0.02"},
        {"reversal of 3 x 0,99", false, "20", 2, {"3;0,99;"}, true, "3,56", "discount-amount 0.01"},
        {"prices with VAT add up", true, "20", 2, {"3;1,19;", "2;0,35;"}, false, "4,27", ""},
        {"discounts, prices with VAT", true, "9", 2, {"3;10;10", "7;0,99;5"}, false, "33,58", ""},
        {"discount without VAT", false, "20", 2, {"7;0,99;5", "1;2,50;"}, false, "10,90", "discount-amount 0.01"},
        {"decimal quantities", false, "20", 2, {"1,5;2,99;", "0,5;12,49;", "2,25;0,48;"}, false, "14,18",
         "discount-amount 0.02"},
        {"quantity 0 counts as one", false, "20", 2, {"0;5,00;", "1;1,00;"}, false, "7,20", ""},
        {"quantity 0 with a discount", true, "20", 2, {"0;10;10", "2;0,99;"}, false, "10,98", ""},
        {"reversal with quantity 0", false, "9", 2, {"1;1,15;", "0;1,15;"}, true, "2,51", "surcharge-amount 0.01"},
        {"4 quantity digits, prices with VAT", true, "20", 4, {"1,0004;100,00;"}, false, "100,04", "surcharge-amount 0.04"},
        {"4 quantity digits at 20 %", false, "20", 4, {"1,2345;10,00;"}, false, "14,82", ""},
        {"3 quantity digits at 9 %", false, "9", 3, {"1,235;1,15;", "2,5;0,99;"}, false, "4,25", "surcharge-amount 0.01"},
        {"6 quantity digits, reversal", false, "20", 6, {"2,123456;3,33;", "0,5;2,00;"}, true, "9,68", "discount-amount 0.01"},
        {"40 rows at 9 %", false, "9", 2, QStringList(40, QStringLiteral("1;0,99;")), false, "43,16",
         "discount-amount 0.04"},
        // 0,005 with VAT is 0,006, which two decimals ring as 0,01: each row at its row total.
        {"999,999 x 0,005 three times", false, "20", 3, QStringList(3, QStringLiteral("999,999;0,005;")), false, "18,00",
         "", 3},
        {"reversal of 999,999 x 0,005 three times", false, "20", 3, QStringList(3, QStringLiteral("999,999;0,005;")), true,
         "18,00", "", 3},
    };
    // Each receipt runs on four targets. For 35 rows of 0,006, a sub-total device rings 35 x 0,01
    // = 0,35 and a 0,14 discount leaves 0,21. Elsewhere, settleOnSales expects nothing settled and
    // the sales ring the total.
    for (const auto &r : receipts)
        for (const auto &[device, name] : {std::pair{int(SubTotal::Takes), "takes sub-total amounts"},
                                           std::pair{int(SubTotal::Drops), "drops sub-total amounts"},
                                           std::pair{int(SubTotal::NeedsTaxGroup), "asks for their tax group"},
                                           std::pair{CommandFile, "command file"}}) {
            // Takes and NeedsTaxGroup accept amounts on the sub-total; Drops and the command file
            // do not.
            const bool subTotal = device == int(SubTotal::Takes) || device == int(SubTotal::NeedsTaxGroup);
            const char *settle = subTotal || !r.settleOnSales ? r.settle : r.settleOnSales;
            QTest::addRow("%s, %s", r.name, name)
                << device << r.withVAT << r.rate << r.digits << r.priceDigits << r.rows << r.credit << r.total
                << r.rowDigits << QString::fromUtf8(settle)
                << QString::fromUtf8(subTotal ? r.salesOnSubTotal : r.salesOnSales);
        }
}

void TestFiscalWindow::receiptsAddUpToTheTotal()
{
    QFETCH(int, device);
    QFETCH(bool, withVAT);
    QFETCH(QString, rate);
    QFETCH(int, digits);
    QFETCH(int, priceDigits);
    QFETCH(QStringList, rows);
    QFETCH(bool, credit);
    QFETCH(QString, total);
    QFETCH(int, rowDigits);
    QFETCH(QString, settle);
    QFETCH(QString, sales);
    QVERIFY(m_folder->copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    const auto kind = SubTotal(device);
    // Stays at -1 unless checkedReceipt records a printed total, so a receipt that was never rung
    // cannot match.
    qint64 printed = -1;
    m_server->reset();
    m_server->on("GET", "/printers/", FakeHttpResponse::json(printersOf(kind)));
    // Every request except the device list is replayed as this device would print it.
    m_server->handler = [&](const FakeHttpRequest &request) { return checkedReceipt(request, kind, &printed); };
    setStornoDialogDriver(confirmReversal);

    Document d = sale();
    d.kind = credit ? btCredit : btInvoice;
    d.pricesWithVAT = withVAT;
    d.vatRate = rate;
    d.rows.clear();
    // Each typed row is quantity;price;discount, so it needs both semicolons even when the
    // discount is empty. The rows are named Item 1, Item 2 and so on.
    for (const QString &typed : rows) {
        const QStringList f = typed.split(QLatin1Char(';'));
        DocumentRow r = row(QStringLiteral("Item %1").arg(d.rows.size() + 1), f.at(0), f.at(1));
        r.discount = f.at(2);
        d.rows << r;
    }
    TfrmDocument w;
    FiscalPrinter->SetServerAddress(m_server->baseUrl() + QLatin1Char('/')); // the settings named another
    // Each QCOMPARE confirms that the menu changed the global option before the document is shown.
    control<QAction>(&w, QStringLiteral("miFormatQuantities%1").arg(digits))->trigger();
    QCOMPARE(SystemOptions.QuantityDecimals, digits);
    control<QAction>(&w, QStringLiteral("miFormatPrices%1").arg(priceDigits))->trigger();
    QCOMPARE(AppFormatSettings.CurrencyDecimals, priceDigits);
    control<QAction>(&w, QStringLiteral("miFormatTotals%1").arg(rowDigits))->trigger();
    QCOMPARE(SystemOptions.CurrencyRowTotalDecimals, rowDigits);
    w.setDocument(d);
    // The shown total is the reference. For "3 x 0,99 at 20 %", 2,97 plus VAT is 3,564, shown as
    // 3,56. The receipt rings 0,99 plus VAT = 1,188, rounded to 1,19, three times for 3,57, so a
    // 0.01 discount settles it.
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), total);
    // With a library ID and serial set, the fiscal button writes a command file, and the server
    // sees no request.
    if (device == CommandFile) {
        FiscalConnection.FiscalLibraryID = QStringLiteral("2");
        FiscalConnection.FiscalSerialNumber = QStringLiteral("DT123456");
    }
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);

    QVERIFY2(m_sink->messages.isEmpty(), qPrintable(m_sink->messages.join(QLatin1Char('\n'))));
    // The comma is made a dot and the value turned into cents: "45,66" gives 4566.
    const qint64 totalCents = qRound64(QLocale::c().toDouble(QString(total).replace(QLatin1Char(','), QLatin1Char('.'))) * 100);
    if (device == CommandFile) {
        QCOMPARE(m_server->requestCount(), 0);
        const QByteArray file = m_folder->read(QStringLiteral("42.inp"));
        QString refusal;
        // The file must ring the total in cents; on failure the file and the refusal reason are
        // printed.
        QVERIFY2(rungByCommandFile(file, &refusal) == totalCents, file + refusal.toUtf8());
        QVERIFY2(file.endsWith("T,1,______,_,__;\r\n"), file);
        if (!sales.isEmpty()) {
            QStringList rung;
            // Sale lines start with the S prefix; the fields after the first and second semicolon
            // are the text and the price.
            for (const QString &line : splitTextLines(decodeText(file)))
                if (line.startsWith(QLatin1String("S,1,______,_,__;")))
                    rung << line.section(QLatin1Char(';'), 1, 1) + QLatin1Char(' ') + line.section(QLatin1Char(';'), 2, 2);
            QCOMPARE(rung.join(QLatin1Char('|')), sales);
        }
        return;
    }
    QVERIFY(!control<QPushButton>(&w, "btnFDevice")->isEnabled());
    // The device's printed total must equal the document's total, and the single cash payment must
    // be that total written with a dot.
    QCOMPARE(printed, totalCents);
    const QByteArray body = m_server->lastRequest().body;
    QVERIFY2(body.endsWith(R"("payments":[{"amount":)" + QString(total).replace(QLatin1Char(','), QLatin1Char('.')).toLatin1()
                           + R"(,"paymentType":"cash"}]})"),
             body);
    if (!sales.isEmpty()) {
        QStringList rung;
        // Items without "type" are sales; the ones with a type are the sub-total amounts checked
        // below.
        for (const QJsonValue &v : QJsonDocument::fromJson(body).object().value(QLatin1String("items")).toArray()) {
            const QJsonObject item = v.toObject();
            if (!item.contains(QLatin1String("type")))
                rung << item.value(QLatin1String("text")).toString() + QLatin1Char(' ')
                        + QString::number(item.value(QLatin1String("unitPrice")).toDouble(), 'f', 2);
        }
        QCOMPARE(rung.join(QLatin1Char('|')), sales);
    }
    // settle reads "type amount". For "7 x 1,15 at 9 %": 8,05 + 9 % = 8,7745 is shown as 8,77,
    // while 1,2535 rings as 1,25 seven times for 8,75, giving "surcharge-amount 0.02".
    const QByteArray type = settle.section(QLatin1Char(' '), 0, 0).toLatin1();
    const QByteArray amount = settle.section(QLatin1Char(' '), 1, 1).toLatin1();
    // With nothing to settle, neither kind of amount may appear anywhere in the body.
    if (settle.isEmpty()) {
        QVERIFY2(!body.contains("-amount\""), body);
    } else if (kind == SubTotal::Drops) {
        QVERIFY2(!body.contains(R"("type":")" + type), body);
        QVERIFY2(body.contains(R"("priceModifierValue":)" + amount + R"(,"priceModifierType":")" + type + "\"}"), body);
    } else {
        // Otherwise the amount is the last entry of items, with the rate's tax group only for a
        // device that asks for one.
        const QByteArray group = kind == SubTotal::NeedsTaxGroup
            ? R"(,"taxGroup":)" + QByteArray::number(FiscalTaxGroup(rate))
            : QByteArray();
        QVERIFY2(body.contains(R"({"type":")" + type + R"(","amount":)" + amount + group + "}]"), body);
    }
}

// Issue invoice 42 and send its receipt; start again, reopen 42 from the archive and
// click the fiscal button: the user is asked first, "Не" sends nothing, "Да" sends it.
void TestFiscalWindow::reopenedDocumentAsksFirst()
{
    using namespace typing;
    QVERIFY(m_folder->copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    OptionFlags.SaveToTXTFile = true;
    // Kept for the whole test, so the first window's PDF button writes invoice.pdf in the data
    // folder without a dialog.
    PdfFile pdf;
    pdf.answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    // Each window gets the server address again, because the settings name another one. The window
    // is shown and activated so that typed keys and clicks reach it.
    const auto start = [this](TfrmDocument &w) {
        FiscalPrinter->SetServerAddress(m_server->baseUrl() + QLatin1Char('/')); // the settings named another
        control<QAction>(&w, "miSaveToTXT")->setChecked(true);
        OptionFlags.SaveToTXTFile = true;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    };
    const QString question = QStringLiteral("Документът е отворен от архива и за него може вече да е издаден фискален "
                                            "бон. Да се издаде ли още един фискален бон?");
    {
        // The first window issues invoice 42 through the PDF button and then sends its receipt.
        TfrmDocument w;
        start(w);
        Document d = sale();
        d.client.eik = QStringLiteral("175074752");
        d.client.name = U("Бета ООД");
        d.client.address = U("Варна, ул. Морска 7");
        w.setDocument(d);
        QTest::mouseClick(control<QPushButton>(&w, "btnPDF"), Qt::LeftButton);
        QCOMPARE(m_sink->messages, QStringList());
        QVERIFY(QFileInfo::exists(pdf.answer));
        QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
        QCOMPARE(postsTo(*m_server), 1);
        QCOMPARE(m_sink->questions, QStringList()); // issued here: this window knows it sent none
    }

    // The second window stands for the new start. Typing 42 and leaving the field with Tab brings
    // the document back, as its 6,00 total shows.
    TfrmDocument w;
    start(w);
    LineEdit *number = control<LineEdit>(&w, "edtDocNumber");
    number->setFocus(Qt::MouseFocusReason);
    type(number, QStringLiteral("42"));
    QTest::keyClick(number, Qt::Key_Tab);
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QStringLiteral("6,00"));
    QPushButton *button = control<QPushButton>(&w, "btnFDevice");

    // No keeps the button enabled and posts nothing.
    m_sink->answers = {mrNo};
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_sink->questions, QStringList{question});
    QCOMPARE(postsTo(*m_server), 1);
    QVERIFY(button->isEnabled());

    // Yes posts once and disables the button like any sent receipt.
    m_sink->answers = {mrYes};
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_sink->questions.size(), 2);
    QCOMPARE(postsTo(*m_server), 2);
    QVERIFY(!button->isEnabled());
    QCOMPARE(m_sink->messages, QStringList());

    // A new document is this window's own again.
    QTest::mouseClick(control<QPushButton>(&w, "btnNewDocument"), Qt::LeftButton);
    // The new document is again invoice 42, yet it is this window's own, so no question is asked.
    w.setDocument(sale());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_sink->questions.size(), 2);
    QCOMPARE(postsTo(*m_server), 3);
}

// A fiscal device keeps lev, or euro when the primary currency is the euro: a document
// shown in any other currency goes out converted at its rate, in a receipt and in a
// command file alike; one without a rate is not sent.
void TestFiscalWindow::receiptInTheDeviceCurrency_data()
{
    QTest::addColumn<bool>("files");        // command files instead of the server
    QTest::addColumn<int>("primary");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("rate");      // the document's rate (lev value of one unit)
    QTest::addColumn<QString>("primaryRate");
    QTest::addColumn<QString>("amount");    // unit price and payment sent; empty: refused
    // Each case runs through both the server and a command file, with the same expected amount.
    for (const bool files : {false, true}) {
        const char *road = files ? "command file" : "server";
        // One row of 100,00 without VAT at 20 %: 120,00 in the currency shown.
        for (int i = 0; i < CurrencyCount; ++i) {
            // Index 0 needs no rate. 120 x 1,95583 = 234,6996, which gives 234.70, and 120 x 0,75
            // gives 90.00.
            const QString rate = i == 0 ? QString() : i == 1 ? QStringLiteral("1,95583") : QStringLiteral("0,75");
            const QString amount = i == 0 ? QStringLiteral("120.00") : i == 1 ? QStringLiteral("234.70") : QStringLiteral("90.00");
            QTest::addRow("BGN primary, shown in %s, %s", qPrintable(CurrencyCodes().at(i)), road)
                << files << 0 << i << rate << QString() << amount;
        }
        QTest::addRow("EUR primary, shown in EUR, %s", road) << files << 1 << 1 << "1,95583" << "1,95583" << "120.00";
        // A euro device converts lev back: 120 / 1,95583 = 61,355…, which gives 61.36.
        QTest::addRow("EUR primary, shown in BGN, %s", road) << files << 1 << 0 << "" << "1,95583" << "61.36";
        // 120 x 1,7 = 204 lev, and 204 / 1,95583 gives 104.30.
        QTest::addRow("EUR primary, shown in USD, %s", road) << files << 1 << 2 << "1,7" << "1,95583" << "104.30";
        // With a primary currency other than the euro, amounts stay in lev: shown lev goes out as
        // 120.00, and 120 at 1,8 goes out as 216.00.
        QTest::addRow("USD primary, shown in BGN, %s", road) << files << 2 << 0 << "" << "1,8" << "120.00";
        QTest::addRow("USD primary, shown in USD, %s", road) << files << 2 << 2 << "1,8" << "1,8" << "216.00";
        QTest::addRow("GBP primary, shown in EUR, %s", road) << files << 3 << 1 << "1,95583" << "2,3" << "234.70";
        // Each of the last three cases lacks a rate it needs, so nothing is sent.
        QTest::addRow("GBP primary, shown in GBP without a rate, %s", road) << files << 3 << 3 << "" << "" << "";
        QTest::addRow("no rate of the document, %s", road) << files << 0 << 2 << "" << QString() << "";
        QTest::addRow("no rate of the euro on a euro device, %s", road) << files << 1 << 0 << "" << "" << "";
    }
}

void TestFiscalWindow::receiptInTheDeviceCurrency()
{
    QFETCH(bool, files);
    QFETCH(int, primary);
    QFETCH(int, shown);
    QFETCH(QString, rate);
    QFETCH(QString, primaryRate);
    QFETCH(QString, amount);
    TfrmDocument w;
    // The primary currency and its fixing are global options, set before the document reaches the
    // window.
    SystemOptions.Currency = primary;
    SystemOptions.Fixings[size_t(primary)] = primaryRate;
    if (files) {
        FiscalConnection.FiscalLibraryID = QStringLiteral("2");
        FiscalConnection.FiscalSerialNumber = QStringLiteral("DT123456");
    }
    Document d = sale();
    // One row of 100 at 20 % shows 120,00 in any currency, as the label check confirms.
    d.rows = {row(QStringLiteral("Service"), QStringLiteral("1"), QStringLiteral("100"))};
    d.printCurrency = shown;
    d.fixing = rate;
    w.setDocument(d);
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QStringLiteral("120,00"));
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    // A refused conversion sends nothing, not even the device-list request, writes no file and
    // keeps the button enabled.
    if (amount.isEmpty()) {
        QCOMPARE(m_sink->messages.size(), 1);
        QVERIFY2(m_sink->messages.first().contains(QStringLiteral("Въведете курса на")), qPrintable(m_sink->messages.first()));
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("42.inp"))));
        QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
        return;
    }
    QCOMPARE(m_sink->messages, QStringList());
    if (files) {
        QCOMPARE(m_server->requestCount(), 0);
        // The whole file is compared; the converted amount is the price field of the S line.
        QCOMPARE(m_folder->read(QStringLiteral("42.inp")),
                 QByteArray("48,1,______,_,__;1;1;1;0;\r\nS,1,______,_,__;Service;" + amount.toLatin1()
                            + ";1;1;1;2;0;0;\r\nT,1,______,_,__;\r\n"));
        return;
    }
    // The converted amount is both the unit price and the cash payment.
    QCOMPARE(m_server->lastRequest().body,
             QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[{"text":"Service","quantity":1,"taxGroup":2,)"
                        R"("unitPrice":)" + amount.toLatin1() + R"(}],"payments":[{"amount":)" + amount.toLatin1()
                        + R"(,"paymentType":"cash"}]})"));
}

// QTEST_MAIN builds the QApplication that the widgets and QApplication::exec need.
QTEST_MAIN(TestFiscalWindow)
#include "test_fiscalwindow.moc"
