// Prints an invoice through a real CUPS queue: a private cupsd with a cups-pdf queue,
// started by the test in a temporary folder, takes the job from the program's print
// command as any printer would, and the PDF it produces must hold the invoice. The
// window's direct print goes through the same queue, with the archive refused and with
// the queue refusing jobs, and so does the preview's print button.
#include "printing/printcommands.h"

#include "document/archive.h"
#include "document/salesexport.h"

#include "foundation/controls.h"
#include "foundation/textfile.h"
#include "printing/report/preview.h"
#include "printing/report/printout.h"
#include "support/controls.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "docfixture.h"
#include "printing/docprint.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLockFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const QueueName = "ZentavorTestPDF";
const char *const CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Where cups-pdf puts the files of jobs of this user (its default "Out ${HOME}/PDF").
QString cupsPdfFolder()
{
    const passwd *pw = getpwuid(getuid());
    return QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData()) + QStringLiteral("/PDF");
}

// Runs one of the CUPS tools on the private server; its output when it failed.
QString cupsTool(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return QString();
}

// The document numbers (ten digits) in the titles of the PDFs that cups-pdf wrote since
// `since` for `expected` jobs, sorted; each such file is removed once read.
QStringList printedNumbers(const QDateTime &since, int expected)
{
    static const QRegularExpression number(QStringLiteral("Title:.*(\\d{10})"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    QStringList numbers;
    QSet<QString> seen;
    QElapsedTimer wait;
    wait.start();
    do {
        QDirIterator it(cupsPdfFolder(), {QStringLiteral("*.pdf")}, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.lastModified() < since || info.size() == 0 || seen.contains(info.filePath()))
                continue;
            QTest::qWait(500); // let cups-pdf finish writing
            QProcess p;
            p.start(pdfinfo, {info.filePath()});
            p.waitForFinished(30000);
            const QRegularExpressionMatch m = number.match(QString::fromUtf8(p.readAllStandardOutput()));
            if (!m.hasMatch())
                continue;
            seen.insert(info.filePath());
            numbers << m.captured(1);
            QFile::remove(info.filePath());
        }
        if (numbers.size() < expected)
            QTest::qWait(250);
    } while (numbers.size() < expected && wait.elapsed() < 90000);
    numbers.sort();
    return numbers;
}

QString settingValue(const TempDataFolder &folder, const QString &key)
{
    const QJsonDocument doc = QJsonDocument::fromJson(folder.read(QStringLiteral("settings.json")));
    return doc.object().value(QStringLiteral("settings")).toObject().value(key).toString();
}

// The files of the data folder, but the locks.
QString dataFiles(const TempDataFolder &folder)
{
    QStringList names;
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!name.endsWith(QLatin1String(".lock")))
            names << name;
    return names.join(u' ');
}

// A print server that takes every connection and never answers (stopped or hung), on
// 127.0.0.1. It runs on a thread of its own, as the window's thread waits in the print
// server's calls; while a connection is open it looks whether the settings lock is held,
// which would keep every other copy of the program waiting as well.
class SilentPrintServer {
public:
    explicit SilentPrintServer(const QString &lockPath)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        m_thread = std::thread([this, lockPath] {
            std::vector<int> open;
            while (!m_stop) {
                pollfd listening{m_listener, POLLIN, 0};
                if (::poll(&listening, 1, 50) > 0) {
                    const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (peer >= 0) {
                        open.push_back(peer);
                        ++connections;
                    }
                }
                if (!open.empty()) {
                    QLockFile lock(lockPath);
                    if (lock.tryLock(0))
                        lock.unlock();
                    else if (lock.error() == QLockFile::LockFailedError)
                        lockHeldMeanwhile = true;
                }
            }
            for (const int peer : open)
                ::close(peer);
        });
    }
    ~SilentPrintServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 port = 0;
    std::atomic<int> connections{0};
    std::atomic<bool> lockHeldMeanwhile{false};

private:
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Points libcups (and so Qt's printing) at another print server while it lives.
class PrintServerAddress {
public:
    explicit PrintServerAddress(const QByteArray &server) : m_saved(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server);
        cupsSetServer(nullptr); // read again from CUPS_SERVER
    }
    ~PrintServerAddress()
    {
        qputenv("CUPS_SERVER", m_saved);
        cupsSetServer(nullptr);
    }

private:
    QByteArray m_saved;
};

} // namespace

class TestCupsPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void invoiceReachesTheQueue();
    void windowPrintsStraightToTheQueue_data();
    void windowPrintsStraightToTheQueue();
    void cutAfterTheMonthFileThenTheNextInvoice();
    void previewSaysAPageDidNotPrint();
    void queueRemovedAfterItWasChosen();

private:
    QString startCups(); // empty when it runs, else why not
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QDateTime m_started;
};

QString TestCupsPrint::startCups()
{
    if (getuid() != 0)
        return QStringLiteral("a private cupsd with the cups-pdf backend needs root");
    for (const char *tool : {"cupsd", "lpadmin"})
        if (QStandardPaths::findExecutable(QLatin1String(tool), {"/usr/sbin", "/usr/bin", "/sbin"}).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs cups)").arg(QLatin1String(tool));
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) || !QFileInfo::exists(QLatin1String(CupsPdfPpd)))
        return QStringLiteral("cups-pdf is not installed");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");

    const QString t = m_dir.path();
    for (const char *sub : {"spool", "cache", "state", "log"})
        QDir(t).mkpath(QLatin1String(sub));
    QFile::setPermissions(t, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                 | QFileDevice::ExeOther);
    const QByteArray root = t.toLocal8Bit();
    const QByteArray cupsd = "Listen " + root + "/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
    const QByteArray files = "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root
        + "/cache\nStateDir " + root + "/state\nTempDir " + root + "/spool\nErrorLog " + root
        + "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " + root
        + "/log/page_log\nUser lp\nGroup lp\n";
    if (!writeFile(t + "/cupsd.conf", cupsd) || !writeFile(t + "/cups-files.conf", files))
        return QStringLiteral("cannot write the CUPS configuration");

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(QStringLiteral("cupsd"), {"-f", "-c", t + "/cupsd.conf", "-s", t + "/cups-files.conf"});
    if (!m_cupsd.waitForStarted(10000))
        return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(t + "/cups.sock") && wait.elapsed() < 10000 && m_cupsd.state() == QProcess::Running)
        QTest::qWait(100);
    if (!QFileInfo::exists(t + "/cups.sock"))
        return QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(m_cupsd.readAll());

    qputenv("CUPS_SERVER", QByteArray(root + "/cups.sock"));
    QProcess admin;
    admin.setProcessChannelMode(QProcess::MergedChannels);
    admin.start(QStringLiteral("lpadmin"), {"-p", QueueName, "-v", "cups-pdf:/", "-P", CupsPdfPpd, "-E"});
    admin.waitForFinished(20000);
    if (admin.exitCode() != 0)
        return QStringLiteral("lpadmin could not add the queue: ") + QString::fromLocal8Bit(admin.readAll());
    admin.start(QStringLiteral("lpadmin"), {"-d", QueueName});
    admin.waitForFinished(20000);
    return QString();
}

void TestCupsPrint::initTestCase()
{
    pinBulgarianLocale();
    m_started = QDateTime::currentDateTime().addSecs(-1);
    const QString why = startCups();
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("CUPS cannot start here: ") + why));
    CreateDocReport();
}

void TestCupsPrint::cleanupTestCase()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
    }
}

void TestCupsPrint::invoiceReachesTheQueue()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    docfixture::setCompany();
    Document doc = docfixture::invoice();
    doc.number = QStringLiteral("4711");
    PrintChoice choice;
    choice.direct = true;
    const PrintResult result = PrintDocument(doc, btInvoice, 1, plPrimary, true, choice);
    QVERIFY2(result.done, qPrintable(sink.messages.join('\n')));
    QCOMPARE(sink.messages, QStringList());

    // The queue converts the job and cups-pdf writes it; wait for the new file.
    QString produced;
    QElapsedTimer wait;
    wait.start();
    while (produced.isEmpty() && wait.elapsed() < 90000) {
        QDirIterator it(cupsPdfFolder(), {QStringLiteral("*.pdf")}, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.lastModified() >= m_started && info.size() > 0) {
                QTest::qWait(500); // let cups-pdf finish writing
                produced = info.filePath();
            }
        }
        if (produced.isEmpty())
            QTest::qWait(250);
    }
    QVERIFY2(!produced.isEmpty(), "no PDF came out of the queue");
    // The queue's converter re-encodes the fonts, so the text cannot be extracted again;
    // the job carries the document's title, and the sheet is an A4 page with print on it.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        QSKIP("poppler-utils are not installed");
    QProcess p;
    p.start(pdfinfo, {produced});
    QVERIFY(p.waitForFinished(30000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(info.contains(QStringLiteral("0000004711")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("595 x 842")), qPrintable(info));
    const QString png = m_dir.filePath(QStringLiteral("page"));
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-gray"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), produced, png});
    QVERIFY(p.waitForFinished(30000));
    QFile::remove(produced);
    const QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(dark > page.width() * page.height() / 100, "the printed sheet is blank");
}

void TestCupsPrint::windowPrintsStraightToTheQueue_data()
{
    // The first print of invoice 42 (archiving on, straight to the printer) and what it
    // leaves: its message, the counter and the data folder; then the next print (a new
    // document, or 42 again once the queue takes jobs) and the numbers that reached paper.
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("nextNumber");
    QTest::addColumn<QString>("printed");
    // Paper went out: its number is used although the record could not be written, and
    // the next document takes the next number.
    QTest::addRow("month write refused, then the next document")
        << "month refused" << int(slBG) << QStringLiteral("Документът беше отпечатан с номер 42, но не беше архивиран.")
        << "42" << "my_clients.txt settings.json" << "43" << "0000000042 0000000043";
    QTest::addRow("month write refused, then the next document, English")
        << "month refused" << int(slEN) << QStringLiteral("The document was printed with number 42 but was not archived.")
        << "42" << "my_clients.txt settings.json" << "43" << "0000000042 0000000043";
    // Nothing reached the print server: nothing is stored, and 42 prints once it takes jobs.
    QTest::addRow("a queue that rejects jobs")
        << "rejects jobs" << int(slBG)
        << QStringLiteral("Документът не беше отпечатан: Принтерът „ZentavorTestPDF“ не приема задания.")
        << "0000000041" << "settings.json" << "42" << "0000000042";
    QTest::addRow("a queue that rejects jobs, English")
        << "rejects jobs" << int(slEN)
        << QStringLiteral("The document was not printed: The printer „ZentavorTestPDF“ does not accept jobs.")
        << "0000000041" << "settings.json" << "42" << "0000000042";
    // A server that takes the connection and never answers: the window waits some seconds,
    // without the settings lock, and stores nothing; 42 prints once the server answers.
    QTest::addRow("a print server that never answers")
        << "silent server" << int(slBG) << QStringLiteral("Документът не беше отпечатан: Сървърът за печат не отговаря.")
        << "0000000041" << "settings.json" << "42" << "0000000042";
    QTest::addRow("a print server that never answers, English")
        << "silent server" << int(slEN) << QStringLiteral("The document was not printed: The print server does not answer.")
        << "0000000041" << "settings.json" << "42" << "0000000042";
}

void TestCupsPrint::windowPrintsStraightToTheQueue()
{
    QFETCH(QString, trouble);
    QFETCH(int, language);
    const bool refuseMonth = trouble == QLatin1String("month refused");
    const bool rejectJobs = trouble == QLatin1String("rejects jobs");
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    TempDataFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    RecordingMessageSink sink;
    TfrmDocument window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sink.messages.clear();
    OptionFlags.SaveToTXTFile = true;
    control<QAction>(&window, "miDirectPrint")->setChecked(true);
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const auto fill = [&] {
        control<LineEdit>(&window, "edtClientEIK")->setText(QStringLiteral("175074752"));
        control<LineEdit>(&window, "edtClientName")->setText(QStringLiteral("Бета ООД"));
        control<MemoEdit>(&window, "memClientAddress")->setText(QStringLiteral("София"));
        rowFrames(&window).at(0)->memName->setPlainText(QStringLiteral("Услуга"));
        rowFrames(&window).at(0)->edtPrice->setText(QStringLiteral("10"));
    };
    fill();
    if (refuseMonth)
        setFileWriteGate([&](const QString &path) { return QFileInfo(path).fileName() != month + ".txt"; });
    if (rejectJobs)
        QCOMPARE(cupsTool(QStringLiteral("cupsreject"), {QLatin1String(QueueName)}), QString());

    SystemOptions.SystemLanguage = TSystemLanguage(language);
    const auto restoreLanguage = qScopeGuard([] { SystemOptions.SystemLanguage = slBG; });
    std::optional<SilentPrintServer> silent;
    std::optional<PrintServerAddress> pointed;
    if (trouble == QLatin1String("silent server")) {
        silent.emplace(folder.filePath(QStringLiteral("settings.json.lock")));
        QVERIFY(silent->port != 0);
        pointed.emplace("127.0.0.1:" + QByteArray::number(silent->port));
    }
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(control<QPushButton>(&window, "btnPrint"), Qt::LeftButton);
    const qint64 waited = clock.elapsed();
    pointed.reset();
    if (silent) {
        // Every wait on the print server is bounded; the window waited without the lock.
        QVERIFY2(waited < 40000, qPrintable(QString::number(waited)));
        QVERIFY(silent->connections > 0);
        QVERIFY(!silent->lockHeldMeanwhile);
        silent.reset();
    }
    setFileWriteGate({});
    if (rejectJobs)
        QCOMPARE(cupsTool(QStringLiteral("cupsaccept"), {QLatin1String(QueueName)}), QString());
    QFETCH(QString, message);
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY2(sink.messages.first().startsWith(message), qPrintable(sink.messages.first()));
    QTEST(settingValue(folder, QStringLiteral("last_number")), "counter");
    QTEST(dataFiles(folder), "files");

    // The next print: a new document when 42 is used, else 42 again.
    sink.messages.clear();
    QFETCH(QString, nextNumber);
    if (nextNumber != QLatin1String("42")) {
        QTest::mouseClick(control<QPushButton>(&window, "btnNewDocument"), Qt::LeftButton);
        fill();
    }
    QCOMPARE(control<LineEdit>(&window, "edtDocNumber")->text(), nextNumber);
    QTest::mouseClick(control<QPushButton>(&window, "btnPrint"), Qt::LeftButton);
    QCOMPARE(sink.messages, QStringList());
    QCOMPARE(settingValue(folder, QStringLiteral("last_number")), nextNumber);
    QCOMPARE(folder.read(QStringLiteral("doc_numbers.txt")), (nextNumber + "^" + month + "\r\n").toLatin1());
    TextFile records;
    QVERIFY(readTextFile(folder.filePath(month + ".txt"), records));
    QCOMPARE(records.lines.size(), 1);
    QVERIFY(records.lines.first().startsWith("0^" + nextNumber + "^"));
    QCOMPARE(dataFiles(folder), QStringLiteral("%1.txt doc_numbers.txt my_clients.txt settings.json").arg(month));

    // Each number reached paper once.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils are not installed");
    QFETCH(QString, printed);
    QCOMPARE(printedNumbers(started, int(printed.count(u' ')) + 1).join(u' '), printed);
}

// Straight to the printer, invoice 42 for Алфа ООД: the print server takes the job, then the
// power goes right after the month file is in place (no index line yet, the counter at 41).
// The next start finishes the issue from its journal, so the next invoice, for Бета ООД,
// prints 43 and Алфа's record stays: no number reaches paper twice.
void TestCupsPrint::cutAfterTheMonthFileThenTheNextInvoice()
{
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    TempDataFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    RecordingMessageSink sink;
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const auto fill = [&](TfrmDocument &window, const QString &eik, const QString &name) {
        control<LineEdit>(&window, "edtClientEIK")->setText(eik);
        control<LineEdit>(&window, "edtClientName")->setText(name);
        control<MemoEdit>(&window, "memClientAddress")->setText(QStringLiteral("София"));
        rowFrames(&window).at(0)->memName->setPlainText(QStringLiteral("Услуга"));
        rowFrames(&window).at(0)->edtPrice->setText(QStringLiteral("10"));
    };
    {
        TfrmDocument window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OptionFlags.SaveToTXTFile = true;
        control<QAction>(&window, "miDirectPrint")->setChecked(true);
        QCOMPARE(control<LineEdit>(&window, "edtDocNumber")->text(), QStringLiteral("42"));
        fill(window, QStringLiteral("121212121"), QStringLiteral("Алфа ООД"));
        // Nothing written after the month file reaches the disk.
        bool cut = false;
        setFileWriteGate([&](const QString &path) {
            if (cut)
                return false;
            cut = QFileInfo(path).fileName() == month + QStringLiteral(".txt");
            return true;
        });
        QTest::mouseClick(control<QPushButton>(&window, "btnPrint"), Qt::LeftButton);
        setFileWriteGate({});
        QVERIFY(cut);
    }
    QVERIFY(!QFileInfo::exists(folder.filePath(QLatin1String(DocNumbersFileName))));
    QCOMPARE(settingValue(folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));

    // The next start.
    sink.messages.clear();
    TfrmDocument window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(sink.messages, QStringList());
    QCOMPARE(settingValue(folder, QStringLiteral("last_number")), QStringLiteral("42"));
    QCOMPARE(folder.read(QStringLiteral("doc_numbers.txt")), ("42^" + month + "\r\n").toLatin1());
    QCOMPARE(control<LineEdit>(&window, "edtDocNumber")->text(), QStringLiteral("43"));
    OptionFlags.SaveToTXTFile = true;
    control<QAction>(&window, "miDirectPrint")->setChecked(true);
    fill(window, QStringLiteral("175074752"), QStringLiteral("Бета ООД"));
    QTest::mouseClick(control<QPushButton>(&window, "btnPrint"), Qt::LeftButton);
    QCOMPARE(sink.messages, QStringList());

    QCOMPARE(settingValue(folder, QStringLiteral("last_number")), QStringLiteral("43"));
    QCOMPARE(folder.read(QStringLiteral("doc_numbers.txt")), ("42^" + month + "\r\n43^" + month + "\r\n").toLatin1());
    QStringList exported;
    for (const QString &record : SalesExportRecordsOfMonth(ReadArchiveMonth(DataFiles.DataFolder, month)))
        exported << record.section(QLatin1Char('^'), 1, 1) + QLatin1Char(' ') + record.section(QLatin1Char('^'), 22, 22);
    QCOMPARE(exported, (QStringList{QStringLiteral("42 Алфа ООД"), QStringLiteral("43 Бета ООД")}));
    QCOMPARE(dataFiles(folder), QStringLiteral("%1.txt doc_numbers.txt my_clients.txt settings.json").arg(month));

    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils are not installed");
    QCOMPARE(printedNumbers(started, 2).join(u' '), QStringLiteral("0000000042 0000000043"));
}

// The preview's print button on a queue that takes no jobs: the user is told, as the
// print commands tell it.
void TestCupsPrint::previewSaysAPageDidNotPrint()
{
    RecordingMessageSink sink;
    docfixture::setCompany();
    TDocPrint print;
    QVERIFY(print.Execute(btInvoice, docfixture::invoice()));
    DocReport->prepare(true);
    QCOMPARE(cupsTool(QStringLiteral("cupsreject"), {QLatin1String(QueueName)}), QString());
    report::ReportPreview preview(*DocReport);
    preview.findChild<QAction *>(QStringLiteral("actPrint"))->trigger();
    QCOMPARE(cupsTool(QStringLiteral("cupsaccept"), {QLatin1String(QueueName)}), QString());
    QCOMPARE(sink.messages,
             QStringList{QStringLiteral("Документът не беше отпечатан: Принтерът „ZentavorTestPDF“ не приема задания.")});
}

// The printer dialog chose a queue that is removed before the pages go out (another queue
// is left): nothing is printed anywhere, and the print says so.
void TestCupsPrint::queueRemovedAfterItWasChosen()
{
    QCOMPARE(cupsTool(QStringLiteral("lpadmin"), {"-p", "ZentavorGone", "-v", "cups-pdf:/", "-P", CupsPdfPpd, "-E"}),
             QString());
    docfixture::setCompany();
    TDocPrint print;
    QVERIFY(print.Execute(btInvoice, docfixture::invoice()));
    DocReport->prepare(true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("ZentavorGone"));
    QCOMPARE(printer.printerName(), QStringLiteral("ZentavorGone"));
    QCOMPARE(cupsTool(QStringLiteral("lpadmin"), {"-x", "ZentavorGone"}), QString());
    QString error;
    QVERIFY(!report::printPages(DocReport->prepared, printer, &error));
    QCOMPARE(error, QStringLiteral("Принтерът „ZentavorGone“ не е намерен."));
    SystemOptions.SystemLanguage = slEN;
    const auto restoreLanguage = qScopeGuard([] { SystemOptions.SystemLanguage = slBG; });
    QVERIFY(!report::printPages(DocReport->prepared, printer, &error));
    QCOMPARE(error, QStringLiteral("The printer „ZentavorGone“ was not found."));
}

QTEST_MAIN(TestCupsPrint)
#include "test_cupsprint.moc"
