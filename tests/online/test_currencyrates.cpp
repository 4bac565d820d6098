#include "app/datamodules.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "online/currencyrates.h"
#include "online/onlinesettings.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"
#include "support/peakmemory.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "workspace/frmdocument.h"

#include <QtTest>

namespace {
const QString DefaultKey = QStringLiteral(
    "e90b7a3f1c6d52e8a4f07b9c3d1e65a2f8b04c7e9a1d36f5b2c80e4a7d19f6c3b5e27a0d84f1c9b6e3a52d07f8c4b1e6");
const QString Path = QStringLiteral("/services/currency-rates/get.php");
const QString NoConnection = QStringLiteral("В момента няма връзка със сървъра. Моля, опитайте по-късно.");
} // namespace

// The main window on a data folder with settings.json, the print currency EUR and the
// rate service pointed at a fake server.
class Desk {
public:
    Desk()
    {
        setInternetProbe([] { return true; });
        QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
        window = std::make_unique<TfrmDocument>();
        window->setRatesHttpClient(&images.IdHTTPSSL);
        // After the settings were read: they point the services at their defaults.
        setEndpointURL(QLatin1String(CurrencyRatesEndpointName), server.url(Path));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<QComboBox>(window.get(), "cbPrintCurrency")->setCurrentIndex(1); // EUR
        QVERIFY(control<ImageButton>(window.get(), "imgFixing")->isVisible());
        sink.messages.clear(); // what the change of currency said about the prices
    }
    ~Desk()
    {
        clearEndpointURLs();
        OnlineEndpoints = TOnlineEndpoints();
        setInternetProbe(nullptr);
    }
    TfrmDocument *operator->() const { return window.get(); }
    void click() { QTest::mouseClick(control<ImageButton>(window.get(), "imgFixing"), Qt::LeftButton); }
    QByteArray settings() const { return folder.read(QStringLiteral("settings.json")); }

    TempDataFolder folder;
    RecordingMessageSink sink;
    FakeHttpServer server;
    TdmImages images;
    std::unique_ptr<TfrmDocument> window;
};

class TestCurrencyRates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void rateFromReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rate"); // "-" for none
        QTest::addRow("text rate") << R"({"usd":"1.80","eur":"1.95583"})" << "EUR" << "1,95583";
        QTest::addRow("number rate") << R"({"eur":1.95583})" << "EUR" << "1,95583";
        QTest::addRow("whole rate") << R"({"jpy":"1"})" << "JPY" << "1";
        QTest::addRow("first of two wins") << R"({"eur":"1.9","eur":"2.1"})" << "EUR" << "1,9";
        QTest::addRow("upper-case names match nothing") << R"({"EUR":"1.95583"})" << "EUR" << "-";
        QTest::addRow("no member for the code") << R"({"usd":"1.80"})" << "EUR" << "-";
        QTest::addRow("not JSON") << "<html>502</html>" << "EUR" << "-";
        QTest::addRow("array") << R"([{"eur":"1.95583"}])" << "EUR" << "-";
        QTest::addRow("rate is no number") << R"({"eur":"n/a"})" << "EUR" << "-";
        QTest::addRow("negative rate") << R"({"eur":"-1.5"})" << "EUR" << "-";
        QTest::addRow("rate with exponent") << R"({"eur":1e3})" << "EUR" << "-";
        QTest::addRow("rate is an object") << R"({"eur":{"rate":"1.9"}})" << "EUR" << "-";
        QTest::addRow("other members keep their points") << R"({"note":"v1.2","gbp":"2.28"})" << "GBP" << "2,28";
        // The edit holds 10 characters: a rate that fits goes as it is; more decimals
        // are rounded to those that fit; a whole part that does not fit, or a rate that
        // would round to nothing, is no rate the field can hold.
        QTest::addRow("rate that just fits") << R"({"huf":"0.00510555"})" << "HUF" << "0,00510555";
        QTest::addRow("whole rate that just fits") << R"({"eur":"1234567890"})" << "EUR" << "1234567890";
        QTest::addRow("more decimals, rounded down") << R"({"eur":"1.955830000049"})" << "EUR" << "1,95583000";
        QTest::addRow("more decimals, rounded up") << R"({"jpy":"0.0119234567"})" << "JPY" << "0,01192346";
        QTest::addRow("carry into the whole part") << R"({"eur":"9.9999999999"})" << "EUR" << "10,0000000";
        QTest::addRow("whole part of ten digits and decimals") << R"({"eur":"1234567890.5"})" << "EUR" << "1234567891";
        QTest::addRow("carry past the field") << R"({"eur":"9999999999.5"})" << "EUR" << "-";
        QTest::addRow("whole part past the field") << R"({"eur":"12345678901"})" << "EUR" << "-";
        QTest::addRow("number past the field") << R"({"eur":123456789012.5})" << "EUR" << "-";
        QTest::addRow("rounds to nothing") << R"({"huf":"0.000000004"})" << "HUF" << "-";
        QTest::addRow("zero in many decimals") << R"({"huf":"0.000000000000"})" << "HUF" << "0,00000000";
        QTest::addRow("5 MB of digits") << QStringLiteral("{\"eur\":\"") + QString(5'000'000, u'7') + QStringLiteral("\"}") << "EUR" << "-";
        QTest::addRow("5 MB of decimals") << QStringLiteral("{\"eur\":\"1.") + QString(5'000'000, u'4') + QStringLiteral("\"}") << "EUR" << "1,44444444";
    }
    void rateFromReply()
    {
        QFETCH(QString, reply);
        QFETCH(QString, code);
        QFETCH(QString, rate);
        const std::optional<QString> got = RateFromReply(reply, code, QLatin1Char(','), 10);
        QCOMPARE(got.value_or(QStringLiteral("-")), rate);
    }

    void requestAddressCarriesTheKey()
    {
        QCOMPARE(CurrencyRatesRequestURL(),
                 "https://services.zentavor.bg/services/currency-rates/get.php?currency=all&key=" + DefaultKey);
        OnlineEndpoints.CurrencyRatesKey = QStringLiteral("abc");
        QVERIFY(CurrencyRatesRequestURL().endsWith(QStringLiteral("&key=abc")));
        OnlineEndpoints = TOnlineEndpoints();
        QVERIFY(CurrencyRatesRequestURL().endsWith(DefaultKey));
    }

    void fetchedRateIsShownKeptAndStored_data()
    {
        QTest::addColumn<QByteArray>("locale"); // the C library's, as the application object sets it
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("rate");
        for (const QByteArray &locale : {QByteArray("bg_BG.UTF-8"), QByteArray("C.UTF-8")}) {
            QTest::addRow("text rate, %s", locale.constData())
                << locale << QByteArray(R"({"usd":"1.80","eur":"1.95583"})") << "1,95583";
            QTest::addRow("number rate, %s", locale.constData())
                << locale << QByteArray(R"({"usd":1.80,"eur":1.95583})") << "1,95583";
        }
        // As near as the edit's 10 characters hold it.
        QTest::addRow("rate of more decimals") << QByteArray("bg_BG.UTF-8")
                                               << QByteArray(R"({"eur":"1.9558312345678"})") << "1,95583123";
    }
    // The rate goes into the edit, the options and settings.json, under the box's index.
    void fetchedRateIsShownKeptAndStored()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, reply);
        const CLocaleScope scope(locale);
        QVERIFY2(scope.ok(), "the system lacks the locale " + locale);
        Desk d;
        d.server.on("GET", Path, FakeHttpResponse::text(reply));
        d.click();
        QCOMPARE(d.server.requestCount(), 1);
        QCOMPARE(d.server.lastRequest().queryItem("currency"), QString("all"));
        QCOMPARE(d.server.lastRequest().queryItem("key"), DefaultKey);
        QFETCH(QString, rate);
        QCOMPARE(control<LineEdit>(d.window.get(), "edtFixing")->text(), rate);
        QCOMPARE(SystemOptions.Fixings[1], rate);
        QVERIFY(d.settings().contains("\"fixing_1\":\"" + rate.toUtf8() + '"'));
        QVERIFY(!control<ImageButton>(d.window.get(), "imgFixing")->isVisible());
        QVERIFY(d.sink.messages.isEmpty());

        // A change of the print currency shows the image again.
        control<QComboBox>(d.window.get(), "cbPrintCurrency")->setCurrentIndex(2);
        QVERIFY(control<ImageButton>(d.window.get(), "imgFixing")->isVisible());
    }

    // A rate that cannot be stored says why, as the settings menus do: a settings file
    // damaged since the start is named, not the folder.
    void rateNotStoredNamesTheDamagedFile()
    {
        Desk d;
        d.server.on("GET", Path, FakeHttpResponse::text(R"({"eur":"1.95583"})"));
        QVERIFY(d.folder.write(QStringLiteral("settings.json"), "{ damaged"));
        d.click();
        QCOMPARE(d.sink.messages,
                 QStringList{QStringLiteral("Настройката не беше записана. Файлът с настройки е повреден.")});
        QCOMPARE(d.settings(), QByteArray("{ damaged"));
    }

    // In the English interface the box lists the codes; the match is by code either way.
    void englishInterfaceMatchesTheSameCode()
    {
        Desk d;
        QAction *english = control<QAction>(d.window.get(), "miLanguageEN");
        english->trigger();
        control<QComboBox>(d.window.get(), "cbPrintCurrency")->setCurrentIndex(2); // USD
        control<ImageButton>(d.window.get(), "imgFixing")->show();
        d.server.on("GET", Path, FakeHttpResponse::text(R"({"eur":"1.95583","usd":"1.80"})"));
        d.click();
        QCOMPARE(control<LineEdit>(d.window.get(), "edtFixing")->text(), QString("1,80"));
        QCOMPARE(SystemOptions.Fixings[2], QString("1,80"));
    }

    // A reply padded towards the largest answer read, with the values that cost most once
    // built (some 400 MB each, built whole): the rate is read all the same, in little
    // memory; a reply past the limit is not read.
    void paddedRepliesCostLittle_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("rate"); // the edit afterwards
        QTest::addColumn<bool>("message");
        const QByteArray zeros = hugeanswers::jsonArrayOf(4'000'000, "0");
        const QByteArray empties = hugeanswers::jsonArrayOf(2'700'000, "[]");
        QTest::addRow("zeros, then the rate") << R"({"pad":)" + zeros + R"(,"eur":"1.95583"})" << "1,95583" << false;
        QTest::addRow("the rate, then zeros") << R"({"eur":"1.95583","pad":)" + zeros + "}" << "1,95583" << false;
        QTest::addRow("the rate, then empty arrays") << R"({"eur":"1.95583","pad":)" + empties + "}" << "1,95583" << false;
        QTest::addRow("empty arrays for the rate") << R"({"eur":)" + empties + "}" << "1,9" << false;
        QTest::addRow("past the answer limit")
            << R"({"eur":"1.95583","pad":)" + hugeanswers::jsonArrayOf(DefaultMaxReplySize / 2, "0") + "}" << "1,9" << true;
    }
    void paddedRepliesCostLittle()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, rate);
        QFETCH(bool, message);
        Desk d;
        d.server.on("GET", Path, FakeHttpResponse::text(reply));
        control<LineEdit>(d.window.get(), "edtFixing")->setText(QStringLiteral("1,9"));
        QElapsedTimer clock;
        clock.start();
        const qint64 growth = peakmemory::peakGrowth([&] { d.click(); });
        QCOMPARE(control<LineEdit>(d.window.get(), "edtFixing")->text(), rate);
        QCOMPARE(d.sink.messages, message ? QStringList(NoConnection) : QStringList());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        qInfo("peak growth: %lld KiB", growth / 1024);
        if (peakmemory::meaningful())
            QVERIFY2(growth >= 0 && growth < (qint64(200) << 20), qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)));
    }

    // No answer: the message, nothing changed. A reply without a usable rate: nothing
    // changed and nothing shown. The image stays hidden in every case.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("message");
        QTest::addRow("server error") << 500 << QByteArray(R"({"eur":"2"})") << false << true;
        QTest::addRow("empty reply") << 200 << QByteArray() << false << true;
        QTest::addRow("offline") << 200 << QByteArray(R"({"eur":"2"})") << true << true;
        QTest::addRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << false << false;
        QTest::addRow("no member") << 200 << QByteArray(R"({"usd":"1.80"})") << false << false;
        // No rate the edit can hold: not cut into another number.
        QTest::addRow("rate of 5 MB of digits")
            << 200 << "{\"eur\":\"" + QByteArray(5'000'000, '7') + "\"}" << false << false;
        QTest::addRow("rate of 11 digits") << 200 << QByteArray(R"({"eur":"19558300000"})") << false << false;
    }
    void failuresChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, offline);
        QFETCH(bool, message);
        Desk d;
        if (offline)
            setInternetProbe([] { return false; });
        d.server.on("GET", Path, FakeHttpResponse::text(body, status));
        control<LineEdit>(d.window.get(), "edtFixing")->setText(QStringLiteral("1,9"));
        const QByteArray before = d.settings();
        d.click();
        QCOMPARE(d.sink.messages, message ? QStringList(NoConnection) : QStringList());
        QCOMPARE(control<LineEdit>(d.window.get(), "edtFixing")->text(), QString("1,9"));
        QVERIFY(SystemOptions.Fixings[1].isEmpty());
        QCOMPARE(d.settings(), before);
        QVERIFY(!control<ImageButton>(d.window.get(), "imgFixing")->isVisible());
        QCOMPARE(d.server.requestCount(), offline ? 0 : 1);
    }
};

QTEST_MAIN(TestCurrencyRates)
#include "test_currencyrates.moc"
