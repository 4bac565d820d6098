#include "online/registerdownload.h"

#include "foundation/http.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/progresswatch.h"
#include "foundation/texthelpers.h"
#include "online/onlinesettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

#include <exception>

namespace {

const QString RegisterFileName = QStringLiteral("brisol.dat");
// Room in an archive for its headers and directory beside a register stored uncompressed.
constexpr qint64 ArchiveOverhead = qint64(1) << 20;

// A name stored in an archive may use either separator; only its last part counts.
bool isRegisterEntry(const QString &entryName)
{
    qsizetype cut = -1;
    for (qsizetype i = 0; i < entryName.size(); ++i)
        if (entryName.at(i) == QLatin1Char('/') || entryName.at(i) == QLatin1Char('\\'))
            cut = i;
    return entryName.mid(cut + 1).compare(RegisterFileName, Qt::CaseInsensitive) == 0;
}

QString installFailureText(TRegisterInstall result)
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    switch (result) {
    case TRegisterInstall::NoRegister:
        return bg ? QStringLiteral("Изтегленият архив не съдържа фирмения регистър brisol.dat. Регистърът не е променен.")
                  : QStringLiteral("The downloaded archive does not hold the company register brisol.dat. The register was not changed.");
    case TRegisterInstall::TooLarge:
        return bg ? QStringLiteral("Фирменият регистър в изтегления архив е по-голям от допустимото. Регистърът не е променен.")
                  : QStringLiteral("The company register in the downloaded archive is larger than allowed. The register was not changed.");
    case TRegisterInstall::NotARegister:
        return bg ? QStringLiteral("Изтегленият файл brisol.dat не е фирмен регистър: празен е или редовете му не са "
                                   "записи на фирми. Регистърът не е променен.")
                  : QStringLiteral("The downloaded brisol.dat is not a company register: it is empty or its lines "
                                   "are not company records. The register was not changed.");
    case TRegisterInstall::WriteFailed:
        return bg ? QStringLiteral("Фирменият регистър не може да бъде записан в папката на софтуера. Моля, проверете дали има забрана за запис.")
                  : QStringLiteral("The company register cannot be written to the software's folder. Please check that writing there is allowed.");
    case TRegisterInstall::Damaged:
    case TRegisterInstall::Stopped:
    case TRegisterInstall::Installed:
    case TRegisterInstall::DownloadFailed:
        break;
    }
    return bg ? QStringLiteral("Изтегленият архив на фирмения регистър е повреден. Регистърът не е променен.")
              : QStringLiteral("The downloaded company register archive is damaged. The register was not changed.");
}

// An installation's failure, for the log.
QString installFailureLine(TRegisterInstall result)
{
    switch (result) {
    case TRegisterInstall::NoRegister:
        return QStringLiteral("the archive holds no brisol.dat");
    case TRegisterInstall::TooLarge:
        return QStringLiteral("the register is larger than the limit");
    case TRegisterInstall::NotARegister:
        return QStringLiteral("the archive's brisol.dat is not a company register (empty, or a line that is no "
                              "company record)");
    case TRegisterInstall::WriteFailed:
        return QStringLiteral("the folder cannot be written");
    case TRegisterInstall::Damaged:
        return QStringLiteral("the archive is damaged");
    case TRegisterInstall::Stopped:
    case TRegisterInstall::Installed:
    case TRegisterInstall::DownloadFailed:
        break;
    }
    return QString();
}

// What a download that brought no whole archive tells the user; empty when the general
// download error applies (no answer, an error status).
QString downloadFailureText(const THttpResponse &reply)
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    if (reply.writeFailed)
        return installFailureText(TRegisterInstall::WriteFailed);
    if (reply.tooLarge)
        return bg ? QStringLiteral("Изтегленият архив на фирмения регистър е по-голям от допустимото. "
                                   "Регистърът не е променен.")
                  : QStringLiteral("The downloaded company register archive is larger than allowed. "
                                   "The register was not changed.");
    if (reply.cutOff && reply.status != 0)
        return bg ? QStringLiteral("Изтеглянето на фирмения регистър прекъсна преди края си. "
                                   "Регистърът не е променен.")
                  : QStringLiteral("The download of the company register was cut off before its end. "
                                   "The register was not changed.");
    return QString();
}

// GET of the register archive into `archive` (open for writing), within the download's
// time and size limits; the client's own limits are put back afterwards.
THttpResponse fetchArchive(THttpClient &client, const QString &url, QFile &archive, qint64 maxSize,
                           const THttpDownloadLimits &limits, TProgressWatch *watch = nullptr)
{
    THttpResponse reply;
    {
        const THttpDownloadScope scope(client, limits, maxSize + ArchiveOverhead, watch);
        try {
            reply = client.getInto(EncodeURL(url), archive);
        } catch (const std::exception &e) {
            reply.error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            reply.error = QStringLiteral("unknown error");
        }
    }
    if (reply.ok() && !archive.flush()) {
        reply.writeFailed = true;
        reply.error = archive.errorString();
    }
    return reply;
}

// A temporary file for the archive in the data folder, removed when it goes.
std::unique_ptr<QTemporaryFile> archiveFile(const QString &Folder, const QString &name)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(Folder).filePath(name + QStringLiteral(".XXXXXX.zip")));
    if (!file->open())
        return nullptr;
    return file;
}

TRegisterInstall installFrom(QuaZip &zip, const QString &Folder, qint64 maxSize, const std::function<bool()> &stop,
                             const QByteArray &passPhrase, const TInstallProgress &progress);

} // namespace

QString CompanyRegisterURL()
{
    return EndpointURL(QStringLiteral("register"),
                       MakerServicesHost() + QStringLiteral("/php/update_nap_companies_zentavor_2020.php"));
}

QString TLSLibraryDownloadURL()
{
    return EndpointURL(QStringLiteral("tls-library"),
                       MakerServicesHost() + QStringLiteral("/zentavor/openssl-files.zip"));
}

TRegisterInstall InstallCompanyRegister(const QByteArray &zipArchive, const QString &Folder, qint64 maxSize,
                                        const std::function<bool()> &stop, const QByteArray &passPhrase,
                                        const TInstallProgress &progress)
{
    QBuffer buffer;
    buffer.setData(zipArchive);
    QuaZip zip(&buffer);
    if (zipArchive.isEmpty())
        return TRegisterInstall::Damaged;
    return installFrom(zip, Folder, maxSize, stop, passPhrase, progress);
}

TRegisterInstall InstallCompanyRegisterFile(const QString &zipFile, const QString &Folder, qint64 maxSize,
                                            const std::function<bool()> &stop, const QByteArray &passPhrase,
                                            const TInstallProgress &progress)
{
    QuaZip zip(zipFile);
    if (QFileInfo(zipFile).size() <= 0)
        return TRegisterInstall::Damaged;
    return installFrom(zip, Folder, maxSize, stop, passPhrase, progress);
}

namespace {

TRegisterInstall installFrom(QuaZip &zip, const QString &Folder, qint64 maxSize, const std::function<bool()> &stop,
                             const QByteArray &passPhrase, const TInstallProgress &progress)
{
    const auto stopped = [&] { return stop && stop(); };
    if (!zip.open(QuaZip::mdUnzip))
        return TRegisterInstall::Damaged;

    bool found = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (stopped())
            return TRegisterInstall::Stopped;
        if (isRegisterEntry(zip.getCurrentFileName())) {
            found = true;
            break;
        }
    }
    if (!found) {
        const int error = zip.getZipError();
        return error == UNZ_OK || error == UNZ_END_OF_LIST_OF_FILE ? TRegisterInstall::NoRegister
                                                                   : TRegisterInstall::Damaged;
    }

    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return TRegisterInstall::Damaged;
    if (info.uncompressedSize > quint64(maxSize))
        return TRegisterInstall::TooLarge;

    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return TRegisterInstall::Damaged;

    // Written beside the register and renamed over it only when complete; destroyed
    // without commit() it removes its temporary file.
    QSaveFile out(QDir(Folder).filePath(RegisterFileName));
    if (!out.open(QIODevice::WriteOnly))
        return TRegisterInstall::WriteFailed;
    // Checked line by line as it is unpacked. Once a line is found that is no record
    // nothing more is written, but the entry is read to its end: a damaged archive is
    // told as such, not as a register that is none.
    CompanyRegisterCheck check(passPhrase);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (stopped())
            return TRegisterInstall::Stopped;
        const qint64 n = entry.read(chunk.data(), chunk.size());
        if (n < 0)
            return TRegisterInstall::Damaged;
        if (n == 0)
            break;
        // The size in the archive's directory is not trusted: the bytes are counted.
        total += n;
        if (total > maxSize)
            return TRegisterInstall::TooLarge;
        if (!check.add(QByteArrayView(chunk.constData(), n)))
            continue; // no register: read on for the checksum, write nothing more
        if (out.write(chunk.constData(), n) != n)
            return TRegisterInstall::WriteFailed;
        if (progress)
            progress(total, qint64(qMin(info.uncompressedSize, quint64(maxSize))));
    }
    entry.close(); // checks the entry's CRC
    if (entry.getZipError() != UNZ_OK)
        return TRegisterInstall::Damaged;
    if (!check.finish())
        return TRegisterInstall::NotARegister;
    if (stopped())
        return TRegisterInstall::Stopped;
    if (!out.commit())
        return TRegisterInstall::WriteFailed;
    return TRegisterInstall::Installed;
}

} // namespace

bool DownloadCompanyRegister(THttpClient &client, const QString &Folder, qint64 maxSize,
                             const THttpDownloadLimits &limits, TProgressWatch *watch)
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    // A leftover of an older program version.
    QFile::remove(Folder + QStringLiteral("company_register.zip"));

    const std::unique_ptr<QTemporaryFile> archive = archiveFile(Folder, QStringLiteral("company_register"));
    if (!archive) {
        ShowSysMessage(installFailureText(TRegisterInstall::WriteFailed));
        return false;
    }
    if (watch)
        watch->stage(bg ? QStringLiteral("Изтегляне на фирмения регистър...")
                        : QStringLiteral("Downloading the company register..."));
    const THttpResponse reply = fetchArchive(client, CompanyRegisterURL(), *archive, maxSize, limits, watch);
    if (reply.stopped)
        return false;
    if (!reply.ok()) {
        // An answer that came but not whole: the connection and TLS work, so the user is
        // told what happened instead of being sent for the TLS library.
        if (const QString why = downloadFailureText(reply); !why.isEmpty()) {
            ShowSysMessage(why);
            return false;
        }
        ShowSysMessage(QStringLiteral("Възникна грешка! Моля, разархивирайте файловете, които ще се изтеглят, "
                                      "след като затворите съобщението в папката на \"")
                       + QString::fromUtf8(ApplicationTitle) + QStringLiteral("\"!"));
        OpenURL(TLSLibraryDownloadURL());
        return false;
    }
    // The records are checked with the pass phrase the lookup will use. Every record is
    // deciphered, which takes seconds for a large register: on a thread of its own, while
    // the window follows it and may stop it.
    ReadPassPhraseSettings();
    const QByteArray passPhrase = RegisterPassPhrase();
    const QString archiveName = archive->fileName();
    if (watch)
        watch->stage(bg ? QStringLiteral("Проверка на фирмения регистър...")
                        : QStringLiteral("Checking the company register..."));
    TRegisterInstall result = TRegisterInstall::Stopped;
    RunWatched(
        [&](const std::function<bool()> &stop, const std::function<void(qint64, qint64)> &progress) {
            result = InstallCompanyRegisterFile(archiveName, Folder, maxSize, stop, passPhrase, progress);
        },
        watch);
    if (result == TRegisterInstall::Stopped)
        return false;
    if (result != TRegisterInstall::Installed) {
        ShowSysMessage(installFailureText(result));
        return false;
    }
    return true;
}

void TUpdateNAPCompaniesThread::run()
{
    m_failure.clear();
    try {
        QFile::remove(FDataPath + QStringLiteral("nap_companies.zip")); // left by an older version
        const std::unique_ptr<QTemporaryFile> archive = archiveFile(FDataPath, QStringLiteral("nap_companies"));
        if (!archive) {
            m_result = TRegisterInstall::WriteFailed;
            m_failure = QStringLiteral("the company register was not downloaded: no temporary file can be written in ")
                + FDataPath;
            return;
        }
        // A client of this thread's own: the main thread's clients are never touched here.
        THttpClient client(QString::fromLatin1(MainUserAgent));
        const THttpResponse reply = fetchArchive(
            client, CompanyRegisterURL() + QLatin1Char('?') + QLatin1String(BackgroundRegisterQuery), *archive, FMaxSize,
            FLimits);
        if (isInterruptionRequested()) {
            m_result = TRegisterInstall::Stopped;
            return;
        }
        if (!reply.ok()) {
            m_result = TRegisterInstall::DownloadFailed;
            m_failure = QStringLiteral("the company register was not downloaded (%1); the register was not changed")
                            .arg(reply.error.isEmpty() ? QStringLiteral("status %1").arg(reply.status) : reply.error);
            return;
        }
        m_downloaded = true;
        m_result = InstallCompanyRegisterFile(archive->fileName(), FDataPath, FMaxSize,
                                              [this] { return isInterruptionRequested(); }, FPassPhrase);
        if (m_result != TRegisterInstall::Installed && m_result != TRegisterInstall::Stopped)
            m_failure = QStringLiteral("the downloaded company register was not installed: %1; the register was "
                                       "not changed")
                            .arg(installFailureLine(m_result));
    } catch (...) {
        // Nothing may leave a thread; the register simply stays as it was.
        m_result = TRegisterInstall::Stopped;
    }
}

TUpdateFromNAP::~TUpdateFromNAP()
{
    if (!FUpdateThread)
        return;
    disconnect(FUpdateThread, nullptr, this, nullptr);
    FUpdateThread->requestInterruption();
    FUpdateThread->quit(); // ends a request that is waiting for the network
    if (FUpdateThread->wait(30000))
        delete FUpdateThread;
    // else: a thread stuck in the file system is left to the end of the process.
    FUpdateThread = nullptr;
}

void TUpdateFromNAP::StartUpdate()
{
    // The pass phrase may come from the settings; the thread checks the records with a
    // copy taken here, as the lookup will decipher them.
    ReadPassPhraseSettings();
    auto *thread = new TUpdateNAPCompaniesThread;
    thread->FDataPath = FDataPath;
    thread->FPassPhrase = RegisterPassPhrase();
    connect(thread, &QThread::finished, this, &TUpdateFromNAP::UpdateThreadTerminate, Qt::QueuedConnection);
    FUpdateThread = thread;
    thread->start(QThread::LowPriority);
}

void TUpdateFromNAP::UpdateThreadTerminate()
{
    TUpdateNAPCompaniesThread *thread = FUpdateThread;
    if (!thread)
        return;
    FUpdateThread = nullptr;
    thread->wait();
    const TRegisterInstall result = thread->result();
    m_failure = thread->failure();
    delete thread;
    emit finished(result);
}

std::unique_ptr<TUpdateFromNAP> StartNAPCompaniesUpdate(const QString &DataFolder)
{
    if (!IsInternetConnected())
        return nullptr;
    auto update = std::make_unique<TUpdateFromNAP>();
    update->FDataPath = DataFolder;
    update->StartUpdate();
    return update;
}
