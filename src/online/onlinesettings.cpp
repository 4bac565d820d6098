#include "online/onlinesettings.h"

#include "foundation/http.h"
#include "online/checkvatservice.h"

#include <QStringList>

QString ViesURLSetting;
QString CurrencyRatesURLSetting;
QString CurrencyRatesKeySetting;
QString CompanyInformationURLSetting;
QString CompanyInformationAuthCodeSetting;
QString UpdatePublicKeySetting;

namespace {

const QString DefaultRatesKey = QStringLiteral(
    "e90b7a3f1c6d52e8a4f07b9c3d1e65a2f8b04c7e9a1d36f5b2c80e4a7d19f6c3b5e27a0d84f1c9b6e3a52d07f8c4b1e6");
const QString DefaultAuthCode = QStringLiteral("8107kqWB#-TR");

QString orDefault(const QString &setting, const QString &fallback)
{
    const QString value = setting.trimmed();
    return value.isEmpty() ? fallback : value;
}

QString *settingOf(const QString &key)
{
    if (key == QLatin1String("vies_url"))
        return &ViesURLSetting;
    if (key == QLatin1String("currency_rates_url"))
        return &CurrencyRatesURLSetting;
    if (key == QLatin1String("currency_rates_key"))
        return &CurrencyRatesKeySetting;
    if (key == QLatin1String("company_info_url"))
        return &CompanyInformationURLSetting;
    if (key == QLatin1String("company_info_auth_code"))
        return &CompanyInformationAuthCodeSetting;
    if (key == QLatin1String("update_public_key"))
        return &UpdatePublicKeySetting;
    return nullptr;
}

} // namespace

QString ViesURL()
{
    return EndpointURL(QLatin1String(checkVatService::EndpointName),
                       orDefault(ViesURLSetting, checkVatService::DefaultEndpoint()));
}

QString CurrencyRatesURL()
{
    return EndpointURL(QLatin1String(CurrencyRatesEndpointName),
                       orDefault(CurrencyRatesURLSetting,
                                 MakerServicesHost() + QStringLiteral("/services/currency-rates/get.php")));
}

QString CurrencyRatesKey()
{
    return orDefault(CurrencyRatesKeySetting, DefaultRatesKey);
}

QString CompanyInformationURL()
{
    return EndpointURL(QLatin1String(CompanyInformationEndpointName),
                       orDefault(CompanyInformationURLSetting,
                                 MakerServicesHost() + QStringLiteral("/services/add_information.php")));
}

QString CompanyInformationAuthCode()
{
    return orDefault(CompanyInformationAuthCodeSetting, DefaultAuthCode);
}

QString UpdatePublicKey()
{
    return UpdatePublicKeySetting.trimmed();
}

const QStringList &OnlineSettingKeys()
{
    static const QStringList keys{QStringLiteral("vies_url"), QStringLiteral("currency_rates_url"),
                                  QStringLiteral("currency_rates_key"), QStringLiteral("company_info_url"),
                                  QStringLiteral("company_info_auth_code"), QStringLiteral("update_public_key")};
    return keys;
}

bool ApplyOnlineSetting(const QString &key, const QString &value)
{
    QString *setting = settingOf(key);
    if (!setting)
        return false;
    *setting = value;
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
