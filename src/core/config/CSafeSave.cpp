/*
 * Builds a file's new content in a hidden temporary file in the target's folder. On commit() it
 * flushes the data to disk and renames the file over the target. begin() must come first. commit()
 * and abandon() both leave m_temp empty, and the destructor's abandon() removes any temporary file
 * that was never committed.
 */
#include "CSafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CSafeSave::CSafeSave(const QString& target)
    : m_target(QFileInfo(target).absoluteFilePath())
{
}

CSafeSave::~CSafeSave()
{
    abandon();
}

bool CSafeSave::begin(const QString& templateFile)
{
    const QFileInfo info(m_target);
    if (!info.absoluteDir().exists()) {
        m_error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // The temporary name is hidden and sits in the target's own folder, as in
    // "/cfg/.site.TK4.ab12Cd.tmp", so the later rename stays on one file system.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.tmp"));
    // Auto-removal is off so the file outlives the QTemporaryFile object; only abandon() removes
    // it.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        m_error = temp.errorString();
        return false;
    }
    m_temp = temp.fileName();
    if (!templateFile.isEmpty()) {
        QFile source(templateFile);
        if (!source.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("Cannot read %1: %2").arg(templateFile, source.errorString());
            temp.close();
            abandon();
            return false;
        }
        while (!source.atEnd()) {
            // Copied in chunks of 1 << 20 bytes (1 MiB). An empty chunk counts as a failure only
            // when the file reports an error.
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFile::NoError) {
                m_error = source.errorString();
                temp.close();
                abandon();
                return false;
            }
            if (temp.write(chunk) != chunk.size()) {
                m_error = temp.errorString();
                temp.close();
                abandon();
                return false;
            }
        }
    }
    temp.close();
    // The saved file keeps the target's permissions (made writable), or ordinary ones.
    const QFile::Permissions perms = info.exists() ? (QFile::permissions(m_target) | QFile::WriteOwner | QFile::ReadOwner)
                                                   : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(m_temp, perms);
    return true;
}

bool CSafeSave::commit()
{
    if (m_temp.isEmpty()) {
        m_error = QStringLiteral("Nothing to save.");
        return false;
    }
    const QByteArray tempName = QFile::encodeName(m_temp);
    const int fd = ::open(tempName.constData(), O_RDONLY | O_CLOEXEC);
    // The data is forced to disk before the rename, so the target name never points at content
    // that is still only in memory.
    if (fd < 0 || ::fsync(fd) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        abandon();
        return false;
    }
    ::close(fd);
    // On POSIX systems std::rename replaces an existing target in one step, so readers see either
    // the old file or the complete new one.
    if (std::rename(tempName.constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        abandon();
        return false;
    }
    // Set after the rename so that a later abandon() or the destructor deletes nothing under the
    // final name.
    m_done = true;
    m_temp.clear();
    return true;
}

void CSafeSave::abandon()
{
    if (!m_done && !m_temp.isEmpty()) {
        QFile::remove(m_temp);
        // SQLite may have left a journal beside the temporary file.
        QFile::remove(m_temp + QStringLiteral("-journal"));
    }
    m_temp.clear();
}
