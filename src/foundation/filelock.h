#pragma once
// The lock beside a data file that several running copies of the program change: the
// settings, the client list, the archive. A change reads the file as it is now, changes
// it and writes it back while holding "<file>.lock", so no copy saves its own old view
// over what another copy wrote in the meantime.
#include <QLockFile>
#include <QString>

// How long a change waits for another copy that holds the lock.
constexpr int DataFileLockWaitMs = 5000;
// How old a lock file must be before it is taken for one that a copy which has ended left
// behind, when whether that copy still runs cannot be told (another computer).
constexpr int DataFileLockStaleMs = 10 * 60 * 1000;

class DataFileLock {
public:
    // The lock of `fileName`: the file "<fileName>.lock".
    explicit DataFileLock(const QString &fileName);
    // Waits up to waitMs for the lock. False when another copy keeps it that long or
    // the lock file cannot be made; *error then says which, naming the file.
    bool acquire(QString *error = nullptr, int waitMs = DataFileLockWaitMs);
    // After a failed acquire: another copy that runs kept the lock for the whole wait
    // (rather than the lock file not being possible to make, or a lock file left by a copy
    // that has ended not being possible to remove).
    bool heldByAnother() const;

private:
    QString m_fileName;
    QLockFile m_lock;
};
