/*
 * Keeps an INI file as its lines in memory, in the encoding the reader found, with an index
 * rebuilt after every change. The index maps each case-folded section name to its first section's
 * line range and each key name to its first line there. Reads find a key through the index and
 * parse its line again. setString edits or inserts one line and changes only memory; save writes
 * every line back with CRLF in the same encoding, and writeString is setString followed by save.
 * ParseProfileInteger reads integer values in decimal or as 32-bit hexadecimal.
 */
#include "foundation/inifile.h"
#include "foundation/texthelpers.h"

#include "foundation/settingswriter.h"

#include <QFile>

namespace {
// The bound passed to LeftWhole for every value readString returns.
constexpr int MaxValueLength = 2047;

bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('['));
}

// Splits a key line; false for lines that hold no key.
bool splitKeyLine(const QString &line, QString &key, QString &value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || isSectionLine(trimmed))
        return false;
    // A line without '=' holds no key; the key is everything before the first '=', so "a=b=c"
    // gives key "a" and value "b=c".
    const int eq = trimmed.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = trimmed.left(eq).trimmed();
    value = trimmed.mid(eq + 1).trimmed();
    return true;
}
} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    TextFile file;
    // A missing or unreadable file leaves no lines and m_exists false; the index is still built,
    // so every lookup finds nothing.
    if (QFile::exists(fileName) && readTextFile(fileName, file)) {
        m_exists = true;
        m_lines = std::move(file.lines);
        m_encoding = file.encoding;
        // A file without a mark that the reader took for UTF-8 is written back the same way.
    }
    buildIndex();
}

void IniFile::buildIndex()
{
    m_sections.clear();
    m_sectionIndex.clear();
    SectionInfo *current = nullptr; // the section being read, when it is the first of its name
    const int n = int(m_lines.size());
    for (int i = 0; i < n; ++i) {
        // Read through views: only the names kept in the index become strings.
        const QStringView trimmed = QStringView(m_lines[i]).trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Each header closes the section before it at its own line, so a section runs from
            // start up to end (exclusive); the last section keeps end at the line count.
            if (!m_sections.empty())
                m_sections.back().end = i;
            m_sections.push_back({i + 1, n, {}});
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // A header without ']' takes the rest of the line as its name; "[ Main ]" gives
            // "main".
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed().toString().toCaseFolded();
            current = nullptr;
            // A repeated section name keeps only its first section in the index, and current stays
            // null so the later section's keys are never indexed; lines before the first header
            // are skipped the same way.
            if (!m_sectionIndex.contains(name)) {
                m_sectionIndex.insert(name, int(m_sections.size()) - 1);
                current = &m_sections.back();
            }
            continue;
        }
        // The same lines hold keys as splitKeyLine finds them.
        if (!current || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString name = trimmed.left(eq).trimmed().toString().toCaseFolded();
        if (!current->keys.contains(name)) // the first of a name counts
            current->keys.insert(std::move(name), i);
    }
}

int IniFile::sectionStart(const QString &section, int *end) const
{
    const auto found = m_sectionIndex.constFind(section.toCaseFolded());
    if (found == m_sectionIndex.cend())
        return -1;
    const SectionInfo &info = m_sections[size_t(*found)];
    if (end)
        *end = info.end;
    return info.start;
}

int IniFile::keyLine(const QString &section, const QString &key) const
{
    const auto found = m_sectionIndex.constFind(section.toCaseFolded());
    if (found == m_sectionIndex.cend())
        return -1;
    const auto &keys = m_sections[size_t(*found)].keys;
    // The key is trimmed and case-folded like the index, so " Port " and "PORT" both find
    // "port=…".
    const auto line = keys.constFind(key.trimmed().toCaseFolded());
    return line == keys.cend() ? -1 : *line;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return keyLine(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int line = keyLine(section, key);
    if (line < 0)
        return defaultValue;
    QString k, value;
    // The value is parsed again from the line; only quotes matching at both ends are stripped, so
    // "abc" reads as abc while 'abc" keeps both quotes.
    splitKeyLine(m_lines[line], k, value);
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return LeftWhole(value, MaxValueLength);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    // A missing key reads as empty text, which never parses, so a missing key and a value that is
    // no integer both give the default.
    return ParseProfileInteger(readString(section, key, QString()), value) ? value : defaultValue;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value, QString *error)
{
    // When saving fails, the change stays in memory and in the index.
    setString(section, key, value);
    return save(error);
}

void IniFile::setString(const QString &section, const QString &key, const QString &value)
{
    // A line break in a value would start a line of its own, that is a key or section
    // nobody wrote; it is stored as a blank instead.
    QString oneLine = value;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The key is written as given, while the lookup below trims it.
    const QString entry = key + QLatin1Char('=') + oneLine;
    const int line = keyLine(section, key);
    if (line >= 0) {
        m_lines[line] = entry;
    } else {
        int end = 0;
        const int start = sectionStart(section, &end);
        if (start < 0) {
            // An unknown section is appended at the end of the file: its header, then the entry.
            m_lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            // After the section's last non-blank line, so blank separators stay between sections.
            int at = end;
            while (at > start && m_lines[at - 1].trimmed().isEmpty())
                --at;
            // For lines "[a]", "x=1", "", "[b]": end is 3, the blank at 2 is passed over, and the
            // entry goes in at 2, right after "x=1".
            m_lines.insert(at, entry);
        }
    }
    // Inserting shifts every later line number, so the whole index is rebuilt rather than patched.
    buildIndex();
}

bool IniFile::save(QString *error)
{
    QString text;
    for (const QString &l : std::as_const(m_lines))
        text += l + QStringLiteral("\r\n");
    const bool ok = SaveSettingsFile(m_fileName, encodeText(text, m_encoding), error);
    // m_exists turns true only once a write succeeds.
    if (ok)
        m_exists = true;
    return ok;
}

bool ParseProfileInteger(const QString &input, int &value)
{
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text.remove(0, 1);
    } else if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        base = 16;
        text.remove(0, 2);
    }
    // A sign or prefix with nothing after it fails.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !(base == 16 && hexLetter))
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16) {
        // Hexadecimal spells the 32 bits: $FFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        // The 32 bits are read as signed first, and the negation is done in 64 bits and wrapped
        // back: $FFFFFFFF gives -1, and -$1 gives -1 too.
        const qint64 bits = qint32(quint32(magnitude));
        value = int(qint32(quint32(negative ? -bits : bits)));
        return true;
    }
    // Checked before the sign is applied: a magnitude beyond 64 bits' signed range would
    // not survive the negation.
    if (magnitude > 0x80000000ull)
        return false;
    const qint64 signedValue = negative ? -qint64(magnitude) : qint64(magnitude);
    // "-2147483648" passes this check, while "2147483648" fails it.
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = int(signedValue);
    return true;
}

// Wrappers that give the IniFile reads unchanged.
QString IniReadString(const IniFile &Ini, const QString &Section, const QString &Key, const QString &Default)
{
    return Ini.readString(Section, Key, Default);
}

int IniReadInteger(const IniFile &Ini, const QString &Section, const QString &Key, int Default)
{
    return Ini.readInteger(Section, Key, Default);
}
