/*
 * Downloads, verifies and installs a new program version. DownloadNewVersion fetches the program
 * into a temporary file beside its target and fetches a detached Ed25519 signature. It checks the
 * signature with OpenSSL against the configured public key, then renames the file to the NV name.
 * InstallAndStartNewVersion keeps the old program under a ".old" name, renames the new one over
 * it, launches it, and puts the backup back if the launch fails. UpdateProgram runs the two in
 * that order and shows a message for every result but Started and Stopped.
 */
#include "online/selfupdate.h"

#include "foundation/http.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/progresswatch.h"
#include "foundation/texthelpers.h"
#include "online/onlinesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/evp.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <unistd.h>

namespace {

// Empty until setUpdateProgramFile is called, and UpdateProgramFile answers the running
// executable's path while it is empty.
QString g_programFile;

constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

// "/opt/app/prog" becomes "/opt/app/prog.old"; InstallAndStartNewVersion removes any file of that
// name before using it.
QString backupFile(const QString &programFile)
{
    return programFile + QStringLiteral(".old");
}

// rename(2): replaces an existing target in one step (QFile::rename refuses to).
bool replaceFile(const QString &from, const QString &to)
{
    // On POSIX, rename does not move across file systems, so callers keep both paths in the
    // program's own folder.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The signature as served: its 64 bytes, or their Base64 text.
QByteArray decodeSignature(const QByteArray &body)
{
    // A body of exactly 64 bytes is taken as raw; any other body is trimmed and decoded as Base64,
    // so a trailing newline does no harm.
    if (body.size() == Ed25519SignatureSize)
        return body;
    const auto decoded = QByteArray::fromBase64Encoding(body.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error gives an empty array, which VerifyEd25519Signature rejects by its size.
    return decoded ? decoded.decoded : QByteArray();
}

THttpResponse download(THttpClient &client, const QString &url)
{
    // Only std::exception is caught; its text goes into the response's error, so the caller gets a
    // response instead of an exception.
    try {
        return client.get(EncodeURL(url));
    } catch (const std::exception &e) {
        THttpResponse failed;
        failed.error = QString::fromLocal8Bit(e.what());
        return failed;
    }
}

} // namespace

// An endpoint named "update" can replace the address built from ProductWebAddress, and the
// signature address follows whichever one results.
QString NewVersionURL()
{
    return EndpointURL(QStringLiteral("update"),
                       QStringLiteral("https://") + ProductWebAddress() + QStringLiteral("/php/download-new-version.php"));
}

QString NewVersionSignatureURL()
{
    return NewVersionURL() + QStringLiteral("?signature=1");
}

// The decoding is strict: anything that is not Base64 of exactly 32 bytes gives an empty array,
// which DownloadNewVersion reads as no key. For example, 44 characters ending in one '=' decode to
// 32 bytes.
QByteArray DecodeUpdatePublicKey(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != Ed25519KeySize)
        return QByteArray();
    return decoded.decoded;
}

// The sizes are checked first, so OpenSSL never sees a key or signature of the wrong length.
// Ed25519 takes no separate digest, so the init passes null for it and the whole message goes to
// one EVP_DigestVerify call. Only a result of 1 counts as valid.
bool VerifyEd25519Signature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != Ed25519SignatureSize || publicKey.size() != Ed25519KeySize)
        return false;
    // The unique_ptr deleters free the key and the context on every return.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
        == 1;
}

QString UpdateProgramFile()
{
    return g_programFile.isEmpty() ? QCoreApplication::applicationFilePath() : g_programFile;
}

// Setting an empty path brings back the running executable as the default.
void setUpdateProgramFile(const QString &path)
{
    g_programFile = path;
}

// Puts NV before the last suffix: "/x/prog.exe" becomes "/x/progNV.exe" and "/x/prog" becomes
// "/x/progNV". completeBaseName keeps the earlier dots, so "a.b.exe" gives "a.bNV.exe".
QString NewVersionFile(const QString &programFile)
{
    const QFileInfo info(programFile);
    const QString suffix = info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("NV")
                               + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

TUpdateResult DownloadNewVersion(const QString &programFile, qint64 maxSize, const THttpDownloadLimits &limits,
                                 TProgressWatch *watch)
{
    const QByteArray publicKey = DecodeUpdatePublicKey(UpdatePublicKey());
    // Without a usable key, nothing is downloaded at all.
    if (publicKey.isEmpty())
        return TUpdateResult::NoKey;

    // Beside its target, so that it is put in place by a rename; removed unless it is.
    const QString newFile = NewVersionFile(programFile);
    // The temporary file is deleted on every early return; only setAutoRemove(false), after the
    // rename succeeds, keeps the result.
    QTemporaryFile part(newFile + QStringLiteral(".XXXXXX"));
    if (!part.open())
        return TUpdateResult::WriteFailed;

    // A client of the command's own, not one of the data modules; the signature is a
    // small answer like any other.
    THttpClient client(QString::fromLatin1(MainUserAgent));
    THttpResponse program;
    {
        // The scope applies the download limits and maxSize to this GET only. Its closing brace
        // comes before the signature request.
        const THttpDownloadScope scope(client, limits, maxSize, watch);
        if (watch)
            watch->stage(SystemOptions.SystemLanguage == slBG ? QStringLiteral("Изтегляне на новата версия...")
                                                              : QStringLiteral("Downloading the new version..."));
        try {
            program = client.getInto(EncodeURL(NewVersionURL()), part);
        } catch (const std::exception &e) {
            program.error = QString::fromLocal8Bit(e.what());
        }
    }
    // A stop is checked first, so a stopped download is never reported as a write or download
    // failure.
    if (program.stopped)
        return TUpdateResult::Stopped;
    // The flush pushes buffered bytes into the file, so the size check and the mapping below cover
    // every byte received.
    if (program.writeFailed || !part.flush())
        return TUpdateResult::WriteFailed;
    // An error page, an empty answer or a part of one is never taken for a program.
    if (!program.ok() || part.size() == 0)
        return TUpdateResult::DownloadFailed;
    // The signature is a small answer: the client's own limits, and the same stall bound.
    client.StallTimeoutMs = limits.StallTimeoutMs;
    client.StallMinBytes = 1;
    client.Watch = watch;
    const THttpResponse signature = download(client, NewVersionSignatureURL());
    if (signature.stopped)
        return TUpdateResult::Stopped;
    // A signature that cannot be fetched counts as a bad signature, so the program is not
    // installed without one.
    if (!signature.ok())
        return TUpdateResult::BadSignature;
    // Read through a mapping: the pages are the file's, not the program's own memory.
    const qint64 size = part.size();
    // The size is above zero here, because empty downloads were rejected above; a null mapping is
    // treated as a write failure.
    uchar *bytes = part.map(0, size);
    if (!bytes)
        return TUpdateResult::WriteFailed;
    // fromRawData wraps the mapped pages without copying them, so the array lives only for this
    // call, before unmap.
    const bool valid = VerifyEd25519Signature(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), size),
                                              decodeSignature(signature.body), publicKey);
    part.unmap(bytes);
    if (!valid)
        return TUpdateResult::BadSignature;

    // The new file takes the old program's permissions plus owner read, write and execute. For a
    // missing programFile the permissions are empty, and only these bits remain.
    QFile::Permissions permissions = QFile::permissions(programFile);
    permissions |= QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ExeUser;
    const QString partName = part.fileName();
    if (!part.setPermissions(permissions))
        return TUpdateResult::WriteFailed;
    part.close();
    // After a successful rename the temporary name no longer exists, and autoRemove is turned off
    // so the destructor leaves the NV file alone.
    if (!replaceFile(partName, newFile))
        return TUpdateResult::WriteFailed;
    part.setAutoRemove(false);
    return TUpdateResult::Downloaded;
}

TUpdateResult InstallAndStartNewVersion(const QString &programFile)
{
    const QString newFile = NewVersionFile(programFile);
    const QString backup = backupFile(programFile);

    // The old program stays reachable under the backup name until the new one runs.
    QFile::remove(backup);
    // The backup is a hard link when possible and a copy otherwise. Only when both fail is the
    // downloaded file removed and WriteFailed returned; a missing program skips the backup.
    if (QFile::exists(programFile)
        && ::link(QFile::encodeName(programFile).constData(), QFile::encodeName(backup).constData()) != 0
        && !QFile::copy(programFile, backup)) {
        QFile::remove(newFile);
        return TUpdateResult::WriteFailed;
    }
    // The new file replaces the program in one step. If that fails, the new file and the backup
    // are removed and the old program stays in place.
    if (!replaceFile(newFile, programFile)) {
        QFile::remove(newFile);
        QFile::remove(backup);
        return TUpdateResult::WriteFailed;
    }
    // When the launch fails, the backup, if it exists, is renamed back over the program.
    if (!shellLauncher().runCommand(programFile, QString())) {
        if (QFile::exists(backup))
            replaceFile(backup, programFile);
        return TUpdateResult::StartFailed;
    }
    QFile::remove(backup);
    return TUpdateResult::Started;
}

TUpdateResult UpdateProgram(const QString &programFile, qint64 maxSize, const THttpDownloadLimits &limits,
                            TProgressWatch *watch)
{
    TUpdateResult result = DownloadNewVersion(programFile, maxSize, limits, watch);
    if (result == TUpdateResult::Downloaded)
        result = InstallAndStartNewVersion(programFile);
    // Downloaded never reaches this test, because install replaces it, so every failure shows its
    // text.
    if (result != TUpdateResult::Started && result != TUpdateResult::Stopped)
        ShowSysMessage(UpdateResultText(result));
    return result;
}

QString UpdateResultText(TUpdateResult result)
{
    const bool bg = SystemOptions.SystemLanguage == slBG;
    // Every enumerator has a case and there is no default; the final return covers a value outside
    // the enum.
    switch (result) {
    case TUpdateResult::Downloaded:
    case TUpdateResult::Started:
    case TUpdateResult::Stopped:
        return QString();
    case TUpdateResult::DownloadFailed:
        return bg ? QStringLiteral("Новата версия на софтуера не може да бъде изтеглена. Софтуерът не е променен.")
                  : QStringLiteral("The new version of the software cannot be downloaded. The software was not changed.");
    case TUpdateResult::NoKey:
        return bg ? QStringLiteral("Липсва ключ за проверка на подписа на новата версия (настройка update_public_key). "
                                   "Софтуерът не е променен.")
                  : QStringLiteral("There is no key to check the signature of the new version (setting "
                                   "update_public_key). The software was not changed.");
    case TUpdateResult::BadSignature:
        return bg ? QStringLiteral("Подписът на изтеглената версия липсва или е невалиден. Софтуерът не е променен.")
                  : QStringLiteral("The signature of the downloaded version is missing or not valid. The software was "
                                   "not changed.");
    case TUpdateResult::WriteFailed:
        return bg ? QStringLiteral("Новата версия не може да бъде записана в папката на софтуера. Софтуерът не е променен.")
                  : QStringLiteral("The new version cannot be written to the software's folder. The software was not "
                                   "changed.");
    case TUpdateResult::StartFailed:
        return bg ? QStringLiteral("Новата версия не може да бъде стартирана. Старата версия е възстановена.")
                  : QStringLiteral("The new version cannot be started. The old version was restored.");
    }
    return QString();
}
