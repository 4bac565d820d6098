#pragma once
// The keys of the configuration, named once: section, key, kind of value, default, the
// option or counter each one sets, and what a value must be to mean something. The
// settings document reader, the legacy INI reader and every writer of a setting take
// their key names from this table; a key added here is read from both files and can be
// written back without touching either reader.
#include "foundation/connectionsettings.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "document/dockinds.h"

#include <QList>
#include <QString>
#include <climits>
#include <functional>
#include <optional>
#include <variant>

struct TWindowSettings;
class TNumbering;

enum class SettingSection { Company, Settings, FiscalDevice };
QString settingSectionName(SettingSection section); // "company", "settings", "fiscal_device"

enum class SettingType {
    Text,       // taken as it stands
    Flag,       // "1" is on, anything else off
    Integer,    // decimal (or the INI file's hex) integer, checked against its range
    LastNumber, // a counter slot's last issued number; the slot offers the next one
};

// What the settings document does when the key is missing. The legacy file always
// takes the default.
enum class JsonPresence {
    Required, // the reading fails
    Keep,     // the value in effect stays
    Default,  // the default is taken
    Added,    // the default is taken and the key is appended to the document
};

// An integer outside its range: the default is taken, or the value in effect stays.
enum class OutOfRange { TakeDefault, KeepCurrent };

// Where a key's value goes: an option of the option record, or a field of one of the
// records per concern (the option flags, the fiscal connection, the online endpoints,
// the window's part of the settings).
using SettingTarget = std::variant<std::monostate, QString *, int *, TSystemLanguage *, bool TOptionFlags::*,
                                   int TOptionFlags::*, QString TFiscalConnection::*, QString TOnlineEndpoints::*,
                                   TBrisolType TWindowSettings::*, int TWindowSettings::*>;

struct SettingKey {
    SettingSection section = SettingSection::Settings;
    QString key;
    SettingType type = SettingType::Text;
    QString defaultValue;
    JsonPresence json = JsonPresence::Required;
    SettingTarget target;
    int minimum = INT_MIN; // Integer: the values that mean something
    int maximum = INT_MAX;
    OutOfRange outOfRange = OutOfRange::TakeDefault;
    int mask = 0;           // Integer: when not 0, the value is cut to these bits first
    QString menuItem;       // Flag: the menu item ticked while on
    QString menuItemOff;    // Flag: the menu item ticked while off
    int counterSlot = -1;   // LastNumber
    bool readFromIni = true;
    std::optional<SettingSection> iniSection; // where the legacy file keeps it, when elsewhere
    // Runs after the key was applied (by either reader), with the counters being read.
    std::function<void(TWindowSettings &, const TNumbering &)> after;
};

// The program's keys, in the order the settings document is read and completed.
const QList<SettingKey> &settingKeys();

// The entry that sets `target` (an option, or a field of TWindowSettings); nullptr when
// none does.
const SettingKey *findSettingKey(const SettingTarget &target, const QList<SettingKey> &keys = settingKeys());
// The entry of a key name in a section; nullptr when there is none.
const SettingKey *findSettingKey(SettingSection section, const QString &key,
                                 const QList<SettingKey> &keys = settingKeys());
// The key name that stores `target`; empty when none does.
QString settingKeyName(const SettingTarget &target);

// The key name of the flag a menu item shows; empty when none.
QString settingKeyOfMenuItem(const QString &menuItem);
// The entry of the flag a menu item shows; nullptr when none.
const SettingKey *findSettingKeyOfMenuItem(const QString &menuItem);

// Stores one value under the entry's section and key, in whichever file is the source of
// the configuration (see WriteSetting).
bool WriteSettingKey(const SettingKey &entry, const QString &value, SettingsWriteStatus *status = nullptr,
                     SettingRetry retry = SettingRetry::None);
// The same for the entry that sets `target`; false (and nothing written) when no entry
// does.
bool WriteSettingOf(const SettingTarget &target, const QString &value, SettingsWriteStatus *status = nullptr,
                    SettingRetry retry = SettingRetry::None);
