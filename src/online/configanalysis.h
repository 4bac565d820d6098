#pragma once
// The analysis of the program's folder ("Анализ на софтуера") and the addresses of the
// product site's pages.
#include "foundation/options.h"

#include <QString>

// "https://<host>/": the product site's root.
QString ProductSiteRootURL();
// The root with "?page=register": taking part in the company register.
QString CompanyRegisterPageURL();

// The report of the analysis of Folder: one line per problem, joined by CR LF, or the
// all-well text when there is none (*problem tells which). The settings document is
// looked for first: without it only the one message about it is made. With it, the
// company register is looked for and `tlsAvailable` (what the system's TLS library
// reports) is stated when it is false. Only reads the folder.
QString AnalyzeConfiguration(const QString &Folder, TSystemLanguage language, bool tlsAvailable,
                             bool *problem = nullptr);
