#pragma once
// The company register brisol.dat: one line per company, its identifier, "^" and a Base64
// text of the ciphered record. The national register has about a million lines, so the
// file is read once into memory and indexed by identifier; a lookup is then a hash probe.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Fields of a register record after decoding (padded with one-blank fields to this count).
constexpr int CompanyRecordFields = 7;

class CompanyRegister {
public:
    // Reads and indexes the file. False when it cannot be read (the register stays empty
    // and a later call may try again).
    bool load(const QString &fileName);
    // The same from the file's bytes.
    void loadFromBytes(QByteArray bytes);
    void clear();

    bool isLoaded() const { return m_loaded; }
    int lineCount() const { return int(m_index.size()); }

    // The first line whose identifier field is exactly EIK, or an empty text.
    QByteArray findLine(const QString &EIK) const;

private:
    struct Entry {
        quint64 hash;
        qint64 start;  // the line's first byte in m_bytes
        qint32 keyLength;
        qint32 length; // the line without its break
    };
    QByteArray m_bytes;
    std::vector<Entry> m_index; // sorted by hash, then by position in the file
    bool m_loaded = false;
};

// Decodes the ciphered part of a register line into its fields, padded to
// CompanyRecordFields. Empty when the line does not hold exactly two "^"-fields or the
// record is damaged (bad Base64, too short, not UTF-8 after deciphering).
QStringList DecodeCompanyRecord(const QByteArray &line, const QByteArray &passPhrase);
