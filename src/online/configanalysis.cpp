/*
 * Builds the product site's addresses from its host and reports, in Bulgarian or English, what is
 * missing from the program's folder. AnalyzeConfiguration collects one message per problem, then
 * joins them into the report or gives the all-well text instead.
 */
#include "online/configanalysis.h"

#include "foundation/product.h"

#include <QDir>
#include <QFileInfo>

QString ProductSiteRootURL()
{
    return QStringLiteral("https://") + ProductWebAddress() + QLatin1Char('/');
}

QString CompanyRegisterPageURL()
{
    return ProductSiteRootURL() + QStringLiteral("?page=register");
}

namespace {

bool isFile(const QDir &folder, const char *name)
{
    // The name is taken relative to the folder, and a folder or missing entry of that name counts
    // as absent.
    return QFileInfo(folder.filePath(QLatin1String(name))).isFile();
}

// The first file of the folder, in the order the file system lists them, that looks
// like a settings document saved under another name.
QString renamedSettingsFile(const QDir &folder)
{
    // Hidden and system files are listed too, so a renamed copy the system marks hidden is still
    // found.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // The extension is compared without regard to case, but the name part must match exactly.
        if (name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)
            && name.contains(QStringLiteral("zentavor"), Qt::CaseSensitive))
            return name;
    }
    return QString();
}

} // namespace

QString AnalyzeConfiguration(const QString &Folder, TSystemLanguage language, bool tlsAvailable, bool *problem)
{
    const bool bg = language == slBG;
    const QDir folder(Folder);
    const QString host = ProductWebAddress();
    const QString root = ProductSiteRootURL();
    QStringList messages;

    // The branches exclude one another, so only one hint about the settings document is ever
    // given. The register file and TLS are checked only when settings.json exists. A
    // "settings.json.txt" is suggested before any other renamed file.
    if (isFile(folder, "settings.json")) {
        if (!isFile(folder, "brisol.dat"))
            messages << QStringLiteral("Липсва файла на фирмения регистър brisol.dat. Можете да го изтеглите от "
                                       "контекстното меню или от ")
                    + host + QLatin1Char('.');
        // The system's OpenSSL gives the program its TLS; there are no library files of
        // the program's own to look for.
        if (!tlsAvailable)
            messages << (bg ? QStringLiteral("Липсва поддръжка на TLS (библиотеката OpenSSL на системата)! "
                                             "Инсталирайте OpenSSL, за да работят онлайн услугите.")
                            : QStringLiteral("TLS support (the system's OpenSSL library) is missing! "
                                             "Install OpenSSL so that the online services can work."));
    } else if (isFile(folder, "settings.json.txt")) {
        messages << (bg ? QStringLiteral("Моля преименувайте файла settings.json.txt на settings.json.")
                        : QStringLiteral("Please rename settings.json.txt to settings.json."));
    } else if (const QString renamed = renamedSettingsFile(folder); !renamed.isEmpty()) {
        messages << (bg ? QStringLiteral("Моля, преименувайте файла ") + renamed
                              + QStringLiteral(" на settings.json и рестартирайте софтуера!")
                        : QStringLiteral("Please, rename file ") + renamed
                              + QStringLiteral(" at settings.json and restart software!"));
    } else {
        messages << (bg ? QStringLiteral("Липсва конфигурационен файл settings.json! Генерирайте го от ") + root
                              + QStringLiteral(" и го поставете в папката.")
                        : QStringLiteral("Missing configuration file settings.json! Generate it from ") + root
                              + QStringLiteral(" and place it in the folder."));
    }

    // `problem` may be null. When it is given, it is set from the same list that decides the
    // report, so both always agree.
    if (problem)
        *problem = !messages.isEmpty();
    if (messages.isEmpty())
        return bg ? QStringLiteral("Софтуерът е конфигуриран правилно!")
                  : QStringLiteral("The software is configured correctly!");
    // Two problems give two lines joined by CR LF, with no final line break.
    return messages.join(QStringLiteral("\r\n"));
}
