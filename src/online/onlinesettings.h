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
#include "foundation/connectionsettings.h"
#include "foundation/product.h"

#include <QString>

// Names of the addresses in EndpointURL.
inline constexpr char CurrencyRatesEndpointName[] = "currency-rates";
inline constexpr char CompanyInformationEndpointName[] = "company-information";

QString ViesURL();
QString CurrencyRatesURL();
QString CurrencyRatesKey();
QString CompanyInformationURL();
QString CompanyInformationAuthCode();
QString UpdatePublicKey();
