#pragma once
// The one reader and writer of the program's text files. Files are read by their
// byte-order mark (UTF-8, UTF-16 LE/BE), else as UTF-8 when they are valid UTF-8 and
// not plain ASCII, else as Windows-1251. Every line, the last included, ends with CR LF.
// Writes go to a temporary file that replaces the old one only when complete.
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSaveFile;

enum class TextEncoding {
    Windows1251, // the 8-bit code page, no mark
    Utf8,        // no mark
    Utf8Bom,
    Utf16LE,     // with mark
    Utf16BE,     // with mark
};

struct TextFile {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Windows1251;
};

// Decodes raw bytes; `encoding` tells what was found.
QString decodeText(const QByteArray &bytes, TextEncoding *encoding = nullptr);
// Encodes text; the mark is written when the encoding has one. Each character the
// encoding cannot hold becomes one SubstituteCharacter and nothing else changes: in the
// code page a letter it lacks (a whole surrogate pair, an emoji, counts as one letter),
// in every encoding half of a surrogate pair without its other half. Every writer of
// the program's text files comes here, so a letter is written the same way in all of them.
QByteArray encodeText(const QString &text, TextEncoding encoding);

// What stands in for a character a file cannot hold.
constexpr char16_t SubstituteCharacter = u'?';
// The text with every half of a surrogate pair that lacks its other half replaced by
// SubstituteCharacter; whole pairs stay. Such a half is no character: UTF-8, UTF-16 and
// JSON cannot carry it, and a reader refuses a file that holds one.
QString withoutLoneSurrogates(const QString &text);
// The text as a file written in `encoding` gives it back when read: what encodeText
// substituted stays substituted.
QString textAsStored(const QString &text, TextEncoding encoding);

// Splits text into lines at CR LF, LF or CR; a final line break adds no empty line, an
// empty text gives no lines.
QStringList splitTextLines(const QString &text);
// Opens a data file for reading only when it is a regular file: a pipe or a device in
// its place would block the reading or never end. False otherwise; *error says why.
bool openRegularFile(QFile &file, QString *error = nullptr, QIODevice::OpenMode mode = QIODevice::ReadOnly);
// Reads a file into lines (split at CR LF, LF or CR; a final line break adds no empty
// line). False when the file cannot be opened or is no regular file; *error then says why.
bool readTextFile(const QString &path, TextFile &out, QString *error = nullptr);
// Writes the lines, each followed by CR LF, replacing the file only when complete; the
// folder is synced after the replacement so the new file survives a power cut.
bool writeTextFile(const QString &path, const QStringList &lines,
                   TextEncoding encoding = TextEncoding::Windows1251, QString *error = nullptr);
// Writes raw bytes the same safe way.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Removes a file the program wrote, asking the write gate first as a write does (a
// removal is a change a power cut may stop as well); the folder is synced afterwards.
// True when the file is gone, also when it was not there.
bool removeFileAtomically(const QString &path, QString *error = nullptr);

// Asked before every file this writer replaces, with its path: false refuses the write as
// a full disk would (the old file stays, the write fails). The program sets none; tests
// stop a sequence of writes at a chosen one, as a power cut or a full disk would leave it.
// Returns the gate it replaces.
using FileWriteGate = std::function<bool(const QString &path)>;
FileWriteGate setFileWriteGate(FileWriteGate gate);

// A file written now and put in place later: the bytes go to a temporary file beside the
// target (so a folder that cannot take the file says so at once), and only commit()
// replaces the target with it, in one rename. Until then, and whenever the file is
// dropped or never committed, the target stays as it was and the temporary file is
// removed; a process that dies meanwhile leaves no file behind (the system's unnamed
// temporary files) or at most the temporary one, never a half-written target.
// The write gate is asked at write() and again at commit(), each time with the target.
class StagedFile {
public:
    explicit StagedFile(const QString &path);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    const QString &path() const { return m_path; }
    // Writes the whole content; false with *error set when it cannot be written.
    bool write(const QByteArray &bytes, QString *error = nullptr);
    bool written() const { return m_file != nullptr; }
    // The SHA-256 of the bytes written last: how the file in place is told from another.
    const QByteArray &digest() const { return m_digest; }
    // Puts the written file in place of the target, the folder synced after; false with
    // *error set (the target then stays as it was).
    bool commit(QString *error = nullptr);
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_digest;
};
