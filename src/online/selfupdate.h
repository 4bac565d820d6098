#pragma once
// Replacing the running program with the newest version from the product site.
//
// The new program is downloaded together with its Ed25519 signature and is written
// only when the signature verifies against the public key of the setting
// "update_public_key" (Base64 of the 32 key bytes); without a key or a valid signature
// nothing is written. It is installed next to the running program under the name with
// "NV" ("zentavorNV"), made executable and renamed over the program file in one step;
// the old program is kept as "<program>.old" until the new one has started, and put
// back when the new one cannot start.
#include <QByteArray>
#include <QString>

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
    DownloadFailed, // no answer, an error status or an empty program
    NoKey,          // no usable public key in the settings
    BadSignature,   // signature missing or not valid
    WriteFailed,    // the program's folder cannot be written
    StartFailed,    // the new program did not start; the old one is back
};

// Downloads the new program and its signature and, when the signature verifies, writes
// it to NewVersionFile(programFile) (result Downloaded). Nothing is written otherwise.
TUpdateResult DownloadNewVersion(const QString &programFile);
// Puts the downloaded new version in place of programFile (backup kept) and starts it;
// on a failed start the old program is put back.
TUpdateResult InstallAndStartNewVersion(const QString &programFile);
// Both steps; every result but Started is shown to the user.
TUpdateResult UpdateProgram(const QString &programFile);

// The message for a result (empty for Downloaded and Started), in the interface language.
QString UpdateResultText(TUpdateResult result);
