/*
 * Saves a file by building the new content in a hidden temporary file in the target's folder, then
 * renaming it over the target only after it has been flushed to disk. The constructor fixes the
 * target once by following symbolic links. begin() creates the temporary file, optionally fills it
 * from a template, and gives it the target's owner and mode; the caller then writes through
 * tempPath(). commit() syncs the file and renames it. Any failure, and destruction before a
 * successful commit, runs abandon(), which deletes the temporary file and any SQLite side files
 * beside it.
 */
#include "core/db/CSafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows symbolic links to the file they name, even when it does not exist yet.
QString resolveLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // The 40-hop cap ends a cycle of links; after 40 hops the last path reached is used as it
    // stands.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString next = info.symLinkTarget();
        // An unreadable link stops the walk at the link itself, which is then the path written.
        if (next.isEmpty())
            return current;
        current = QFileInfo(next).absoluteFilePath();
    }
    return current;
}

} // namespace

// Resolved once here, so begin() and commit() work on the same file; a dangling link resolves to
// the path it names, and the new file is created there.
CSafeSave::CSafeSave(const QString& target)
    : m_target(resolveLinks(target))
{
}

void CSafeSave::fail(const QString& error, int err)
{
    // diskFull becomes true only for no space, an exhausted quota or a too-large file; any other
    // errno, 0 included, clears it.
    m_error = error;
    // A file-size limit leaves no room either.
    m_diskFull = err == ENOSPC || err == EDQUOT || err == EFBIG;
}

CSafeSave::~CSafeSave() { abandon(); }

bool CSafeSave::begin(const QString& templateFile)
{
    // Cleared first so diskFull() describes only this attempt.
    m_diskFull = false;
    const QFileInfo info(m_target);
    if (!info.absoluteDir().exists()) {
        m_error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // For a target "cards.db" this makes ".cards.db.XXXXXX.tmp" with the X's made unique, in the
    // same folder, so the later rename stays on one file system.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.tmp"));
    // The file must outlive this local object; abandon() or commit() decides its fate.
    temp.setAutoRemove(false);
    // Cleared so fail() sees only an errno that open() set; an open failure that sets none leaves
    // diskFull false.
    errno = 0;
    if (!temp.open()) {
        fail(temp.errorString(), errno);
        return false;
    }
    // Recorded before the copy so every failure below can delete the file through abandon().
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
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFile::NoError) {
                m_error = source.errorString();
                temp.close();
                abandon();
                return false;
            }
            // Written straight to the descriptor, so that the reason of a failure is known.
            qsizetype done = 0;
            while (done < chunk.size()) {
                // write() may take fewer bytes than asked; done advances by what it took and the
                // rest is offered again.
                const ssize_t n = ::write(temp.handle(), chunk.constData() + done, size_t(chunk.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    // A write that takes nothing without an errno is reported as no space, so
                    // diskFull() becomes true.
                    const int err = n < 0 ? errno : ENOSPC;
                    fail(QString::fromLocal8Bit(std::strerror(err)), err);
                    temp.close();
                    abandon();
                    return false;
                }
                done += n;
            }
        }
    }
    // Closed before chown/chmod and before the caller opens the path itself.
    temp.close();
    const QByteArray tempName = QFile::encodeName(m_temp);
    struct stat st;
    // Without privilege the owner change fails, so only the group is tried; failures of either,
    // and of chmod, are ignored and the save still goes on.
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
        // The saved file keeps the target's owner where the user may give it, and
        // its mode, made writable for the owner.
        if (::chown(tempName.constData(), st.st_uid, st.st_gid) != 0)
            (void)::chown(tempName.constData(), uid_t(-1), st.st_gid);
        ::chmod(tempName.constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    } else {
        // A new file gets 0644: read and write for the owner, read for everyone else.
        QFile::setPermissions(m_temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

bool CSafeSave::commit()
{
    // Reached when begin() failed or never ran, or after a commit or abandon already cleared the
    // path.
    if (m_temp.isEmpty()) {
        m_error = QStringLiteral("Nothing to save.");
        return false;
    }
    const QByteArray tempName = QFile::encodeName(m_temp);
    // Reopened by name because begin() closed its handle and the caller may have written through
    // its own; fsync makes the content durable before the rename can expose it.
    const int fd = ::open(tempName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        fail(QString::fromLocal8Bit(std::strerror(err)), err);
        if (fd >= 0)
            ::close(fd);
        abandon();
        return false;
    }
    ::close(fd);
    // rename() replaces the target in one step, so the target is either the old file or the
    // complete new one.
    if (std::rename(tempName.constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int err = errno;
        fail(QString::fromLocal8Bit(std::strerror(err)), err);
        abandon();
        return false;
    }
    // m_done keeps the destructor's abandon() from deleting the file now under the target's name.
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
        // "-wal" and "-shm" are the side files of SQLite's write-ahead mode.
        QFile::remove(m_temp + QStringLiteral("-wal"));
        QFile::remove(m_temp + QStringLiteral("-shm"));
    }
    // Cleared in every case, so a later commit() reports "Nothing to save." and a second abandon()
    // does nothing.
    m_temp.clear();
}
