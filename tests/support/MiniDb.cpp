#include "MiniDb.h"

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
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char* err = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(err);
    sqlite3_free(err);
    sqlite3_close(db);
    return ok;
}
