#include "foundation/settingswriter.h"

#include "foundation/filelock.h"
#include "foundation/inifile.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/textfile.h"

#include <QFile>
#include <algorithm>

TSettingsStore SettingsStore;

bool SaveSettingsFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileAtomically(path, bytes, error);
}

QByteArray SettingsFileBytes(const JsonValue &document)
{
    return document.toJson() + "\r\n";
}

namespace {

// The settings document as the file holds it now. A missing file gives `fallback` (the
// copy's own view): the document is written anew. False when the file exists but cannot
// be read (*damaged tells whether it was read and is no settings document).
bool readCurrentDocument(const QString &fileName, const JsonValue &fallback, JsonValue &out,
                         bool &damaged, QString *error)
{
    damaged = false;
    QFile file(fileName);
    if (!file.exists()) {
        out = fallback;
        return true;
    }
    if (!openRegularFile(file, error))
        return false;
    QString parseError;
    std::optional<JsonValue> parsed = JsonValue::parse(decodeText(file.readAll()).trimmed(), &parseError);
    if (!parsed || !parsed->isObject()) {
        damaged = true;
        if (error)
            *error = parsed ? QStringLiteral("the settings file holds no JSON object") : parseError;
        return false;
    }
    out = std::move(*parsed);
    return true;
}

// Adds what the copy's view has and the file lacks: the keys and sections the reading
// added with their start values. Nothing the file holds is changed, so another copy's
// writes stay.
void addMissing(JsonValue &current, const JsonValue &own)
{
    for (const JsonMember &section : own.members()) {
        JsonValue *there = current.find(section.name);
        if (!there || (!there->isObject() && section.value.isObject())) {
            current.set(section.name, section.value);
            continue;
        }
        if (!there->isObject() || !section.value.isObject())
            continue;
        for (const JsonMember &pair : section.value.members())
            if (!there->contains(pair.name))
                there->append(pair.name, pair.value);
    }
}

std::optional<QString> storedText(const JsonValue *section, const QString &key)
{
    const JsonValue *value = section->find(key);
    if (!value)
        return std::nullopt;
    return value->text();
}

} // namespace

SettingsDocumentWriter::SettingsDocumentWriter(const QString &fileName, JsonValue *document)
    : m_fileName(fileName), m_document(document)
{
}

SettingsWriteStatus SettingsDocumentWriter::write(const QString &Section, const QString &Key,
                                                  const QString &Value, QString *error, SettingRetry retry)
{
    return change(Section, Key, [&Value](const std::optional<QString> &) { return Value; },
                  retry == SettingRetry::WithNextWrite ? &Value : nullptr, error);
}

SettingsWriteStatus SettingsDocumentWriter::update(const QString &Section, const QString &Key,
                                                   const SettingCheck &check, QString *error)
{
    return change(Section, Key, check, nullptr, error);
}

void SettingsDocumentWriter::forget(const QString &Section, const QString &Key)
{
    std::erase_if(m_pending, [&](const Pending &p) { return p.section == Section && p.key == Key; });
}

SettingsWriteStatus SettingsDocumentWriter::change(const QString &Section, const QString &Key,
                                                   const SettingCheck &check, const QString *keep,
                                                   QString *error)
{
    if (!m_document || !m_document->isObject())
        return SettingsWriteStatus::NoDocument;
    const JsonValue *ownSection = m_document->find(Section);
    if (!ownSection || !ownSection->isObject())
        return SettingsWriteStatus::NoDocument;

    // What the file held for the key before this write, once it has been read.
    std::optional<std::optional<QString>> storedBefore;
    // A failed write leaves the copy's view as it was. Only a write the caller keeps is
    // saved later, and only over the value the file held when it failed; any other
    // failed write of the key also drops an older one kept for it, which the user's
    // newer choice replaced.
    auto fail = [&](SettingsWriteStatus status) {
        const auto kept = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending &p) {
            return p.section == Section && p.key == Key;
        });
        std::optional<QString> base;
        if (storedBefore)
            base = *storedBefore;
        else if (kept != m_pending.end())
            base = kept->base;
        else
            base = storedText(ownSection, Key);
        forget(Section, Key);
        if (keep)
            m_pending.push_back({Section, Key, *keep, std::move(base)});
        return status;
    };

    DataFileLock lock(m_fileName);
    if (!lock.acquire(error, SettingsLockWaitMs))
        return fail(lock.heldByAnother() ? SettingsWriteStatus::Busy : SettingsWriteStatus::NotWritten);

    JsonValue current;
    bool damaged = false;
    if (!readCurrentDocument(m_fileName, *m_document, current, damaged, error))
        return fail(damaged ? SettingsWriteStatus::Damaged : SettingsWriteStatus::NotWritten);
    addMissing(current, *m_document);
    if (const JsonValue *section = current.find(Section); section && section->isObject())
        storedBefore = storedText(section, Key);
    // Values kept from failed writes go in where no other copy has written the key since.
    for (const Pending &p : m_pending)
        if (JsonValue *section = current.find(p.section); section && section->isObject()
            && storedText(section, p.key) == p.base)
            section->set(p.key, JsonValue::string(p.value));

    JsonValue *section = current.find(Section);
    const std::optional<QString> value = check(storedText(section, Key));
    if (!value)
        return SettingsWriteStatus::Declined;
    section->set(Key, JsonValue::string(*value));

    if (!SaveSettingsFile(m_fileName, SettingsFileBytes(current), error))
        return fail(SettingsWriteStatus::NotWritten);
    m_pending.clear();
    *m_document = std::move(current);
    return SettingsWriteStatus::Written;
}

namespace {
// The writer of the program's settings document; made anew when the document or the
// data folder changes (a new reading, a test's own folder), which also drops writes
// kept for a document that is gone.
SettingsDocumentWriter &programWriter()
{
    static std::unique_ptr<SettingsDocumentWriter> writer;
    if (!writer || writer->document() != SettingsStore.SettingsJSON.get() || writer->fileName() != DataFiles.SettingsFileName)
        writer = std::make_unique<SettingsDocumentWriter>(DataFiles.SettingsFileName, SettingsStore.SettingsJSON.get());
    return *writer;
}

// The legacy file, read and written under its lock. `startValues` go into a file that
// does not exist yet, in the same save as the key.
SettingsWriteStatus updateIniSetting(const QString &FileName, const QString &Section, const QString &Key,
                                     const SettingCheck &check, const QList<TSettingValue> &startValues = {})
{
    DataFileLock lock(FileName);
    if (!lock.acquire(nullptr, SettingsLockWaitMs))
        return lock.heldByAnother() ? SettingsWriteStatus::Busy : SettingsWriteStatus::NotWritten;
    IniFile ini(FileName);
    // A file that is there but cannot be read is not replaced by the one key.
    if (!ini.exists() && QFile::exists(FileName))
        return SettingsWriteStatus::NotWritten;
    const std::optional<QString> stored = ini.contains(Section, Key)
        ? std::optional<QString>(ini.readString(Section, Key, QString()))
        : std::nullopt;
    const std::optional<QString> value = check(stored);
    if (!value)
        return SettingsWriteStatus::Declined;
    if (!ini.exists())
        for (const TSettingValue &start : startValues)
            ini.setString(start.section, start.key, start.value);
    ini.setString(Section, Key, *value);
    return ini.save() ? SettingsWriteStatus::Written : SettingsWriteStatus::NotWritten;
}

SettingsWriteStatus updateProgramSetting(const QString &Section, const QString &Key, const SettingCheck &check,
                                         const QString *plainValue, SettingRetry retry = SettingRetry::None)
{
    if (SettingsStore.SettingsAreJSON) {
        SettingsDocumentWriter &writer = programWriter();
        return plainValue ? writer.write(Section, Key, *plainValue, nullptr, retry) : writer.update(Section, Key, check);
    }
    // A settings.json that could not be read, or a legacy file that reported damage:
    // a value written now would go where no reading finds it, or be lost with the file.
    if (QFile::exists(DataFiles.SettingsFileName) || SettingsStore.LegacyConfigDamaged)
        return SettingsWriteStatus::Damaged;
    return updateIniSetting(DataFiles.ConfigFileName, Section, Key, check, SettingsStore.LegacyConfigStartValues);
}
} // namespace

bool WriteJsonSetting(const QString &Section, const QString &Key, const QString &Value, SettingsWriteStatus *status,
                      SettingRetry retry)
{
    const SettingsWriteStatus result = programWriter().write(Section, Key, Value, nullptr, retry);
    if (status)
        *status = result;
    return result == SettingsWriteStatus::Written;
}

bool WriteIniSetting(const QString &FileName, const QString &Section, const QString &Key, const QString &Value)
{
    return updateIniSetting(FileName, Section, Key, [&Value](const std::optional<QString> &) { return Value; })
        == SettingsWriteStatus::Written;
}

bool WriteSetting(const QString &Section, const QString &Key, const QString &Value, SettingsWriteStatus *status,
                  SettingRetry retry)
{
    const SettingsWriteStatus result = updateProgramSetting(
        Section, Key, [&Value](const std::optional<QString> &) { return Value; }, &Value, retry);
    if (status)
        *status = result;
    return result == SettingsWriteStatus::Written;
}

SettingsWriteStatus UpdateSetting(const QString &Section, const QString &Key, const SettingCheck &check)
{
    return updateProgramSetting(Section, Key, check, nullptr);
}

QString SettingNotSavedReason(SettingsWriteStatus status, TSystemLanguage language)
{
    const bool bg = language == slBG;
    if (status == SettingsWriteStatus::Damaged)
        return bg ? QStringLiteral("Файлът с настройки е повреден.") : QStringLiteral("The settings file is damaged.");
    // The folder is fine: the write waited for another copy that kept the file to itself.
    if (status == SettingsWriteStatus::Busy)
        return bg ? QStringLiteral("Друго копие на програмата работи с настройките в момента. Моля, опитайте отново "
                                   "след малко.")
                  : QStringLiteral("Another copy of the program is working with the settings at the moment. "
                                   "Please try again in a moment.");
    return bg ? QStringLiteral("Моля, проверете папката на софтуера дали има забрана за запис.")
              : QStringLiteral("Please check whether the program folder can be written to.");
}

void ShowSettingNotSaved(SettingsWriteStatus status)
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    ShowSysMessage((bg ? QStringLiteral("Настройката не беше записана. ")
                       : QStringLiteral("The setting could not be saved. "))
                   + SettingNotSavedReason(status, bg ? slBG : slEN));
}
