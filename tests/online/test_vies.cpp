#include "foundation/options.h"
#include "online/checkvatservice.h"
#include "support/fakehttpserver.h"
#include "support/peakmemory.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "workspace/frmdocument.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace checkVatService;

namespace {

const QByteArray Soap = "http://schemas.xmlsoap.org/soap/envelope/";
const QByteArray Types = "urn:ec.europa.eu:taxud:vies:services:checkVat:types";

// An answer as the service writes it: its own prefixes, a header, the members in the
// types namespace.
QByteArray approxAnswer(const QByteArray &members)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<env:Envelope xmlns:env=\"" + Soap + "\"><env:Header/><env:Body>"
           "<ns2:checkVatApproxResponse xmlns:ns2=\"" + Types + "\">" + members
        + "</ns2:checkVatApproxResponse></env:Body></env:Envelope>";
}

QByteArray validAnswer(const QByteArray &name, const QByteArray &address)
{
    return approxAnswer("<ns2:countryCode>BG</ns2:countryCode><ns2:vatNumber>1234</ns2:vatNumber>"
                        "<ns2:requestDate>2026-12-13+01:00</ns2:requestDate><ns2:valid>true</ns2:valid>"
                        "<ns2:traderName>" + name + "</ns2:traderName><ns2:traderCompanyType>---</ns2:traderCompanyType>"
                        "<ns2:traderAddress>" + address + "</ns2:traderAddress>"
                        "<ns2:requestIdentifier></ns2:requestIdentifier>");
}

QByteArray invalidAnswer()
{
    return approxAnswer("<ns2:countryCode>BG</ns2:countryCode><ns2:vatNumber>12345</ns2:vatNumber>"
                        "<ns2:requestDate>2026-12-13+01:00</ns2:requestDate><ns2:valid>false</ns2:valid>"
                        "<ns2:traderName>---</ns2:traderName><ns2:traderCompanyType>---</ns2:traderCompanyType>"
                        "<ns2:traderAddress>---</ns2:traderAddress><ns2:requestIdentifier/>");
}

QByteArray faultAnswer(const QByteArray &reason)
{
    return "<env:Envelope xmlns:env=\"" + Soap + "\"><env:Body><env:Fault>"
           "<faultcode>env:Server</faultcode><faultstring>" + reason + "</faultstring>"
           "</env:Fault></env:Body></env:Envelope>";
}

// A valid answer whose header holds `header`.
QByteArray withHeader(const QByteArray &header)
{
    return validAnswer("ФИРМА", "София").replace("<env:Header/>", "<env:Header>" + header + "</env:Header>");
}

// A valid answer in the types namespace as the default one, with `others` among its
// members: elements of that namespace with short names of their own cost the least bytes.
QByteArray withOtherMembers(const QByteArray &others)
{
    return "<s:Envelope xmlns:s=\"" + Soap + "\"><s:Body><checkVatApproxResponse xmlns=\"" + Types
        + "\"><countryCode>BG</countryCode><vatNumber>1234</vatNumber><requestDate>2026-12-13</requestDate>"
          "<valid>true</valid><traderName>ФИРМА</traderName>" + others
        + "<traderAddress>София</traderAddress></checkVatApproxResponse></s:Body></s:Envelope>";
}

// A name of letters for each number, no two alike (none as long as a member's name below
// 52 * 52 * 52 * 52).
QByteArray letterName(int number)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray name(1, letters[number % 52]);
    for (number /= 52; number > 0; number /= 52)
        name += letters[number % 52];
    return name;
}

// One element with `count` empty attributes, each of a name of its own.
QByteArray manyAttributes(int count)
{
    QByteArray element = "<x";
    for (int i = 0; i < count; ++i)
        element += ' ' + letterName(i) + "=\"\"";
    return element + "/>";
}

// `count` elements, each inside the one before, closed or left open.
QByteArray nested(int count, bool closed)
{
    return QByteArray("<a>").repeated(count) + (closed ? QByteArray("</a>").repeated(count) : QByteArray());
}

// `count` empty elements, each of a name of its own.
QByteArray distinctElements(int count)
{
    QByteArray elements;
    for (int i = 0; i < count; ++i)
        elements += '<' + letterName(i) + "/>";
    return elements;
}

FakeHttpResponse soapResponse(const QByteArray &body, int status = 200)
{
    FakeHttpResponse r = FakeHttpResponse::text(body, status);
    r.contentType = "text/xml; charset=utf-8";
    return r;
}

// The child elements of the request's body element, each as {namespace}name=text.
QStringList requestMembers(const QByteArray &envelope, QString *bodyElement)
{
    QXmlStreamReader xml(envelope);
    QStringList members;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 3)
                *bodyElement = QStringLiteral("{%1}%2").arg(xml.namespaceUri(), xml.name());
            if (depth == 4) {
                const QString name = QStringLiteral("{%1}%2").arg(xml.namespaceUri(), xml.name());
                members << name + QLatin1Char('=') + xml.readElementText();
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    if (xml.hasError())
        members << QStringLiteral("error: ") + xml.errorString();
    return members;
}

} // namespace

// Also notes whether the hourglass was still shown when a message came.
class CursorSink : public RecordingMessageSink {
public:
    void showMessage(const QString &text) override
    {
        busy << (QApplication::overrideCursor() != nullptr);
        RecordingMessageSink::showMessage(text);
    }
    QList<bool> busy;
};

// The main window on a fresh data folder with VIES pointed at a fake server.
class Desk {
public:
    Desk()
    {
        setEndpointURL(QLatin1String(EndpointName), server.url(QStringLiteral("/vies")));
        window = std::make_unique<TfrmDocument>();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    ~Desk() { clearEndpointURLs(); }
    TfrmDocument *operator->() const { return window.get(); }
    int tag() const { return control<ImageButton>(window.get(), "imgVIES")->property("Tag").toInt(); }
    void click() { QTest::mouseClick(control<ImageButton>(window.get(), "imgVIES"), Qt::LeftButton); }

    TempDataFolder folder;
    CursorSink sink;
    FakeHttpServer server;
    std::unique_ptr<TfrmDocument> window;
};

class TestVies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        RegisterCheckVatService();
    }

    // The body is the checkVatApprox element of the types namespace with the two
    // required members only, in a SOAP 1.1 envelope.
    void requestEnvelope()
    {
        checkVatApprox request;
        request.countryCode = QStringLiteral("BG");
        request.vatNumber = QStringLiteral("1234");
        const QByteArray envelope = WriteRequest(request);
        QCOMPARE(envelope,
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<checkVatApprox xmlns=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
                            "<countryCode>BG</countryCode><vatNumber>1234</vatNumber>"
                            "</checkVatApprox></soap:Body></soap:Envelope>\n"));
    }

    // Optional members go out only when set, in the order the service declares them;
    // markup in a value is escaped, not sent as markup.
    void optionalMembersAndEscaping()
    {
        checkVatApprox request;
        request.countryCode = QStringLiteral("BG");
        request.vatNumber = QStringLiteral("1<2>&3");
        request.requesterVatNumber = QStringLiteral("999");
        request.traderName = QString(); // set, even if empty
        request.traderCity = QStringLiteral("София");
        QString body;
        const QStringList members = requestMembers(WriteRequest(request), &body);
        QCOMPARE(body, QString("{" + Types + "}checkVatApprox"));
        const QString t = QString("{" + Types + "}");
        QCOMPARE(members, (QStringList{t + "countryCode=BG", t + "vatNumber=1<2>&3", t + "traderName=",
                                       t + "traderCity=София", t + "requesterVatNumber=999"}));

        checkVat plain;
        plain.countryCode = QStringLiteral("DE");
        plain.vatNumber = QStringLiteral("123456789");
        QCOMPARE(requestMembers(WriteRequest(plain), &body), (QStringList{t + "countryCode=DE", t + "vatNumber=123456789"}));
        QCOMPARE(body, QString("{" + Types + "}checkVat"));

        // A character XML cannot carry is refused before anything is sent.
        request.vatNumber = QStringLiteral("12\x01");
        QVERIFY_THROWS_EXCEPTION(ESOAPError, WriteRequest(request));
    }

    void readsAnswers()
    {
        checkVatApproxResponse r = ReadCheckVatApproxResponse(validAnswer("ФИРМА ЕООД", "УЛ. РОЗА 1 &amp; 2\nСОФИЯ"));
        QVERIFY(r.valid);
        QCOMPARE(r.countryCode, QString("BG"));
        QCOMPARE(r.requestDate, QDate(2026, 12, 13));
        QCOMPARE(r.traderName, std::optional<QString>("ФИРМА ЕООД"));
        QCOMPARE(r.traderAddress, std::optional<QString>("УЛ. РОЗА 1 & 2\nСОФИЯ"));
        QCOMPARE(r.traderCompanyType, std::optional<QString>("---"));
        QVERIFY(!r.traderStreet);

        // Nil and absent members, match codes, another prefix and a default namespace.
        r = ReadCheckVatApproxResponse(
            "<s:Envelope xmlns:s=\"" + Soap + "\"><s:Body><checkVatApproxResponse xmlns=\"" + Types
            + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><countryCode>BG</countryCode>"
              "<vatNumber>1</vatNumber><requestDate>2026-01-02</requestDate><valid>1</valid>"
              "<traderName xsi:nil=\"true\"/><traderNameMatch>2</traderNameMatch>"
              "<requestIdentifier>WAPI1</requestIdentifier></checkVatApproxResponse></s:Body></s:Envelope>");
        QVERIFY(r.valid);
        QCOMPARE(r.traderName, std::optional<QString>(QString()));
        QVERIFY(!r.traderAddress);
        QCOMPARE(r.traderNameMatch, std::optional<matchCode>(matchCode::_2));
        QCOMPARE(r.requestIdentifier, QString("WAPI1"));

        // checkVat's answer carries the name in the element "name".
        const checkVatResponse plain = ReadCheckVatResponse(
            "<e:Envelope xmlns:e=\"" + Soap + "\"><e:Body><t:checkVatResponse xmlns:t=\"" + Types
            + "\"><t:countryCode>DE</t:countryCode><t:vatNumber>1</t:vatNumber><t:requestDate>2026-01-02+01:00"
              "</t:requestDate><t:valid>false</t:valid><t:name>---</t:name></t:checkVatResponse></e:Body></e:Envelope>");
        QVERIFY(!plain.valid);
        QCOMPARE(plain.name_, std::optional<QString>("---"));
        QVERIFY(!plain.address);
    }

    // Whatever is not the expected answer is an error, never a "not valid".
    void unreadableAnswers_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<bool>("fault");
        QTest::addRow("fault") << faultAnswer("INVALID_INPUT") << true;
        QTest::addRow("malformed") << QByteArray("<env:Envelope xmlns:env=\"" + Soap + "\"><env:Body><oops") << false;
        QTest::addRow("cut after the answer")
            << validAnswer("A", "B").left(validAnswer("A", "B").size() - 16) << false;
        QTest::addRow("not XML") << QByteArray("Service Unavailable") << false;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("SOAP 1.2 envelope")
            << QByteArray(validAnswer("A", "B")).replace(Soap, "http://www.w3.org/2003/05/soap-envelope") << false;
        QTest::addRow("answer in another namespace")
            << QByteArray(validAnswer("A", "B")).replace(Types, "urn:example:other") << false;
        QTest::addRow("answer of the other operation")
            << QByteArray(validAnswer("A", "B")).replace("checkVatApproxResponse", "checkVatResponse") << false;
        QTest::addRow("valid is no boolean")
            << QByteArray(validAnswer("A", "B")).replace(">true<", ">yes<") << false;
        QTest::addRow("valid missing")
            << QByteArray(validAnswer("A", "B")).replace("<ns2:valid>true</ns2:valid>", "") << false;
        QTest::addRow("empty body") << QByteArray("<e:Envelope xmlns:e=\"" + Soap + "\"><e:Body/></e:Envelope>") << false;
        QTest::addRow("document type")
            << QByteArray(validAnswer("&a;", "B")).replace("?>", "?><!DOCTYPE env:Envelope [<!ENTITY a \"b\">]>")
            << false;
    }
    void unreadableAnswers()
    {
        QFETCH(QByteArray, envelope);
        QFETCH(bool, fault);
        try {
            ReadCheckVatApproxResponse(envelope);
            QFAIL("no error");
        } catch (const ERemotableException &e) {
            QVERIFY(fault);
            QCOMPARE(e.FaultString, QString("INVALID_INPUT"));
        } catch (const ESOAPError &) {
            QVERIFY(!fault);
        }
    }

    // An answer is read under bounds of its own: its size, the depth of its elements and
    // the attributes of one element. At each bound it is read; a step past it is refused
    // as unreadable, also when the bytes are handed over rather than received. Markup
    // that holds no element (a comment, character data, a processing instruction, a
    // quoted value) counts for none of them.
    void answerBounds_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<bool>("read");
        const QByteArray small = validAnswer("ФИРМА", "");
        const QByteArray fill(MaxAnswerSize - small.size(), 'a');
        QTest::addRow("size at the bound") << validAnswer("ФИРМА", fill) << true;
        QTest::addRow("a byte past the size") << validAnswer("ФИРМА", fill + 'a') << false;
        // The envelope and its header are the first two levels.
        QTest::addRow("nesting at the bound") << withHeader(nested(MaxElementDepth - 2, true)) << true;
        QTest::addRow("one level deeper") << withHeader(nested(MaxElementDepth - 1, true)) << false;
        QTest::addRow("empty elements close themselves")
            << withHeader(QByteArray("<a/>").repeated(2 * MaxElementDepth)) << true;
        QTest::addRow("attributes at the bound") << withHeader(manyAttributes(MaxElementAttributes)) << true;
        QTest::addRow("one attribute more") << withHeader(manyAttributes(MaxElementAttributes + 1)) << false;
        QByteArray declarations = "<x";
        for (int i = 0; i <= MaxElementAttributes; ++i)
            declarations += " xmlns:" + letterName(i) + "=\"urn:x\"";
        QTest::addRow("namespace declarations are attributes") << withHeader(declarations + "/>") << false;
        QTest::addRow("equals signs in a comment")
            << withHeader("<!--" + QByteArray(" a=1 <b>").repeated(500) + "-->") << true;
        QTest::addRow("equals signs in a processing instruction")
            << withHeader("<?note " + QByteArray("a=1 ").repeated(500) + "?>") << true;
        QTest::addRow("markup in character data")
            << validAnswer("ФИРМА", "<![CDATA[" + QByteArray("<a b=1>").repeated(500) + "]]>") << true;
        QTest::addRow("equals signs and brackets in quoted values")
            << withHeader("<x a=\"" + QByteArray("=>").repeated(500) + "\" b='=\"/'/>") << true;
    }
    void answerBounds()
    {
        QFETCH(QByteArray, envelope);
        QFETCH(bool, read);
        QElapsedTimer clock;
        clock.start();
        try {
            const checkVatApproxResponse r = ReadCheckVatApproxResponse(envelope);
            QVERIFY2(read, "read past a bound");
            QVERIFY(r.valid);
            QCOMPARE(r.traderName, std::optional<QString>("ФИРМА"));
        } catch (const ESOAPError &e) {
            QVERIFY2(!read, qPrintable(e.message()));
            QVERIFY(!dynamic_cast<const ERemotableException *>(&e));
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // One POST of the envelope with the SOAP 1.1 headers; a fault with the status 500,
    // an error status, a refused connection and a slow service all raise.
    void proxyOverHttp()
    {
        FakeHttpServer server;
        server.on("POST", "/vies", soapResponse(validAnswer("A", "B")));
        const auto port = GetcheckVatPortType(false, server.url("/vies"));
        checkVatApprox request;
        request.countryCode = QStringLiteral("BG");
        request.vatNumber = QStringLiteral("1234");
        const checkVatApproxResponse answer = port->checkVatApprox(request);
        QVERIFY(answer.valid);
        QCOMPARE(server.requestCount(), 1);
        const FakeHttpRequest sent = server.lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(sent.header("SOAPAction"), QByteArray("\"\""));
        QCOMPARE(sent.body, WriteRequest(request));

        server.enqueue(soapResponse(faultAnswer("MS_UNAVAILABLE"), 500));
        QVERIFY_THROWS_EXCEPTION(ERemotableException, port->checkVatApprox(request));
        server.enqueue(soapResponse("<html>busy</html>", 503));
        QVERIFY_THROWS_EXCEPTION(ESOAPError, port->checkVatApprox(request));
        server.enqueue(soapResponse("<html>oops</html>", 500));
        QVERIFY_THROWS_EXCEPTION(ESOAPError, port->checkVatApprox(request));

        auto transport = std::make_shared<THTTPRIO>();
        transport->TimeoutMs = 300;
        FakeHttpResponse slow = soapResponse(validAnswer("A", "B"));
        slow.delayMs = 3000;
        server.enqueue(slow);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(ESOAPError, GetcheckVatPortType(false, server.url("/vies"), transport)->checkVatApprox(request));
        QVERIFY(clock.elapsed() < 2500);

        server.close();
        QVERIFY_THROWS_EXCEPTION(ESOAPError, port->checkVatApprox(request));
    }

    // What the transport met is said in the interface language, as every failed request is.
    void transportFailureInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::addRow("no answer in time") << "slow" << int(slBG) << "Сървърът не отговори навреме.";
        QTest::addRow("no answer in time, English") << "slow" << int(slEN) << "The server did not answer in time.";
        QTest::addRow("busy service") << "503" << int(slBG) << "Сървърът отговори с грешка HTTP 503.";
        QTest::addRow("busy service, English") << "503" << int(slEN) << "The server answered with error HTTP 503.";
        QTest::addRow("no server") << "dead" << int(slBG) << "Няма връзка със сървъра. Моля, проверете интернет връзката.";
        QTest::addRow("no server, English")
            << "dead" << int(slEN) << "The server cannot be reached. Please check your internet connection.";
    }
    void transportFailureInTheInterfaceLanguage()
    {
        QFETCH(QString, failure);
        QFETCH(int, language);
        QFETCH(QString, message);
        SystemOptions.SystemLanguage = TSystemLanguage(language);
        const auto restore = qScopeGuard([] { SystemOptions.SystemLanguage = slBG; });
        FakeHttpServer server;
        FakeHttpResponse answer = soapResponse(validAnswer("A", "B"));
        if (failure == QLatin1String("slow"))
            answer.delayMs = 3000;
        else if (failure == QLatin1String("503"))
            answer = soapResponse("<html>busy</html>", 503);
        server.on("POST", "/vies", answer);
        if (failure == QLatin1String("dead"))
            server.close();
        auto transport = std::make_shared<THTTPRIO>();
        transport->TimeoutMs = 500;
        checkVatApprox request;
        request.countryCode = QStringLiteral("BG");
        request.vatNumber = QStringLiteral("1234");
        try {
            GetcheckVatPortType(false, server.url("/vies"), transport)->checkVatApprox(request);
            QFAIL("no error");
        } catch (const ESOAPError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // With the description, the proxy posts to the address its service and port give.
    void proxyFromDescription()
    {
        FakeHttpServer server;
        const QByteArray wsdl =
            "<?xml version=\"1.0\"?><wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
            "xmlns:s=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
            "<wsdl:service name=\"other\"><wsdl:port name=\"checkVatPort\"><s:address location=\""
            + server.url("/wrong").toUtf8()
            + "\"/></wsdl:port></wsdl:service>"
              "<wsdl:service name=\"checkVatService\"><wsdl:port name=\"checkVatPort\"><s:address location=\""
            + server.url("/endpoint").toUtf8() + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
        server.on("GET", "/service.wsdl", soapResponse(wsdl));
        server.on("POST", "/endpoint", soapResponse(invalidAnswer()));
        const auto port = GetcheckVatPortType(true, server.url("/service.wsdl"));
        checkVatApprox request;
        request.countryCode = QStringLiteral("BG");
        request.vatNumber = QStringLiteral("12345");
        QVERIFY(!port->checkVatApprox(request).valid);
        QCOMPARE(server.lastRequest().path, QString("/endpoint"));

        QVERIFY_THROWS_EXCEPTION(ESOAPError, GetcheckVatPortType(true, server.url("/missing.wsdl")));

        // A description is read under bounds of its own: larger than an answer's, the
        // same shape.
        QByteArray padded = wsdl;
        padded.insert(padded.indexOf("<wsdl:service"), QByteArray("<wsdl:documentation/>").repeated(10'000));
        QVERIFY(padded.size() > MaxAnswerSize);
        server.on("GET", "/padded.wsdl", soapResponse(padded));
        GetcheckVatPortType(true, server.url("/padded.wsdl"))->checkVatApprox(request);
        QCOMPARE(server.lastRequest().path, QString("/endpoint"));
        QByteArray wide = wsdl;
        wide.insert(wide.indexOf("<wsdl:service"), "<wsdl:documentation" + manyAttributes(5'000).mid(2));
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(ESOAPError, ReadServiceLocation(wide));
        QVERIFY_THROWS_EXCEPTION(ESOAPError, ReadServiceLocation(padded + QByteArray(MaxDescriptionSize, ' ')));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // First click: the blank-free number is checked; a valid answer changes the picture
    // and keeps the data. Second click: the data fill the client, nothing is sent.
    void validNumberFillsOnSecondClick()
    {
        Desk d;
        d.server.on("POST", "/vies", soapResponse(validAnswer("ФИРМА ЕООД", "УЛ. РОЗА 1, СОФИЯ")));
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("BG 1234"));
        d.click();
        QCOMPARE(d.server.requestCount(), 1);
        QString body;
        const QString t = QString("{" + Types + "}");
        QCOMPARE(requestMembers(d.server.lastRequest().body, &body), (QStringList{t + "countryCode=BG", t + "vatNumber=1234"}));
        QCOMPARE(d.tag(), 1);
        QCOMPARE(control<ImageButton>(d.window.get(), "imgVIES")->toolTip(), QString("Валиден ДДС номер! Зареждане на данните от VIES"));
        QVERIFY(control<LineEdit>(d.window.get(), "edtClientName")->text().isEmpty());
        QVERIFY(d.sink.messages.isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        d.click();
        QCOMPARE(d.server.requestCount(), 1);
        QCOMPARE(control<LineEdit>(d.window.get(), "edtClientName")->text(), QString("ФИРМА ЕООД"));
        QCOMPARE(control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString("УЛ. РОЗА 1, СОФИЯ"));
        // The typed text minus "BG"; the identifier field drops the blank as it always does.
        QCOMPARE(control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("1234"));

        // A second click with an identifier already there leaves it alone.
        control<LineEdit>(d.window.get(), "edtClientEIK")->setText(QStringLiteral("999999999"));
        d.click();
        QCOMPARE(control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("999999999"));

        // A change of the number needs a new check.
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("BG1234"));
        QCOMPARE(d.tag(), 0);
        QCOMPARE(control<ImageButton>(d.window.get(), "imgVIES")->toolTip(), QString("Проверка във VIES"));
        d.click();
        QCOMPARE(d.server.requestCount(), 2);
    }

    void nilNameAndAddressEmptyTheFields()
    {
        Desk d;
        d.server.on("POST", "/vies",
                    soapResponse(approxAnswer("<ns2:countryCode>BG</ns2:countryCode><ns2:vatNumber>123456789</ns2:vatNumber>"
                                              "<ns2:requestDate>2026-12-13</ns2:requestDate><ns2:valid>true</ns2:valid>"
                                              "<ns2:traderName xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                              "xsi:nil=\"true\"/><ns2:requestIdentifier/>")));
        control<LineEdit>(d.window.get(), "edtClientName")->setText(QStringLiteral("Стара"));
        control<MemoEdit>(d.window.get(), "memClientAddress")->setPlainText(QStringLiteral("Стар адрес"));
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("BG123456789"));
        d.click();
        d.click();
        QCOMPARE(control<LineEdit>(d.window.get(), "edtClientName")->text(), QString());
        QCOMPARE(control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString());
        QCOMPARE(control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("123456789"));
    }

    // Too short a number only moves the focus; nothing is sent.
    void shortNumberOnlyFocuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addRow("empty") << "";
        QTest::addRow("four characters") << "BG12";
        QTest::addRow("four characters and blanks") << " B G1 2 ";
    }
    void shortNumberOnlyFocuses()
    {
        QFETCH(QString, typed);
        Desk d;
        control<LineEdit>(d.window.get(), "edtClientName")->setFocus();
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(typed);
        d.click();
        QVERIFY(control<LineEdit>(d.window.get(), "edtClientDDS")->hasFocus());
        QCOMPARE(d.server.requestCount(), 0);
        QVERIFY(d.sink.messages.isEmpty());
    }

    void invalidNumberIsReported_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::addRow("Bulgarian") << int(slBG) << "BG12345 НЕ Е РЕГИСТРИРАН ВЪВ VIES!";
        QTest::addRow("English") << int(slEN) << "BG12345 NOT REGISTERED IN VIES!";
    }
    void invalidNumberIsReported()
    {
        QFETCH(int, language);
        Desk d;
        SystemOptions.SystemLanguage = TSystemLanguage(language);
        d.server.on("POST", "/vies", soapResponse(invalidAnswer()));
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("BG 123 45"));
        d.click();
        QTEST(d.sink.messages.value(0), "message");
        QCOMPARE(d.sink.messages.size(), 1);
        QCOMPARE(d.tag(), 0);
        QCOMPARE(d.sink.busy, QList<bool>{false});
        QCOMPARE(control<ImageButton>(d.window.get(), "imgVIES")->toolTip(), QString("Проверка във VIES"));
    }

    // A fault, a damaged answer, an error status, a dead server: one message, and the
    // picture and the data kept from before stay.
    void unavailableServiceChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dead");
        QTest::addRow("fault for an unknown country") << faultAnswer("INVALID_INPUT") << 500 << false;
        QTest::addRow("member state busy") << faultAnswer("MS_MAX_CONCURRENT_REQ") << 500 << false;
        QTest::addRow("malformed answer") << QByteArray("<env:Envelope xmlns:env=\"" + Soap + "\"><env:Body>") << 200 << false;
        QTest::addRow("gateway error page") << QByteArray("<html>Bad gateway</html>") << 502 << false;
        QTest::addRow("no server") << QByteArray() << 200 << true;
    }
    void unavailableServiceChangesNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, dead);
        Desk d;
        d.server.on("POST", "/vies", soapResponse(body, status));
        if (dead)
            d.server.close();
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("XX123456"));
        d.click();
        QCOMPARE(d.sink.messages,
                 QStringList("В момента не може да се осъществи проверка!\r\n"
                             "Моля, проверете интернет връзката или опитайте по-късно!"));
        QCOMPARE(d.tag(), 0);
        QCOMPARE(d.sink.busy, QList<bool>{false});
        QVERIFY(QApplication::overrideCursor() == nullptr);

        SystemOptions.SystemLanguage = slEN;
        d.click();
        QCOMPARE(d.sink.messages.value(1),
                 QString("Service unavailable!\r\nPlease check your internet connection or try again later!"));
    }

    // What VIES answers goes into the fields under the limits typing has (name 255,
    // address 150 characters), cut on whole characters. An answer past the bounds of an
    // answer (its size, the depth of its elements, the attributes of one element) is
    // refused with the check's message: on the wire, where reading stops at the size, or
    // by the reader. Either way the window answers at once and the answer costs little
    // memory, whatever its length or shape.
    void answersAreBoundedAndCutToTheFields_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shownName"); // "-": refused, the fields as they were
        QTest::addColumn<QString>("shownAddress");
        const QString a = QStringLiteral("А");
        QTest::addRow("address of 8,000,000 letters on one line")
            << validAnswer("ФИРМА", QByteArray(8'000'000, 'a')) << "-" << "-";
        QTest::addRow("address of 60,000 letters on one line")
            << validAnswer("ФИРМА", QByteArray(60'000, 'a')) << "ФИРМА" << QString(150, u'a');
        QTest::addRow("address of 2.7 million short lines")
            << validAnswer("ФИРМА", QByteArray("ab\n").repeated(2'700'000)) << "-" << "-";
        QTest::addRow("address of 20,000 short lines")
            << validAnswer("ФИРМА", QByteArray("ab\n").repeated(20'000)) << "ФИРМА" << QStringLiteral("ab\n").repeated(50);
        QTest::addRow("address past the field") << validAnswer("ФИРМА", a.repeated(151).toUtf8()) << "ФИРМА" << a.repeated(150);
        QTest::addRow("address just fits") << validAnswer("ФИРМА", a.repeated(150).toUtf8()) << "ФИРМА" << a.repeated(150);
        QTest::addRow("name past the field") << validAnswer(a.repeated(300).toUtf8(), "София") << a.repeated(255) << "София";
        // Members the program does not read, each of a name of its own.
        QByteArray others;
        for (int i = 0; i < 500'000; ++i)
            others += "<ns2:m" + QByteArray::number(i) + "/>";
        QTest::addRow("half a million other members")
            << validAnswer("ФИРМА</ns2:traderName>" + others + "<ns2:traderName>второ", "София") << "-" << "-";
        QByteArray fewOthers;
        for (int i = 0; i < 4'000; ++i)
            fewOthers += "<ns2:m" + QByteArray::number(i) + "/>";
        QTest::addRow("4,000 other members")
            << validAnswer("ФИРМА</ns2:traderName>" + fewOthers + "<ns2:traderName>второ", "София")
            << "ФИРМА" << "София";
        // A character of two UTF-16 units across the limit goes whole.
        QTest::addRow("emoji across the limit")
            << validAnswer("ФИРМА", QByteArray(149, 'a') + "\xF0\x9F\x98\x80" "b") << "ФИРМА" << QString(149, u'a');
        // Shapes that cost the square of their elements' attributes, or memory for every
        // level or name, once read: as large as the old limit let through, and as large
        // as an answer may be.
        QTest::addRow("600,000 attributes on one element") << withHeader(manyAttributes(600'000)) << "-" << "-";
        QTest::addRow("7,000 attributes on one element") << withHeader(manyAttributes(7'000)) << "-" << "-";
        QTest::addRow("2,790,000 unclosed nested elements") << withHeader(nested(2'790'000, false)) << "-" << "-";
        QTest::addRow("20,000 unclosed nested elements") << withHeader(nested(20'000, false)) << "-" << "-";
        QTest::addRow("1,150,000 closed nested elements in the header")
            << withHeader(nested(1'150'000, true)) << "-" << "-";
        QTest::addRow("9,000 closed nested elements in the header") << withHeader(nested(9'000, true)) << "-" << "-";
        QTest::addRow("1,227,785 distinct empty elements") << withOtherMembers(distinctElements(1'227'785)) << "-" << "-";
        QTest::addRow("9,000 distinct empty elements") << withOtherMembers(distinctElements(9'000)) << "ФИРМА" << "София";
    }
    void answersAreBoundedAndCutToTheFields()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shownName);
        QFETCH(QString, shownAddress);
        const bool read = shownName != QLatin1String("-");
        Desk d;
        d.server.on("POST", "/vies", soapResponse(answer));
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("BG1234"));
        control<LineEdit>(d.window.get(), "edtClientName")->setText(QStringLiteral("Стара"));
        QElapsedTimer clock;
        clock.start();
        const qint64 growth = peakmemory::peakGrowth([&] {
            d.click();
            QCOMPARE(d.tag(), read ? 1 : 0);
            d.click();
        });
        if (read) {
            QCOMPARE(control<LineEdit>(d.window.get(), "edtClientName")->text(), shownName);
            QCOMPARE(control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), shownAddress);
            QVERIFY(d.sink.messages.isEmpty());
        } else {
            // Each click asked again and was told the check cannot be made.
            QCOMPARE(d.server.requestCount(), 2);
            QCOMPARE(d.sink.messages, QStringList(2, QStringLiteral("В момента не може да се осъществи проверка!\r\n"
                                                                     "Моля, проверете интернет връзката или опитайте по-късно!")));
            QCOMPARE(control<LineEdit>(d.window.get(), "edtClientName")->text(), QString("Стара"));
            QCOMPARE(d.tag(), 0);
        }
        // A freeze, not a speed: the fault held the window for minutes, and a build with
        // sanitizers takes several times as long as a plain one.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        qInfo("%lld ms, peak growth: %lld KiB", clock.elapsed(), growth / 1024);
        if (peakmemory::meaningful())
            QVERIFY2(growth >= 0 && growth < (qint64(200) << 20), qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)));
    }

    // While another long command shows the hourglass, a click does nothing.
    void busyCursorBlocksTheClick()
    {
        Desk d;
        d.server.on("POST", "/vies", soapResponse(validAnswer("A", "B")));
        control<LineEdit>(d.window.get(), "edtClientDDS")->setText(QStringLiteral("BG123456789"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        d.click();
        QApplication::restoreOverrideCursor();
        QCOMPARE(d.server.requestCount(), 0);
        QCOMPARE(d.tag(), 0);
    }
};

QTEST_MAIN(TestVies)
#include "test_vies.moc"
