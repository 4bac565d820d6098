#include "app/application.h"
#include "document/cipher.h"
#include "foundation/http.h"
#include "foundation/identifiers.h"
#include "foundation/options.h"
#include "foundation/progresswatch.h"
#include "online/registerdownload.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"
#include "support/peakmemory.h"
#include "support/progressstopper.h"
#include "support/recordinglauncher.h"
#include "support/recordingsink.h"
#include "support/controls.h"
#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "workspace/frmdocument.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

using Entries = QList<QPair<QString, QByteArray>>;
Q_DECLARE_METATYPE(Entries)

namespace {

const QString RegisterPath = QStringLiteral("/php/update_nap_companies_zentavor_2020.php");
// One brisol.dat line: the identifier, "^" and the ciphered record in Base64.
QByteArray registerLine(const QByteArray &eik, const QString &record, const QByteArray &pass = RegisterPassPhrase())
{
    return eik + "^" + EncryptDataForTest("0123456789abcdef" + record.toUtf8(), pass).toBase64();
}

// A nine-digit identifier that passes its check, the n-th of a series.
QByteArray validEIK(int n)
{
    const QByteArray digits = QByteArray::number(10000000 + n);
    return digits + char('0' + EIKCheckDigit(QString::fromLatin1(digits)));
}

const QByteArray OldRegister = registerLine("121212121", "Стара фирма ООД^София^ул. Роза 1^^Иван^") + "\r\n";
const QByteArray NewRegister = registerLine("200000002", "Нова фирма ЕООД^София^^^Мария^") + "\r\n"
    + registerLine("300000003", "Друга фирма АД^Бургас^^BG300000003^Петър^") + "\r\n";
const QByteArray OldSettings = "{\"company\":{}}";

// A zip archive with the given entries (names stored as they stand), compressed.
QByteArray zipOf(const Entries &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot create a zip archive");
    for (const auto &[name, data] : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(data) != data.size())
            qFatal("cannot write a zip entry");
        file.close();
    }
    zip.close();
    return bytes;
}

// A zip archive whose "brisol.dat" unpacks to `size` bytes, as its directory says, or
// while the directory claims a few hundred.
QByteArray zipBomb(qint64 size, bool claimsLittle)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot create a zip archive");
    QuaZipFile file(&zip);
    QuaZipNewInfo info(QStringLiteral("brisol.dat"));
    info.uncompressedSize = claimsLittle ? 300 : ulong(size);
    const QByteArray data = hugeanswers::deflatedZeros(size, true);
    if (!file.open(QIODevice::WriteOnly, info, nullptr, 0x12345678, Z_DEFLATED, 9, true)
        || file.write(data) != data.size())
        qFatal("cannot write a zip entry");
    file.close();
    zip.close();
    return bytes;
}

QByteArray bigRegister()
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += registerLine(validEIK(i), QStringLiteral("Фирма %1^София^^^^").arg(i)) + "\r\n";
    return text;
}

// Every file under dir, as paths relative to it, sorted.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A data folder one level inside a temporary folder, so writes beside it can be seen.
struct Nest {
    Nest()
    {
        QDir(root.path()).mkdir(QStringLiteral("data"));
        data = root.filePath(QStringLiteral("data")) + QLatin1Char('/');
        write("brisol.dat", OldRegister);
        write("settings.json", OldSettings);
    }
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile f(data + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    QByteArray read(const char *name) const
    {
        QFile f(data + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir root;
    QString data;
};

const QString NotARegister = QStringLiteral("Изтегленият файл brisol.dat не е фирмен регистър: празен е или редовете "
                                            "му не са записи на фирми. Регистърът не е променен.");
const QString NotARegisterEN = QStringLiteral("The downloaded brisol.dat is not a company register: it is empty or its "
                                              "lines are not company records. The register was not changed.");

const QString DownloadError = QStringLiteral("Възникна грешка! Моля, разархивирайте файловете, които ще се изтеглят, "
                                             "след като затворите съобщението в папката на \"Зентавор\"!");

// The main window on a data folder, with the register service on a fake server.
struct Desk {
    Desk()
    {
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        setEndpointURL(QStringLiteral("tls-library"), QStringLiteral("https://tls.example/openssl-files.zip"));
        window = std::make_unique<TfrmDocument>();
        sink.messages.clear();
    }
    ~Desk() { clearEndpointURLs(); }
    void updateOnRequest() { control<QAction>(window.get(), QStringLiteral("miUpdateCompanyRegister"))->trigger(); }

    TempDataFolder folder;
    FakeHttpServer server;
    RecordingMessageSink sink;
    RecordingLauncher launcher;
    std::unique_ptr<TfrmDocument> window;
};

} // namespace

class TestRegisterDownload : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        clearEndpointURLs();
        setInternetProbe(nullptr);
    }

    // Only the register is taken from an archive, wherever it stands in it; nothing else
    // is written, inside the data folder or beside it.
    void onlyTheRegisterIsInstalled_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("registerAfter");

        const int installed = int(TRegisterInstall::Installed);
        const int none = int(TRegisterInstall::NoRegister);
        QTest::addRow("at the top") << Entries{{"brisol.dat", NewRegister}} << installed << NewRegister;
        QTest::addRow("nested in folders") << Entries{{"export/2024/brisol.dat", NewRegister}} << installed << NewRegister;
        QTest::addRow("Windows separators, upper case") << Entries{{"export\\BRISOL.DAT", NewRegister}} << installed
                                                        << NewRegister;
        QTest::addRow("beside hostile entries")
            << Entries{{"../evil", "x"}, {"/tmp/zv-absolute-evil", "x"}, {"settings.json", "{}"},
                       {"my_clients.txt", "x"}, {"zentavor", "x"}, {"dir/brisol.dat", NewRegister}}
            << installed << NewRegister;
        QTest::addRow("parent path to the register stays in the folder")
            << Entries{{"../brisol.dat", NewRegister}} << installed << NewRegister;
        QTest::addRow("no register, only hostile entries")
            << Entries{{"../evil", "x"}, {"/tmp/zv-absolute-evil", "x"}, {"settings.json", "{}"}} << none
            << OldRegister;
        QTest::addRow("a folder named like the register") << Entries{{"brisol.dat/", QByteArray()}} << none
                                                          << OldRegister;
    }
    void onlyTheRegisterIsInstalled()
    {
        QFETCH(Entries, entries);
        QFETCH(int, result);
        QFETCH(QByteArray, registerAfter);
        Nest nest;
        QCOMPARE(int(InstallCompanyRegister(zipOf(entries), nest.data)), result);
        QCOMPARE(nest.read("brisol.dat"), registerAfter);
        QCOMPARE(nest.read("settings.json"), OldSettings);
        QCOMPARE(filesUnder(nest.root.path()), (QStringList{"data/brisol.dat", "data/settings.json"}));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/zv-absolute-evil")));
    }

    // A damaged archive, or one whose register is too large, leaves the old register
    // byte for byte and no temporary file behind.
    void badArchiveKeepsTheOldRegister_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<int>("result");

        const QByteArray good = zipOf({{"brisol.dat", bigRegister()}});
        const int damaged = int(TRegisterInstall::Damaged);
        QTest::addRow("truncated") << good.left(good.size() / 2) << MaxCompanyRegisterSize << damaged;
        QTest::addRow("end cut off") << good.left(good.size() - 10) << MaxCompanyRegisterSize << damaged;
        QByteArray flipped = good;
        flipped[60] = char(flipped[60] ^ 0x55); // inside the compressed data
        QTest::addRow("compressed data changed") << flipped << MaxCompanyRegisterSize << damaged;
        QTest::addRow("empty body") << QByteArray() << MaxCompanyRegisterSize << damaged;
        QTest::addRow("archive without entries") << zipOf({}) << MaxCompanyRegisterSize << damaged;
        QTest::addRow("an error page") << QByteArray("<html>Not found</html>") << MaxCompanyRegisterSize << damaged;
        QTest::addRow("larger than the limit") << good << qint64(bigRegister().size() - 1)
                                               << int(TRegisterInstall::TooLarge);
    }
    void badArchiveKeepsTheOldRegister()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, maxSize);
        QFETCH(int, result);
        Nest nest;
        QCOMPARE(int(InstallCompanyRegister(archive, nest.data, maxSize)), result);
        QCOMPARE(nest.read("brisol.dat"), OldRegister);
        QCOMPARE(filesUnder(nest.root.path()), (QStringList{"data/brisol.dat", "data/settings.json"}));
    }

    void stopRequestLeavesTheOldRegister()
    {
        Nest nest;
        int asked = 0;
        const auto result = InstallCompanyRegister(zipOf({{"brisol.dat", bigRegister()}}), nest.data,
                                                   MaxCompanyRegisterSize, [&] { return ++asked > 2; });
        QCOMPARE(int(result), int(TRegisterInstall::Stopped));
        QCOMPARE(nest.read("brisol.dat"), OldRegister);
        QCOMPARE(filesUnder(nest.root.path()), (QStringList{"data/brisol.dat", "data/settings.json"}));
    }

    // The menu command: one GET without a query, the register installed, the thanks in
    // the interface language; a leftover archive of an older version is removed.
    void onRequestInstallsAndThanks_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("thanks");
        QTest::addRow("Bulgarian") << int(slBG)
                                   << QStringLiteral("Информацията е обновена! Участвайте в развитието на фирмения "
                                                     "регистър и спестете време при издаване на фактури!");
        QTest::addRow("English") << int(slEN) << QStringLiteral("The information has been updated!");
    }
    void onRequestInstallsAndThanks()
    {
        QFETCH(int, language);
        QFETCH(QString, thanks);
        Desk d;
        SystemOptions.SystemLanguage = TSystemLanguage(language);
        d.folder.write("company_register.zip", "left over");
        FakeHttpResponse archive = FakeHttpResponse::withStatus(200, zipOf({{"NAP/brisol.dat", NewRegister}}));
        archive.contentType = "application/zip";
        d.server.on("GET", RegisterPath, archive);
        d.updateOnRequest();
        QCOMPARE(d.server.requestCount(), 1);
        QCOMPARE(d.server.lastRequest().query, QByteArray());
        QCOMPARE(d.folder.read("brisol.dat"), NewRegister);
        // Readable like any file the program writes (not only by its owner).
        QVERIFY(QFile::permissions(d.folder.filePath("brisol.dat")) & QFile::ReadGroup);
        QCOMPARE(d.sink.messages, QStringList{thanks});
        QVERIFY(d.launcher.urls.isEmpty());
        QVERIFY(!QFile::exists(d.folder.filePath("company_register.zip")));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A failed GET gives the download error in both languages and opens the TLS-library
    // archive; nothing is left in the folder.
    void onRequestFailedDownload_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("refused");
        QTest::addRow("404, Bulgarian") << int(slBG) << false;
        QTest::addRow("404, English") << int(slEN) << false;
        QTest::addRow("refused") << int(slBG) << true;
    }
    void onRequestFailedDownload()
    {
        QFETCH(int, language);
        QFETCH(bool, refused);
        Desk d;
        SystemOptions.SystemLanguage = TSystemLanguage(language);
        d.server.on("GET", RegisterPath, FakeHttpResponse::withStatus(404, "Not Found"));
        if (refused)
            d.server.close();
        d.updateOnRequest();
        QCOMPARE(d.sink.messages, QStringList{DownloadError});
        QCOMPARE(d.launcher.urls, QStringList{"https://tls.example/openssl-files.zip"});
        QCOMPARE(QDir(d.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QApplication::overrideCursor());
    }

    // An answer that is not a usable archive, or that is cut off, says so and keeps the
    // old register.
    void onRequestBadArchiveSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::addRow("empty body") << QByteArray() << qint64(-1) << int(slBG)
                                    << QStringLiteral("Изтегленият архив на фирмения регистър е повреден. "
                                                      "Регистърът не е променен.");
        QTest::addRow("no register, English") << zipOf({{"readme.txt", "x"}}) << qint64(-1) << int(slEN)
                                              << QStringLiteral("The downloaded archive does not hold the company "
                                                                "register brisol.dat. The register was not changed.");
        const QByteArray archive = zipOf({{"brisol.dat", NewRegister}});
        QTest::addRow("cut off, English") << archive << qint64(archive.size() + 100) << int(slEN)
                                          << QStringLiteral("The download of the company register was cut off "
                                                            "before its end. The register was not changed.");
    }
    void onRequestBadArchiveSaysWhy()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, announced);
        QFETCH(int, language);
        QFETCH(QString, message);
        Desk d;
        SystemOptions.SystemLanguage = TSystemLanguage(language);
        d.folder.write("brisol.dat", OldRegister);
        FakeHttpResponse reply = FakeHttpResponse::withStatus(200, body);
        reply.announcedLength = announced;
        d.server.on("GET", RegisterPath, reply);
        d.updateOnRequest();
        QCOMPARE(d.sink.messages, QStringList{message});
        QVERIFY(d.launcher.urls.isEmpty());
        QCOMPARE(d.folder.read("brisol.dat"), OldRegister);
        QCOMPARE(QDir(d.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"brisol.dat"});
    }

    // A download replaces the register only with a register: a whole archive whose
    // brisol.dat is empty, zeros, an archive itself or lines that are no records (or
    // records the lookup cannot decipher) leaves the old register byte for byte. Asked
    // for, it says why in the interface language and gives no thanks, and the next update
    // that brings a register installs it; at start it shows nothing and ends with the
    // reason for the log.
    void uselessRegisterKeepsTheOld_data()
    {
        QTest::addColumn<QByteArray>("brisol");
        QTest::addColumn<bool>("onRequest");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        const QByteArray zeros(1000, '\0');
        const QByteArray zip = zipOf({{"brisol.dat", NewRegister}});
        QTest::addRow("empty") << QByteArray() << true << int(slBG) << NotARegister;
        QTest::addRow("empty, English") << QByteArray() << true << int(slEN) << NotARegisterEN;
        QTest::addRow("1000 zero bytes") << zeros << true << int(slBG) << NotARegister;
        QTest::addRow("a zip file") << zip << true << int(slBG) << NotARegister;
        QTest::addRow("short lines that are no record") << QByteArray("1^\r\n").repeated(10000) << true << int(slBG)
                                                        << NotARegister;
        QTest::addRow("one line that is no record after records") << NewRegister + "1^\r\n" << true << int(slBG)
                                                                  << NotARegister;
        QTest::addRow("records of another pass phrase")
            << registerLine("200000002", "Нова фирма ЕООД^София^^^Мария^", "another phrase") + "\r\n" << true
            << int(slBG) << NotARegister;
        QTest::addRow("empty, at start") << QByteArray() << false << int(slBG) << QString();
        QTest::addRow("1000 zero bytes, at start") << zeros << false << int(slBG) << QString();
        QTest::addRow("a zip file, at start") << zip << false << int(slBG) << QString();
    }
    void uselessRegisterKeepsTheOld()
    {
        QFETCH(QByteArray, brisol);
        QFETCH(bool, onRequest);
        QFETCH(int, language);
        QFETCH(QString, message);
        FakeHttpResponse archive = FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", brisol}}));
        archive.contentType = "application/zip";
        if (onRequest) {
            Desk d;
            SystemOptions.SystemLanguage = TSystemLanguage(language);
            d.folder.write("brisol.dat", OldRegister);
            d.server.on("GET", RegisterPath, archive);
            d.updateOnRequest();
            QCOMPARE(d.server.requestCount(), 1);
            QCOMPARE(d.sink.messages, QStringList{message});
            QVERIFY(d.launcher.urls.isEmpty());
            QCOMPARE(d.folder.read("brisol.dat"), OldRegister);
            QCOMPARE(QDir(d.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"brisol.dat"});
            QVERIFY(!QApplication::overrideCursor());
            // The next update that brings a register installs it.
            d.server.on("GET", RegisterPath, FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", NewRegister}})));
            d.sink.messages.clear();
            d.updateOnRequest();
            QCOMPARE(d.sink.messages.size(), 1);
            QVERIFY(d.sink.messages.first().startsWith(language == slBG ? "Информацията е обновена!"
                                                                        : "The information has been updated!"));
            QCOMPARE(d.folder.read("brisol.dat"), NewRegister);
        } else {
            Nest nest;
            FakeHttpServer server;
            RecordingMessageSink sink;
            setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
            server.on("GET", RegisterPath, archive);
            TUpdateNAPCompaniesThread thread;
            thread.FDataPath = nest.data;
            QSignalSpy ended(&thread, &QThread::finished);
            thread.start();
            QVERIFY(ended.wait(60000));
            QCOMPARE(thread.result(), TRegisterInstall::NotARegister);
            QVERIFY2(thread.failure().contains(QStringLiteral("brisol.dat is not a company register")),
                     qPrintable(thread.failure()));
            QVERIFY(sink.messages.isEmpty());
            QCOMPARE(nest.read("brisol.dat"), OldRegister);
            QCOMPARE(filesUnder(nest.root.path()), (QStringList{"data/brisol.dat", "data/settings.json"}));
        }
    }

    // An answer without end, one that unpacks past the limit as it arrives, and an archive
    // whose register unpacks past it (its directory says a few hundred bytes): the
    // download stops at the limit while the memory of the process grows by a few MB at
    // most, installs nothing and leaves nothing behind. Asked for, it says why; at start
    // it only ends with the reason for the log.
    void downloadsPastTheLimitStayInMemory_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("onRequest");
        QTest::addColumn<QString>("message");
        const QString archiveTooLarge = QStringLiteral("Изтегленият архив на фирмения регистър е по-голям от "
                                                       "допустимото. Регистърът не е променен.");
        const QString registerTooLarge = QStringLiteral("Фирменият регистър в изтегления архив е по-голям от "
                                                        "допустимото. Регистърът не е променен.");
        for (bool onRequest : {true, false}) {
            const char *road = onRequest ? "on request" : "at start";
            QTest::addRow("without end, %s", road) << "endless" << onRequest << archiveTooLarge;
            QTest::addRow("deflate bomb, %s", road) << "encoded" << onRequest << archiveTooLarge;
            QTest::addRow("zip bomb, %s", road) << "zip" << onRequest << registerTooLarge;
            // The reader unpacks no more than the directory says; what is left fails the
            // checksum.
            QTest::addRow("zip bomb claiming a small register, %s", road)
                << "lying zip" << onRequest
                << QStringLiteral("Изтегленият архив на фирмения регистър е повреден. Регистърът не е променен.");
            // 32 MB of lines that are no record, in an archive of a few hundred KB.
            QTest::addRow("short lines that are no record, %s", road) << "short lines" << onRequest << NotARegister;
            QTest::addRow("cut off, %s", road)
                << "cut" << onRequest
                << QStringLiteral("Изтеглянето на фирмения регистър прекъсна преди края си. Регистърът не е променен.");
        }
    }
    void downloadsPastTheLimitStayInMemory()
    {
        QFETCH(QString, answer);
        QFETCH(bool, onRequest);
        QFETCH(QString, message);
        // Small enough to run quickly, large enough that holding the answer would show.
        const qint64 limit = qint64(64) << 20;
        FakeHttpResponse reply = FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", NewRegister}}));
        reply.contentType = "application/zip";
        if (answer == "endless") {
            hugeanswers::makeEndless(reply);
        } else if (answer == "encoded") {
            hugeanswers::makeDeflateBomb(reply, qint64(256) << 20);
        } else if (answer == "zip" || answer == "lying zip") {
            reply.body = zipBomb(qint64(256) << 20, answer == "lying zip");
        } else if (answer == "short lines") {
            reply.body = zipOf({{"brisol.dat", QByteArray("1^\n").repeated((32 << 20) / 3)}});
        } else {
            reply.announcedLength = reply.body.size() * 2;
        }
        Nest nest;
        FakeHttpServer server;
        RecordingMessageSink sink;
        RecordingLauncher launcher;
        SystemOptions.SystemLanguage = slBG;
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        server.on("GET", RegisterPath, reply);

        TUpdateNAPCompaniesThread thread;
        bool installed = true;
        const qint64 growth = peakmemory::peakGrowth([&] {
            if (onRequest) {
                THttpClient client;
                installed = DownloadCompanyRegister(client, nest.data, limit);
            } else {
                thread.FDataPath = nest.data;
                thread.FMaxSize = limit;
                QSignalSpy ended(&thread, &QThread::finished);
                thread.start();
                QVERIFY(ended.wait(120000));
                installed = thread.result() == TRegisterInstall::Installed;
            }
        });
        QVERIFY(!installed);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(nest.read("brisol.dat"), OldRegister);
        QCOMPARE(filesUnder(nest.root.path()), (QStringList{"data/brisol.dat", "data/settings.json"}));
        QVERIFY(launcher.urls.isEmpty());
        if (onRequest) {
            QCOMPARE(sink.messages, QStringList{message});
        } else {
            QVERIFY(sink.messages.isEmpty());
            QVERIFY(!thread.failure().isEmpty());
            QCOMPARE(thread.result(), answer == "zip"           ? TRegisterInstall::TooLarge
                                      : answer == "lying zip"   ? TRegisterInstall::Damaged
                                      : answer == "short lines" ? TRegisterInstall::NotARegister
                                                                : TRegisterInstall::DownloadFailed);
        }
        qInfo("peak growth of the process: %lld KiB", growth / 1024);
        if (peakmemory::meaningful())
            QVERIFY2(growth >= 0 && growth < (qint64(16) << 20),
                     qPrintable(QStringLiteral("the process grew by %1 KiB").arg(growth / 1024)));
    }

    // The download on request and the check of what it brought can be stopped: a watch
    // that stops in either stage ends the command at once, saying nothing and leaving the
    // old register and nothing else. The check runs beside the calling thread, which
    // keeps its events and hears how far the check got.
    void stopLeavesTheOldRegister_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addRow("while a silent server is downloaded from") << "Изтегляне на фирмения регистър";
        QTest::addRow("while the register is checked") << "Проверка на фирмения регистър";
    }
    void stopLeavesTheOldRegister()
    {
        QFETCH(QString, stage);
        // Stops at its first report of progress in the stage.
        struct Watch : TProgressWatch {
            void stage(const QString &text) override { current = text; }
            void progress(qint64 done, qint64 total) override
            {
                reports << QStringLiteral("%1: %2/%3").arg(current).arg(done).arg(total);
                if (current.startsWith(stopIn))
                    stop = true;
            }
            bool stopped() const override { return stop; }
            QString stopIn, current;
            QStringList reports;
            bool stop = false;
        } watch;
        watch.stopIn = stage;
        Nest nest;
        FakeHttpServer server;
        RecordingMessageSink sink;
        RecordingLauncher launcher;
        SystemOptions.SystemLanguage = slBG;
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        FakeHttpResponse reply = FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", bigRegister()}}));
        reply.contentType = "application/zip";
        if (stage.startsWith(QStringLiteral("Изтегляне"))) {
            reply.body.clear();
            reply.announcedLength = 1000000;
            reply.holdOpen = true;
        }
        server.on("GET", RegisterPath, reply);
        THttpClient client;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!DownloadCompanyRegister(client, nest.data, MaxCompanyRegisterSize, {}, &watch));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(watch.stop, qPrintable(watch.reports.join(QLatin1Char('\n'))));
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(sink.messages.isEmpty());
        QVERIFY(launcher.urls.isEmpty());
        QCOMPARE(nest.read("brisol.dat"), OldRegister);
        QCOMPARE(filesUnder(nest.root.path()), (QStringList{"data/brisol.dat", "data/settings.json"}));
    }

    // The menu command shows its progress in a window that stops it: a server that sends
    // its head and then nothing is left at a click on "Спиране", without a message.
    void onRequestCanBeStoppedFromItsWindow()
    {
        Desk d;
        d.folder.write("brisol.dat", OldRegister);
        FakeHttpResponse silent = FakeHttpResponse::withStatus(200);
        silent.contentType = "application/zip";
        silent.announcedLength = 1000000;
        silent.holdOpen = true;
        d.server.on("GET", RegisterPath, silent);
        ProgressStopper stopper(QStringLiteral("Изтегляне на фирмения регистър"));
        QElapsedTimer clock;
        clock.start();
        d.updateOnRequest();
        QVERIFY(stopper.clicked());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(d.server.requestCount(), 1);
        QVERIFY(d.sink.messages.isEmpty());
        QVERIFY(d.launcher.urls.isEmpty());
        QCOMPARE(d.folder.read("brisol.dat"), OldRegister);
        QCOMPARE(QDir(d.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"brisol.dat"});
        QVERIFY(!QApplication::overrideCursor());
    }

    void onRequestDoesNothingUnderTheHourglass()
    {
        Desk d;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        d.updateOnRequest();
        QApplication::restoreOverrideCursor();
        QCOMPARE(d.server.requestCount(), 0);
        QVERIFY(d.sink.messages.isEmpty());
    }

    // A start without the register downloads it once in the background with the
    // service's query; a start with it asks for nothing.
    void startDownloadsAMissingRegisterOnce_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addRow("register missing") << false;
        QTest::addRow("register present") << true;
    }
    void startDownloadsAMissingRegisterOnce()
    {
        QFETCH(bool, present);
        TempDataFolder folder;
        RecordingMessageSink sink;
        FakeHttpServer server;
        setInternetProbe([] { return true; });
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        server.on("GET", RegisterPath, FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", NewRegister}})));
        if (present)
            folder.write("brisol.dat", OldRegister);
        QPointer<TUpdateFromNAP> update;
        {
            TProgram program;
            program.createWindows();
            update = program.UpdateFromNAP();
            if (present) {
                QVERIFY(!update);
                QTest::qWait(300);
            } else {
                QVERIFY(update);
                QSignalSpy ended(update.data(), &TUpdateFromNAP::finished);
                // A few seconds even in a sanitizer build; the margin is for a busy machine.
                QVERIFY(ended.wait(60000));
                QCOMPARE(ended.at(0).at(0).value<TRegisterInstall>(), TRegisterInstall::Installed);
                QVERIFY(!update->FUpdateThread);
                // A second request in the same run starts nothing more.
                QFile::remove(folder.filePath("brisol.dat"));
                program.startRegisterDownload(DataFiles.DataFolder);
                QTest::qWait(200);
            }
        }
        QVERIFY(!update);
        if (present) {
            QCOMPARE(server.requestCount(), 0);
            QCOMPARE(folder.read("brisol.dat"), OldRegister);
        } else {
            QCOMPARE(server.requestCount(), 1);
            QCOMPARE(server.lastRequest().path, RegisterPath);
            QCOMPARE(server.lastRequest().query, QByteArray("zentavor=1&user_version=3.15"));
        }
    }

    // Nobody asked for the download at start: a cut-off answer, or a brisol.dat that is no
    // register, installs nothing, shows nothing and is written to the program's log.
    void startLogsWhatItDidNotInstall_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QByteArray>("brisol");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("logged");
        QTest::addRow("cut off") << true << NewRegister << int(TRegisterInstall::DownloadFailed)
                                 << "the company register was not downloaded (the answer was cut off";
        QTest::addRow("empty brisol.dat") << false << QByteArray() << int(TRegisterInstall::NotARegister)
                                          << "the archive's brisol.dat is not a company register";
    }
    void startLogsWhatItDidNotInstall()
    {
        QFETCH(bool, cut);
        QFETCH(QByteArray, brisol);
        QFETCH(int, result);
        QFETCH(QString, logged);
        TempDataFolder folder;
        RecordingMessageSink sink;
        FakeHttpServer server;
        setInternetProbe([] { return true; });
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        FakeHttpResponse answer = FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", brisol}}));
        if (cut)
            answer.announcedLength = answer.body.size() + 5000;
        server.on("GET", RegisterPath, answer);
        {
            TProgram program;
            program.createWindows();
            QPointer<TUpdateFromNAP> update = program.UpdateFromNAP();
            QVERIFY(update);
            QSignalSpy ended(update.data(), &TUpdateFromNAP::finished);
            QVERIFY(ended.wait(60000));
            QCOMPARE(int(ended.at(0).at(0).value<TRegisterInstall>()), result);
        }
        QVERIFY(sink.messages.isEmpty());
        QVERIFY(!QFile::exists(folder.filePath("brisol.dat")));
        const QString log = QString::fromUtf8(folder.read("zentavor.log"));
        QVERIFY2(log.contains(logged), qPrintable(log));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zentavor.log"});
    }

    // The program can end while the background download waits for the server: it stops
    // at once and installs nothing.
    void endingTheProgramStopsTheDownload()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        FakeHttpServer server;
        setInternetProbe([] { return true; });
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        FakeHttpResponse slow = FakeHttpResponse::withStatus(200, zipOf({{"brisol.dat", NewRegister}}));
        // Far longer than ending takes even in a sanitizer build on a busy machine, so a
        // download that waits for the answer cannot pass for one that stopped.
        slow.delayMs = 30000;
        server.on("GET", RegisterPath, slow);
        QElapsedTimer clock;
        QPointer<TUpdateFromNAP> update;
        {
            TProgram program;
            program.createWindows();
            QVERIFY(server.waitForRequests(1));
            update = program.UpdateFromNAP();
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!update);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(folder.filePath("brisol.dat")));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void offlineStartAsksForNothing()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        FakeHttpServer server;
        setInternetProbe([] { return false; });
        setEndpointURL(QStringLiteral("register"), server.url(RegisterPath));
        {
            TProgram program;
            program.createWindows();
            QVERIFY(!program.UpdateFromNAP());
        }
        QCOMPARE(server.requestCount(), 0);
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestRegisterDownload t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_registerdownload.moc"
