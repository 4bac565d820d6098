#pragma once
// Reading the configuration at start: the settings document "settings.json", or, only
// when it does not exist, the legacy file "zentavor.cnf". Both readers walk the one table
// of keys (settingskeys.h) and write the option record, the option flags and the
// fiscal-connection strings it names; what belongs to the main window (document kind,
// number, menu ticks, bank accounts, warnings for the user) is collected in a
// TWindowSettings that the window applies afterwards, so the reading runs without one.
//
// A reading that fails stops at the failing key; what it applied before that key stays
// in effect (the window applies the collected part too).
#include "foundation/records.h"
#include "document/dockinds.h"
#include "document/numbering.h"
#include "document/settingskeys.h"

#include <QHash>
#include <QString>

struct TWindowSettings {
    TBrisolType docType = btInvoice;   // FDocType
    QString docNumber;                 // text for edtDocNumber, when docNumberSet
    bool docNumberSet = false;
    QHash<QString, bool> ticks;        // menu item name → checked
    int printCopies = 1;               // the Tag of miPrintCopies
    TIDList accounts;                  // the company's bank accounts (TAccountObject)
    QStringList warnings;              // messages for the user, shown by the window
};

// Reads a settings document into the options, SettingsStore.SettingsJSON, `window` and
// the counters in `numbering`. False when the file cannot be read, is not JSON (empty
// included), is not an object, lacks a required section or key, or holds a text where an
// integer belongs; *failure then names the cause. SettingsStore.SettingsJSON holds the document after a success and nothing after a failure.
// The keys read are those of `keys`, in their order.
bool ReadSettingsDocument(const QString &fileName, TWindowSettings &window, TNumbering &numbering,
                          QString *failure = nullptr, const QList<SettingKey> &keys = settingKeys());

// Reads the legacy INI file into the same places. Missing keys and integers that do not convert take their
// defaults; a last number that is not an integer makes the reading fail (false).
bool ReadLegacyDocument(const QString &fileName, TWindowSettings &window, TNumbering &numbering,
                        QString *failure = nullptr, const QList<SettingKey> &keys = settingKeys());

// The values in effect of the keys the legacy file holds, as that file stores them (in the
// section it keeps them in), for every key whose value differs from what a reading of
// the file without the key would give. Window-held values come from `window`: the
// document kind, the number of copies, and the ticks of the flags that only a menu
// item holds; the last numbers come from `numbering`.
QList<TSettingValue> LegacySettingsInEffect(const TWindowSettings &window, const TNumbering &numbering,
                                            const QList<SettingKey> &keys = settingKeys());

// The text of a settings value as the reading takes it: a string as it stands, a number
// as plain digits when it is whole, else in the system's decimal notation; true, false
// and null as those words; an object or array as empty text.
class JsonValue;
QString SettingsValueText(const JsonValue &value);
