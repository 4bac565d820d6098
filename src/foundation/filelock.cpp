#include "foundation/filelock.h"

#include <QDir>

DataFileLock::DataFileLock(const QString &fileName)
    : m_fileName(fileName), m_lock(fileName + QStringLiteral(".lock"))
{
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
