#pragma once

#include <QString>

namespace MiniDb {

// The metadata tables of a configuration file, empty, for fixtures that need odd metadata.
extern const char* const kSchema;

// Runs SQL (several statements) on a file, creating it. False on any error.
bool exec(const QString& path, const QString& sql, QString* error = nullptr);
// The first column of the first row the query gives, read from the file as it stands;
// "<no db>" or "<no row>" when there is none, "(null)" for NULL.
QString fileValue(const QString& path, const QString& sql);
// Overwrites the first page of a table with noise, as a damaged disk would.
bool damageTable(const QString& path, const QString& table);

} // namespace MiniDb
