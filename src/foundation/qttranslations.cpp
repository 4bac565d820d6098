#include "foundation/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool SetQtTranslation(TSystemLanguage language)
{
    static std::unique_ptr<QTranslator> bulgarian;
    static bool loadFailed = false;
    if (!QCoreApplication::instance())
        return false;
    if (language != slBG) {
        if (bulgarian)
            QCoreApplication::removeTranslator(bulgarian.get());
        return true;
    }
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
    if (!bulgarian)
        return false;
    // Installed anew each time: a removed translator, or one of an earlier application
    // object, goes in again; an installed one stays once.
    QCoreApplication::removeTranslator(bulgarian.get());
    return QCoreApplication::installTranslator(bulgarian.get());
}
