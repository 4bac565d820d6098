#include "workspace/frmdocument.h"

#include "foundation/options.h"

#include <QFile>

void TfrmDocument::LoadConfiguration()
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    if (!QFile::exists(SettingsFileName) && !QFile::exists(ConfigFileName)) {
        Label1->setText(bg ? QStringLiteral("Липсва файл с настройки.") : QStringLiteral("Missing settings file."));
        pnlWarning->show();
        return;
    }
    pnlWarning->hide();
}

bool TfrmDocument::ReadSettingsJson(const QString &)
{
    return false;
}

void TfrmDocument::ReadLegacyConfig() {}
