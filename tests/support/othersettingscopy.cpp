/*
 * Runs a second instance of the test program as a child that writes settings, and keeps it in step
 * with the parent through a marker file beside the settings file. start() launches the child with
 * the flag, the file name, "hold" or "-", and the choices. With "hold" the child takes the
 * data-file lock, creates the marker and waits until finish() or the destructor removes it. The
 * child then reads the file once and applies each section/key=value choice through one writer over
 * that document. It exits 0 on success, 2 when the lock, the marker or the wait fails, 3 on a
 * malformed choice and 4 when a write is not Written.
 */
#include "support/othersettingscopy.h"

#include "foundation/filelock.h"
#include "foundation/jsondoc.h"
#include "foundation/settingswriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>

namespace {

const char Argument[] = "--other-settings-copy";

// The file the copy makes once it holds the lock; it lets go when the file is gone.
QString markerOf(const QString &fileName)
{
    return fileName + QStringLiteral(".held-by-other-copy");
}

// Polls every 10 ms; true as soon as done() holds, false once more than `ms` milliseconds have
// passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

JsonValue readDocument(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return JsonValue();
    return JsonValue::parse(f.readAll()).value_or(JsonValue());
}

} // namespace

OtherSettingsCopy::~OtherSettingsCopy()
{
    // Removing the marker first lets a holding child stop waiting; one still running after that is
    // killed.
    if (!m_marker.isEmpty())
        QFile::remove(m_marker);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool OtherSettingsCopy::start(const QString &fileName, bool holdLock, const QStringList &choices)
{
    m_marker = holdLock ? markerOf(fileName) : QString();
    // The child's output shows in the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QCoreApplication::applicationFilePath(),
                    QStringList{QString::fromLatin1(Argument), fileName,
                                holdLock ? QStringLiteral("hold") : QStringLiteral("-")}
                        + choices);
    if (!m_process.waitForStarted(10000))
        return false;
    if (!holdLock)
        return true;
    // The wait also ends when the child exits early, for instance when it could not take the lock,
    // so a failure does not cost the full 30 s; whether the marker exists then decides.
    waitFor([this] { return QFile::exists(m_marker) || m_process.state() == QProcess::NotRunning; }, 30000);
    return QFile::exists(m_marker);
}

bool OtherSettingsCopy::finish()
{
    if (!m_marker.isEmpty())
        QFile::remove(m_marker);
    m_marker.clear();
    // Only a normal exit with code 0 counts, so exit codes 2 to 4 and a child still running after
    // 60 s all give false.
    return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

std::optional<int> runOtherSettingsCopy(int argc, char **argv)
{
    // Needs at least the flag, the file name and the hold word; anything else is an ordinary test
    // run.
    if (argc < 4 || qstrcmp(argv[1], Argument) != 0)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    const QString fileName = QString::fromLocal8Bit(argv[2]);
    if (qstrcmp(argv[3], "hold") == 0) {
        DataFileLock lock(fileName);
        if (!lock.acquire(nullptr, 10000))
            return 2;
        QFile marker(markerOf(fileName));
        if (!marker.open(QIODevice::WriteOnly))
            return 2;
        marker.close();
        // The lock object lives until the end of this block, so it is kept for as long as the
        // marker stands, for at most 60 s.
        if (!waitFor([&] { return !QFile::exists(markerOf(fileName)); }, 60000))
            return 2;
    }
    // The copy's own view of the file, as its reading left it: with every section it
    // writes, as the reading adds them.
    JsonValue document = readDocument(fileName);
    SettingsDocumentWriter writer(fileName, &document);
    for (int i = 4; i < argc; ++i) {
        const QString choice = QString::fromLocal8Bit(argv[i]);
        const qsizetype slash = choice.indexOf(QLatin1Char('/'));
        const qsizetype equals = choice.indexOf(QLatin1Char('='));
        // A choice needs a slash before its first equals sign: in "tax/rate=20" the slash is at 3
        // and the equals at 8, giving section "tax", key mid(4, 4) = "rate" and value "20".
        if (slash < 0 || equals < slash || !document.isObject())
            return 3;
        // A section missing from the document is added as an empty object first, so it exists in
        // the view the writer was given.
        if (!document.find(choice.left(slash)))
            document.append(choice.left(slash), JsonValue::object());
        if (writer.write(choice.left(slash), choice.mid(slash + 1, equals - slash - 1), choice.mid(equals + 1))
            != SettingsWriteStatus::Written)
            return 4;
    }
    return 0;
}
