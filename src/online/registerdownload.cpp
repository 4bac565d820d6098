#include "online/registerdownload.h"

#include "foundation/http.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/texthelpers.h"
#include "online/onlinesettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

#include <exception>

namespace {

const QString RegisterFileName = QStringLiteral("brisol.dat");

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
    case TRegisterInstall::WriteFailed:
        return bg ? QStringLiteral("Фирменият регистър не може да бъде записан в папката на софтуера. Моля, проверете дали има забрана за запис.")
                  : QStringLiteral("The company register cannot be written to the software's folder. Please check that writing there is allowed.");
    case TRegisterInstall::Damaged:
    case TRegisterInstall::Stopped:
    case TRegisterInstall::Installed:
        break;
    }
    return bg ? QStringLiteral("Изтегленият архив на фирмения регистър е повреден. Регистърът не е променен.")
              : QStringLiteral("The downloaded company register archive is damaged. The register was not changed.");
}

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
                                        const std::function<bool()> &stop)
{
    const auto stopped = [&] { return stop && stop(); };
    QBuffer buffer;
    buffer.setData(zipArchive);
    QuaZip zip(&buffer);
    if (zipArchive.isEmpty() || !zip.open(QuaZip::mdUnzip))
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
        if (out.write(chunk.constData(), n) != n)
            return TRegisterInstall::WriteFailed;
    }
    entry.close(); // checks the entry's CRC
    if (entry.getZipError() != UNZ_OK)
        return TRegisterInstall::Damaged;
    if (stopped())
        return TRegisterInstall::Stopped;
    if (!out.commit())
        return TRegisterInstall::WriteFailed;
    return TRegisterInstall::Installed;
}

bool DownloadCompanyRegister(THttpClient &client, const QString &Folder)
{
    // A leftover of an older program version; the archive itself is kept in memory.
    QFile::remove(Folder + QStringLiteral("company_register.zip"));

    const int savedTimeout = client.TimeoutMs;
    const qint64 savedLimit = client.MaxReplySize;
    client.TimeoutMs = qMax(savedTimeout, DownloadTimeoutMs);
    client.MaxReplySize = MaxCompanyRegisterSize;
    THttpResponse reply;
    try {
        reply = client.get(EncodeURL(CompanyRegisterURL()));
    } catch (const std::exception &e) {
        reply.error = QString::fromLocal8Bit(e.what());
    }
    client.TimeoutMs = savedTimeout;
    client.MaxReplySize = savedLimit;

    if (!reply.ok()) {
        ShowSysMessage(QStringLiteral("Възникна грешка! Моля, разархивирайте файловете, които ще се изтеглят, "
                                      "след като затворите съобщението в папката на \"")
                       + QString::fromUtf8(ApplicationTitle) + QStringLiteral("\"!"));
        OpenURL(TLSLibraryDownloadURL());
        return false;
    }
    const TRegisterInstall result = InstallCompanyRegister(reply.body, Folder);
    if (result != TRegisterInstall::Installed) {
        ShowSysMessage(installFailureText(result));
        return false;
    }
    return true;
}

void TUpdateNAPCompaniesThread::run()
{
    try {
        QFile::remove(FDataPath + QStringLiteral("nap_companies.zip")); // left by an older version
        // A client of this thread's own: the main thread's clients are never touched here.
        THttpClient client(QString::fromLatin1(MainUserAgent));
        client.TimeoutMs = DownloadTimeoutMs;
        client.MaxReplySize = MaxCompanyRegisterSize;
        const THttpResponse reply = client.get(
            EncodeURL(CompanyRegisterURL() + QLatin1Char('?') + QLatin1String(BackgroundRegisterQuery)));
        if (isInterruptionRequested() || !reply.ok()) {
            m_result = TRegisterInstall::Stopped;
            return;
        }
        m_downloaded = true;
        m_result = InstallCompanyRegister(reply.body, FDataPath, MaxCompanyRegisterSize,
                                          [this] { return isInterruptionRequested(); });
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
    auto *thread = new TUpdateNAPCompaniesThread;
    thread->FDataPath = FDataPath;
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
