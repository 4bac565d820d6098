#pragma once
// The product's own name, web addresses and the names its HTTP clients give themselves:
// the window, the printouts, the fiscal help links, the online services and the update
// all read them from here.
#include <QString>

// The program's name: the title of its window and of its messages.
inline constexpr char ApplicationTitle[] = "Зентавор";
// The name and version in the status bar, and the window's title while no company is set.
inline QString ProductCaption(bool bulgarian)
{
    return bulgarian ? QStringLiteral("\"Зентавор\" 3.15") : QStringLiteral("ORVEK 3.15");
}

// The product's web site without its scheme, as the status bar shows it.
inline QString ProductWebAddress()
{
    return QStringLiteral("www.zentavor.bg");
}
// The product's and the maker's web sites, written into PDF files and the English
// templates.
inline const QString ProductWebSite = QStringLiteral("https://") + ProductWebAddress();
inline const QString MakerWebSite = QStringLiteral("https://www.norvel.bg");
// The host of the maker's web services (company register, currency rates, company
// information).
inline QString MakerServicesHost()
{
    return QStringLiteral("https://services.zentavor.bg");
}

// How the HTTP clients introduce themselves: the main client (fiscal server, register
// download, company information, update) and the client of the currency rates.
inline constexpr char MainUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)";
inline constexpr char ImagesUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
