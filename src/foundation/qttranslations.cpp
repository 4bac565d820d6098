#include "foundation/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool SetQtTranslation(TSystemLanguage language)
{
    static std::unique_ptr<QTranslator> bulgarian;
    static bool loadFailed = false;
    // The application object it is installed in; an installation sends every window a
    // language change, so it is made only when the language changes.
    static const QCoreApplication *installedIn = nullptr;
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    if (language != slBG) {
        if (bulgarian && installedIn == application)
            QCoreApplication::removeTranslator(bulgarian.get());
        installedIn = nullptr;
        return true;
    }
    if (bulgarian && installedIn == application)
        return true;
    if (!bulgarian && !loadFailed) {
        auto translator = std::make_unique<QTranslator>();
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (translator->load(QStringLiteral("qtbase_bg"), folder)) {
            bulgarian = std::move(translator);
        } else {
            // Said once: the package with Qt's translations is missing.
            loadFailed = true;
            qWarning("Qt's Bulgarian texts (qtbase_bg.qm) not found in %s", qPrintable(folder));
        }
    }
    if (!bulgarian || !QCoreApplication::installTranslator(bulgarian.get()))
        return false;
    installedIn = application;
    return true;
}
