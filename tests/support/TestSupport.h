#pragma once

#include <QString>

namespace TestSupport {

// The default configuration file made by the build.
inline QString defaultConfigPath() { return QStringLiteral(BRIVANE_SHARE_DIR "/DefaultTK4.dat"); }
inline QString defaultDriverDbPath() { return QStringLiteral(BRIVANE_SHARE_DIR "/Default_DriverDB.dat"); }
inline QString binPath(const QString& program) { return QStringLiteral(BRIVANE_BIN_DIR "/") + program; }

// Writes bytes to a file, creating folders as needed.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Copies source to path (replacing it), writable by its owner; path, or empty on failure.
QString writableCopy(const QString& source, const QString& path);

} // namespace TestSupport
