#pragma once

#include <QString>

// Writes a file safely: the new content is built in a temporary file beside the
// target and renamed over it only when complete. Until commit() the target is
// untouched; a save abandoned for any reason removes the temporary file.
class CSafeSave
{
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

private:
    QString m_target;
    QString m_temp;
    QString m_error;
    bool m_done = false;
};
