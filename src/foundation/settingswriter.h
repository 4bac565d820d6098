#pragma once
// Writing one setting back: into the settings document "settings.json" while it is the
// source of the configuration, else into the legacy file "zentavor.cnf". Every value is
// stored as text; callers pass flags as "1"/"0" and numbers as decimal text.
//
// Several copies of the program may run on one data folder. A write therefore never
// saves the copy's own memory over the file: under a lock file beside the settings file
// ("settings.json.lock", "zentavor.cnf.lock") it reads the file as it is now, changes the
// one key and saves, so a key another copy wrote in the meantime stays.
#include "foundation/jsondoc.h"
#include "foundation/options.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What this copy of the program holds of its settings files.
struct TSettingsStore {
    // The settings document read at start (sections "company", "settings",
    // "fiscal_device"), or none: nothing was read, the reading failed, or the file held
    // no JSON.
    std::unique_ptr<JsonValue> SettingsJSON;
    // The settings document is the source of the configuration: writes go to it.
    bool SettingsAreJSON = false;
    // The legacy file "zentavor.cnf" was read and reported damage: like a damaged
    // settings.json it takes no writes until a reading succeeds.
    bool LegacyConfigDamaged = false;
    // What the write that creates "zentavor.cnf" stores with its own key: the option
    // values in effect that a reading of a file without them would not give back, so
    // that the next start shows what this one showed. Set when the configuration was
    // loaded.
    QList<TSettingValue> LegacyConfigStartValues;
};
extern TSettingsStore SettingsStore;

enum class SettingsWriteStatus {
    Written,    // the file holds the new value
    Declined,   // the check kept the stored value; nothing was written
    NoDocument, // no settings document in use, or it has no such section
    Damaged,    // the settings file cannot be read as a settings document
    NotWritten, // the file could not be locked, read or replaced
    Busy,       // another copy of the program kept the file locked for the whole wait
};

// Decides a key's new value from what the file holds for it now (nullopt: the key is not
// there); nullopt as the result keeps the file as it is. A number stored by hand is seen
// with its text as written.
using SettingCheck = std::function<std::optional<QString>(const std::optional<QString> &stored)>;

// How long a write waits for another copy that holds the settings lock.
constexpr int SettingsLockWaitMs = 5000;

// What becomes of a plain write that stores nothing.
enum class SettingRetry {
    // Nothing of it stays, neither in the file nor in the copy's view of it: the caller
    // tells the user the setting was not saved and takes the choice back, and no later
    // write of this copy stores it. The user chooses again.
    None,
    // For values the caller stores without telling anyone: the value is kept and saved
    // by the copy's next successful write, unless the file holds another value for the
    // key by then than it held when this write failed (another copy has chosen since;
    // its value is the newer one and stays).
    WithNextWrite,
};

// Writes keys into one settings document file. It holds the copy's view of the document
// (`document`, not owned): the file's new content after each write, plus the keys the
// reading added, which the first write saves. A write that fails is dropped, or kept for
// the next successful write when the caller asks for it (SettingRetry).
class SettingsDocumentWriter {
public:
    SettingsDocumentWriter(const QString &fileName, JsonValue *document);

    QString fileName() const { return m_fileName; }
    JsonValue *document() const { return m_document; }

    // Sets Section.Key to the string Value.
    SettingsWriteStatus write(const QString &Section, const QString &Key, const QString &Value,
                              QString *error = nullptr, SettingRetry retry = SettingRetry::None);
    // Sets Section.Key to what `check` makes of the stored value, all under the lock: no
    // other copy writes between the look and the write. A write the check asked for that
    // fails is not retried later (the caller decides again).
    SettingsWriteStatus update(const QString &Section, const QString &Key, const SettingCheck &check,
                               QString *error = nullptr);

private:
    // A failed write kept for the next one: its value, and what the file held for the key
    // when it failed (as read then, else as the copy's view has it; nullopt: no such
    // key), which the file must still hold for the value to go in.
    struct Pending {
        QString section, key, value;
        std::optional<QString> base;
    };
    SettingsWriteStatus change(const QString &Section, const QString &Key, const SettingCheck &check,
                               const QString *keep, QString *error);
    void forget(const QString &Section, const QString &Key);

    QString m_fileName;
    JsonValue *m_document;
    std::vector<Pending> m_pending;
};

// WriteJsonSetting while SettingsAreJSON, else WriteIniSetting(DataFiles.ConfigFileName, …). While a
// settings.json exists that could not be read, or LegacyConfigDamaged is on, nothing is
// written, the result is false and *status is Damaged: the legacy file would never be
// read again, or its reading would fail, and the value would be lost. The write that
// creates the legacy file stores LegacyConfigStartValues with it. A write that fails is
// dropped unless `retry` keeps it for the next one (settings.json only).
bool WriteSetting(const QString &Section, const QString &Key, const QString &Value,
                  SettingsWriteStatus *status = nullptr, SettingRetry retry = SettingRetry::None);

// Tells the user, in the interface language, that a setting was not stored: the
// settings file is damaged, or the folder cannot be written to.
void ShowSettingNotSaved(SettingsWriteStatus status);
// Why a write that reported `status` stored nothing, as one sentence in `language`: the
// settings file is damaged, another copy of the program is busy with it, else the folder
// should be checked for write protection.
// Every message about a value that was not stored names the same cause.
QString SettingNotSavedReason(SettingsWriteStatus status, TSystemLanguage language);

// The same with a check of the stored value (see SettingCheck), for values that must
// not go backwards when two copies write them, such as counters.
SettingsWriteStatus UpdateSetting(const QString &Section, const QString &Key, const SettingCheck &check);

// Replaces every pair named Key in the section by one string pair at the section's end
// and saves the whole document as one line ended by CR LF, replacing the file only when
// complete. False when there is no document or no such section, or the save failed; what
// becomes of a failed value then is `retry`'s (see SettingRetry).
bool WriteJsonSetting(const QString &Section, const QString &Key, const QString &Value,
                      SettingsWriteStatus *status = nullptr, SettingRetry retry = SettingRetry::None);

// Writes Key=Value under [Section] of the INI file FileName (creating file, section or
// key as needed). False when the file could not be written.
bool WriteIniSetting(const QString &FileName, const QString &Section, const QString &Key, const QString &Value);

// Replaces a settings file by `bytes`, or leaves the old file as it was. Unlike a
// buffered save, a write the disk cuts short (full disk, file-size limit) fails here
// instead of leaving a truncated file behind.
bool SaveSettingsFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The bytes of the settings file for a document: compact JSON and CR LF.
QByteArray SettingsFileBytes(const JsonValue &document);
