#include "foundation/settingswriter.h"

#include "foundation/inifile.h"
#include "foundation/options.h"
#include "foundation/textfile.h"

#include <QFile>

std::unique_ptr<JsonValue> SettingsJSON;

bool SaveSettingsFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileAtomically(path, bytes, error);
}

QByteArray SettingsFileBytes(const JsonValue &document)
{
    return document.toJson() + "\r\n";
}

bool WriteJsonSetting(const QString &Section, const QString &Key, const QString &Value)
{
    if (!SettingsJSON || !SettingsJSON->isObject())
        return false;
    JsonValue *section = SettingsJSON->find(Section);
    if (!section || !section->isObject())
        return false;
    section->set(Key, JsonValue::string(Value));
    return SaveSettingsFile(SettingsFileName, SettingsFileBytes(*SettingsJSON));
}

bool WriteIniSetting(const QString &FileName, const QString &Section, const QString &Key, const QString &Value)
{
    IniFile ini(FileName);
    return ini.writeString(Section, Key, Value);
}

bool WriteSetting(const QString &Section, const QString &Key, const QString &Value)
{
    if (SettingsAreJSON)
        return WriteJsonSetting(Section, Key, Value);
    if (QFile::exists(SettingsFileName))
        return false;
    return WriteIniSetting(ConfigFileName, Section, Key, Value);
}
