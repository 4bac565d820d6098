#pragma once
// What the settings say about the program's connections: the fiscal server and its
// device, where the fiscal command files go, the fiscal server's system service, and the
// addresses and access codes of the online services. The key table of the settings
// (document/settingskeys.*) names their keys and reads and writes them; the fiscal
// client and the online services use them.
#include <QString>

inline constexpr char DefaultFiscalServiceName[] = "ErpNetFPServer";

// The section "fiscal_device".
struct TFiscalConnection {
    QString FiscalServer = QStringLiteral("localhost");
    QString FiscalPort = QStringLiteral("8001");
    QString FiscalLibraryID = QStringLiteral("1"); // "1": the ErpNet.FP server, "2": command files
    QString FiscalSerialNumber = QStringLiteral("1");
    // The folder of the fiscal command files (empty: the data folder) and the system
    // service of the fiscal server.
    QString CommandFolder;
    QString ServiceName = QString::fromLatin1(DefaultFiscalServiceName);
    // The last sums of cash in and out, as stored for the user; nothing reads them back.
    QString MoneyIn;
    QString MoneyOut;
    // "http://" + server + ":" + port + "/" as the last reading of the settings set it;
    // the fiscal client takes it from here (empty: not read yet).
    QString ServerAddress;
};
extern TFiscalConnection FiscalConnection;

// The fiscal server's root address: "http://" + server + ":" + port + "/".
QString FiscalServerAddress(const QString &server, const QString &port);

// The values of the online services' keys (online/onlinesettings.h) as the settings gave
// them (empty: the default). A test or a caller may still point an address elsewhere
// through EndpointURL's names, which win.
struct TOnlineEndpoints {
    QString ViesURL;
    QString CurrencyRatesURL;
    QString CurrencyRatesKey;
    QString CompanyInformationURL;
    QString CompanyInformationAuthCode;
    QString UpdatePublicKey;
};
extern TOnlineEndpoints OnlineEndpoints;
