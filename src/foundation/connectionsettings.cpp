#include "foundation/connectionsettings.h"

TFiscalConnection FiscalConnection;
TOnlineEndpoints OnlineEndpoints;
