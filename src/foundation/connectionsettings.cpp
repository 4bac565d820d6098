#include "foundation/connectionsettings.h"

QString FiscalCommandFolder;
QString FiscalServiceName = QString::fromLatin1(DefaultFiscalServiceName);

QString ViesURLSetting;
QString CurrencyRatesURLSetting;
QString CurrencyRatesKeySetting;
QString CompanyInformationURLSetting;
QString CompanyInformationAuthCodeSetting;
QString UpdatePublicKeySetting;

namespace {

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
