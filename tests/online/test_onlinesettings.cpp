/*
 * Tests the online service endpoints, which have built-in defaults, take overrides from the JSON
 * settings document, go back to the defaults on a reading without those keys, and also take
 * overrides from the legacy file. The endpoint state is global: the URL overrides and the
 * OnlineEndpoints structure are read by the accessor functions and written by each reading.
 * cleanup resets both after every test, so no test sees another's overrides.
 */
#include "foundation/http.h"
#include "foundation/jsondoc.h"
#include "foundation/settingswriter.h"
#include "online/checkvatservice.h"
#include "online/onlinesettings.h"
#include "support/tempdatafolder.h"
#include "document/settingsloader.h"

#include <QtTest>

namespace {
QByteArray minimalSettings()
{
    QFile f(QStringLiteral(ZENTAVOR_TEST_DATA "/settings/minimal.json"));
    // A fixture that cannot be opened gives an empty array here instead of failing at this point.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QString vies() { return ViesURL(); }
} // namespace

class TestOnlineSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Both stores are cleared, because the readings below write into them and defaults()
        // expects neither to be set.
        clearEndpointURLs();
        OnlineEndpoints = TOnlineEndpoints();
    }

    void defaults()
    {
        QCOMPARE(vies(), QString("https://ec.europa.eu/taxation_customs/vies/services/checkVatService"));
        QCOMPARE(CompanyInformationURL(), QString("https://services.zentavor.bg/services/add_information.php"));
        QCOMPARE(CompanyInformationAuthCode(), QString("8107kqWB#-TR"));
        QCOMPARE(CurrencyRatesURL(), QString("https://services.zentavor.bg/services/currency-rates/get.php"));
    }

    // The keys of "settings" point the services elsewhere; a reading without them puts
    // the defaults back, and the reading never adds them to the document.
    void settingsDocumentSetsAndResets()
    {
        TempDataFolder folder;
        QByteArray doc = minimalSettings();
        // The replace needs this exact text, spacing included, in the fixture; if it is not found
        // the document stays unchanged and the comparisons below fail.
        doc.replace("\"doc_type\": \"0\",",
                    "\"doc_type\": \"0\", \"vies_url\": \"http://127.0.0.1:9/vies\", \"currency_rates_key\": \"k1\","
                    " \"company_info_url\": \"http://127.0.0.1:9/form\", \"company_info_auth_code\": \"c1\","
                    " \"currency_rates_url\": \"http://127.0.0.1:9/rates\", \"update_public_key\": \" k3 \",");
        QVERIFY(folder.write(QStringLiteral("with.json"), doc));
        TWindowSettings window;
        TNumbering numbering;
        QVERIFY(ReadSettingsDocument(folder.filePath(QStringLiteral("with.json")), window, numbering));
        QCOMPARE(vies(), QString("http://127.0.0.1:9/vies"));
        QCOMPARE(CurrencyRatesURL(), QString("http://127.0.0.1:9/rates"));
        QCOMPARE(CurrencyRatesKey(), QString("k1"));
        QCOMPARE(CompanyInformationURL(), QString("http://127.0.0.1:9/form"));
        QCOMPARE(CompanyInformationAuthCode(), QString("c1"));
        // The key was written as " k3 ", so the reading trims surrounding spaces.
        QCOMPARE(UpdatePublicKey(), QString("k3"));

        QVERIFY(folder.write(QStringLiteral("without.json"), minimalSettings()));
        QVERIFY(ReadSettingsDocument(folder.filePath(QStringLiteral("without.json")), window, numbering));
        // After a reading without the keys, the address equals the service's own default endpoint.
        QCOMPARE(vies(), checkVatService::DefaultEndpoint());
        QCOMPARE(CompanyInformationAuthCode(), QString("8107kqWB#-TR"));
        QCOMPARE(UpdatePublicKey(), QString());
        const QByteArray kept = SettingsStore.SettingsJSON->toJson();
        // Only keys whose target is a member of TOnlineEndpoints are checked: none of their names
        // may appear in the document the store keeps.
        for (const SettingKey &k : settingKeys())
            if (std::holds_alternative<QString TOnlineEndpoints::*>(k.target))
                QVERIFY2(!kept.contains(k.key.toLatin1()), qPrintable(k.key));
    }

    void legacyFileSetsThem()
    {
        TempDataFolder folder;
        // The legacy form is a [settings] section with CRLF line ends, here setting only two keys.
        QVERIFY(folder.write(QStringLiteral("zentavor.cnf"),
                             "[settings]\r\nvies_url=http://127.0.0.1:9/v\r\ncurrency_rates_key=k2\r\n"));
        TWindowSettings window;
        TNumbering numbering;
        QVERIFY(ReadLegacyDocument(folder.filePath(QStringLiteral("zentavor.cnf")), window, numbering));
        QCOMPARE(vies(), QString("http://127.0.0.1:9/v"));
        QCOMPARE(CurrencyRatesKey(), QString("k2"));
    }
};

QTEST_MAIN(TestOnlineSettings)
#include "test_onlinesettings.moc"
