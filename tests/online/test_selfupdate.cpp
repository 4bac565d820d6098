/*
 * Exercises the self-update: UpdateProgram fetches a program and its Ed25519 signature from a fake
 * HTTP server, checks the signature against the key in OnlineEndpoints, and only then replaces the
 * program file and starts it through the recording launcher. Each test builds a Shop, which writes
 * the old program, points the update endpoint at the fake server, installs a freshly made key and
 * serves a correctly signed new program. A test then swaps the handler or the settings so that one
 * step fails. Results are read back from the folder's files, the launcher's record, the message
 * sink and the server's request count.
 */
#include "app/application.h"
#include "foundation/http.h"
#include "foundation/options.h"
#include "online/onlinesettings.h"
#include "online/selfupdate.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"
#include "support/peakmemory.h"
#include "support/progressstopper.h"
#include "support/recordinglauncher.h"
#include "support/recordingsink.h"
#include "support/controls.h"
#include "support/tempdatafolder.h"
#include "workspace/frmdocument.h"

#include <QDir>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>

namespace {

// Path the update endpoint is set to; the fake server answers 404 for any other path.
const QString UpdatePath = QStringLiteral("/php/download-new-version.php");
// The two versions have different contents, so reading the program file back tells which one it
// holds.
const QByteArray OldProgram = "#!/bin/sh\necho old\n";
const QByteArray NewProgram = "#!/bin/sh\necho new version\n";

// An Ed25519 key pair made for one test.
class SigningKey {
public:
    // The pair is generated with OpenSSL's EVP keygen; any failure stops the test run through
    // qFatal rather than leaving a null key behind.
    SigningKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY *key = nullptr;
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1)
            qFatal("cannot make an Ed25519 key");
        // m_key takes ownership here, so EVP_PKEY_free runs when the SigningKey goes away.
        m_key.reset(key);
    }
    QByteArray publicKey() const
    {
        // An Ed25519 public key is 32 raw bytes; Shop Base64-encodes them into the settings.
        QByteArray raw(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // Ed25519 signatures are 64 bytes, and EVP_DigestSign signs the whole message in one call
        // with no separate digest, hence the null digest type in the init.
        QByteArray signature(64, '\0');
        size_t size = 64;
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                              reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                != 1)
            qFatal("cannot sign");
        return signature;
    }

private:
    // Starts empty with its deleter set, because a unique_ptr with a function-pointer deleter
    // needs one; it also makes SigningKey non-copyable.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
};

// A program folder with an old program, the update service on a fake server, and the
// settings' key set to the key the service signs with.
struct Shop {
    // Members are built before this body runs, so key and server already exist when their public
    // key and URL are used.
    Shop()
    {
        programFile = folder.filePath("zentavor");
        folder.write("zentavor", OldProgram);
        // The old program starts executable; signedVersionReplacesAndStarts checks that the
        // replacement is executable too.
        QFile::setPermissions(programFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ReadGroup | QFile::ExeGroup);
        setUpdateProgramFile(programFile);
        setEndpointURL(QStringLiteral("update"), server.url(UpdatePath));
        OnlineEndpoints.UpdatePublicKey = QString::fromLatin1(key.publicKey().toBase64());
        // Default service: the new program with its Base64 signature; a test calls serve again to
        // change either.
        serve(NewProgram, key.sign(NewProgram).toBase64());
    }
    // Undoes the three global settings the constructor changed, so no test sees another test's
    // program file, endpoint or key.
    ~Shop()
    {
        setUpdateProgramFile(QString());
        clearEndpointURLs();
        OnlineEndpoints = TOnlineEndpoints();
    }
    // The program and the signature the service hands out; an empty signature is a 404.
    void serve(const QByteArray &program, const QByteArray &signature, int programStatus = 200)
    {
        // Captures by value, so the handler keeps its own copies of program and signature after
        // serve returns.
        server.handler = [=](const FakeHttpRequest &r) {
            if (r.path != UpdatePath)
                return FakeHttpResponse::withStatus(404);
            // A request with signature=1 in its query asks for the signature; any other request on
            // the path gets the program.
            if (r.queryItem(QStringLiteral("signature")) == QLatin1String("1"))
                return signature.isEmpty() ? FakeHttpResponse::withStatus(404) : FakeHttpResponse::text(signature);
            // programStatus lets a test serve a correctly signed body under an error status.
            FakeHttpResponse answer = FakeHttpResponse::withStatus(programStatus, program);
            answer.contentType = "application/octet-stream";
            return answer;
        };
    }
    // Hidden files are listed too, so a leftover temporary or backup file cannot escape the
    // one-file checks.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    TempDataFolder folder;
    FakeHttpServer server;
    RecordingMessageSink sink;
    RecordingLauncher launcher;
    SigningKey key;
    QString programFile;
};

// Records the start like its base but reports failure, which drives the StartFailed path.
class FailingLauncher : public RecordingLauncher {
public:
    bool runCommand(const QString &fileName, const QString &params) override
    {
        RecordingLauncher::runCommand(fileName, params);
        return false;
    }
};

} // namespace

// Each slot below runs as a separate QtTest case; a slot ending in _data supplies the rows for the
// slot of the same name.
class TestSelfUpdate : public QObject {
    Q_OBJECT
private slots:
    // The verification is real Ed25519: the first test vector of RFC 8032.
    void verifiesTheReferenceVector()
    {
        const QByteArray key = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
        const QByteArray signature = QByteArray::fromHex(
            "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46b"
            "d25bf5f0595bbe24655141438e7a100b");
        // An empty message with the reference signature must verify; a changed message, a changed
        // signature or a shortened signature must not.
        QVERIFY(VerifyEd25519Signature(QByteArray(), signature, key));
        QVERIFY(!VerifyEd25519Signature(QByteArray("x"), signature, key));
        QByteArray other = signature;
        // Flips the lowest bit of byte 10 of the signature.
        other[10] = char(other[10] ^ 1);
        QVERIFY(!VerifyEd25519Signature(QByteArray(), other, key));
        QVERIFY(!VerifyEd25519Signature(QByteArray(), signature.left(63), key));
        QCOMPARE(DecodeUpdatePublicKey(QString::fromLatin1(key.toBase64())), key);
        // DecodeUpdatePublicKey returns an empty array both for text that is not Base64 and for a
        // key of the wrong length, here 31 bytes instead of 32.
        QCOMPARE(DecodeUpdatePublicKey(QStringLiteral("not base64!")), QByteArray());
        QCOMPARE(DecodeUpdatePublicKey(QString::fromLatin1(key.left(31).toBase64())), QByteArray());
    }

    void newVersionFileSitsBesideTheProgram()
    {
        // A path without an extension gets NV appended; with .exe the NV goes before the
        // extension, so the file stays in the same folder with the same suffix.
        QCOMPARE(NewVersionFile("/opt/zv/zentavor"), QString("/opt/zv/zentavorNV"));
        QCOMPARE(NewVersionFile("C:/Zentavor/Zentavor.exe"), QString("C:/Zentavor/ZentavorNV.exe"));
    }

    // A signed program replaces the running one in place, executable, and is started;
    // no download, backup or script is left beside it.
    void signedVersionReplacesAndStarts_data()
    {
        // Both a Base64 and a raw 64-byte signature from the service must be accepted.
        QTest::addColumn<bool>("rawSignature");
        QTest::addRow("Base64 signature") << false;
        QTest::addRow("raw signature") << true;
    }
    void signedVersionReplacesAndStarts()
    {
        QFETCH(bool, rawSignature);
        Shop s;
        if (rawSignature)
            s.serve(NewProgram, s.key.sign(NewProgram));
        // A stale file under the new-version name must be overwritten and then removed, as the
        // files() check shows.
        s.folder.write("zentavorNV", "an older unfinished download");
        QCOMPARE(int(UpdateProgram(s.programFile)), int(TUpdateResult::Started));
        QCOMPARE(s.folder.read("zentavor"), NewProgram);
        QVERIFY(QFile::permissions(s.programFile) & QFile::ExeOwner);
        // Exactly one launch is recorded: the program path followed by "|" and nothing more.
        QCOMPARE(s.launcher.started, QStringList{s.programFile + "|"});
        QCOMPARE(s.files(), QStringList{"zentavor"});
        QVERIFY(s.sink.messages.isEmpty());
        // One request for the signature and one for the program.
        QCOMPARE(s.server.requestCount(), 2);
    }

    // Without a key, a valid signature or a program, nothing changes and the user is told.
    void unverifiedVersionChangesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        const QString badSignature = QStringLiteral("Подписът на изтеглената версия липсва или е невалиден. "
                                                    "Софтуерът не е променен.");
        // The first four rows share one result and one message, because they differ only in what
        // is wrong with the signature.
        const int bad = int(TUpdateResult::BadSignature);
        QTest::addRow("signature of other bytes") << "other bytes" << bad << badSignature;
        QTest::addRow("signature missing") << "no signature" << bad << badSignature;
        QTest::addRow("signature not Base64") << "garbage signature" << bad << badSignature;
        QTest::addRow("signed by another key") << "other key" << bad << badSignature;
        QTest::addRow("no key in the settings")
            << "no key" << int(TUpdateResult::NoKey)
            << QStringLiteral("Липсва ключ за проверка на подписа на новата версия (настройка update_public_key). "
                              "Софтуерът не е променен.");
        const QString noDownload = QStringLiteral("Новата версия на софтуера не може да бъде изтеглена. "
                                                  "Софтуерът не е променен.");
        QTest::addRow("program 404") << "404" << int(TUpdateResult::DownloadFailed) << noDownload;
        QTest::addRow("empty program") << "empty" << int(TUpdateResult::DownloadFailed) << noDownload;
        QTest::addRow("server gone") << "refused" << int(TUpdateResult::DownloadFailed) << noDownload;
    }
    void unverifiedVersionChangesNothing()
    {
        QFETCH(QString, what);
        QFETCH(int, result);
        QFETCH(QString, message);
        Shop s;
        // Each row breaks one thing in an otherwise valid Shop.
        if (what == "other bytes")
            s.serve(NewProgram, s.key.sign("something else").toBase64());
        else if (what == "no signature")
            s.serve(NewProgram, QByteArray());
        else if (what == "garbage signature")
            s.serve(NewProgram, "%%% not a signature %%%");
        else if (what == "other key")
            s.serve(NewProgram, SigningKey().sign(NewProgram).toBase64());
        else if (what == "no key")
            OnlineEndpoints.UpdatePublicKey.clear();
        else if (what == "404")
            s.serve("Not Found", s.key.sign("Not Found").toBase64(), 404);
        else if (what == "empty")
            s.serve(QByteArray(), s.key.sign(QByteArray()).toBase64());
        else if (what == "refused")
            s.server.close();
        QCOMPARE(int(UpdateProgram(s.programFile)), result);
        QCOMPARE(s.folder.read("zentavor"), OldProgram);
        QCOMPARE(s.files(), QStringList{"zentavor"});
        QVERIFY(s.launcher.started.isEmpty());
        QCOMPARE(s.sink.messages, QStringList{message});
        // Without a key, the update gives up before any request reaches the server.
        if (what == "no key")
            QCOMPARE(s.server.requestCount(), 0);
    }

    // A program without end, one that unpacks past the limit as it arrives, and one cut
    // off: the download stops while the memory of the process grows by a few MB at most,
    // the old program stays, nothing is left beside it and the user is told.
    //
    // A server that goes silent after its head, or drips its answer a byte every half
    // second, is let go after one stall period (a second here), not after the whole
    // download's limit.
    void downloadsPastTheLimitStayInMemory_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addRow("without end") << "endless";
        QTest::addRow("deflate bomb") << "encoded";
        QTest::addRow("cut off") << "cut";
        QTest::addRow("silent after its head") << "silent";
        QTest::addRow("silent before its head") << "mute";
        QTest::addRow("a byte every half second") << "drip";
    }
    void downloadsPastTheLimitStayInMemory()
    {
        QFETCH(QString, answer);
        // Small enough to run quickly, large enough that holding the answer would show.
        const qint64 limit = qint64(64) << 20;
        Shop s;
        FakeHttpResponse program = FakeHttpResponse::withStatus(200, NewProgram);
        program.contentType = "application/octet-stream";
        THttpDownloadLimits limits;
        if (answer == "endless") {
            hugeanswers::makeEndless(program);
        } else if (answer == "encoded") {
            // The bomb unpacks to 256 << 20 bytes, 256 MiB, which is four times the 64 MiB limit.
            hugeanswers::makeDeflateBomb(program, qint64(256) << 20);
        } else if (answer == "cut") {
            // Announces 1000 bytes more than the body holds.
            program.announcedLength = NewProgram.size() + 1000;
        } else {
            // The remaining three rows test stalls, so the stall period drops to one second.
            limits.StallTimeoutMs = 1000;
            if (answer == "mute") {
                // Holds back the head for 120 000 ms, two minutes, far past the one-second stall
                // period.
                program.delayMs = 120000;
            } else {
                program.body.clear();
                // With 1 000 000 bytes announced and none sent, only the client giving up can end
                // the answer.
                program.announcedLength = 1000000;
                program.holdOpen = answer == "silent";
                if (answer == "drip") {
                    // One "x" every 500 ms would take 500 000 seconds to reach the announced
                    // length, so only the stall handling can end it in time.
                    program.stream = [](qint64) { return QByteArray("x"); };
                    program.streamIntervalMs = 500;
                }
            }
        }
        // The same answer goes to every request, the signature request included, so the test
        // expects a single request to end the update.
        s.server.handler = [program](const FakeHttpRequest &) { return program; };
        // Starts from a value the test does not expect, so a call that never assigns result fails
        // the check.
        TUpdateResult result = TUpdateResult::Started;
        QElapsedTimer clock;
        clock.start();
        const qint64 growth = peakmemory::peakGrowth([&] { result = UpdateProgram(s.programFile, limit, limits); });
        // Only the stall rows are timed; 15 000 ms leaves room for the one-second stall plus
        // setup.
        if (limits.StallTimeoutMs == 1000)
            QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(int(result), int(TUpdateResult::DownloadFailed));
        QCOMPARE(s.server.requestCount(), 1);
        QCOMPARE(s.folder.read("zentavor"), OldProgram);
        QCOMPARE(s.files(), QStringList{"zentavor"});
        QVERIFY(s.launcher.started.isEmpty());
        QCOMPARE(s.sink.messages,
                 QStringList{"Новата версия на софтуера не може да бъде изтеглена. Софтуерът не е променен."});
        qInfo("peak growth of the process: %lld KiB", growth / 1024);
        // The bound, 16 << 20 bytes or 16 MiB, is a quarter of the limit; it is checked only where
        // peakmemory reports its figure as meaningful.
        if (peakmemory::meaningful())
            QVERIFY2(growth >= 0 && growth < (qint64(16) << 20),
                     qPrintable(QStringLiteral("the process grew by %1 KiB").arg(growth / 1024)));
    }

    // A new version that does not start gives the old program back.
    void failedStartRestoresTheOldProgram()
    {
        Shop s;
        // Declared after the Shop's launcher, and the checks expect this one to record the start.
        FailingLauncher failing;
        QCOMPARE(int(UpdateProgram(s.programFile)), int(TUpdateResult::StartFailed));
        QCOMPARE(failing.started, QStringList{s.programFile + "|"});
        // After the failed start, the old contents are back under the program name and no
        // new-version file remains.
        QCOMPARE(s.folder.read("zentavor"), OldProgram);
        QCOMPARE(s.files(), QStringList{"zentavor"});
        QCOMPARE(s.sink.messages,
                 QStringList{"Новата версия не може да бъде стартирана. Старата версия е възстановена."});
    }

    // The menu command asks first; "Не" downloads nothing, "Да" updates.
    void menuCommandAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addRow("no") << int(mrNo);
        QTest::addRow("yes") << int(mrYes);
    }
    void menuCommandAsksFirst()
    {
        QFETCH(int, answer);
        Shop s;
        TfrmDocument window;
        // Drops any messages recorded while the window was being built, so the final check sees
        // only the command's own messages.
        s.sink.messages.clear();
        // The sink answers the confirmation question with this row's button.
        s.sink.answers = {answer};
        control<QAction>(&window, QStringLiteral("miUpdate"))->trigger();
        QCOMPARE(s.sink.questions,
                 QStringList{"Сигурни ли сте, че желаете да изтеглите последната версия на софтуера?"});
        // Any busy cursor set during the command must be restored on both paths.
        QVERIFY(!QApplication::overrideCursor());
        if (answer == mrNo) {
            QCOMPARE(s.server.requestCount(), 0);
            QCOMPARE(s.folder.read("zentavor"), OldProgram);
            QVERIFY(s.launcher.started.isEmpty());
        } else {
            QCOMPARE(s.folder.read("zentavor"), NewProgram);
            QCOMPARE(s.launcher.started, QStringList{s.programFile + "|"});
        }
        QVERIFY(s.sink.messages.isEmpty());
    }

    // The download shows a window that stops it. A server that sends its head and then
    // nothing would hold the command for a stall period; the window takes the click on
    // "Спиране" meanwhile, and the command ends at once, changing and saying nothing.
    void menuCommandCanBeStopped()
    {
        Shop s;
        FakeHttpResponse silent = FakeHttpResponse::withStatus(200);
        silent.contentType = "application/octet-stream";
        // The head announces 1 000 000 bytes; then no body follows while the connection stays
        // open.
        silent.announcedLength = 1000000;
        silent.holdOpen = true;
        s.server.handler = [silent](const FakeHttpRequest &) { return silent; };
        TfrmDocument window;
        s.sink.messages.clear();
        s.sink.answers = {mrYes};
        // Created before trigger runs, because trigger returns only once the command has ended.
        ProgressStopper stopper(QStringLiteral("Изтегляне на новата версия"));
        QElapsedTimer clock;
        clock.start();
        control<QAction>(&window, QStringLiteral("miUpdate"))->trigger();
        QVERIFY(stopper.clicked());
        // Well inside the stall period of 30 s: the click ended it.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(s.server.requestCount(), 1);
        QCOMPARE(s.folder.read("zentavor"), OldProgram);
        QCOMPARE(s.files(), QStringList{"zentavor"});
        QVERIFY(s.launcher.started.isEmpty());
        // Stopping is not reported as a failure: no message is shown at all.
        QVERIFY(s.sink.messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }
};

int main(int argc, char **argv)
{
    // The program's own TApplication is built, not a plain Qt application, before the tests run.
    TApplication app(argc, argv);
    TestSelfUpdate t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_selfupdate.moc"
