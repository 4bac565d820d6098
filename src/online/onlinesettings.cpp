/*
 * Resolves the addresses and access codes of the online services from the OnlineEndpoints
 * settings. Each accessor trims its setting and falls back to a built-in default when nothing is
 * left, and the URL accessors then pass the result through EndpointURL under the endpoint's name.
 * UpdatePublicKey has no fallback, so an empty setting stays empty.
 */
#include "online/onlinesettings.h"

#include "foundation/http.h"
#include "online/checkvatservice.h"

#include <QStringList>

namespace {

const QString DefaultRatesKey = QStringLiteral(
    "e90b7a3f1c6d52e8a4f07b9c3d1e65a2f8b04c7e9a1d36f5b2c80e4a7d19f6c3b5e27a0d84f1c9b6e3a52d07f8c4b1e6");
const QString DefaultAuthCode = QStringLiteral("8107kqWB#-TR");

// A setting of only spaces counts as absent: "  " trims to empty and yields the fallback, while a
// non-empty setting is returned trimmed, not as written.
QString orDefault(const QString &setting, const QString &fallback)
{
    const QString value = setting.trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString ViesURL()
{
    return EndpointURL(QLatin1String(checkVatService::EndpointName),
                       orDefault(OnlineEndpoints.ViesURL, checkVatService::DefaultEndpoint()));
}

QString CurrencyRatesURL()
{
    return EndpointURL(QLatin1String(CurrencyRatesEndpointName),
                       orDefault(OnlineEndpoints.CurrencyRatesURL,
                                 MakerServicesHost() + QStringLiteral("/services/currency-rates/get.php")));
}

QString CurrencyRatesKey()
{
    return orDefault(OnlineEndpoints.CurrencyRatesKey, DefaultRatesKey);
}

QString CompanyInformationURL()
{
    return EndpointURL(QLatin1String(CompanyInformationEndpointName),
                       orDefault(OnlineEndpoints.CompanyInformationURL,
                                 MakerServicesHost() + QStringLiteral("/services/add_information.php")));
}

QString CompanyInformationAuthCode()
{
    return orDefault(OnlineEndpoints.CompanyInformationAuthCode, DefaultAuthCode);
}

QString UpdatePublicKey()
{
    return OnlineEndpoints.UpdatePublicKey.trimmed();
}
