#pragma once
// The legacy configuration file "zentavor.cnf", read and written by the rules of the
// Windows private-profile functions it was made with:
// - section and key names match without regard to case; the first section of a name
//   and the first key of a name in it count;
// - a value is the text after the first "=", without the blanks around it; a value
//   enclosed in single or double quotes loses them; values are cut at 2047 characters;
// - a missing key gives the default, a key with nothing after "=" gives empty text;
// - a file with a byte-order mark is read in that encoding, any other as the program's
//   text files are (src/foundation/textfile.h); writing keeps the encoding read, a new
//   file is written in the 8-bit code page with CR LF line ends;
// - a write replaces the key's line, or appends the key at the end of its section, or
//   the section at the end of the file, and saves the file at once (atomically).
#include "foundation/textfile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    // Reads the file when it exists; a missing file reads as empty.
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }
    bool exists() const { return m_exists; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The value as a 32-bit integer (decimal, or hexadecimal after "0x"/"0X" or "$"); the
    // default when the key is missing or the text does not convert.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Whether the key is present in the section.
    bool contains(const QString &section, const QString &key) const;

    // Sets the key and saves the file; line breaks in the value become blanks. False when the file could not be written; the
    // value then stays in memory only.
    bool writeString(const QString &section, const QString &key, const QString &value,
                     QString *error = nullptr);
    // Sets the key in memory only; save() writes every change at once.
    void setString(const QString &section, const QString &key, const QString &value);
    bool save(QString *error = nullptr);

private:
    // Index of the first line of the section's body and one past its last line; -1 when
    // the section is missing.
    int sectionStart(const QString &section, int *end) const;
    int keyLine(const QString &section, const QString &key) const;

    // Where each section's body lies and where its keys are, built once per change of
    // the lines, so that reading a key does not walk the file.
    struct SectionInfo {
        int start; // first line of the body
        int end;   // one past its last line
        QHash<QString, int> keys; // case-folded name → line of its first occurrence
    };
    void buildIndex();

    QString m_fileName;
    QStringList m_lines;
    std::vector<SectionInfo> m_sections;
    QHash<QString, int> m_sectionIndex; // case-folded name → its first section
    TextEncoding m_encoding = TextEncoding::Windows1251;
    bool m_exists = false;
};

// A profile integer: decimal, or hexadecimal after "0x"/"0X" (when longer than two
// characters) or "$"; a leading sign allowed; hexadecimal spells the 32 bits ($FFFFFFFF
// is -1). False when the text does not convert to a 32-bit integer.
bool ParseProfileInteger(const QString &text, int &value);
// Reads one string value (the INI object's string read with a default).
QString IniReadString(const IniFile &Ini, const QString &Section, const QString &Key, const QString &Default);
// Reads one integer value with a default.
int IniReadInteger(const IniFile &Ini, const QString &Section, const QString &Key, int Default);
