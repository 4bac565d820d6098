#pragma once
// Qt's own texts (standard buttons, the save and print dialogs, the edit menu of a field)
// in the interface language: Debian's qtbase_bg.qm for Bulgarian, none for English.
#include "foundation/options.h"

// Installs or removes the translation for `language`. False when the Bulgarian one could
// not be loaded (Qt's texts then stay English) or there is no application object.
bool SetQtTranslation(TSystemLanguage language);
