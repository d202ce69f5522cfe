#pragma once

#include <QString>

// An advisory lock on a file for a whole read-modify-write, so that two programs
// changing one configuration take turns instead of losing each other's change.
// Only programs that ask for the lock wait for it. A save replaces the file by a
// new one; a waiter that gets the lock of the replaced file takes the new one's.
class CFileLock {
public:
    explicit CFileLock(const QString& path);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Waits up to timeoutMs for the lock. A file that does not exist needs none.
    // False with the reason in errorString().
    bool lock(int timeoutMs);
    void unlock();
    const QString& errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
