#include "app/datamodules.h"
#include "foundation/clientlist.h"
#include "foundation/options.h"
#include "online/companyinformation.h"
#include "online/onlinesettings.h"
#include "support/fakehttpserver.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "workspace/frmdocument.h"

#include <QtTest>

namespace {
const QString Path = QStringLiteral("/services/add_information.php");

// The form body as name=value lines, decoded, in the order sent.
QStringList sentFields(const QByteArray &body)
{
    QStringList out;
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
        clearEndpointURLs();
        OnlineEndpoints = TOnlineEndpoints();
    }
    TfrmDocument *operator->() const { return window.get(); }
    void click() { QTest::mouseClick(control<ImageButton>(window.get(), "imgAddRegister"), Qt::LeftButton); }
    bool sent() const { return control<ImageButton>(window.get(), "imgAddToRegisterOK")->isVisible() && !control<ImageButton>(window.get(), "imgAddRegister")->isVisible(); }
    bool offered() const { return !control<ImageButton>(window.get(), "imgAddToRegisterOK")->isVisible() && control<ImageButton>(window.get(), "imgAddRegister")->isVisible(); }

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
        const TFormFields got = CompanyInformationFields({QStringLiteral("Име"), QStringLiteral("1"), vat, address, face},
                                                         QStringLiteral("K"));
        QStringList lines;
        for (const auto &[name, value] : got)
            lines << name + QLatin1Char('=') + value;
        QCOMPARE(lines, fields);
    }

    // The form goes out field by field in order, "&", "=", "+" and Cyrillic intact.
    void globalRegisterGetsTheForm()
    {
        Desk d;
        control<LineEdit>(d.window.get(), "edtClientFace")->setText(QStringLiteral("Иван+Петров=МОЛ"));
        d.server.on("POST", Path, FakeHttpResponse::text("OK"));
        d.click();
        QCOMPARE(d.server.requestCount(), 1);
        const FakeHttpRequest sent = d.server.lastRequest();
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(sentFields(sent.body),
                 (QStringList{"auth_code=8107kqWB#-TR", "name=\"Роза & Син\" ООД", "eik=121212121", "dds=BG121212121",
                              "address=София 1000,\r\nул. Роза 1", "face=Иван+Петров=МОЛ", "source=35"}));
        QVERIFY(d.sent());
        QVERIFY(d.sink.messages.isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Changing the name offers the submission again.
        control<LineEdit>(d.window.get(), "edtClientName")->setText(QStringLiteral("Друга"));
        QVERIFY(d.offered());
    }

    void authCodeComesFromTheSettings()
    {
        Desk d;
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
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->clear();
        else
            control<MemoEdit>(d.window.get(), "memClientAddress")->setPlainText(QStringLiteral(" \n "));
        control<LineEdit>(d.window.get(), "edtReceiver")->setFocus();
        d.click();
        QVERIFY(target->hasFocus());
        QCOMPARE(d.server.requestCount(), 0);
        QVERIFY(d.sink.messages.isEmpty());
        QVERIFY(d.offered());
    }

    // A refused post shows the error and keeps the offer, so the user can try again.
    void failedPostKeepsTheOffer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<QString>("message");
        QTest::addRow("server error") << 500 << false << "HTTP/1.1 500";
        QTest::addRow("forbidden") << 403 << false << "HTTP/1.1 403";
        QTest::addRow("no server") << 200 << true << "";
    }
    void failedPostKeepsTheOffer()
    {
        QFETCH(int, status);
        QFETCH(bool, dead);
        QFETCH(QString, message);
        Desk d;
        d.server.on("POST", Path, FakeHttpResponse::withStatus(status, "no"));
        if (dead)
            d.server.close();
        d.click();
        QCOMPARE(d.sink.messages.size(), 1);
        QVERIFY(!d.sink.messages.first().isEmpty());
        if (!message.isEmpty())
            QCOMPARE(d.sink.messages.first(), message);
        QVERIFY(d.offered());

        d.server.on("POST", Path, FakeHttpResponse::text("OK"));
        if (!dead) {
            d.click();
            QVERIFY(d.sent());
        }
    }

    // The local register is the client list: saved, ticked, nothing sent.
    void localRegisterSavesTheClient()
    {
        Desk d;
        OptionFlags.CompanyRegisterGlobal = false;
        d.click();
        QCOMPARE(d.server.requestCount(), 0);
        QVERIFY(d.sent());
        QCOMPARE(ClientList.Clients.size(), 1);
        QVERIFY(ClientList.Clients.first().startsWith(QStringLiteral("121212121^BG121212121^\"Роза & Син\" ООД^")));
        QVERIFY(ClientList.Clients.first().endsWith(QStringLiteral("^Иван Петров^Мария")));
        QVERIFY(QFile::exists(d.folder.filePath(QStringLiteral("my_clients.txt"))));
    }

    // A client list that cannot be written is reported, not ticked.
    void localSaveFailureIsReported()
    {
        Desk d;
        OptionFlags.CompanyRegisterGlobal = false;
        QVERIFY(QDir(d.folder.path()).mkdir(QStringLiteral("my_clients.txt"))); // a folder in the file's place
        d.click();
        QCOMPARE(d.sink.messages,
                 QStringList("Клиентът не беше записан. Моля, проверете папката на софтуера дали има забрана за запис."));
        QVERIFY(d.offered());
    }
};

QTEST_MAIN(TestCompanyInformation)
#include "test_companyinformation.moc"
