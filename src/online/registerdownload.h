#pragma once
// Downloading the company register "brisol.dat" from the maker's web service as a zip
// archive: in the background once at start when the file is missing, and on request
// from the menu.
//
// Only the register file is taken from the archive (matched by its base name, wherever
// it stands in the archive); every other entry is ignored, so an archive can never
// write outside the data folder or over the settings, the client list or the program.
// The archive is written, as it arrives, to a temporary file in the data folder that is
// removed afterwards, so the download takes a few pieces of memory whatever the answer
// brings; the register is unpacked piece by piece to a temporary file and renamed over
// "brisol.dat" once it is complete, its checksum is right and it is a register (every line
// a company record the lookup can read): a lookup never reads half a file, and a cut-off
// answer, a damaged archive or a file that is no register leaves the old register as it
// was.
#include "document/cipher.h"
#include "document/companyregister.h"
#include "foundation/http.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

// The largest archive downloaded is about the largest register (MaxCompanyRegisterSize),
// within a download's time limits (THttpDownloadLimits): an answer without end stops after
// a bounded time and disk space, a silent or dripping one after a stall period.

class TProgressWatch;
// Says how far an installation got: bytes of the register unpacked and checked, of its
// size in the archive's directory (0 when that says nothing).
using TInstallProgress = std::function<void(qint64 done, qint64 total)>;

// The register service: its address (an endpoint named "register") and the query of the
// background download.
QString CompanyRegisterURL();
inline constexpr char BackgroundRegisterQuery[] = "zentavor=1&user_version=3.15";
// The archive of the Windows TLS library files, offered after a failed download.
QString TLSLibraryDownloadURL();

enum class TRegisterInstall {
    Installed,    // "brisol.dat" replaced
    NoRegister,   // the archive holds no "brisol.dat"
    Damaged,      // not a zip archive, truncated, or a checksum error
    TooLarge,     // the register is larger than the limit
    NotARegister, // "brisol.dat" is empty, or a line of it is no company record
    WriteFailed,  // the folder cannot be written
    Stopped,      // the caller asked to stop
    // No whole answer: an error status, no connection, an answer cut off, larger than
    // the limit or one that could not be written to the folder.
    DownloadFailed,
};

// Installs the register held by a zip archive into Folder (with or without a trailing
// "/"). Nothing is changed unless the result is Installed. `stop` is asked between
// pieces of work; when it says true the installation ends with Stopped. The records are
// checked with `passPhrase`, the one the lookup deciphers them with. `progress`, when
// given, hears how far the check got after every piece.
TRegisterInstall InstallCompanyRegister(const QByteArray &zipArchive, const QString &Folder,
                                        qint64 maxSize = MaxCompanyRegisterSize,
                                        const std::function<bool()> &stop = {},
                                        const QByteArray &passPhrase = RegisterPassPhrase(),
                                        const TInstallProgress &progress = {});
// The same from an archive file, read piece by piece.
TRegisterInstall InstallCompanyRegisterFile(const QString &zipFile, const QString &Folder,
                                            qint64 maxSize = MaxCompanyRegisterSize,
                                            const std::function<bool()> &stop = {},
                                            const QByteArray &passPhrase = RegisterPassPhrase(),
                                            const TInstallProgress &progress = {});

// The download on request: GET of the register archive through `client` and its
// installation into Folder (with its trailing "/"). A GET that fails before an answer
// comes, or with an error status, shows the download error and opens the TLS-library
// archive in the browser; an answer cut off or larger than the limit, and an archive
// that cannot be installed, say why. True when the register was installed. `maxSize`
// bounds the archive and the register in it, `limits` the download's time. The watch,
// when given, follows the download and the check of the register on a thread of its
// own, and may stop either (then nothing is said and nothing changes); the window keeps
// its events meanwhile.
bool DownloadCompanyRegister(THttpClient &client, const QString &Folder, qint64 maxSize = MaxCompanyRegisterSize,
                             const THttpDownloadLimits &limits = {}, TProgressWatch *watch = nullptr);

// The background download's thread: a client of its own, no window, no message.
class TUpdateNAPCompaniesThread : public QThread {
    Q_OBJECT
public:
    explicit TUpdateNAPCompaniesThread(QObject *parent = nullptr) : QThread(parent) {}
    QString FDataPath;
    // The largest register taken (and archive downloaded), and the download's time.
    qint64 FMaxSize = MaxCompanyRegisterSize;
    THttpDownloadLimits FLimits;
    // The pass phrase the records are checked with, taken on the main thread.
    QByteArray FPassPhrase = RegisterPassPhrase();
    // How the last run ended (read after the thread has finished).
    TRegisterInstall result() const { return m_result; }
    bool downloaded() const { return m_downloaded; }
    // Why nothing was installed, as a line for the log; empty when it was, or when the
    // download was stopped.
    QString failure() const { return m_failure; }

protected:
    void run() override;

private:
    TRegisterInstall m_result = TRegisterInstall::Stopped;
    bool m_downloaded = false;
    QString m_failure;
};

// Owner of the background download; lives on the main thread.
class TUpdateFromNAP : public QObject {
    Q_OBJECT
public:
    TUpdateFromNAP() = default;
    // Stops a running download (it installs nothing more) and waits for its thread.
    ~TUpdateFromNAP() override;

    TUpdateNAPCompaniesThread *FUpdateThread = nullptr; // nullptr once it has ended
    QString FDataPath;

    void StartUpdate();
    // Why the ended download installed nothing (the thread's failure()).
    QString failure() const { return m_failure; }

signals:
    // Emitted on the main thread when the download's thread has ended.
    void finished(TRegisterInstall result);

private:
    void UpdateThreadTerminate();
    QString m_failure;
};

// Starts the background download into DataFolder (the main window's start-up asks for
// it when "brisol.dat" is missing). The caller owns the download; freeing it stops it.
// nullptr while the computer is offline.
std::unique_ptr<TUpdateFromNAP> StartNAPCompaniesUpdate(const QString &DataFolder);
