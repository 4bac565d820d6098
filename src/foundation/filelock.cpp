#include "foundation/filelock.h"

#include <QDir>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

DataFileLock::DataFileLock(const QString &fileName)
    : m_fileName(fileName), m_lock(fileName + QStringLiteral(".lock"))
{
    // Qt takes a lock file older than half a minute for one a crashed copy left, even
    // while the copy that holds it runs: an issue whose print server is slow holds its
    // locks longer than that, and another copy must not take them over meanwhile. A lock
    // of a copy that has ended is taken over at once all the same; only one that a copy
    // on another computer left waits this long.
    m_lock.setStaleLockTime(DataFileLockStaleMs);
}

bool DataFileLock::acquire(QString *error, int waitMs)
{
    if (m_lock.tryLock(waitMs))
        return true;
    if (error)
        *error = (heldByAnother()
                      ? QStringLiteral("another copy of the program keeps %1 locked")
                      : QStringLiteral("the lock file beside %1 cannot be created"))
                     .arg(QDir::toNativeSeparators(m_fileName));
    return false;
}

bool DataFileLock::heldByAnother() const
{
    if (m_lock.error() != QLockFile::LockFailedError)
        return false;
    // A lock file that a copy which has ended left behind is removed by the next lock,
    // unless the folder refuses the removal (a folder made read-only, a full disk): then
    // the lock cannot be made, and no copy holds it.
    qint64 pid = 0;
    QString host, application;
    if (!m_lock.getLockInfo(&pid, &host, &application))
        return false;
    if (host != QSysInfo::machineHostName())
        return true; // a copy on another computer: whether it runs cannot be told from here
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
