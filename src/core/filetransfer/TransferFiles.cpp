/*
 * Local file helpers. freeName probes the disk for the first unused name beside an existing file,
 * and move renames a finished file into place, falling back to a copy through QSaveFile when the
 * two paths lie on different file systems.
 */
#include "core/filetransfer/TransferFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace TransferFiles {

QString freeName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    const QString base = point < 0 ? name : name.left(point);
    const QString extension = point < 0 ? QString() : name.mid(point);
    // Example: with "/d/log.txt" taken this gives "/d/log_01.txt", then "_02"; past 99 the number
    // simply grows to three digits. The loop runs until a free name turns up.
    for (int n = 1;; ++n) {
        const QString candidate
            = QStringLiteral("%1%2_%3%4").arg(folder, base).arg(n, 2, 10, QLatin1Char('0')).arg(extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool move(const QString& src, const QString& dst, bool replace, QString& error)
{
    if (!replace && QFileInfo::exists(dst)) {
        error = QStringLiteral("\"%1\" already exists").arg(dst);
        return false;
    }
    // rename() replaces the target in one step on the same file system.
    if (std::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0)
        return true;
    // Only a cross-device failure falls through to copying; errno is read before any other call
    // can change it.
    if (errno != EXDEV) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and renames it over dst only at commit; cancelWriting
    // discards it, so dst keeps its old content when the copy fails.
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    in.close();
    // src is removed only after the copy has been committed.
    QFile::remove(src);
    return true;
}

} // namespace TransferFiles
