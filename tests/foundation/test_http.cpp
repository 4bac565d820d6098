#include "app/datamodules.h"
#include "foundation/http.h"
#include "support/fakehttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

class TestHttp : public QObject {
    Q_OBJECT
private slots:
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

    void clientPostsFormAndJson();
    void clientKeepsErrorBodiesAndCookies();
    void clientTimesOut();
    void incompleteOrOversizedAnswersFail_data();
    void incompleteOrOversizedAnswersFail();
    void clientWorksFromAnotherThread();
    void clientCalledAgainWhileWaitingDoesNotHang();
    void untrustedCertificateIsRefused();
    void endpointsCanBeOverridden();
};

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

void TestHttp::encodesFormFields()
{
    QCOMPARE(EncodeFormFields({{QStringLiteral("name"), QStringLiteral("Фирма & Co")},
                               {QStringLiteral("eik"), QStringLiteral("123 456")}}),
             QByteArray("name=%D0%A4%D0%B8%D1%80%D0%BC%D0%B0%20%26%20Co&eik=123%20456"));
}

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
    QCOMPARE(HTTPGet(images.IdHTTPSSL, server.url(QStringLiteral("/rates"))), expected);
    QCOMPARE(server.requestCount(), 1);
}

void TestHttp::httpGetOfflineTriesNothing()
{
    TdmImages images;
    FakeHttpServer server;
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
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    QElapsedTimer t;
    t.start();
    QCOMPARE(HTTPGet(images.IdHTTPSSL, QStringLiteral("http://127.0.0.1:%1/rates").arg(freePort)), QString());
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(HTTPGet(images.IdHTTPSSL, QStringLiteral("not a url at all")), QString());
}

void TestHttp::httpGetSendsEncodedURLAndModuleHeaders()
{
    TdmImages images;
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::text("ok"));
    QCOMPARE(HTTPGet(images.IdHTTPSSL, server.url(QStringLiteral("/курс дата?ден=1 2"))), QStringLiteral("ok"));
    const FakeHttpRequest req = server.lastRequest();
    QCOMPARE(req.method, QByteArray("GET"));
    QCOMPARE(req.rawPath, QByteArray("/%D0%BA%D1%83%D1%80%D1%81%20%D0%B4%D0%B0%D1%82%D0%B0"));
    QCOMPARE(req.path, QStringLiteral("/курс дата"));
    QCOMPARE(req.queryItem(QStringLiteral("ден")), QStringLiteral("1 2"));
    QCOMPARE(req.header("User-Agent"), QByteArray(ImagesUserAgent));
    QCOMPARE(req.header("Accept"), QByteArray("text/html, */*"));

    TdmMain main;
    main.IdHTTPSSL.get(server.url(QStringLiteral("/x")));
    QCOMPARE(server.lastRequest().header("User-Agent"), QByteArray(MainUserAgent));
}

void TestHttp::clientPostsFormAndJson()
{
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::json("{\"ok\":true}"));
    THttpClient client(QStringLiteral("test"));

    THttpResponse r = client.postForm(server.url(QStringLiteral("/submit")),
                                      {{QStringLiteral("name"), QStringLiteral("Фирма ООД")},
                                       {QStringLiteral("eik"), QStringLiteral("121604974")}});
    QVERIFY(r.ok());
    QCOMPARE(r.body, QByteArray("{\"ok\":true}"));
    FakeHttpRequest req = server.lastRequest();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(req.formField(QStringLiteral("name")), QStringLiteral("Фирма ООД"));
    QCOMPARE(req.formField(QStringLiteral("eik")), QStringLiteral("121604974"));

    r = client.postJson(server.url(QStringLiteral("/printers/1/receipt")), "{\"a\":1.5}");
    QVERIFY(r.ok());
    req = server.lastRequest();
    QCOMPARE(req.path, QStringLiteral("/printers/1/receipt"));
    QVERIFY(req.header("Content-Type").startsWith("application/json"));
    QCOMPARE(req.body, QByteArray("{\"a\":1.5}"));
}

void TestHttp::clientKeepsErrorBodiesAndCookies()
{
    FakeHttpServer server;
    FakeHttpResponse first = FakeHttpResponse::text("set");
    first.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/"));
    server.enqueue(first);
    server.enqueue(FakeHttpResponse::json("{\"error\":\"busy\"}", 500));
    THttpClient client;

    QVERIFY(client.get(server.url(QStringLiteral("/login"))).ok());
    const THttpResponse r = client.get(server.url(QStringLiteral("/work")));
    QVERIFY(!r.ok());
    QVERIFY(r.error.isEmpty()); // an answer came
    QCOMPARE(r.status, 500);
    QCOMPARE(r.body, QByteArray("{\"error\":\"busy\"}"));
    QVERIFY(server.lastRequest().header("Cookie").contains("session=abc"));
}

void TestHttp::clientTimesOut()
{
    FakeHttpServer server;
    FakeHttpResponse slow = FakeHttpResponse::text("late");
    slow.delayMs = 3000;
    server.enqueue(slow);
    THttpClient client;
    client.TimeoutMs = 300;
    QElapsedTimer t;
    t.start();
    const THttpResponse r = client.get(server.url(QStringLiteral("/slow")));
    QVERIFY(t.elapsed() < 2500);
    QVERIFY(r.timedOut);
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
}

void TestHttp::incompleteOrOversizedAnswersFail_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<qint64>("announced"); // -1 the body's size, -2 none
    QTest::addColumn<QString>("outcome");  // "ok", "cut off", "too large"
    QTest::addRow("whole") << 1000 << qint64(-1) << "ok";
    QTest::addRow("ends with the connection") << 1000 << qint64(-2) << "ok";
    QTest::addRow("closed after 1000 of 100047 bytes") << 1000 << qint64(100047) << "cut off";
    QTest::addRow("announces 1 GiB") << 1000 << (qint64(1) << 30) << "too large";
    QTest::addRow("brings more than the limit, unannounced") << int(DefaultMaxReplySize + 4096) << qint64(-2)
                                                              << "too large";
    QTest::addRow("exactly the limit") << int(DefaultMaxReplySize) << qint64(-1) << "ok";
}

void TestHttp::incompleteOrOversizedAnswersFail()
{
    QFETCH(int, bodySize);
    QFETCH(qint64, announced);
    QFETCH(QString, outcome);
    FakeHttpServer server;
    FakeHttpResponse answer = FakeHttpResponse::json(QByteArray(bodySize, 'x'));
    answer.announcedLength = announced;
    server.enqueue(answer);
    THttpClient client;
    const THttpResponse r = client.get(server.url(QStringLiteral("/printers")));
    QCOMPARE(r.ok(), outcome == QLatin1String("ok"));
    QCOMPARE(r.cutOff, outcome == QLatin1String("cut off"));
    QCOMPARE(r.tooLarge, outcome == QLatin1String("too large"));
    QVERIFY(!r.timedOut);
    if (outcome == QLatin1String("ok"))
        QCOMPARE(r.body.size(), qsizetype(bodySize));
    else
        QVERIFY2(!r.error.isEmpty(), "a failure says what failed");
    if (outcome == QLatin1String("cut off"))
        QCOMPARE(r.status, 200); // the status line came; the body did not
    QVERIFY(r.body.size() <= DefaultMaxReplySize);
}

void TestHttp::clientWorksFromAnotherThread()
{
    FakeHttpServer server;
    server.setDefault(FakeHttpResponse::text("from thread"));
    THttpClient client;
    const QString url = server.url(QStringLiteral("/brisol.zip"));
    QByteArray body;
    QThread *thread = QThread::create([&] { body = client.get(url).body; });
    thread->start();
    // The server lives on this thread: keep serving until the worker is done.
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    delete thread;
    QCOMPARE(body, QByteArray("from thread"));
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
    QFile certFile(QStringLiteral(ZENTAVOR_TEST_DATA "/tls/selfsigned.crt"));
    QFile keyFile(QStringLiteral(ZENTAVOR_TEST_DATA "/tls/selfsigned.key"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(certFile.readAll()));
    conf.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(conf);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // A server that would answer if the client accepted its certificate.
    int handshakes = 0;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
        while (auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection())) {
            connect(socket, &QSslSocket::encrypted, this, [&] { ++handshakes; });
            connect(socket, &QSslSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
                socket->disconnectFromHost();
            });
        }
    });
    const QString url = QStringLiteral("https://127.0.0.1:%1/rates").arg(server.serverPort());

    THttpClient client;
    client.TimeoutMs = 5000;
    const THttpResponse r = client.get(url);
    QCOMPARE(r.status, 0);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!r.timedOut);
    QCOMPARE(handshakes, 0);

    TdmImages images;
    QCOMPARE(HTTPGet(images.IdHTTPSSL, url), QString());
}

void TestHttp::endpointsCanBeOverridden()
{
    const QString def = QStringLiteral("https://example.invalid/rates");
    QCOMPARE(EndpointURL(QStringLiteral("rates"), def), def);
    setEndpointURL(QStringLiteral("rates"), QStringLiteral("http://127.0.0.1:1/rates"));
    QCOMPARE(EndpointURL(QStringLiteral("rates"), def), QStringLiteral("http://127.0.0.1:1/rates"));
    setEndpointURL(QStringLiteral("rates"), QString());
    QCOMPARE(EndpointURL(QStringLiteral("rates"), def), def);
}

QTEST_MAIN(TestHttp)
#include "test_http.moc"
