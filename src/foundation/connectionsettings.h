#pragma once
// What the settings say about the program's connections beside the fiscal server's host
// and port (foundation/options.h): where the fiscal command files go, the fiscal server's
// system service, and the addresses and access codes of the online services. The key
// table of the settings reads and writes them; the fiscal client and the online services
// use them.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The folder of the fiscal command files (empty: the data folder) and the system service
// of the fiscal server.
extern QString FiscalCommandFolder;
extern QString FiscalServiceName;
inline constexpr char DefaultFiscalServiceName[] = "ErpNetFPServer";

// The values of the online services' keys (online/onlinesettings.h) as the settings gave
// them (empty: the default). A test or a caller may still point an address elsewhere
// through EndpointURL's names, which win.
extern QString ViesURLSetting;
extern QString CurrencyRatesURLSetting;
extern QString CurrencyRatesKeySetting;
extern QString CompanyInformationURLSetting;
extern QString CompanyInformationAuthCodeSetting;
extern QString UpdatePublicKeySetting;

// The keys of the values above, in that order.
const QStringList &OnlineSettingKeys();
// Applies one key as read from the settings; an empty value puts the default back.
// False when the key is none of OnlineSettingKeys.
bool ApplyOnlineSetting(const QString &key, const QString &value);
// Applies every key through a lookup (nullopt: the key is absent, so its default).
void ApplyOnlineSettings(const std::function<std::optional<QString>(const QString &key)> &lookup);
// Every address and access code back to its default.
void ResetOnlineSettings();
