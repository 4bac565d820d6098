/*
 * Defines the program-wide connection settings objects and joins a server and port into the fiscal
 * server's root address.
 */
#include "foundation/connectionsettings.h"

TFiscalConnection FiscalConnection;
TOnlineEndpoints OnlineEndpoints;

QString FiscalServerAddress(const QString &server, const QString &port)
{
    return QStringLiteral("http://") + server + QLatin1Char(':') + port + QLatin1Char('/');
}
