#pragma once
// Writing one setting back: into the settings document "settings.json" while it is the
// source of the configuration, else into the legacy file "zentavor.cnf". Every value is
// stored as text; callers pass flags as "1"/"0" and numbers as decimal text.
#include "foundation/jsondoc.h"

#include <QString>
#include <memory>

// The settings document read at start (sections "company", "settings", "fiscal_device"),
// or none: nothing was read, the reading failed, or the file held no JSON.
extern std::unique_ptr<JsonValue> SettingsJSON;

// WriteJsonSetting while SettingsAreJSON, else WriteIniSetting(ConfigFileName, …). While a
// settings.json exists that could not be read, nothing is written and the result is
// false: the legacy file would never be read again and the value would be lost.
bool WriteSetting(const QString &Section, const QString &Key, const QString &Value);

// Replaces every pair named Key in the section by one string pair at the section's end
// and saves the whole document as one line ended by CR LF, replacing the file only when
// complete. False when there is no document or no such section, or the save failed; the
// document in memory keeps the new pair either way, and the next successful write saves it.
bool WriteJsonSetting(const QString &Section, const QString &Key, const QString &Value);

// Writes Key=Value under [Section] of the INI file FileName (creating file, section or
// key as needed). False when the file could not be written.
bool WriteIniSetting(const QString &FileName, const QString &Section, const QString &Key, const QString &Value);

// Replaces a settings file by `bytes`, or leaves the old file as it was. Unlike a
// buffered save, a write the disk cuts short (full disk, file-size limit) fails here
// instead of leaving a truncated file behind.
bool SaveSettingsFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The bytes of the settings file for a document: compact JSON and CR LF.
QByteArray SettingsFileBytes(const JsonValue &document);
