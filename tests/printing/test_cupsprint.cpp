// Prints an invoice through a real CUPS queue: a private cupsd with a cups-pdf queue,
// started by the test in a temporary folder, takes the job from the program's print
// command as any printer would, and the PDF it produces must hold the invoice.
#include "printing/printcommands.h"

#include "docfixture.h"
#include "printing/docprint.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <pwd.h>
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

} // namespace

class TestCupsPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void invoiceReachesTheQueue();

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

QTEST_MAIN(TestCupsPrint)
#include "test_cupsprint.moc"
