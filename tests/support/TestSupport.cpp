/*
 * Small file helpers for tests: write bytes after making the parent folders, read a whole file or
 * get an empty array on failure, and replace a file with an owner-writable copy of another.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool TestSupport::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray TestSupport::readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TestSupport::writableCopy(const QString& source, const QString& path)
{
    // QFile::copy will not overwrite an existing file, so any old one is removed first.
    QFile::remove(path);
    if (!QFile::copy(source, path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
