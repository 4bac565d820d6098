#pragma once
// The company register brisol.dat: one line per company, its identifier, "^" and a Base64
// text of the ciphered record. The national register has about a million lines, so the
// file is read once and indexed by identifier; the file stays open and a lookup reads the
// one line it needs. Replacing the file (a new download) does not disturb a loaded
// register: the open file keeps the content that was indexed.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;

// Fields of a register record after decoding (padded with one-blank fields to this count).
constexpr int CompanyRecordFields = 7;

class CompanyRegister {
public:
    CompanyRegister();
    ~CompanyRegister();
    CompanyRegister(const CompanyRegister &) = delete;
    CompanyRegister &operator=(const CompanyRegister &) = delete;

    // Opens and indexes the file. False when it cannot be read (the register stays empty
    // and a later call may try again).
    bool load(const QString &fileName);
    // The same from the file's bytes.
    void loadFromBytes(const QByteArray &bytes);
    void clear();

    bool isLoaded() const { return m_loaded; }
    int lineCount() const { return int(m_index.size()); }

    // The first line whose identifier field is exactly EIK (without its line break), or
    // an empty text.
    QByteArray findLine(const QString &EIK) const;

private:
    struct Entry {
        quint64 hash;  // of the identifier field
        qint64 start;  // the line's first byte in the file
    };
    bool index(QIODevice &device);
    QByteArray lineAt(qint64 start) const;

    std::unique_ptr<QIODevice> m_device;
    std::vector<Entry> m_index; // sorted by hash, then by position in the file
    bool m_loaded = false;
};

// Decodes the ciphered part of a register line into its fields, padded to
// CompanyRecordFields. Empty when the line does not hold exactly two "^"-fields or the
// record is damaged (bad Base64, too short, not UTF-8 after deciphering).
QStringList DecodeCompanyRecord(const QByteArray &line, const QByteArray &passPhrase);
