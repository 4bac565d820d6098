#pragma once
// Where the online services are reached and the access codes they ask for. Each has a
// built-in default and can be set by a key of the section "settings" (absent or empty:
// the default). The access codes are secrets: nothing logs or shows them, and a URL
// that carries one is never logged either.
//
//   vies_url                  the VIES checkVat endpoint
//   currency_rates_url        the currency-rate service (without its query)
//   currency_rates_key        the access key of the currency-rate service
//   company_info_url          the company-information form
//   company_info_auth_code    the access code of the company-information form
//   update_public_key         the Ed25519 key (Base64) new program versions are signed
//                             with; no default, so without it no update is installed
#include "foundation/product.h"

#include <QString>
#include <functional>
#include <optional>

// Names of the addresses in EndpointURL.
inline constexpr char CurrencyRatesEndpointName[] = "currency-rates";
inline constexpr char CompanyInformationEndpointName[] = "company-information";

QString ViesURL();
QString CurrencyRatesURL();
QString CurrencyRatesKey();
QString CompanyInformationURL();
QString CompanyInformationAuthCode();
QString UpdatePublicKey();

// The values of the keys above as the settings gave them (empty: the default). A test or
// a caller may still point an address elsewhere through EndpointURL's names, which win.
extern QString ViesURLSetting;
extern QString CurrencyRatesURLSetting;
extern QString CurrencyRatesKeySetting;
extern QString CompanyInformationURLSetting;
extern QString CompanyInformationAuthCodeSetting;
extern QString UpdatePublicKeySetting;

// The settings keys above, in that order.
const QStringList &OnlineSettingKeys();
// Applies one key as read from the settings; an empty value puts the default back.
// False when the key is none of OnlineSettingKeys.
bool ApplyOnlineSetting(const QString &key, const QString &value);
// Applies every key through a lookup (nullopt: the key is absent, so its default).
void ApplyOnlineSettings(const std::function<std::optional<QString>(const QString &key)> &lookup);
// Every address and access code back to its default.
void ResetOnlineSettings();
