#pragma once

#include <QString>

// Writes a file safely: the new content is built in a temporary file beside the
// target and renamed over it only when complete. Until commit() the target is
// untouched; a save abandoned for any reason removes the temporary file. Saving
// through a symbolic link writes the link's target; the saved file keeps the
// target's mode and, where the user may set it, its owner. A file with several
// hard links is replaced under this name only: the other names keep the old content.
class CSafeSave {
public:
    explicit CSafeSave(const QString& target);
    ~CSafeSave();
    CSafeSave(const CSafeSave&) = delete;
    CSafeSave& operator=(const CSafeSave&) = delete;

    // Creates the temporary file, starting from a copy of templateFile when given.
    bool begin(const QString& templateFile = QString());
    const QString& tempPath() const { return m_temp; }
    // Flushes the temporary file to disk and renames it over the target.
    bool commit();
    void abandon();
    const QString& errorString() const { return m_error; }
    // The last failure was a full disk (or an exhausted quota).
    bool diskFull() const { return m_diskFull; }
    // The file that is really written: a symbolic link's target, not the link.
    const QString& target() const { return m_target; }

private:
    QString m_target;
    QString m_temp;
    QString m_error;
    bool m_done = false;
    bool m_diskFull = false;

    void fail(const QString& error, int err);
};
