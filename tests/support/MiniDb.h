#pragma once

#include <QString>

namespace MiniDb {

// The metadata tables of a configuration file, empty, for fixtures that need odd metadata.
extern const char* const kSchema;

// Runs SQL (several statements) on a file, creating it. False on any error.
bool exec(const QString& path, const QString& sql, QString* error = nullptr);

} // namespace MiniDb
