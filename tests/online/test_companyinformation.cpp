/*
 * Tests sending a client's details to a company register from the document window.
 * CompanyInformationFields builds the ordered name/value form. The Desk fixture shows the window
 * with a client filled in, points the endpoint at a FakeHttpServer and records shown messages
 * through a RecordingMessageSink. Each test clicks the add-to-register button, then checks what
 * reached the server, which message was shown, and whether the button still offers the submission
 * or the OK tick has replaced it. With the global register switched off, the details go to the
 * local client list file instead of the network.
 */
#include "app/datamodules.h"
#include "foundation/clientlist.h"
#include "foundation/options.h"
#include "online/companyinformation.h"
#include "online/onlinesettings.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "workspace/frmdocument.h"

#include <QtTest>

namespace {
// The server path the endpoint points at; the redirect rows also build their Location headers from
// it.
const QString Path = QStringLiteral("/services/add_information.php");

// The form body as name=value lines, decoded, in the order sent.
QStringList sentFields(const QByteArray &body)
{
    QStringList out;
    // Splits on "&", then at the first "=" only, so values that contain "=" stay whole. Form
    // encoding writes spaces as "+", so "+" is turned into a space before percent-decoding; a
    // literal "+" survives only if it was sent percent-encoded.
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray b) { return QUrl::fromPercentEncoding(b.replace('+', ' ')); };
        out << decode(pair.left(eq)) + QLatin1Char('=') + decode(pair.mid(eq + 1));
    }
    return out;
}
} // namespace

// The main window with a client filled in and the form pointed at a fake server.
class Desk {
public:
    Desk()
    {
        // The endpoint is set before the window is created. The constructor then waits for the
        // window to become active, so simulated clicks and focus checks reach it. The client
        // values hold quotes, an ampersand and a line break, to exercise form encoding.
        setEndpointURL(QLatin1String(CompanyInformationEndpointName), server.url(Path));
        window = std::make_unique<TfrmDocument>();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<LineEdit>(window.get(), "edtClientEIK")->setText(QStringLiteral("121212121"));
        control<LineEdit>(window.get(), "edtClientDDS")->setText(QStringLiteral("BG121212121"));
        control<LineEdit>(window.get(), "edtClientName")->setText(QStringLiteral("\"Роза & Син\" ООД"));
        control<MemoEdit>(window.get(), "memClientAddress")->setPlainText(QStringLiteral("София 1000,\nул. Роза 1"));
        control<LineEdit>(window.get(), "edtClientFace")->setText(QStringLiteral("Иван Петров"));
        control<LineEdit>(window.get(), "edtReceiver")->setText(QStringLiteral("Мария"));
    }
    ~Desk()
    {
        // Clears the endpoint URLs and resets OnlineEndpoints, so an auth code changed by one test
        // does not carry into the next.
        clearEndpointURLs();
        OnlineEndpoints = TOnlineEndpoints();
    }
    TfrmDocument *operator->() const { return window.get(); }
    void click() { QTest::mouseClick(control<ImageButton>(window.get(), "imgAddRegister"), Qt::LeftButton); }
    // Submitted: the OK tick is shown and the add button is hidden.
    bool sent() const { return control<ImageButton>(window.get(), "imgAddToRegisterOK")->isVisible() && !control<ImageButton>(window.get(), "imgAddRegister")->isVisible(); }
    // Still offered: the reverse of sent(). Neither state holds if both buttons, or neither, are
    // visible.
    bool offered() const { return !control<ImageButton>(window.get(), "imgAddToRegisterOK")->isVisible() && control<ImageButton>(window.get(), "imgAddRegister")->isVisible(); }

    // Members are built in this order and destroyed in reverse. The window, created last in the
    // constructor body, is destroyed first, before the data module, server, message sink and data
    // folder.
    TempDataFolder folder;
    RecordingMessageSink sink;
    FakeHttpServer server;
    TdmMain dmMain;
    std::unique_ptr<TfrmDocument> window;
};

class TestCompanyInformation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void formFields_data()
    {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QStringList>("fields");
        // An empty VAT number or face is left out of the form rather than sent empty. The fixed
        // order is auth_code, name, eik, dds, address, face, source. The address is trimmed of
        // surrounding blanks and empty lines, and its inner line break is sent as CRLF.
        QTest::addRow("every field")
            << "BG1" << "Адрес" << "Лице"
            << QStringList{"auth_code=K", "name=Име", "eik=1", "dds=BG1", "address=Адрес", "face=Лице", "source=35"};
        QTest::addRow("no VAT number and no face")
            << "" << "Адрес" << ""
            << QStringList{"auth_code=K", "name=Име", "eik=1", "address=Адрес", "source=35"};
        QTest::addRow("two lines, blanks and breaks around")
            << "BG1" << " \n Ред 1\nРед 2 \n\n" << "Лице"
            << QStringList{"auth_code=K", "name=Име", "eik=1", "dds=BG1", "address=Ред 1\r\nРед 2", "face=Лице", "source=35"};
    }
    void formFields()
    {
        QFETCH(QString, vat);
        QFETCH(QString, address);
        QFETCH(QString, face);
        QFETCH(QStringList, fields);
        // The initializer's order is name, identifier, VAT number, address, face; "K" is the auth
        // code.
        const TFormFields got = CompanyInformationFields({QStringLiteral("Име"), QStringLiteral("1"), vat, address, face},
                                                         QStringLiteral("K"));
        QStringList lines;
        // TFormFields is walked as name/value pairs, so the comparison checks order as well as
        // content.
        for (const auto &[name, value] : got)
            lines << name + QLatin1Char('=') + value;
        QCOMPARE(lines, fields);
    }

    // The form goes out field by field in order, "&", "=", "+" and Cyrillic intact.
    void globalRegisterGetsTheForm()
    {
        Desk d;
        // A face holding "+" and "=" checks that both are encoded and come back unchanged through
        // sentFields.
        control<LineEdit>(d.window.get(), "edtClientFace")->setText(QStringLiteral("Иван+Петров=МОЛ"));
        d.server.on("POST", Path, FakeHttpResponse::text("OK"));
        d.click();
        QCOMPARE(d.server.requestCount(), 1);
        const FakeHttpRequest sent = d.server.lastRequest();
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The name's quotes and "&", and the address line break sent as CRLF, must all survive
        // encoding and decoding.
        QCOMPARE(sentFields(sent.body),
                 (QStringList{"auth_code=8107kqWB#-TR", "name=\"Роза & Син\" ООД", "eik=121212121", "dds=BG121212121",
                              "address=София 1000,\r\nул. Роза 1", "face=Иван+Петров=МОЛ", "source=35"}));
        QVERIFY(d.sent());
        QVERIFY(d.sink.messages.isEmpty());
        // No override cursor may remain once the request has finished.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Changing the name offers the submission again.
        control<LineEdit>(d.window.get(), "edtClientName")->setText(QStringLiteral("Друга"));
        QVERIFY(d.offered());
    }

    void authCodeComesFromTheSettings()
    {
        Desk d;
        // Set after the window exists but before the click, so the code must be read when the form
        // is sent, not when the window is built.
        OnlineEndpoints.CompanyInformationAuthCode = QStringLiteral("other-code");
        d.server.on("POST", Path, FakeHttpResponse::text("OK"));
        d.click();
        QCOMPARE(d.server.lastRequest().formField("auth_code"), QString("other-code"));
    }

    // A missing identifier, name or address only moves the focus.
    void missingFieldFocuses_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addRow("identifier") << "edtClientEIK";
        QTest::addRow("name") << "edtClientName";
        QTest::addRow("address") << "memClientAddress";
    }
    void missingFieldFocuses()
    {
        QFETCH(QString, field);
        Desk d;
        auto *target = d->findChild<QWidget *>(field);
        QVERIFY(target);
        // Line edits are emptied. The address memo gets only blanks and a line break, which also
        // counts as missing.
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->clear();
        else
            control<MemoEdit>(d.window.get(), "memClientAddress")->setPlainText(QStringLiteral(" \n "));
        // Focus is moved elsewhere first, so hasFocus afterwards proves that the click moved it.
        control<LineEdit>(d.window.get(), "edtReceiver")->setFocus();
        d.click();
        QVERIFY(target->hasFocus());
        QCOMPARE(d.server.requestCount(), 0);
        QVERIFY(d.sink.messages.isEmpty());
        QVERIFY(d.offered());
    }

    // A refused post says why in the interface language, whatever the transport met, and
    // keeps the offer, so the user can try again.
    void failedPostKeepsTheOffer_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        // Each failure yields two rows, Bulgarian and English, whose message is that language's
        // fixed prefix followed by the reason.
        const auto row = [](const char *name, const char *failure, const char *bg, const char *en) {
            QTest::addRow("%s", name) << QString(failure) << int(slBG)
                                      << QStringLiteral("Данните не бяха изпратени. ") + QString::fromUtf8(bg);
            QTest::addRow("%s, English", name) << QString(failure) << int(slEN)
                                               << QStringLiteral("The data were not sent. ") + QString::fromUtf8(en);
        };
        // The failure column encodes the setup: a bare status code, "dead", "slow", "endless",
        // "cut", "drop", or a redirect status and target separated by a space.
        row("server error", "500", "Сървърът отговори с грешка HTTP 500.", "The server answered with error HTTP 500.");
        row("forbidden", "403", "Сървърът отговори с грешка HTTP 403.", "The server answered with error HTTP 403.");
        row("no server", "dead", "Няма връзка със сървъра. Моля, проверете интернет връзката.",
            "The server cannot be reached. Please check your internet connection.");
        row("no answer in time", "slow", "Сървърът не отговори навреме.", "The server did not answer in time.");
        row("an answer without end", "endless", "Отговорът на сървъра е твърде голям и не беше прочетен.",
            "The server's answer is too large and was not read.");
        // The form is never posted again on a redirect, wherever it points.
        const char *redirectedBg = "Сървърът препрати заявката към друг адрес и тя не беше изпратена там.";
        const char *redirectedEn = "The server redirected the request to another address; it was not sent there.";
        row("307 to its own address", "307 self", redirectedBg, redirectedEn);
        row("302 to its own address", "302 self", redirectedBg, redirectedEn);
        row("308 to another host", "308 other", redirectedBg, redirectedEn);
        row("307 to another HTTPS host", "307 https", redirectedBg, redirectedEn);
        row("an answer cut off", "cut", "Отговорът на сървъра е прекъснат.", "The server's answer was cut off.");
        row("closed without an answer", "drop", "Сървърът прекъсна връзката, без да отговори.",
            "The server closed the connection without answering.");
    }
    void failedPostKeepsTheOffer()
    {
        QFETCH(QString, failure);
        QFETCH(int, language);
        QFETCH(QString, message);
        Desk d;
        FakeHttpServer elsewhere; // another host a redirect may point at
        // Uses the data module's HTTP client with a 1000 ms timeout, so the 3000 ms delay of the
        // "slow" row runs past it.
        d->setHttpClient(&d.dmMain.IdHTTPSSL);
        d.dmMain.IdHTTPSSL.TimeoutMs = 1000;
        SystemOptions.SystemLanguage = TSystemLanguage(language);
        // The guard restores Bulgarian even when a failed check leaves the test early.
        const auto restore = qScopeGuard([] { SystemOptions.SystemLanguage = slBG; });
        FakeHttpResponse answer = FakeHttpResponse::text("OK");
        if (failure == QLatin1String("slow")) {
            answer.delayMs = 3000;
        } else if (failure == QLatin1String("endless")) {
            hugeanswers::makeEndless(answer);
        } else if (failure.contains(QLatin1Char(' '))) {
            answer = FakeHttpResponse::withStatus(failure.section(QLatin1Char(' '), 0, 0).toInt());
            const QString where = failure.section(QLatin1Char(' '), 1);
            // "self" gives a relative Location on the same server, "other" the second server's
            // HTTP URL, and anything else an HTTPS URL on the second server's port.
            const QString location = where == QLatin1String("self")    ? Path
                : where == QLatin1String("other") ? elsewhere.url(Path)
                                                  : QStringLiteral("https://127.0.0.1:%1%2").arg(elsewhere.port()).arg(Path);
            answer.headers.append({"Location", location.toUtf8()});
        } else if (failure == QLatin1String("cut")) {
            // Announces 100 body bytes while the body is only "OK", so the answer ends early.
            answer.announcedLength = 100;
        } else if (failure == QLatin1String("drop")) {
            answer.dropConnection = true;
        } else if (failure != QLatin1String("dead")) {
            // Any other failure value is a status code sent with the body "no".
            answer = FakeHttpResponse::withStatus(failure.toInt(), "no");
        }
        d.server.on("POST", Path, answer);
        // GET is answered too, so a redirect turned into a GET would show up in the request count.
        d.server.on("GET", Path, answer);
        if (failure == QLatin1String("dead"))
            d.server.close();
        d.click();
        // Exactly one message, the expected one. The offer stays, only the single POST reached the
        // server, and nothing reached the redirect target.
        QCOMPARE(d.sink.messages, QStringList{message});
        QVERIFY(d.offered());
        if (failure != QLatin1String("dead"))
            QCOMPARE(d.server.requestCount(), 1);
        QCOMPARE(elsewhere.requestCount(), 0);

        // With the server closed, nothing can answer a retry, so the "dead" case ends here. In
        // every other case, a retry against a good answer must succeed.
        if (failure == QLatin1String("dead"))
            return;
        d.server.on("POST", Path, FakeHttpResponse::text("OK"));
        d.server.on("GET", Path, FakeHttpResponse::text("OK"));
        d.click();
        QVERIFY(d.sent());
    }

    // The local register is the client list: saved, ticked, nothing sent.
    void localRegisterSavesTheClient()
    {
        Desk d;
        // With the global register off, the click saves locally and sends nothing.
        OptionFlags.CompanyRegisterGlobal = false;
        d.click();
        QCOMPARE(d.server.requestCount(), 0);
        QVERIFY(d.sent());
        QCOMPARE(ClientList.Clients.size(), 1);
        // A saved entry joins fields with "^": identifier, VAT number and name come first, face
        // and receiver come last.
        QVERIFY(ClientList.Clients.first().startsWith(QStringLiteral("121212121^BG121212121^\"Роза & Син\" ООД^")));
        QVERIFY(ClientList.Clients.first().endsWith(QStringLiteral("^Иван Петров^Мария")));
        // The list is written as my_clients.txt in the data folder.
        QVERIFY(QFile::exists(d.folder.filePath(QStringLiteral("my_clients.txt"))));
    }

    // A client list that cannot be written is reported, not ticked.
    void localSaveFailureIsReported()
    {
        Desk d;
        OptionFlags.CompanyRegisterGlobal = false;
        // Because the file's name is taken by a folder, the write fails. The user gets a single
        // Bulgarian message and the offer stays.
        QVERIFY(QDir(d.folder.path()).mkdir(QStringLiteral("my_clients.txt"))); // a folder in the file's place
        d.click();
        QCOMPARE(d.sink.messages,
                 QStringList("Клиентът не беше записан. Моля, проверете папката на софтуера дали има забрана за запис."));
        QVERIFY(d.offered());
    }
};

QTEST_MAIN(TestCompanyInformation)
#include "test_companyinformation.moc"
