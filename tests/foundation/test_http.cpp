/*
 * Exercises the HTTP layer: URL and form encoding, the HTTPGet helper used through a module's
 * IdHTTPSSL client, and THttpClient's send, get, post and getInto. The peers are a FakeHttpServer
 * or a local TLS peer. Most client tests take a THttpDelivery column and run once per mode,
 * because both modes must frame, limit and report answers alike; here they part ways over
 * redirects, which AtMostOnce returns as the answer. Results are judged by THttpResponse's flags,
 * status, body and error text. init installs an internet probe that reports online, so only
 * httpGetOfflineTriesNothing sees the offline path.
 */
#include "app/datamodules.h"
#include "foundation/http.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <memory>

// Registers THttpDelivery with the meta-type system so it can serve as a QTest data column and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(THttpDelivery)

namespace {
// Both roads of the client must read answers alike.
void addDeliveryColumn()
{
    // Adds the column that every per-mode data function fills, one row per THttpDelivery value.
    QTest::addColumn<THttpDelivery>("delivery");
}
const char *deliveryName(THttpDelivery delivery)
{
    // Used in row names, so a failing row shows which mode failed.
    return delivery == THttpDelivery::AtMostOnce ? "at most once" : "may resend";
}

// A server on 127.0.0.1 that speaks TLS with the self-signed test certificate and gives
// every whole request `answer`. With `trusted`, Qt's default configuration trusts that
// certificate for as long as the peer lives.
class TlsPeer : public QObject {
public:
    // m_original is taken before anything changes, so the destructor can restore Qt's default
    // configuration. If either test file fails to open, the constructor returns before listening.
    // In that case listening() is false and the caller's QVERIFY fails, instead of a client
    // hitting a dead port. With `trusted`, the certificate is added as a CA to the process-wide
    // default configuration, which clients created afterwards pick up. The server's own
    // configuration is built from m_original, so the server itself never trusts it.
    TlsPeer(bool trusted, const QByteArray &answer) : m_original(QSslConfiguration::defaultConfiguration())
    {
        QFile certFile(QStringLiteral(ZENTAVOR_TEST_DATA "/tls/selfsigned.crt"));
        QFile keyFile(QStringLiteral(ZENTAVOR_TEST_DATA "/tls/selfsigned.key"));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        const QSslCertificate certificate(certFile.readAll());
        if (trusted) {
            QSslConfiguration withTestCA = m_original;
            withTestCA.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(withTestCA);
        }
        QSslConfiguration conf = m_original;
        conf.setLocalCertificate(certificate);
        // The key file is read as RSA. A key of another type would give a null key, and no
        // handshake could succeed.
        conf.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(conf);
        // The loop drains every pending connection, since one signal may stand for several.
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this, answer] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection())) {
                // handshakes counts only finished TLS handshakes. It stays 0 when the client
                // refuses the certificate.
                connect(socket, &QSslSocket::encrypted, this, [this] { ++handshakes; });
                // The buffer is shared with the lambda so that bytes from several readyRead calls
                // add up until the blank line that ends the headers.
                auto head = std::make_shared<QByteArray>();
                connect(socket, &QSslSocket::readyRead, socket, [this, socket, head, answer] {
                    *head += socket->readAll();
                    // The peer answers as soon as the headers end. Any request body that arrived
                    // with them is discarded by the clear() below, and a later part of the body
                    // would not trigger a second answer, since it carries no blank line.
                    if (!head->contains("\r\n\r\n"))
                        return;
                    head->clear();
                    ++requests;
                    socket->write(answer);
                    // Closing after the write gives the client an answer that ends with the
                    // connection, matching the Connection: close in the answers the tests pass in.
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port. url() reads it back through serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    // Restoring the default keeps an added CA from reaching later tests. The copy constructor and
    // assignment are deleted so that only one object can restore it.
    ~TlsPeer() override { QSslConfiguration::setDefaultConfiguration(m_original); }
    TlsPeer(const TlsPeer &) = delete;
    TlsPeer &operator=(const TlsPeer &) = delete;

    bool listening() const { return m_server.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    int requests = 0;   // whole requests answered
    int handshakes = 0; // TLS handshakes a client finished

private:
    QSslConfiguration m_original;
    QSslServer m_server;
};
} // namespace

class TestHttp : public QObject {
    Q_OBJECT
private slots:
    // Every test starts online, so HTTPGet sends its request. cleanup removes the probe, so a
    // probe set by one test never outlives it.
    void init() { setInternetProbe([] { return true; }); }
    void cleanup() { setInternetProbe(nullptr); }

    void encodesURLs_data();
    void encodesURLs();
    void encodesFormFields();

    void httpGet_data();
    void httpGet();
    void httpGetOfflineTriesNothing();
    void httpGetWithoutServer();
    void httpGetSendsEncodedURLAndModuleHeaders();

    void clientPostsFormAndJson_data();
    void clientPostsFormAndJson();
    void clientKeepsErrorBodiesAndCookies_data();
    void clientKeepsErrorBodiesAndCookies();
    void clientTimesOut_data();
    void clientTimesOut();
    void lostConnectionAfterTheRequest_data();
    void lostConnectionAfterTheRequest();
    void incompleteOrOversizedAnswersFail_data();
    void incompleteOrOversizedAnswersFail();
    void answersWithoutEndStopAtTheLimit_data();
    void answersWithoutEndStopAtTheLimit();
    void encodedAnswersAreDecodedWithinTheLimit_data();
    void encodedAnswersAreDecodedWithinTheLimit();
    void downloadsGoToTheirSink_data();
    void downloadsGoToTheirSink();
    void redirectsFollowedByQuestionsOnly_data();
    void redirectsFollowedByQuestionsOnly();
    void redirectsEnd();
    void redirectFromHttpsToPlainHttpIsRefused();
    void clientWorksFromAnotherThread();
    void callEndsWhenItsThreadQuits();
    void clientCalledAgainWhileWaitingDoesNotHang();
    void untrustedCertificateIsRefused();
    void certificatesTrustedAsQtTrustsThem_data();
    void certificatesTrustedAsQtTrustsThem();
    void requestHeadersAsSent_data();
    void requestHeadersAsSent();
    void endpointsCanBeOverridden();
};

// Only characters that are not allowed in a URL get escaped, and non-ASCII text goes out as UTF-8.
// An existing %XX escape is kept, but a percent sign not followed by two hex digits becomes %25.
// An empty input stays empty.
void TestHttp::encodesURLs_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("encoded");
    QTest::addRow("plain stays")
        << "http://127.0.0.1:8001/printers/ABC?x=1&y=2" << "http://127.0.0.1:8001/printers/ABC?x=1&y=2";
    QTest::addRow("blanks in path and query")
        << "https://host/a b/c.txt?q=a b&r=1" << "https://host/a%20b/c.txt?q=a%20b&r=1";
    QTest::addRow("Cyrillic as UTF-8")
        << "http://host/фирма?име=Иван" << "http://host/%D1%84%D0%B8%D1%80%D0%BC%D0%B0?%D0%B8%D0%BC%D0%B5=%D0%98%D0%B2%D0%B0%D0%BD";
    QTest::addRow("existing escapes kept") << "http://host/a%20b?x=%2F" << "http://host/a%20b?x=%2F";
    QTest::addRow("lone percent encoded") << "http://host/100%?x=5%" << "http://host/100%25?x=5%25";
    QTest::addRow("quotes and angle brackets")
        << "http://host/\"x\"<y>" << "http://host/%22x%22%3Cy%3E";
    QTest::addRow("host only") << "http://host" << "http://host";
    QTest::addRow("fragment") << "http://host/p#a b" << "http://host/p#a%20b";
    QTest::addRow("empty") << "" << "";
}

void TestHttp::encodesURLs()
{
    QFETCH(QString, url);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeURL(url), encoded);
}

// Form fields are joined with &, and the space becomes %20, not +. A literal & inside a value is
// escaped as %26, so it cannot split the field.
void TestHttp::encodesFormFields()
{
    QCOMPARE(EncodeFormFields({{QStringLiteral("name"), QStringLiteral("Фирма & Co")},
                               {QStringLiteral("eik"), QStringLiteral("123 456")}}),
             QByteArray("name=%D0%A4%D0%B8%D1%80%D0%BC%D0%B0%20%26%20Co&eik=123%20456"));
}

// A non-2xx status makes HTTPGet return an empty string rather than the error page. The body text
// is decoded by the charset named in Content-Type.
void TestHttp::httpGet_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");
    QTest::addRow("success") << 200 << QByteArray("1 EUR = 1,95583") << QByteArray("text/plain")
                             << "1 EUR = 1,95583";
    QTest::addRow("UTF-8 body") << 200 << QStringLiteral("лев").toUtf8()
                                << QByteArray("text/plain; charset=utf-8") << "лев";
    QTest::addRow("Windows-1251 body") << 200 << QByteArray("\xeb\xe5\xe2")
                                       << QByteArray("text/plain; charset=windows-1251") << "лев";
    QTest::addRow("not found") << 404 << QByteArray("missing") << QByteArray("text/plain") << "";
    QTest::addRow("server error") << 500 << QByteArray("boom") << QByteArray("text/plain") << "";
}

void TestHttp::httpGet()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    TdmImages images;
    FakeHttpServer server;
    FakeHttpResponse r = FakeHttpResponse::text(body, status);
    r.contentType = contentType;
    server.on("GET", QStringLiteral("/rates"), r);
    // HTTPGet takes the module's client as its first argument; the answer comes back as a QString.
    QCOMPARE(HTTPGet(images.IdHTTPSSL, server.url(QStringLiteral("/rates"))), expected);
    // Exactly one request: the helper does not retry after 404 or 500.
    QCOMPARE(server.requestCount(), 1);
}

void TestHttp::httpGetOfflineTriesNothing()
{
    TdmImages images;
    FakeHttpServer server;
    // The probe says offline, so HTTPGet must return empty without opening any connection.
    setInternetProbe([] { return false; });
    QVERIFY(!IsInternetConnected());
    QCOMPARE(HTTPGet(images.IdHTTPSSL, server.url(QStringLiteral("/rates"))), QString());
    QCOMPARE(server.requestCount(), 0);
}

void TestHttp::httpGetWithoutServer()
{
    TdmImages images;
    quint16 freePort = 0;
    {
        // The probe server takes a free port and closes when this block ends. The later request is
        // therefore refused at once, and its result must arrive well within 5 s rather than after
        // a timeout.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    QElapsedTimer t;
    t.start();
    QCOMPARE(HTTPGet(images.IdHTTPSSL, QStringLiteral("http://127.0.0.1:%1/rates").arg(freePort)), QString());
    QVERIFY(t.elapsed() < 5000);
    // A string that is not a URL also gives an empty result, without throwing.
    QCOMPARE(HTTPGet(images.IdHTTPSSL, QStringLiteral("not a url at all")), QString());
}

void TestHttp::httpGetSendsEncodedURLAndModuleHeaders()
{
    TdmImages images;
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::text("ok"));
    // The path and query hold a blank and Cyrillic text. The server must receive the path
    // percent-encoded, while its decoded form and the query item must match the original text.
    QCOMPARE(HTTPGet(images.IdHTTPSSL, server.url(QStringLiteral("/курс дата?ден=1 2"))), QStringLiteral("ok"));
    const FakeHttpRequest req = server.lastRequest();
    QCOMPARE(req.method, QByteArray("GET"));
    QCOMPARE(req.rawPath, QByteArray("/%D0%BA%D1%83%D1%80%D1%81%20%D0%B4%D0%B0%D1%82%D0%B0"));
    QCOMPARE(req.path, QStringLiteral("/курс дата"));
    QCOMPARE(req.queryItem(QStringLiteral("ден")), QStringLiteral("1 2"));
    // The helper sends fixed User-Agent, Accept and Accept-Language headers.
    QCOMPARE(req.header("User-Agent"), QByteArray(ImagesUserAgent));
    QCOMPARE(req.header("Accept"), QByteArray("text/html, */*"));
    QCOMPARE(req.header("Accept-Language"), QByteArray("bg-BG,en,*"));

    // A TdmMain's client sends its own user agent, MainUserAgent, so each module's client is told
    // apart by its User-Agent.
    TdmMain main;
    main.IdHTTPSSL.get(server.url(QStringLiteral("/x")));
    QCOMPARE(server.lastRequest().header("User-Agent"), QByteArray(MainUserAgent));
}

void TestHttp::clientPostsFormAndJson_data()
{
    addDeliveryColumn();
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce})
        QTest::addRow("%s", deliveryName(d)) << d;
}

void TestHttp::clientPostsFormAndJson()
{
    QFETCH(THttpDelivery, delivery);
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::json("{\"ok\":true}"));
    // The constructor argument becomes the User-Agent header, as the check below shows.
    THttpClient client(QStringLiteral("test"));

    // The empty braces are the extra headers; the last argument picks the delivery mode.
    THttpResponse r = client.postForm(server.url(QStringLiteral("/submit")),
                                      {{QStringLiteral("name"), QStringLiteral("Фирма ООД")},
                                       {QStringLiteral("eik"), QStringLiteral("121604974")}},
                                      {}, delivery);
    QVERIFY(r.ok());
    QCOMPARE(r.body, QByteArray("{\"ok\":true}"));
    FakeHttpRequest req = server.lastRequest();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(req.formField(QStringLiteral("name")), QStringLiteral("Фирма ООД"));
    QCOMPARE(req.formField(QStringLiteral("eik")), QStringLiteral("121604974"));

    QCOMPARE(req.header("User-Agent"), QByteArray("test"));

    // The %20 already in the path is sent as is: the server decodes it to a blank, and the query
    // arrives separately. The Host header carries the port.
    r = client.postJson(server.url(QStringLiteral("/printers/p%201/receipt?x=1")), "{\"a\":1.5}", {}, delivery);
    QVERIFY(r.ok());
    req = server.lastRequest();
    QCOMPARE(req.path, QStringLiteral("/printers/p 1/receipt"));
    QCOMPARE(req.query, QByteArray("x=1"));
    QCOMPARE(req.header("Host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toLatin1());
    QVERIFY(req.header("Content-Type").startsWith("application/json"));
    QCOMPARE(req.body, QByteArray("{\"a\":1.5}"));
}

// Reuses the rows of clientPostsFormAndJson_data, one per delivery mode; the next two tests do the
// same.
void TestHttp::clientKeepsErrorBodiesAndCookies_data()
{
    clientPostsFormAndJson_data();
}

// Two answers are queued, so the first request gets the Set-Cookie answer and the second the 500.
// The client must send the cookie back on the second request. It must also report the 500 as not
// ok, with the body kept and no transport error, because an answer did arrive.
void TestHttp::clientKeepsErrorBodiesAndCookies()
{
    QFETCH(THttpDelivery, delivery);
    FakeHttpServer server;
    FakeHttpResponse first = FakeHttpResponse::text("set");
    first.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/"));
    server.enqueue(first);
    server.enqueue(FakeHttpResponse::json("{\"error\":\"busy\"}", 500));
    THttpClient client;

    QVERIFY(client.send("GET", server.url(QStringLiteral("/login")), {}, {}, delivery).ok());
    const THttpResponse r = client.send("GET", server.url(QStringLiteral("/work")), {}, {}, delivery);
    QVERIFY(!r.ok());
    QVERIFY(r.error.isEmpty()); // an answer came
    QCOMPARE(r.status, 500);
    QCOMPARE(r.body, QByteArray("{\"error\":\"busy\"}"));
    QVERIFY(server.lastRequest().header("Cookie").contains("session=abc"));
}

void TestHttp::clientTimesOut_data()
{
    clientPostsFormAndJson_data();
}

void TestHttp::clientTimesOut()
{
    QFETCH(THttpDelivery, delivery);
    FakeHttpServer server;
    FakeHttpResponse slow = FakeHttpResponse::text("late");
    // The server holds its answer for 3000 ms while the client allows 300 ms. Finishing under 2500
    // ms proves the client gave up on its own timeout instead of waiting for the late answer.
    slow.delayMs = 3000;
    server.enqueue(slow);
    THttpClient client;
    client.TimeoutMs = 300;
    QElapsedTimer t;
    t.start();
    const THttpResponse r = client.post(server.url(QStringLiteral("/slow")), "x", "text/plain", {}, delivery);
    QVERIFY(t.elapsed() < 2500);
    QVERIFY(r.timedOut);
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
}

// The peer reads the whole request and closes the connection without a word (a server
// restarting after it printed): the lost answer is reported, the request never sent again.
void TestHttp::lostConnectionAfterTheRequest_data()
{
    // Each mode is paired with a method, so GET, which could safely be resent, is checked too.
    addDeliveryColumn();
    QTest::addColumn<QByteArray>("method");
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce}) {
        QTest::addRow("POST, %s", deliveryName(d)) << d << QByteArray("POST");
        QTest::addRow("GET, %s", deliveryName(d)) << d << QByteArray("GET");
    }
}

void TestHttp::lostConnectionAfterTheRequest()
{
    QFETCH(THttpDelivery, delivery);
    QFETCH(QByteArray, method);
    FakeHttpServer server;
    FakeHttpResponse drop;
    drop.dropConnection = true;
    // dropConnection makes the server read the request and then close without answering.
    server.setDefault(drop);
    THttpClient client;
    client.TimeoutMs = 3000;
    const THttpResponse r =
        client.send(method, server.url(QStringLiteral("/printers/dt1/receipt")), "{}", {}, delivery);
    // A count of 1 shows the client did not resend, even in MayResend mode. cutOff marks an answer
    // that was lost after the request went out, with no status received.
    QCOMPARE(server.requestCount(), 1);
    QVERIFY(r.cutOff);
    QVERIFY(!r.timedOut);
    QCOMPARE(r.status, 0);
    QVERIFY(!r.error.isEmpty());

    // Refused: nothing went out, so nothing was cut off.
    server.close();
    const THttpResponse refused =
        client.send(method, server.url(QStringLiteral("/printers/dt1/receipt")), "{}", {}, delivery);
    QVERIFY(!refused.cutOff);
    QVERIFY(!refused.error.isEmpty());
    QCOMPARE(server.requestCount(), 1);
}

void TestHttp::incompleteOrOversizedAnswersFail_data()
{
    // bodySize is the number of 'x' bytes sent. The negative values -1 and -2 select the chunked
    // bodies described below.
    addDeliveryColumn();
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<qint64>("announced"); // -1 the body's size, -2 none
    QTest::addColumn<QString>("outcome");  // "ok", "cut off", "too large"
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce}) {
        const char *name = deliveryName(d);
        QTest::addRow("whole, %s", name) << d << 1000 << qint64(-1) << "ok";
        QTest::addRow("ends with the connection, %s", name) << d << 1000 << qint64(-2) << "ok";
        // The server announces 100047 bytes but sends 1000 and closes, so the answer is cut off.
        QTest::addRow("closed after 1000 of 100047 bytes, %s", name) << d << 1000 << qint64(100047) << "cut off";
        // An answer that announces 1 GiB must be refused as too large.
        QTest::addRow("announces 1 GiB, %s", name) << d << 1000 << (qint64(1) << 30) << "too large";
        // Without any announced length, the size limit must still stop a body that grows past it.
        QTest::addRow("brings more than the limit, unannounced, %s", name)
            << d << int(DefaultMaxReplySize + 4096) << qint64(-2) << "too large";
        // A body of exactly the limit passes, so the limit is inclusive.
        QTest::addRow("exactly the limit, %s", name) << d << int(DefaultMaxReplySize) << qint64(-1) << "ok";
        // bodySize -1: a chunked answer of "Wikipedia" in three chunks; -2: the same
        // without its last chunk.
        QTest::addRow("chunked, %s", name) << d << -1 << qint64(-2) << "ok";
        QTest::addRow("chunked, closed before the last chunk, %s", name) << d << -2 << qint64(-2) << "cut off";
    }
}

void TestHttp::incompleteOrOversizedAnswersFail()
{
    QFETCH(THttpDelivery, delivery);
    QFETCH(int, bodySize);
    QFETCH(qint64, announced);
    QFETCH(QString, outcome);
    FakeHttpServer server;
    // A negative bodySize selects a chunked body; qMax keeps the array size at zero or more.
    const bool chunked = bodySize < 0;
    QByteArray body = QByteArray(qMax(bodySize, 0), 'x');
    if (chunked)
        body = bodySize == -1 ? QByteArray("4\r\nWiki\r\n5;x=1\r\npedia\r\n0\r\n\r\n") : QByteArray("4\r\nWiki\r\n5\r\npe");
    FakeHttpResponse answer = FakeHttpResponse::json(body);
    // announcedLength follows the column: -1 for the body's own size, -2 for none, or the given
    // number.
    answer.announcedLength = announced;
    if (chunked)
        answer.headers << qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"));
    server.enqueue(answer);
    THttpClient client;
    const THttpResponse r = client.send("GET", server.url(QStringLiteral("/printers")), {}, {}, delivery);
    QCOMPARE(r.ok(), outcome == QLatin1String("ok"));
    QCOMPARE(r.cutOff, outcome == QLatin1String("cut off"));
    QCOMPARE(r.tooLarge, outcome == QLatin1String("too large"));
    QVERIFY(!r.timedOut);
    if (outcome == QLatin1String("ok"))
        QCOMPARE(r.body, chunked ? QByteArray("Wikipedia") : body);
    else
        QVERIFY2(!r.error.isEmpty(), "a failure says what failed");
    if (outcome == QLatin1String("cut off"))
        QCOMPARE(r.status, 200); // the status line came; the body did not
    // Whatever the outcome, the body the client keeps never exceeds the default limit.
    QVERIFY(r.body.size() <= DefaultMaxReplySize);
}

// A peer that never ends its answer, sending as fast as the loopback takes it: whatever
// the framing, reading stops at the limit and the answer fails as too large. The peer's
// bytes stop a little past the limit (what the connection's buffers hold when reading
// stops), so the answer never grows in memory.
void TestHttp::answersWithoutEndStopAtTheLimit_data()
{
    addDeliveryColumn();
    QTest::addColumn<QString>("framing");
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce}) {
        const char *name = deliveryName(d);
        QTest::addRow("chunked body, %s", name) << d << "chunked body";
        QTest::addRow("small chunks, %s", name) << d << "small chunks";
        QTest::addRow("one chunk without end, %s", name) << d << "one chunk";
        QTest::addRow("body until the connection closes, %s", name) << d << "body until the connection closes";
        QTest::addRow("trailers, %s", name) << d << "trailers";
        QTest::addRow("head, %s", name) << d << "head";
    }
}

void TestHttp::answersWithoutEndStopAtTheLimit()
{
    QFETCH(THttpDelivery, delivery);
    QFETCH(QString, framing);
    FakeHttpServer server;
    FakeHttpResponse answer = FakeHttpResponse::json(QByteArray());
    answer.announcedLength = -2;
    // Chunked rows send "10000" hex (65536) chunks, each the size of this 64 KiB block. Each
    // trailer or head line is just over a kilobyte.
    const QByteArray block(64 * 1024, 'x');
    const QByteArray line = "X-More: " + QByteArray(1000, 'a') + "\r\n";
    // For the body framings, 1 MiB matches the client's MaxReplySize below. The header framings
    // switch to MaxReplyHeadSize, the size that stops them.
    qint64 limit = qint64(1) << 20;
    if (framing == QLatin1String("chunked body")) {
        answer.headers << qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"));
        answer.stream = [block](qint64) { return "10000\r\n" + block + "\r\n"; };
    } else if (framing == QLatin1String("small chunks")) {
        answer.headers << qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"));
        QByteArray chunks;
        for (int i = 0; i < 4096; ++i)
            chunks += "10\r\n0123456789abcdef\r\n";
        answer.stream = [chunks](qint64) { return chunks; };
    } else if (framing == QLatin1String("one chunk")) {
        answer.headers << qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"));
        answer.body = "40000000\r\n"; // 1 GiB in one chunk
        answer.stream = [block](qint64) { return block; };
    } else if (framing == QLatin1String("trailers")) {
        answer.headers << qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"));
        // After one data chunk and the zero chunk, the stream adds trailer header lines without
        // ever ending the answer.
        answer.body = "4\r\nWiki\r\n0\r\n";
        answer.stream = [line](qint64) { return line; };
        limit = MaxReplyHeadSize;
    } else if (framing == QLatin1String("head")) {
        // streamInHead puts the streamed lines inside the response head, so the blank line that
        // ends the head never comes.
        answer.streamInHead = true;
        answer.stream = [line](qint64) { return line; };
        limit = MaxReplyHeadSize;
    } else {
        // Without a framing header or a length, the body would end only when the connection
        // closes, and it never closes.
        answer.stream = [block](qint64) { return block; };
    }
    server.enqueue(answer);
    // The peer streams from a thread of its own while this thread reads the answer.
    QThread peer;
    // The peer must stream while this thread blocks in send. A QObject can only be moved from the
    // thread it lives on, so the guard moves the server back with a blocking call run on the peer
    // thread. The guard is declared after server and peer, so it runs first at scope exit; the
    // server is thus home before the thread is stopped and the server destroyed.
    server.moveToThread(&peer);
    peer.start();
    const auto backHome = qScopeGuard([&] {
        QMetaObject::invokeMethod(&server, [&] { server.moveToThread(QCoreApplication::instance()->thread()); },
                                  Qt::BlockingQueuedConnection);
        peer.quit();
        peer.wait();
    });
    THttpClient client;
    // The 20 s timeout is far above the 15 s bound checked below, so the answer must fail as too
    // large, not by timing out.
    client.MaxReplySize = qint64(1) << 20;
    client.TimeoutMs = 20000;
    QElapsedTimer t;
    t.start();
    const THttpResponse r = client.send("POST", server.url(QStringLiteral("/printers/dt1/receipt")), "{}",
                                        {{"Content-Type", "application/json"}}, delivery);
    qint64 streamed = 0;
    // streamedBytes is read on the server's own thread through a blocking call.
    QMetaObject::invokeMethod(&server, [&] { streamed = server.streamedBytes(); }, Qt::BlockingQueuedConnection);
    QVERIFY2(r.tooLarge, qPrintable(r.error));
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!r.ok());
    QVERIFY(!r.timedOut);
    // A failed answer keeps no partial body.
    QVERIFY(r.body.isEmpty());
    // Allowing 8 MiB past the limit covers the socket buffers filled before reading stopped. A
    // client that kept reading would exceed it.
    QVERIFY2(streamed < limit + (qint64(8) << 20), qPrintable(QStringLiteral("%1 bytes went out").arg(streamed)));
    QVERIFY(t.elapsed() < 15000);
}

// An answer in "deflate" is decoded, and the limit holds for what it decodes to: a small
// answer that unpacks to 64 MiB fails as too large.
void TestHttp::encodedAnswersAreDecodedWithinTheLimit_data()
{
    addDeliveryColumn();
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("tooLarge");
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce}) {
        QTest::addRow("answer, %s", deliveryName(d)) << d << QStringLiteral("{\"име\":\"Фирма\"}").toUtf8() << false;
        // 64 MiB of blanks compresses to a small payload, but decompressed it is 64 times the 1
        // MiB limit set below.
        QTest::addRow("unpacks past the limit, %s", deliveryName(d)) << d << QByteArray(64 << 20, ' ') << true;
    }
}

void TestHttp::encodedAnswersAreDecodedWithinTheLimit()
{
    QFETCH(THttpDelivery, delivery);
    QFETCH(QByteArray, plain);
    QFETCH(bool, tooLarge);
    FakeHttpServer server;
    // qCompress prefixes its output with a 4-byte length. mid(4) drops it and leaves the plain
    // zlib stream that HTTP calls "deflate".
    FakeHttpResponse answer = FakeHttpResponse::json(qCompress(plain).mid(4)); // a zlib stream
    answer.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
    server.enqueue(answer);
    THttpClient client;
    client.MaxReplySize = qint64(1) << 20;
    const THttpResponse r = client.send("GET", server.url(QStringLiteral("/company")), {}, {}, delivery);
    // The client must advertise deflate in Accept-Encoding for the server to have reason to send
    // it.
    QVERIFY(server.lastRequest().header("Accept-Encoding").contains("deflate"));
    QCOMPARE(r.tooLarge, tooLarge);
    if (tooLarge) {
        QVERIFY(!r.ok());
        QVERIFY(r.body.isEmpty());
    } else {
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.body, plain);
    }
}

// A download hands the body of its success answer to its sink as it comes, decoded, and
// holds none of it; an error page or a redirect's body never reaches the sink, and the
// sink's bytes stop at the limit of any answer. A sink that refuses stops the transfer.
void TestHttp::downloadsGoToTheirSink_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("failure");
    QTest::addRow("whole body") << "whole" << true << 200 << "";
    QTest::addRow("deflate, decoded") << "deflate" << true << 200 << "";
    QTest::addRow("redirect, then the body") << "redirect" << true << 200 << "";
    QTest::addRow("error page") << "404" << false << 404 << "";
    QTest::addRow("without end") << "endless" << false << 0 << "tooLarge";
    QTest::addRow("unpacks past the limit") << "bomb" << false << 0 << "tooLarge";
    QTest::addRow("larger than announced limit") << "announced" << false << 0 << "tooLarge";
    QTest::addRow("cut off") << "cut" << false << 200 << "cutOff";
    QTest::addRow("sink refuses") << "refused" << false << 200 << "writeFailed";
}

void TestHttp::downloadsGoToTheirSink()
{
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(QString, failure);
    const qint64 limit = qint64(1) << 20;
    // The file is made of increasing numbers and blanks until it is within 100 bytes of the 1 MiB
    // limit. The content is not repetitive, so a lost or repeated piece would show up in the
    // comparison.
    QByteArray whole;
    for (int i = 0; whole.size() < limit - 100; ++i)
        whole += QByteArray::number(i) + ' ';
    FakeHttpServer server;
    FakeHttpResponse r = FakeHttpResponse::withStatus(200, whole);
    r.contentType = "application/zip";
    if (answer == "deflate") {
        r.body = qCompress(whole).mid(4);
        r.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
    } else if (answer == "redirect") {
        // The redirect's own body must never reach the sink. If it did, got would no longer equal
        // whole.
        FakeHttpResponse moved = FakeHttpResponse::withStatus(302, "moved, and this is no part of the file");
        moved.headers << qMakePair(QByteArray("Location"), QByteArray("/file"));
        server.enqueue(moved);
    } else if (answer == "404") {
        r = FakeHttpResponse::withStatus(404, "Not Found");
    } else if (answer == "endless") {
        hugeanswers::makeEndless(r);
    } else if (answer == "bomb") {
        hugeanswers::makeDeflateBomb(r, 64 << 20);
    } else if (answer == "announced") {
        // The whole body is one byte over the limit.
        r.body = QByteArray(limit + 1, 'x');
    } else if (answer == "cut") {
        // The server announces 50 bytes more than it sends and then closes. The total stays within
        // the limit, so the answer must be reported as cut off, not as too large.
        r.announcedLength = whole.size() + 50; // still within the limit
    }
    server.enqueue(r);
    THttpClient client;
    client.MaxReplySize = limit;
    QByteArray got;
    int pieces = 0;
    const THttpResponse reply = client.getInto(server.url(QStringLiteral("/file")),
                                               [&](const char *data, qint64 size) {
                                                   got.append(data, size);
                                                   // The sink returns false on its second call in the
                                                   // "refused" row, which must end the transfer with
                                                   // writeFailed while status stays 200. Every other
                                                   // row accepts every piece.
                                                   return answer != "refused" || ++pieces < 2;
                                               });
    QVERIFY2(reply.ok() == ok, qPrintable(reply.error));
    if (status)
        QCOMPARE(reply.status, status);
    QCOMPARE(reply.tooLarge, failure == "tooLarge");
    QCOMPARE(reply.cutOff, failure == "cutOff");
    QCOMPARE(reply.writeFailed, failure == "writeFailed");
    // getInto keeps none of the body in the response; all of it goes through the sink.
    QVERIFY(reply.body.isEmpty());
    if (ok)
        QCOMPARE(got, whole);
    else if (answer == "404")
        QVERIFY(got.isEmpty());
    // Even failing answers never give the sink more bytes than the limit.
    QVERIFY(got.size() <= limit);
    if (answer == "redirect")
        QCOMPARE(server.requestCount(), 2);
}

// A question follows a redirect, relative or not, with the cookies the redirect set, as a
// GET after "see other" or a moved form, with its method and body after 307 and 308. A
// request sent at most once takes the redirect as its answer and goes nowhere else.
void TestHttp::redirectsFollowedByQuestionsOnly_data()
{
    addDeliveryColumn();
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("followedAs");
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce}) {
        const char *name = deliveryName(d);
        QTest::addRow("GET, 301, %s", name) << d << QByteArray("GET") << 301 << QByteArray("GET");
        QTest::addRow("GET, 302, %s", name) << d << QByteArray("GET") << 302 << QByteArray("GET");
        QTest::addRow("POST, 302, %s", name) << d << QByteArray("POST") << 302 << QByteArray("GET");
        QTest::addRow("POST, 303, %s", name) << d << QByteArray("POST") << 303 << QByteArray("GET");
        QTest::addRow("POST, 307, %s", name) << d << QByteArray("POST") << 307 << QByteArray("POST");
        QTest::addRow("PUT, 308, %s", name) << d << QByteArray("PUT") << 308 << QByteArray("PUT");
    }
}

void TestHttp::redirectsFollowedByQuestionsOnly()
{
    QFETCH(THttpDelivery, delivery);
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QByteArray, followedAs);
    FakeHttpServer server;
    FakeHttpResponse moved = FakeHttpResponse::withStatus(status, "moved");
    // The 301 row uses an absolute Location and the others a relative one, so both forms are
    // resolved. The Set-Cookie on the redirect must be sent with the follow-up request.
    moved.headers << qMakePair(QByteArray("Location"), status == 301 ? server.url(QStringLiteral("/new?x=1")).toLatin1() : QByteArray("/new?x=1"))
                  << qMakePair(QByteArray("Set-Cookie"), QByteArray("route=b; Path=/"));
    server.enqueue(moved);
    server.setDefault(FakeHttpResponse::text("here"));
    THttpClient client;
    // GET rows send an empty body and no Content-Type, so the follow-up can be compared against
    // empty values.
    const bool withBody = method != "GET";
    const THttpResponse r = client.send(method, server.url(QStringLiteral("/old")), withBody ? "{\"a\":1}" : "",
                                        withBody ? THttpHeaders{{"Content-Type", "application/json"}} : THttpHeaders{},
                                        delivery);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY(!r.cutOff);
    // In AtMostOnce mode the redirect itself is the answer. A single request shows nothing was
    // sent to the new location.
    if (delivery == THttpDelivery::AtMostOnce) {
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, QByteArray("moved"));
        QCOMPARE(server.requestCount(), 1);
        return;
    }
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("here"));
    QCOMPARE(server.requestCount(), 2);
    const FakeHttpRequest again = server.lastRequest();
    QCOMPARE(again.method, followedAs);
    QCOMPARE(again.path, QStringLiteral("/new"));
    QCOMPARE(again.query, QByteArray("x=1"));
    // A switch to GET drops both the body and its Content-Type. Under 307 and 308 both are sent
    // again unchanged.
    QCOMPARE(again.body, followedAs == "GET" ? QByteArray() : QByteArray("{\"a\":1}"));
    QCOMPARE(again.header("Content-Type"), followedAs == "GET" ? QByteArray() : QByteArray("application/json"));
    QCOMPARE(again.header("Cookie"), QByteArray("route=b"));
}

// A redirect without end, or to an address that is no web address, ends with an error.
void TestHttp::redirectsEnd()
{
    // The server redirects /loop to itself forever. The client must stop with an error after the
    // first request plus MaxRedirects follow-ups, making MaxRedirects + 1 requests.
    FakeHttpServer server;
    FakeHttpResponse loop = FakeHttpResponse::withStatus(302);
    loop.headers << qMakePair(QByteArray("Location"), QByteArray("/loop"));
    server.on("GET", QStringLiteral("/loop"), loop);
    FakeHttpResponse away = FakeHttpResponse::withStatus(302);
    // A file: Location is not followed at all, so the second call adds exactly one request.
    away.headers << qMakePair(QByteArray("Location"), QByteArray("file:///etc/passwd"));
    server.on("GET", QStringLiteral("/away"), away);
    THttpClient client;
    THttpResponse r = client.get(server.url(QStringLiteral("/loop")));
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(server.requestCount(), MaxRedirects + 1);
    r = client.get(server.url(QStringLiteral("/away")));
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(server.requestCount(), MaxRedirects + 2);
}

// A question asked over HTTPS is never led to an address without it.
void TestHttp::redirectFromHttpsToPlainHttpIsRefused()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    FakeHttpServer plain;
    plain.setDefault(FakeHttpResponse::text("in the clear"));
    // The TLS peer is trusted, so the handshake and the first request succeed. Its redirect points
    // to the plain HTTP server, which must get no request.
    TlsPeer server(true, "HTTP/1.1 302 Found\r\nLocation: " + plain.url(QStringLiteral("/rates")).toLatin1()
                             + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QVERIFY(server.listening());

    THttpClient client;
    client.TimeoutMs = 5000;
    const THttpResponse r = client.get(server.url(QStringLiteral("/rates")));
    QCOMPARE(server.requests, 1);
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(plain.requestCount(), 0);
}

void TestHttp::clientWorksFromAnotherThread()
{
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::text("from thread"));
    THttpClient client;
    const QString url = server.url(QStringLiteral("/brisol.zip"));
    QByteArray body;
    // The client is used from a worker thread while the server lives here. This thread polls
    // wait(10) and processes events between tries so the server can answer; a plain wait() would
    // block the server and hang.
    QThread *thread = QThread::create([&] { body = client.get(url).body; });
    thread->start();
    // The server lives on this thread: keep serving until the worker is done.
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    delete thread;
    QCOMPARE(body, QByteArray("from thread"));
}

// A thread told to quit (the program ends while a download waits) gets its call back at
// once; the request went out, so whether the peer acted on it is unknown.
void TestHttp::callEndsWhenItsThreadQuits()
{
    FakeHttpServer server;
    FakeHttpResponse slow = FakeHttpResponse::text("late");
    // The answer is held back 30 s, and the timeout is 60 s. Neither can end the call within the 5
    // s checked below, so only the thread's quit can.
    slow.delayMs = 30000;
    server.enqueue(slow);
    THttpClient client;
    client.TimeoutMs = 60000;
    THttpResponse r;
    const QString url = server.url(QStringLiteral("/brisol.zip"));
    QThread *thread = QThread::create([&] { r = client.get(url); });
    thread->start();
    // Quitting only after the request has arrived makes the outcome cutOff: the request went out
    // and its answer is lost. Quitting earlier could look like a refused request instead.
    QVERIFY(server.waitForRequests(1));
    QElapsedTimer t;
    t.start();
    thread->quit();
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    delete thread;
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!r.timedOut);
    QVERIFY(r.cutOff);
}

void TestHttp::clientCalledAgainWhileWaitingDoesNotHang()
{
    FakeHttpServer server;
    FakeHttpResponse slow = FakeHttpResponse::text("outer");
    slow.delayMs = 400;
    server.on("GET", QStringLiteral("/outer"), slow);
    server.on("GET", QStringLiteral("/inner"), FakeHttpResponse::text("inner"));
    THttpClient client;
    client.TimeoutMs = 5000;
    QByteArray inner;
    // A timer fires inside the first call's wait and uses the same client.
    QTimer::singleShot(50, this, [&] { inner = client.get(server.url(QStringLiteral("/inner"))).body; });
    QElapsedTimer t;
    t.start();
    const THttpResponse outer = client.get(server.url(QStringLiteral("/outer")));
    QCOMPARE(outer.body, QByteArray("outer"));
    QCOMPARE(inner, QByteArray("inner"));
    QVERIFY(t.elapsed() < 4000);
}

void TestHttp::untrustedCertificateIsRefused()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    // A server that would answer if the client accepted its certificate.
    TlsPeer server(false, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
    QVERIFY(server.listening());
    const QString url = server.url(QStringLiteral("/rates"));

    THttpClient client;
    client.TimeoutMs = 5000;
    const THttpResponse r = client.get(url);
    QCOMPARE(r.status, 0);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!r.timedOut);
    QCOMPARE(server.handshakes, 0);

    TdmImages images;
    // The HTTPGet helper also refuses that certificate and returns empty.
    QCOMPARE(HTTPGet(images.IdHTTPSSL, url), QString());
}

// Both roads trust the certificates Qt's default configuration trusts: a CA added to it
// (here the server's own self-signed certificate) is trusted, an unknown one refused
// before the request goes out.
void TestHttp::certificatesTrustedAsQtTrustsThem_data()
{
    addDeliveryColumn();
    QTest::addColumn<bool>("trusted");
    for (THttpDelivery d : {THttpDelivery::MayResend, THttpDelivery::AtMostOnce}) {
        QTest::addRow("trusted, %s", deliveryName(d)) << d << true;
        QTest::addRow("unknown, %s", deliveryName(d)) << d << false;
    }
}

void TestHttp::certificatesTrustedAsQtTrustsThem()
{
    QFETCH(THttpDelivery, delivery);
    QFETCH(bool, trusted);
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    TlsPeer server(trusted, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
    QVERIFY(server.listening());

    THttpClient client;
    client.TimeoutMs = 5000;
    const THttpResponse r = client.send("POST", server.url(QStringLiteral("/receipt")),
                                        "{}", {{"Content-Type", "application/json"}}, delivery);
    QVERIFY(!r.timedOut);
    QVERIFY(!r.cutOff);
    if (trusted) {
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.body, QByteArray("secret"));
        // Exactly one request reaches a trusted peer. An unknown certificate stops the connection
        // before any request bytes are sent, so requests stays 0.
        QCOMPARE(server.requests, 1);
    } else {
        QCOMPARE(r.status, 0);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(server.requests, 0);
    }
}

// A request that must go at most once carries the client's headers, a caller's header
// replacing one of the same name, and asks the peer to close the connection; a header
// that would smuggle a line of its own is refused before anything is sent.
void TestHttp::requestHeadersAsSent_data()
{
    // Values with CR or LF would add a header line of their own. They must fail before any
    // connection is made, so the server's count stays 0.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("sent");
    QTest::addRow("plain") << QByteArray("from caller") << true;
    QTest::addRow("CR LF") << QByteArray("x\r\nX-Injected: 1") << false;
    QTest::addRow("LF") << QByteArray("x\nX-Injected: 1") << false;
}

void TestHttp::requestHeadersAsSent()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, sent);
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::json("{}"));
    // The caller's "x-device" differs from the default's "X-Device" only in case. It must replace
    // the default, which the count of exactly one X-Device header below confirms. X-Keep shows the
    // other defaults still go out.
    THttpClient client(QStringLiteral("agent"));
    client.Accept = "application/json";
    client.DefaultHeaders = {{"X-Device", "default"}, {"X-Keep", "kept"}};
    const THttpResponse r = client.postJson(server.url(QStringLiteral("/receipt")), "{}",
                                            {{"x-device", value}}, THttpDelivery::AtMostOnce);
    QCOMPARE(r.ok(), sent);
    QVERIFY(!r.cutOff);
    QCOMPARE(server.requestCount(), sent ? 1 : 0);
    if (!sent) {
        QVERIFY(!r.error.isEmpty());
        return;
    }
    const FakeHttpRequest req = server.lastRequest();
    QCOMPARE(req.header("User-Agent"), QByteArray("agent"));
    QCOMPARE(req.header("Accept"), QByteArray("application/json"));
    QCOMPARE(req.header("X-Device"), QByteArray("from caller"));
    QCOMPARE(req.header("X-Keep"), QByteArray("kept"));
    // AtMostOnce requests ask the server to close the connection and send no Expect header.
    QCOMPARE(req.header("Connection"), QByteArray("close"));
    QCOMPARE(req.header("Expect"), QByteArray());
    int devices = 0;
    for (const auto &h : req.headers)
        devices += h.first.compare("X-Device", Qt::CaseInsensitive) == 0 ? 1 : 0;
    QCOMPARE(devices, 1);
}

void TestHttp::endpointsCanBeOverridden()
{
    const QString def = QStringLiteral("https://example.invalid/rates");
    QCOMPARE(EndpointURL(QStringLiteral("rates"), def), def);
    // An override replaces the default URL for its name. Setting an empty string clears it, which
    // also leaves the global table as this test found it.
    setEndpointURL(QStringLiteral("rates"), QStringLiteral("http://127.0.0.1:1/rates"));
    QCOMPARE(EndpointURL(QStringLiteral("rates"), def), QStringLiteral("http://127.0.0.1:1/rates"));
    setEndpointURL(QStringLiteral("rates"), QString());
    QCOMPARE(EndpointURL(QStringLiteral("rates"), def), def);
}

QTEST_MAIN(TestHttp)
#include "test_http.moc"
