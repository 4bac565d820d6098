#include "online/onlinesettings.h"

#include "foundation/http.h"
#include "online/checkvatservice.h"

#include <QStringList>

namespace {

QString g_ratesKey;
QString g_authCode;

const QString DefaultRatesKey = QStringLiteral(
    "e90b7a3f1c6d52e8a4f07b9c3d1e65a2f8b04c7e9a1d36f5b2c80e4a7d19f6c3b5e27a0d84f1c9b6e3a52d07f8c4b1e6");
const QString DefaultAuthCode = QStringLiteral("8107kqWB#-TR");

} // namespace

QString MakerServicesHost()
{
    return QStringLiteral("https://services.zentavor.bg");
}

QString CurrencyRatesURL()
{
    return EndpointURL(QLatin1String(CurrencyRatesEndpointName),
                       MakerServicesHost() + QStringLiteral("/services/currency-rates/get.php"));
}

QString CurrencyRatesKey()
{
    return g_ratesKey.isEmpty() ? DefaultRatesKey : g_ratesKey;
}

QString CompanyInformationURL()
{
    return EndpointURL(QLatin1String(CompanyInformationEndpointName),
                       MakerServicesHost() + QStringLiteral("/services/add_information.php"));
}

QString CompanyInformationAuthCode()
{
    return g_authCode.isEmpty() ? DefaultAuthCode : g_authCode;
}

const QStringList &OnlineSettingKeys()
{
    static const QStringList keys{QStringLiteral("vies_url"), QStringLiteral("currency_rates_url"),
                                  QStringLiteral("currency_rates_key"), QStringLiteral("company_info_url"),
                                  QStringLiteral("company_info_auth_code")};
    return keys;
}

bool ApplyOnlineSetting(const QString &key, const QString &value)
{
    const QString v = value.trimmed();
    if (key == QLatin1String("vies_url"))
        setEndpointURL(QLatin1String(checkVatService::EndpointName), v);
    else if (key == QLatin1String("currency_rates_url"))
        setEndpointURL(QLatin1String(CurrencyRatesEndpointName), v);
    else if (key == QLatin1String("currency_rates_key"))
        g_ratesKey = v;
    else if (key == QLatin1String("company_info_url"))
        setEndpointURL(QLatin1String(CompanyInformationEndpointName), v);
    else if (key == QLatin1String("company_info_auth_code"))
        g_authCode = v;
    else
        return false;
    return true;
}

void ApplyOnlineSettings(const std::function<std::optional<QString>(const QString &key)> &lookup)
{
    for (const QString &key : OnlineSettingKeys())
        ApplyOnlineSetting(key, lookup(key).value_or(QString()));
}

void ResetOnlineSettings()
{
    for (const QString &key : OnlineSettingKeys())
        ApplyOnlineSetting(key, QString());
}
