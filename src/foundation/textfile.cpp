#include "foundation/textfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <simdjson.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The rename that put the new file in place lives in the folder's entry: until the folder
// itself reaches the disk, a power cut can still bring the old file back. A failure here
// changes nothing that was written and is not reported.
static void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

static bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The code page's upper half, taken once from the system's converter: the code page has one
// character per byte, so a table gives what the converter gives, without its cost on a
// large file.
static const std::array<char16_t, 128> &codePageUpperHalf()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t{};
        QStringDecoder cp("windows-1251", QStringDecoder::Flag::Stateless);
        for (int i = 0; i < 128; ++i) {
            const QByteArray byte(1, char(0x80 + i));
            const QString c = cp.isValid() ? cp(byte) : QString::fromLatin1(byte);
            t[size_t(i)] = c.size() == 1 ? c.front().unicode() : char16_t(QChar::ReplacementCharacter);
        }
        return t;
    }();
    return table;
}

static QString fromCodePage(const QByteArray &bytes)
{
    const std::array<char16_t, 128> &upper = codePageUpperHalf();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = b < 0x80 ? char16_t(b) : upper[b - 0x80];
    }
    return text;
}

QString decodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    TextEncoding found = TextEncoding::Windows1251;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        found = TextEncoding::Utf16LE;
        QStringDecoder dec(QStringDecoder::Utf16LE);
        text = dec(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = TextEncoding::Utf16BE;
        QStringDecoder dec(QStringDecoder::Utf16BE);
        text = dec(bytes.mid(2));
    } else if (isAscii(bytes)) {
        text = QString::fromLatin1(bytes);
    } else if (simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()))) {
        found = TextEncoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        text = fromCodePage(bytes);
    }
    if (encoding)
        *encoding = found;
    return text;
}

// The code page's bytes by character, the upper half's table turned round: 0 where the
// code page has no byte for the character.
static const std::array<unsigned char, 0x10000> &codePageBytes()
{
    static const std::array<unsigned char, 0x10000> table = [] {
        std::array<unsigned char, 0x10000> t{};
        const std::array<char16_t, 128> &upper = codePageUpperHalf();
        for (int i = 0; i < 128; ++i)
            if (upper[size_t(i)] != char16_t(QChar::ReplacementCharacter) && upper[size_t(i)] >= 0x80)
                t[upper[size_t(i)]] = static_cast<unsigned char>(0x80 + i);
        return t;
    }();
    return table;
}

// Every character on its own, looked up in a table: no converter state carries over from
// one letter to the next, so a letter the code page lacks costs that letter alone.
static QByteArray toCodePage(const QString &text)
{
    const std::array<unsigned char, 0x10000> &bytes = codePageBytes();
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i; // one letter outside the code page, one substitute
        const unsigned char b = bytes[c];
        out.append(b ? char(b) : char(SubstituteCharacter));
    }
    return out;
}

QString withoutLoneSurrogates(const QString &text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (out.isNull())
            out = text;
        out[i] = QChar(SubstituteCharacter);
    }
    return out.isNull() ? text : out;
}

QString textAsStored(const QString &text, TextEncoding encoding)
{
    return encoding == TextEncoding::Windows1251 ? fromCodePage(toCodePage(text)) : withoutLoneSurrogates(text);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return withoutLoneSurrogates(text).toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + withoutLoneSurrogates(text).toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc(withoutLoneSurrogates(text)));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc(withoutLoneSurrogates(text)));
    }
    case TextEncoding::Windows1251:
        break;
    }
    return toCodePage(text);
}

bool openRegularFile(QFile &file, QString *error, QIODevice::OpenMode mode)
{
    // Opened without waiting (a pipe would wait for a writer), then looked at.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool readTextFile(const QString &path, TextFile &out, QString *error)
{
    QFile f(path);
    if (!openRegularFile(f, error))
        return false;
    const QByteArray bytes = f.readAll();
    out.lines = splitTextLines(decodeText(bytes, &out.encoding));
    return true;
}

QStringList splitTextLines(const QString &text)
{
    // One pass over the text; each line is copied out once.
    QStringList lines;
    const QChar *data = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(data + start, i - start));
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString(data + start, n - start));
    return lines;
}

static FileWriteGate &fileWriteGate()
{
    static FileWriteGate gate;
    return gate;
}

FileWriteGate setFileWriteGate(FileWriteGate gate)
{
    FileWriteGate previous = std::move(fileWriteGate());
    fileWriteGate() = std::move(gate);
    return previous;
}

// The write gate's word on `path`: false with *error set when it refuses the write.
static bool gateAllows(const QString &path, QString *error)
{
    if (const FileWriteGate &gate = fileWriteGate(); gate && !gate(path)) {
        if (error)
            *error = QStringLiteral("No space left on device");
        return false;
    }
    return true;
}

// Opens `file` and writes all of `bytes` to it; on failure the file is cancelled.
// Unbuffered, so a short write (a full disk, a size limit) shows in write()'s result
// instead of being lost in a flush that QSaveFile::commit() does not check.
static bool writeWhole(QSaveFile &file, const QByteArray &bytes, QString *error)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += n;
    }
    return true;
}

// Puts a written save file in place of its target and syncs the folder.
static bool putInPlace(QSaveFile &file, const QString &path, QString *error)
{
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    if (!gateAllows(path, error))
        return false;
    QSaveFile f(path);
    return writeWhole(f, bytes, error) && putInPlace(f, path, error);
}

bool writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding,
                   QString *error)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return writeFileAtomically(path, encodeText(text, encoding), error);
}

bool removeFileAtomically(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (!gateAllows(path, error))
        return false;
    QFile f(path);
    if (!f.remove()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    syncFolderOf(path);
    return true;
}

StagedFile::StagedFile(const QString &path) : m_path(path) {}

StagedFile::~StagedFile() { discard(); }

bool StagedFile::write(const QByteArray &bytes, QString *error)
{
    discard();
    if (!gateAllows(m_path, error))
        return false;
    auto file = std::make_unique<QSaveFile>(m_path);
    if (!writeWhole(*file, bytes, error))
        return false;
    m_file = std::move(file);
    m_digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return true;
}

bool StagedFile::commit(QString *error)
{
    if (!m_file) {
        if (error)
            *error = QStringLiteral("nothing was written");
        return false;
    }
    if (!gateAllows(m_path, error)) {
        discard();
        return false;
    }
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    return putInPlace(*file, m_path, error);
}

void StagedFile::discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset(); // an uncommitted save file removes its temporary file
    }
}
