#pragma once
// Replacing the running program with the newest version from the product site.
//
// The new program is downloaded, as it arrives, to a temporary file beside the program,
// so the download takes a few pieces of memory whatever the answer brings; it is kept
// only when it came whole and its Ed25519 signature verifies against the public key of
// the setting "update_public_key" (Base64 of the 32 key bytes); without a key or a valid
// signature nothing stays. It is installed next to the running program under the name with
// "NV" ("zentavorNV"), made executable and renamed over the program file in one step;
// the old program is kept as "<program>.old" until the new one has started, and put
// back when the new one cannot start.
#include "foundation/http.h"

#include <QByteArray>
#include <QString>

class TProgressWatch;

// The largest new program downloaded. The program is one file of a few MB beside the
// system's Qt libraries, some 30 to 40 MB when Qt and its other libraries are linked
// into it; 64 MiB leaves room for that and for growth.
inline constexpr qint64 MaxNewVersionSize = qint64(64) << 20;

// The new program (an endpoint named "update") and its detached signature.
QString NewVersionURL();
QString NewVersionSignatureURL();

// The public key of the setting: 32 bytes, or empty when the text is not the Base64 of
// 32 bytes.
QByteArray DecodeUpdatePublicKey(const QString &text);
// True when signature (64 bytes) is a valid Ed25519 signature of data by publicKey.
bool VerifyEd25519Signature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// The program file that the update replaces: this program's own file unless a test set
// another one (an empty path puts the program's own back).
QString UpdateProgramFile();
void setUpdateProgramFile(const QString &path);
// "<folder>/<name>NV<suffix>": where the download is written before it is installed.
QString NewVersionFile(const QString &programFile);

enum class TUpdateResult {
    Downloaded,     // the signed new version waits next to the program
    Started,        // installed and started; the program should end now
    DownloadFailed, // no answer, an error status, an empty program, cut off or too large
    NoKey,          // no usable public key in the settings
    BadSignature,   // signature missing or not valid
    WriteFailed,    // the program's folder cannot be written
    StartFailed,    // the new program did not start; the old one is back
    Stopped,        // the user stopped the download; nothing changed
};

// Downloads the new program and its signature and, when the signature verifies, writes
// it to NewVersionFile(programFile) (result Downloaded). Nothing is left otherwise. A
// program larger than maxSize is not taken; a download that takes longer than the
// limits allow, or stalls, fails. The watch, when given, follows the download and may
// stop it.
TUpdateResult DownloadNewVersion(const QString &programFile, qint64 maxSize = MaxNewVersionSize,
                                 const THttpDownloadLimits &limits = {}, TProgressWatch *watch = nullptr);
// Puts the downloaded new version in place of programFile (backup kept) and starts it;
// on a failed start the old program is put back.
TUpdateResult InstallAndStartNewVersion(const QString &programFile);
// Both steps; every result but Started and Stopped is shown to the user.
TUpdateResult UpdateProgram(const QString &programFile, qint64 maxSize = MaxNewVersionSize,
                            const THttpDownloadLimits &limits = {}, TProgressWatch *watch = nullptr);

// The message for a result (empty for Downloaded, Started and Stopped), in the interface
// language.
QString UpdateResultText(TUpdateResult result);
