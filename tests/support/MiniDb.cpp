/*
 * Builds and inspects SQLite files for tests directly through the SQLite C library. exec runs
 * statements on a file, fileValue reads one value back, and damageTable corrupts a table's root
 * page in place. Each call opens and closes its own connection, so none holds the file between
 * calls.
 */
#include "MiniDb.h"

#include <QFile>

#include <sqlite3.h>

const char* const MiniDb::kSchema = R"(
CREATE TABLE core_tables (core_tables_id INTEGER PRIMARY KEY, table_name TEXT, table_type TEXT, max_rows INTEGER, database_name TEXT);
CREATE TABLE core_columns (core_columns_id INTEGER PRIMARY KEY, table_id INTEGER, column_name TEXT, data_type TEXT);
CREATE TABLE var_columns (var_columns_id INTEGER PRIMARY KEY, column_id INTEGER, table_id INTEGER, description_literal_id INTEGER,
  help_literal_id INTEGER, units_of_measure_id INTEGER, enumeration_group_id INTEGER, significant_digits INTEGER,
  radix_location INTEGER, max_value REAL, min_value REAL, var_security INTEGER, code INTEGER, comment TEXT,
  screen_id INTEGER, screen_index INTEGER, editor_mask INTEGER);
CREATE TABLE core_literals (core_literals_id INTEGER PRIMARY KEY, unused TEXT, english TEXT, user TEXT, german TEXT);
CREATE TABLE core_languages (column_name TEXT);
CREATE TABLE var_enumerations (enum_group INTEGER, enum_value INTEGER, enum_literal_id INTEGER);
CREATE TABLE var_screens (var_screens_id INTEGER PRIMARY KEY, screen_lit_id INTEGER, var_num INTEGER);
CREATE TABLE table_lits (table_id INTEGER, literal_id INTEGER);
CREATE TABLE core_table_row_desc_lits (table_id INTEGER, literal_id_1 INTEGER, literal_id_2 INTEGER, literal_id_3 INTEGER);
CREATE TABLE core_revisions (brivane_revision INTEGER, tarn4_revision INTEGER);
CREATE TABLE var_param_codes (table_name TEXT, column_name TEXT, category INTEGER, code INTEGER, index_value INTEGER);
)";

bool MiniDb::exec(const QString& path, const QString& sql, QString* error)
{
    sqlite3* db = nullptr;
    // A handle may come back even when opening fails, so it is closed on that path too.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char* err = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
    // The message is copied only when asked for, and freeing a null message does nothing.
    if (!ok && error)
        *error = QString::fromUtf8(err);
    sqlite3_free(err);
    sqlite3_close(db);
    return ok;
}

namespace {

// Reads through SQLite itself, never through the program's own wrapper under test.
QString firstValue(const QString& path, const QString& sql, const QString& bound = QString())
{
    sqlite3* db = nullptr;
    // Read-only, so a query here never creates or changes the file.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<no db>");
    }
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare gives the same "<no row>" as an empty result.
    QString result = QStringLiteral("<no row>");
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK && stmt) {
        const QByteArray text = bound.toUtf8();
        // Binds ?1 only when a value is given, so fileValue never binds. SQLITE_TRANSIENT makes
        // SQLite keep its own copy of the bytes.
        if (!bound.isNull())
            sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = chars ? QString::fromUtf8(chars, sqlite3_column_bytes(stmt, 0)) : QStringLiteral("(null)");
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

} // namespace

QString MiniDb::fileValue(const QString& path, const QString& sql) { return firstValue(path, sql); }

bool MiniDb::damageTable(const QString& path, const QString& table)
{
    // A missing table gives "<no row>", which converts to 0 and so fails the check below.
    const int page
        = firstValue(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?1"), table).toInt();
    const int size = firstValue(path, QStringLiteral("PRAGMA page_size")).toInt();
    QFile f(path);
    // Page 1 is refused too: it holds the file header and the schema, not the table.
    if (page < 2 || size < 512 || !f.open(QIODevice::ReadWrite))
        return false;
    // Pages count from 1, so with 4096-byte pages root page 3 starts at byte 8192. The 64-bit
    // product keeps large offsets from overflowing.
    f.seek(qint64(page - 1) * size);
    // True only when the whole page was written.
    return f.write(QByteArray(size, '\x5a')) == size;
}
