#pragma once
// The company register brisol.dat: one line per company, its identifier, "^" and a Base64
// text of the ciphered record. The national register has about a million lines, so the
// file is read once and indexed by identifier; the file stays open and a lookup reads the
// one line it needs. Replacing the file (a new download) does not disturb a loaded
// register: the open file keeps the content that was indexed.
//
// Only lines of a record's shape are indexed (IsCompanyRecordLine), at 8 bytes each: a
// line that is no record costs nothing, however many there are or however long one is,
// and a record takes at least 34 bytes of the file, so the index of the largest register
// a download may bring stays under a quarter of its size (under 200 MB).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>
#include <memory>

class QIODevice;

// Fields of a register record after decoding (padded with one-blank fields to this count).
constexpr int CompanyRecordFields = 7;

// The largest register taken from a download (its unpacked size), and the most of a
// register file the lookup reads. The national register has about a million companies; a
// line is the identifier, "^" and the Base64 of a ciphered record of seven short fields,
// 250 to 400 bytes as companies are named and addressed, so the register is 250 to 400
// MB. 768 MiB is about twice the larger figure: room for the register's growth and for
// longer records.
inline constexpr qint64 MaxCompanyRegisterSize = qint64(768) << 20;
// The longest line that can be a record (its line break aside): some forty times a real
// one. A lookup never reads more of a line than this.
inline constexpr qsizetype MaxCompanyRecordLine = 16 * 1024;

// Whether a register line (without its LF; a CR at its end is allowed) has the shape of a
// record the lookup can fill a client from: an identifier that CheckEIK or CheckEGN
// accepts, one "^", and a text long enough to be the Base64 of more than the 16 bytes
// that are dropped in front of the fields (blanks around it aside); no longer than
// MaxCompanyRecordLine. The text is neither decoded nor deciphered here: the lookup does
// that for the one line it finds, CompanyRegisterCheck for every line of a download.
bool IsCompanyRecordLine(QByteArrayView line);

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
    // The lines indexed: those of a record's shape (IsCompanyRecordLine).
    int lineCount() const { return int(m_index.size()); }

    // The first record whose identifier field is exactly EIK (without its line break), or
    // an empty text.
    QByteArray findLine(const QString &EIK) const;

private:
    bool index(QIODevice &device);
    QByteArray lineAt(qint64 start) const;
    quint32 keyHash(QByteArrayView key) const;

    std::unique_ptr<QIODevice> m_device;
    // One entry a record: the hash of its identifier field (with this load's seed) in the
    // high half, the line's first byte in the file (below MaxCompanyRegisterSize) in the
    // low half; sorted, so by hash, then by position. Room for as many records as the
    // file can hold is set aside before it is read: the index never moves while it is
    // built, and only the part filled takes memory.
    std::vector<quint64> m_index;
    size_t m_seed = 0; // a fresh one per load: no file can be made to collide on purpose
    bool m_loaded = false;
};

// Decodes the ciphered part of a register line into its fields, padded to
// CompanyRecordFields. Empty when the line does not hold exactly two "^"-fields or the
// record is damaged (bad Base64, too short, not UTF-8 after deciphering).
QStringList DecodeCompanyRecord(const QByteArray &line, const QByteArray &passPhrase);
// The same with a cipher set up once for many records.
class TDecipher;
QStringList DecodeCompanyRecord(const QByteArray &line, TDecipher &decipher);

// Whether a file is a register, read a piece at a time as a download unpacks it: at least
// one record, and every line a record (IsCompanyRecordLine) that deciphers with the pass
// phrase to its fields; empty lines and a UTF-8 byte-order mark are allowed. Holds one
// line at most.
class CompanyRegisterCheck {
public:
    explicit CompanyRegisterCheck(const QByteArray &passPhrase);
    ~CompanyRegisterCheck();
    // The next bytes of the file; false once a line is no record (nothing more is needed).
    bool add(QByteArrayView bytes);
    // After the last piece: true when the file is a register.
    bool finish();
    bool failed() const { return m_failed; }
    qint64 records() const { return m_records; }

private:
    void endLine();

    std::unique_ptr<TDecipher> m_decipher;
    QByteArray m_line;
    qint64 m_records = 0;
    bool m_atStart = true;
    bool m_failed = false;
};
