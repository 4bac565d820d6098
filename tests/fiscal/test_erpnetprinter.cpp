/*
 * Tests the fiscal-printer client that talks HTTP to a fiscal server, each time against a fresh
 * FakeHttpServer built in init and deleted in cleanup. Most tests first run a successful discovery
 * through findDevice, so that later posts carry a printer id in their path. Each test then queues
 * or sets a default response shaped to probe one path: discovery, posting receipts, reply
 * verdicts, cash, reports, and memory cost on padded replies. Failures are seen through the
 * RecordingMessageSink, which collects the messages the printer would show, and through
 * LastOutcome, which tells a stated refusal from a result nobody knows.
 */
#include "fiscal/fdeviceutils.h"
#include "foundation/http.h"
#include "foundation/sysmessage.h"
#include "foundation/jsondoc.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"
#include "support/peakmemory.h"
#include "support/recordingsink.h"
#include "support/testlocale.h"

#include <QtTest>

namespace {

// A device list with one printer under the key dt123456; the key becomes the printer id in request
// paths, and the members fill the device object. Its last two bytes are the braces closing the
// printer and the list, so inserting at size() - 2 adds members inside the printer object.
const QByteArray OnePrinter =
    R"({"dt123456":{"uri":"bg.dt.c.isl.com://COM6","serialNumber":"DT123456","fiscalMemorySerialNumber":"02123456",)"
    R"("manufacturer":"Datecs","model":"DP-25","firmwareVersion":"1.0","itemTextMaxLength":22,"commentTextMaxLength":40,)"
    R"("operatorPasswordMaxLength":8,"supportedPaymentTypes":["cash","card"]}})";

// A success verdict that carries only an info message, which the printer is expected to accept
// without showing anything.
const QByteArray OkReply = R"({"ok":true,"messages":[{"type":"info","text":"FM is formatted"}]})";

} // namespace

// QtTest runs these slots in declaration order and calls init and cleanup around every test
// function and every data row, so state from one row cannot reach the next.
class TestErpNetPrinter : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; the message texts compared below are the Bulgarian ones.
    void initTestCase() { pinBulgarianLocale(); }
    void init();
    void cleanup();

    void serverAddressGetsPrinters();
    void findsTheFirstPrinterAsReceived();
    void subTotalAmountsAsTheDeviceSays_data();
    void subTotalAmountsAsTheDeviceSays();
    void discoveryWithoutADevice_data();
    void discoveryWithoutADevice();
    void discoveryOfADeadServer_data();
    void discoveryOfADeadServer();
    void discoveryOfGarbage();

    void postsReceiptsToTheDevicePath();
    void printerIdIsOnePathSegment();
    void replyVerdicts_data();
    void replyVerdicts();
    void fractionalAmountsInReplies_data();
    void fractionalAmountsInReplies();
    void failedPostsSayWhy_data();
    void failedPostsSayWhy();
    void cashInAndOut_data();
    void cashInAndOut();
    void reports();
    void paddedRepliesCostLittle_data();
    void paddedRepliesCostLittle();

private:
    void findDevice(const QByteArray &list = OnePrinter);

    // Created in init and deleted in cleanup for every row; the printer is handed m_client and
    // does not own it.
    FakeHttpServer *m_server = nullptr;
    RecordingMessageSink *m_sink = nullptr;
    TErpNetPrinter *m_printer = nullptr;
    THttpClient *m_client = nullptr;
};

void TestErpNetPrinter::init()
{
    m_server = new FakeHttpServer;
    m_sink = new RecordingMessageSink;
    m_client = new THttpClient;
    m_printer = new TErpNetPrinter;
    m_printer->setHttpClient(m_client);
    // Timeouts of 1.5 s keep the slow cases short: the fake server's 4 s delay runs past them, and
    // the tests require failure within 3.5 s.
    m_printer->DiscoveryTimeoutMs = 1500;
    m_printer->PrintTimeoutMs = 1500;
    // The trailing slash is given as a user would type it; serverAddressGetsPrinters shows that
    // printers/ is appended, so requests go under /printers/.
    m_printer->SetServerAddress(m_server->baseUrl() + QLatin1Char('/'));
}

void TestErpNetPrinter::cleanup()
{
    // The printer is deleted before the client it was handed, and the server last.
    delete m_printer;
    delete m_client;
    delete m_sink;
    delete m_server;
}

// Queues one discovery answer, requires it to find a device, then resets the server so that
// requestCount in later checks counts only the test's own requests, as
// postsReceiptsToTheDevicePath relies on.
void TestErpNetPrinter::findDevice(const QByteArray &list)
{
    m_server->enqueue(FakeHttpResponse::json(list));
    QCOMPARE(m_printer->FindDevice(false), fdFound);
    m_server->reset();
}

// Only the stored address is checked, with printers/ appended to form the discovery URL; nothing
// is sent.
void TestErpNetPrinter::serverAddressGetsPrinters()
{
    TErpNetPrinter printer;
    printer.SetServerAddress(QStringLiteral("http://localhost:8001/"));
    QCOMPARE(printer.GetServerAddress(), QStringLiteral("http://localhost:8001/printers/"));
}

void TestErpNetPrinter::findsTheFirstPrinterAsReceived()
{
    // The second printer sorts before the first: the order received decides.
    m_server->on("GET", "/printers/",
                 FakeHttpResponse::json(R"({"zz000001":{"uri":"bg.zk.zfp.com://COM3","serialNumber":"ZZ000001",)"
                                        R"("fiscalMemorySerialNumber":"5001","manufacturer":"Tremol","model":"M20",)"
                                        R"("itemTextMaxLength":32,"commentTextMaxLength":46},)"
                                        R"("aa000002":{"serialNumber":"AA000002"}})"));
    // Only the first member of the list is taken. Its key, not its serialNumber, becomes the
    // printer id: zz000001 against ZZ000001.
    QCOMPARE(m_printer->FindDevice(false), fdFound);
    const TFUDeviceObject &dev = *m_printer->Device();
    QCOMPARE(dev.SerialNumber, QStringLiteral("ZZ000001"));
    QCOMPARE(dev.FMNumber, QStringLiteral("5001"));
    QCOMPARE(dev.URI, QStringLiteral("bg.zk.zfp.com://COM3"));
    QCOMPARE(dev.Manufacturer, QStringLiteral("Tremol"));
    QCOMPARE(dev.Model, QStringLiteral("M20"));
    QCOMPARE(dev.ItemTextMaxLength, 32);
    QCOMPARE(dev.CommentTextMaxLength, 46);
    QCOMPARE(m_printer->PrinterId(), QStringLiteral("zz000001"));
    // Discovery is a GET of the printers collection.
    QCOMPARE(m_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/printers/"));
    // A successful discovery shows nothing.
    QVERIFY(m_sink->messages.isEmpty());
}

// The device info says whether amounts on the sub-total are taken and whether they need a
// tax group; a server that says nothing takes none. A later search replaces what an
// earlier one found.
void TestErpNetPrinter::subTotalAmountsAsTheDeviceSays_data()
{
    // flags are the members inserted into the printer; takes and taxGroup are the features
    // expected after the second search.
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("takes");
    QTest::addColumn<bool>("taxGroup");
    QTest::addRow("not named") << QByteArray() << false << false;
    QTest::addRow("false") << QByteArray(R"(,"supportsSubTotalAmountModifiers":false)") << false << false;
    QTest::addRow("true") << QByteArray(R"(,"supportsSubTotalAmountModifiers":true)") << true << false;
    QTest::addRow("true, tax group required")
        << QByteArray(R"(,"supportsSubTotalAmountModifiers":true,"subTotalAmountModifiersRequireTaxGroup":true)") << true
        << true;
    // The strings true and false count as the booleans they spell.
    QTest::addRow("as texts") << QByteArray(R"(,"supportsSubTotalAmountModifiers":"true","subTotalAmountModifiersRequireTaxGroup":"false")")
                              << true << false;
}

void TestErpNetPrinter::subTotalAmountsAsTheDeviceSays()
{
    QFETCH(QByteArray, flags);
    QFETCH(bool, takes);
    QFETCH(bool, taxGroup);
    // A first search with both flags on, so a row that expects false proves the second search
    // cleared them rather than never setting them.
    findDevice(QByteArray(OnePrinter).insert(OnePrinter.size() - 2,
                                             R"(,"supportsSubTotalAmountModifiers":true,"subTotalAmountModifiersRequireTaxGroup":true)"));
    QVERIFY(m_printer->Features().subTotalAmountModifiers);
    findDevice(QByteArray(OnePrinter).insert(OnePrinter.size() - 2, flags));
    QCOMPARE(m_printer->Features().subTotalAmountModifiers, takes);
    QCOMPARE(m_printer->Features().subTotalModifiersNeedTaxGroup, taxGroup);
    // The feature must also reach the Memory copy, not only Features().
    QCOMPARE(m_printer->Memory().Features.subTotalAmountModifiers, takes);
}

void TestErpNetPrinter::discoveryWithoutADevice_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addRow("empty object") << QByteArray("{}");
    // An empty body counts as no device, not as the server down.
    QTest::addRow("empty body") << QByteArray();
    // A list whose first member is not an object has no device, even when an object follows it.
    QTest::addRow("first member a string") << QByteArray(R"({"a":"x","dt1":{"serialNumber":"DT1"}})");
    QTest::addRow("first member an array") << QByteArray(R"({"a":[1],"dt1":{"serialNumber":"DT1"}})");
}

void TestErpNetPrinter::discoveryWithoutADevice()
{
    QFETCH(QByteArray, reply);
    // A device is found first so the row can show that a search without a device leaves it in
    // place.
    findDevice();
    m_server->enqueue(FakeHttpResponse::json(reply));
    QCOMPARE(m_printer->FindDevice(false), fdNoDevice);
    // The device found before stays.
    QCOMPARE(m_printer->Device()->SerialNumber, QStringLiteral("DT123456"));
    QCOMPARE(m_printer->Device()->ItemTextMaxLength, 22);
    // No device is not a server fault, so nothing is shown.
    QVERIFY(m_sink->messages.isEmpty());
}

void TestErpNetPrinter::discoveryOfADeadServer_data()
{
    // how picks the kind of failure; fromSettings is passed to FindDevice and chooses the wording
    // of the message.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fromSettings");
    QTest::addRow("HTTP 500") << "500" << false;
    QTest::addRow("HTTP 500 from the device dialog") << "500" << true;
    QTest::addRow("refused") << "refused" << false;
    QTest::addRow("dropped") << "drop" << false;
    QTest::addRow("too slow") << "slow" << false;
}

void TestErpNetPrinter::discoveryOfADeadServer()
{
    QFETCH(QString, how);
    QFETCH(bool, fromSettings);
    if (how == QLatin1String("500")) {
        // A 500 counts as the server down even though the body holds a valid list.
        m_server->enqueue(FakeHttpResponse::withStatus(500, OnePrinter));
    } else if (how == QLatin1String("refused")) {
        // A closed server makes the connection refused.
        m_server->close();
    } else if (how == QLatin1String("drop")) {
        FakeHttpResponse r;
        // The connection is closed without any answer.
        r.dropConnection = true;
        m_server->enqueue(r);
    } else {
        FakeHttpResponse r = FakeHttpResponse::json(OnePrinter);
        // A 4 s delay outruns the 1.5 s discovery timeout set in init.
        r.delayMs = 4000;
        m_server->enqueue(r);
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_printer->FindDevice(fromSettings), fdServerDown);
    // The timeout, not the delay, must end the wait.
    QVERIFY(clock.elapsed() < 3500);
    // Exactly one message, the one ServiceDownMessage builds for the same origin.
    QCOMPARE(m_sink->messages, QStringList{ServiceDownMessage(fromSettings)});
    // The two wordings give different instructions; each row checks that its own phrase is
    // present.
    QVERIFY(m_sink->messages.first().contains(fromSettings ? QStringLiteral("от линка в долната част")
                                                           : QStringLiteral("с десния бутон на мишката")));
    // No device was found before in this row, so the device stays empty.
    QVERIFY(m_printer->Device()->SerialNumber.isEmpty());
}

void TestErpNetPrinter::discoveryOfGarbage()
{
    // A body that is not JSON makes the server count as down, with the message that the reply
    // cannot be read.
    m_server->enqueue(FakeHttpResponse::text("<html>gateway</html>"));
    QCOMPARE(m_printer->FindDevice(false), fdServerDown);
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Отговорът на фискалния сървър не може да бъде прочетен.")});
    m_sink->messages.clear();
    // JSON that is not an object fails the same way, with one message.
    m_server->enqueue(FakeHttpResponse::json("[1,2]"));
    QCOMPARE(m_printer->FindDevice(false), fdServerDown);
    QCOMPARE(m_sink->messages.size(), 1);

    // A device list cut off, and one that announces a gigabyte: refused while read.
    for (qint64 announced : {qint64(100047), qint64(1) << 30}) {
        m_sink->messages.clear();
        FakeHttpResponse list = FakeHttpResponse::json(OnePrinter);
        // Only the announced length changes; the body stays the short OnePrinter, so 100047 leaves
        // the reply cut off and 2^30 is too large to take.
        list.announcedLength = announced;
        m_server->enqueue(list);
        QCOMPARE(m_printer->FindDevice(false), fdServerDown);
        QCOMPARE(m_sink->messages,
                 QStringList{QStringLiteral("Отговорът на фискалния сървър не може да бъде прочетен.")});
        // A reply refused while being read sets no device, even though the bytes that did arrive
        // hold a whole one.
        QVERIFY(m_printer->Device()->SerialNumber.isEmpty());
    }
}

void TestErpNetPrinter::postsReceiptsToTheDevicePath()
{
    findDevice();
    JsonValue body = JsonValue::object();
    body.append(QStringLiteral("uniqueSaleNumber"), JsonValue::string(QStringLiteral("DT123456-0001-0000042")));
    body.append(QStringLiteral("items"), JsonValue::array());
    // setDefault answers every request, unlike enqueue, so both posts below get OkReply.
    m_server->setDefault(FakeHttpResponse::json(OkReply));

    // The body is sent as serialized, members in insertion order, under the printer id found by
    // discovery.
    QVERIFY(m_printer->PrintReceipt(&body, false));
    FakeHttpRequest req = m_server->lastRequest();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QStringLiteral("/printers/dt123456/receipt"));
    QCOMPARE(req.body, QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[]})"));
    QVERIFY(req.header("Content-Type").startsWith("application/json"));

    // The second argument selects the reversal receipt endpoint.
    QVERIFY(m_printer->PrintReceipt(&body, true));
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/printers/dt123456/reversalreceipt"));
    // A null body fails before any request, so the count stays at the two posts.
    QVERIFY(!m_printer->PrintReceipt(nullptr, false));
    QCOMPARE(m_server->requestCount(), 2);
    QVERIFY(m_sink->messages.isEmpty());
}

void TestErpNetPrinter::printerIdIsOnePathSegment()
{
    // A key holding a slash, a space and a question mark. Percent-encoding keeps it one path
    // segment and keeps the ? out of the query: fp/room 1?x goes out as fp%2Froom%201%3Fx.
    findDevice(R"({"fp/room 1?x":{"serialNumber":"DT000001"}})");
    m_server->setDefault(FakeHttpResponse::json(OkReply));
    QVERIFY(m_printer->RunXReport());
    // rawPath is the path as sent, before any decoding.
    QCOMPARE(m_server->lastRequest().rawPath, QByteArray("/printers/fp%2Froom%201%3Fx/xreport"));
    QVERIFY(m_server->lastRequest().query.isEmpty());
}

void TestErpNetPrinter::replyVerdicts_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    // message is the single text expected in the sink on failure, empty when ok.
    QTest::addRow("ok as boolean") << OkReply << true << "";
    // ok given as the text true counts as true.
    QTest::addRow("ok as the text true") << QByteArray(R"({"ok":"true","messages":[]})") << true << "";
    // A warning neither turns a success into a failure nor is shown.
    QTest::addRow("ok true with a warning")
        << QByteArray(R"({"ok":true,"messages":[{"type":"warning","code":"W201","text":"FM almost full"}]})") << true << "";
    // With no known code, each error adds text(code), joined by a comma and a space, and info
    // messages are skipped: the row gives A(E777), B(E888).
    QTest::addRow("unknown codes are collected")
        << QByteArray(R"({"ok":"false","messages":[{"type":"error","code":"E777","text":"A"},{"type":"info","text":"i"},)"
                      R"({"type":"error","code":"E888","text":"B"}]})")
        << false << "A(E777), B(E888)";
    // One known code among the errors replaces everything with that code's fixed text. E301's text
    // is the one in the next row, so with E101 ahead of it the first known code wins.
    QTest::addRow("a known code replaces the text")
        << QByteArray(R"({"ok":false,"messages":[{"type":"error","code":"E777","text":"A"},{"type":"error","code":"E101","text":"x"},)"
                      R"({"type":"error","code":"E301","text":"y"}]})")
        << false << "Устройството не отговаря (Device not responding)!";
    QTest::addRow("E301") << QByteArray(R"({"ok":false,"messages":[{"type":"error","code":"E301","text":"paper"}]})") << false
                          << "Липса на хартия (Out of paper)!";
    QTest::addRow("E999") << QByteArray(R"({"ok":false,"messages":[{"type":"error","code":"E999","text":"z"}]})") << false
                          << "Не е изпратен дневен отчет и командата не може да бъде изпълнена!";
    // E199 expects a text that points the user to a help page.
    QTest::addRow("E199 names the help page")
        << QByteArray(R"({"ok":false,"messages":[{"type":"error","code":"E199","text":"z"}]})") << false
        << "Грешка при комуникация. Моля, проверете дали устройството е включено в режим продажби и дали сте изпълнили "
           "всички инструкции от https://www.zentavor.bg/?page=help-fdevice";
    // W501 is mapped only when its type is error.
    QTest::addRow("W501 as an error")
        << QByteArray(R"({"ok":false,"messages":[{"type":"error","code":"W501","text":"w"}]})") << false
        << "Неизпратени данни за 24 часа (Unsent data for 24 hours)!";
    // As a warning W501 is skipped, and the unknown error E5 left over gives q(E5).
    QTest::addRow("W501 as a warning is not an error")
        << QByteArray(R"({"ok":false,"messages":[{"type":"warning","code":"W501","text":"w"},{"type":"error","code":"E5","text":"q"}]})")
        << false << "q(E5)";
    // ok false with nothing to report gives a fixed message saying the server gave no reason.
    const QString noReason = QStringLiteral("Фискалното устройство не изпълни операцията, а сървърът не посочи причина.");
    QTest::addRow("not ok, only info messages") << QByteArray(R"({"ok":false,"messages":[{"type":"info","text":"i"}]})") << false << noReason;
    QTest::addRow("not ok, no messages") << QByteArray(R"({"ok":"false"})") << false << noReason;
    // A reply without ok is not a refusal: the message asks the user to check the device before
    // retrying.
    QTest::addRow("no ok member")
        << QByteArray(R"({"messages":[]})") << false
        << "Отговорът на фискалния сървър не съдържа резултат от операцията. Проверете на фискалното устройство дали "
           "операцията е изпълнена, преди да я повторите.";
    // Unreadable replies also ask for that check, since the operation may already have run.
    const QString unreadable = QStringLiteral("Отговорът на фискалния сървър не може да бъде прочетен. Проверете на "
                                              "фискалното устройство дали операцията е изпълнена, преди да я повторите.");
    QTest::addRow("garbage") << QByteArray("ok") << false << unreadable;
    QTest::addRow("not an object") << QByteArray("[true]") << false << unreadable;
}

void TestErpNetPrinter::replyVerdicts()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    findDevice();
    m_server->enqueue(FakeHttpResponse::json(reply));
    JsonValue body = JsonValue::object();
    // An empty object is enough of a body; only the reply decides the result.
    QCOMPARE(m_printer->PrintReceipt(&body, false), ok);
    QCOMPARE(m_sink->messages, ok ? QStringList() : QStringList{message});
    // A stated refusal is known not to have printed; a reply with no verdict is not.
    const TFiscalOutcome outcome = ok ? TFiscalOutcome::Done
        : message.endsWith(QStringLiteral("преди да я повторите.")) ? TFiscalOutcome::Unknown
                                                                   : TFiscalOutcome::NotDone;
    QCOMPARE(m_printer->LastOutcome(), outcome);
}

void TestErpNetPrinter::fractionalAmountsInReplies_data()
{
    QTest::addColumn<QByteArray>("locale"); // the C library's, as the application object sets it
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    // Each reply is tried under a locale whose decimal separator is a comma and under C.
    for (const QByteArray &locale : {QByteArray("bg_BG.UTF-8"), QByteArray("C.UTF-8")}) {
        QTest::addRow("receipt printed, %s", locale.constData())
            << locale
            << QByteArray(R"({"ok":true,"messages":[],"receiptNumber":"0000123","receiptDateTime":"2026-12-13T10:15:00",)"
                          R"("receiptAmount":12.34,"fiscalMemorySerialNumber":"02123456"})")
            << true << "";
        // A refusal that carries 0.5 must still give its E777 message.
        QTest::addRow("receipt refused, %s", locale.constData())
            << locale
            << QByteArray(R"({"ok":false,"receiptAmount":0.5,"messages":[{"type":"error","code":"E777","text":"A"}]})")
            << false << "A(E777)";
    }
}

// The server's reply to a receipt carries its amount as a JSON number with a fraction;
// the reply reads the same whatever the C library's locale.
void TestErpNetPrinter::fractionalAmountsInReplies()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    // The C library locale stays switched for the rest of the test.
    const CLocaleScope scope(locale);
    // A missing locale fails the row instead of quietly running under another one.
    QVERIFY2(scope.ok(), "the system lacks the locale " + locale);
    findDevice();
    m_server->enqueue(FakeHttpResponse::json(reply));
    JsonValue body = JsonValue::object();
    QCOMPARE(m_printer->PrintReceipt(&body, false), ok);
    QCOMPARE(m_sink->messages, ok ? QStringList() : QStringList{message});
    // The reply must parse and serialize back byte for byte under the same locale, so 12.34 is
    // neither read as 12 nor written as 12,34.
    const std::optional<JsonValue> parsed = JsonValue::parse(reply);
    QVERIFY(parsed);
    QCOMPARE(parsed->toJson(), reply);
}

void TestErpNetPrinter::failedPostsSayWhy_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    // Every row except refused asks the user to check the device, because the request reached the
    // server. Refused asks the user to check that the server runs and that its address is right.
    QTest::addRow("dropped after reading the receipt")
        << "drop" << "Отговорът на фискалния сървър е прекъснат. Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";
    QTest::addRow("HTTP 500")
        << "500" << "Фискалният сървър отговори с грешка HTTP 500. Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";
    // A 204 with no body is a missing result, not a success.
    QTest::addRow("no content")
        << "204" << "Фискалният сървър не върна резултат. Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";
    QTest::addRow("too slow")
        << "slow" << "Фискалният сървър не отговори навреме. Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";
    QTest::addRow("refused") << "refused"
                              << "Грешка при връзка с фискалния сървър: сървърът не може да бъде достигнат. Проверете "
                                 "дали е стартиран и дали адресът му е верен.";
    QTest::addRow("cut off")
        << "cut" << "Отговорът на фискалния сървър е прекъснат. Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";
    QTest::addRow("too large")
        << "large" << "Отговорът на фискалния сървър е твърде голям и не беше прочетен. Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";
}

void TestErpNetPrinter::failedPostsSayWhy()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    findDevice();
    if (how == QLatin1String("500")) {
        // A 500 is a failure even with a success verdict in the body.
        m_server->enqueue(FakeHttpResponse::withStatus(500, OkReply));
    } else if (how == QLatin1String("204")) {
        m_server->enqueue(FakeHttpResponse::withStatus(204));
    } else if (how == QLatin1String("slow")) {
        FakeHttpResponse r = FakeHttpResponse::json(OkReply);
        r.delayMs = 4000;
        m_server->enqueue(r);
    } else if (how == QLatin1String("cut")) {
        FakeHttpResponse r = FakeHttpResponse::json(OkReply);
        // The announced length runs past the short body, so the reply ends cut off.
        r.announcedLength = 100047;
        m_server->enqueue(r);
    } else if (how == QLatin1String("large")) {
        FakeHttpResponse r = FakeHttpResponse::json(OkReply);
        // 2^30 bytes announced is too large to read at all.
        r.announcedLength = qint64(1) << 30;
        m_server->enqueue(r);
    } else if (how == QLatin1String("drop")) {
        FakeHttpResponse r;
        r.dropConnection = true;
        // The dropped connection is set as default, so it answers whatever request comes.
        m_server->setDefault(r);
    } else {
        // A closed server makes the request refused before it is sent.
        m_server->close();
    }
    JsonValue body = JsonValue::object();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_printer->PrintReceipt(&body, false));
    // Every case must end within 3.5 s; the slow one ends through the 1.5 s print timeout.
    QVERIFY(clock.elapsed() < 3500);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first(), message);
    // Only a request that never reached the server is known not to have printed.
    QCOMPARE(m_printer->LastOutcome(), how == QLatin1String("refused") ? TFiscalOutcome::NotDone : TFiscalOutcome::Unknown);
    // Only refused never reaches the server; every other case counts one request.
    QCOMPARE(m_server->requestCount(), how == QLatin1String("refused") ? 0 : 1);
}

void TestErpNetPrinter::cashInAndOut_data()
{
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // The sign picks the endpoint: positive deposits, negative or zero withdraws. The amount goes
    // out as its absolute value with two decimals, so -20.0 gives {"amount":20.00}.
    QTest::addRow("deposit 12.5") << 12.5 << "/printers/dt123456/deposit" << QByteArray(R"({"amount":12.50})");
    QTest::addRow("withdraw 20") << -20.0 << "/printers/dt123456/withdraw" << QByteArray(R"({"amount":20.00})");
    QTest::addRow("zero is a withdrawal") << 0.0 << "/printers/dt123456/withdraw" << QByteArray(R"({"amount":0.00})");
}

void TestErpNetPrinter::cashInAndOut()
{
    QFETCH(double, sum);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    findDevice();
    m_server->enqueue(FakeHttpResponse::json(OkReply));
    // The first and third arguments stay fixed; only the sum varies between rows.
    QVERIFY(m_printer->PaidOut(1, sum, QStringLiteral("x")));
    QCOMPARE(m_server->lastRequest().path, path);
    QCOMPARE(m_server->lastRequest().body, body);
    QVERIFY(m_server->lastRequest().header("Content-Type").startsWith("application/json"));
}

void TestErpNetPrinter::reports()
{
    findDevice();
    m_server->setDefault(FakeHttpResponse::json(OkReply));
    QVERIFY(m_printer->RunXReport());
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/printers/dt123456/xreport"));
    // The X report is posted with an empty body.
    QVERIFY(m_server->lastRequest().body.isEmpty());
    QVERIFY(m_printer->RunZReport());
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/printers/dt123456/zreport"));
    // E502's fixed text replaces the server's own text.
    m_server->setDefault(FakeHttpResponse::json(R"({"ok":false,"messages":[{"type":"error","code":"E502","text":"z"}]})"));
    QVERIFY(!m_printer->RunZReport());
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("24 ч. блокиране след липсващ Z отчет (24hours block – missing Z report)!")});
}

void TestErpNetPrinter::paddedRepliesCostLittle_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // how the one message starts; empty for none
    // Some 8 MB each, just inside the largest answer read; built whole, each would take
    // some 400 MB.
    const QByteArray zeros = hugeanswers::jsonArrayOf(4'000'000, "0");
    const QByteArray empties = hugeanswers::jsonArrayOf(2'700'000, "[]");
    // OnePrinter without its last brace. The pad member then goes into the list as a second member
    // after the printer, and discovery still finds the printer.
    const QByteArray printer = OnePrinter.sliced(0, OnePrinter.size() - 1);
    const QString unreadable = QStringLiteral("Отговорът на фискалния сървър не може да бъде прочетен.");
    QTest::addRow("printer list, then zeros") << "list" << printer + R"(,"pad":)" + zeros + "}" << true << "";
    QTest::addRow("printer list, then empty arrays") << "list" << printer + R"(,"pad":)" + empties + "}" << true << "";
    // Here the padding sits inside the first printer, which is built whole, so the reply is
    // refused as unreadable and no device is set.
    QTest::addRow("a printer of empty arrays")
        << "list" << R"({"dt1":{"serialNumber":"DT1","pad":)" + empties + "}}" << false << unreadable;
    QTest::addRow("receipt printed, then zeros")
        << "receipt" << R"({"ok":true,"messages":[],"info":)" + zeros + "}" << true << "";
    // ok comes after the pad, so the verdict must still be found past 8 MB of skipped arrays.
    QTest::addRow("receipt refused after empty arrays")
        << "receipt" << R"({"pad":)" + empties + R"(,"ok":false,"messages":[{"type":"error","code":"E301","text":"paper"}]})"
        << false << "Липса на хартия (Out of paper)!";
    // messages itself holds the empty arrays instead of message objects, which makes the reply
    // unreadable.
    QTest::addRow("messages of empty arrays") << "receipt" << R"({"ok":false,"messages":)" + empties + "}" << false << unreadable;
    QTest::addRow("X report, then zeros") << "xreport" << R"({"ok":true,"pad":)" + zeros + "}" << true << "";
    // A refusal whose words fill the answer: the message shows the start of them.
    const QByteArray longText = R"({"ok":false,"messages":[{"type":"error","code":"X1","text":")"
        + QByteArray(8 * 1024 * 1024 - 200, 'x') + R"("}]})";
    // Expected: ServerTextMaxLength - 1 letters x, an ellipsis, then the code in parentheses.
    const QString cut = QString(ServerTextMaxLength - 1, QLatin1Char('x')) + QChar(0x2026) + QStringLiteral("(X1)");
    QTest::addRow("receipt refused in 8 MB of words") << "receipt" << longText << false << cut;
    QTest::addRow("cash refused in 8 MB of words") << "cash" << longText << false << cut;
    QTest::addRow("X report refused in 8 MB of words") << "xreport" << longText << false << cut;
    // Some 17,000 refusals of 400 letters and a code each: the message holds the first few.
    QByteArray many = R"({"ok":false,"messages":[)";
    // Codes run from E1000 upward, and each text is 400 copies of one letter cycling a to z, about
    // 7.6 MB in all. The expected start shows that the first text alone passes the cap: it is cut
    // with an ellipsis, followed by (E1000) and the separator.
    for (int i = 0; i < 17000; ++i)
        many += (i ? "," : "") + QByteArray(R"({"type":"error","code":"E)") + QByteArray::number(1000 + i)
            + R"(","text":")" + QByteArray(400, 'a' + i % 26) + R"("})";
    many += "]}";
    QTest::addRow("receipt refused 17,000 times")
        << "receipt" << many << false << QString(ServerTextMaxLength - 1, QLatin1Char('a')) + QChar(0x2026) + "(E1000), ";
    // A known code placed last still wins over the 17,000 before it, so the scan has to reach the
    // end.
    QTest::addRow("a code of its own after the words")
        << "receipt" << many.sliced(0, many.size() - 2) + R"(,{"type":"error","code":"E301","text":"paper"}]})" << false
        << "Липса на хартия (Out of paper)!";
    // Here the code is the oversized field. It is cut to ServerCodeMaxLength - 1 digits and an
    // ellipsis, inside the parentheses after t.
    QTest::addRow("an 8 MB code")
        << "receipt"
        << R"({"ok":false,"messages":[{"type":"error","code":")" + QByteArray(8 * 1024 * 1024 - 200, '7') + R"(","text":"t"}]})"
        << false << "t(" + QString(ServerCodeMaxLength - 1, QLatin1Char('7')) + QChar(0x2026) + ")";
}

// What a reply costs once read stays small whatever it is padded with: the verdict, the
// messages and the first printer are built, the rest is only checked.
void TestErpNetPrinter::paddedRepliesCostLittle()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    // 20 s timeouts, so that reading 8 MB is not cut short by the 1.5 s set in init.
    m_printer->DiscoveryTimeoutMs = 20000;
    m_printer->PrintTimeoutMs = 20000;
    // Other operations need a device first; the list rows discover with the padded reply itself.
    if (operation != QLatin1String("list"))
        findDevice();
    // setDefault is used so that the discovery and the operation both get the same reply.
    m_server->setDefault(FakeHttpResponse::json(reply));
    bool done = false;
    JsonValue body = JsonValue::object();
    QElapsedTimer clock;
    clock.start();
    // The peak memory rise is measured over the lambda. The message box is laid out and drawn
    // inside it, so displaying the message counts too.
    const qint64 growth = peakmemory::peakGrowth([&] {
        if (operation == QLatin1String("list"))
            done = m_printer->FindDevice(false) == fdFound;
        else if (operation == QLatin1String("receipt"))
            done = m_printer->PrintReceipt(&body, false);
        else if (operation == QLatin1String("cash"))
            done = m_printer->PaidOut(1, 20, QStringLiteral("20"));
        else
            done = m_printer->RunXReport();
        // The message as its box lays it out.
        if (!m_sink->messages.isEmpty()) {
            TfrmSysMessage box;
            box.setText(m_sink->messages.first());
            box.grab();
        }
    });
    QCOMPARE(done, ok);
    if (message.isEmpty()) {
        QCOMPARE(m_sink->messages, QStringList());
    } else {
        QCOMPARE(m_sink->messages.size(), 1);
        // On failure only the first 2000 characters are printed, not the whole message.
        QVERIFY2(m_sink->messages.first().startsWith(message), qPrintable(m_sink->messages.first().left(2000)));
        // The whole message, codes and separators included, must stay within
        // ServerMessageMaxLength.
        QVERIFY2(m_sink->messages.first().size() <= ServerMessageMaxLength,
                 qPrintable(QString::number(m_sink->messages.first().size())));
    }
    if (operation == QLatin1String("list"))
        QCOMPARE(m_printer->Device()->SerialNumber, ok ? QStringLiteral("DT123456") : QString());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    qInfo("peak growth: %lld KiB", growth / 1024);
    // Memory is checked only where peakmemory reports a meaningful figure. The bound is 200 MiB,
    // against the some 400 MB a reply built whole would take.
    if (peakmemory::meaningful())
        QVERIFY2(growth >= 0 && growth < (qint64(200) << 20), qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)));
}

QTEST_MAIN(TestErpNetPrinter)
#include "test_erpnetprinter.moc"
