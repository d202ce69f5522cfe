#!/usr/bin/env bash
# Writes the configuration seeds from the build's default configuration: a copy cut
# down to a few tables, in small pages, so that the fuzzer's mutations land in the
# metadata rather than in bulk. One of the current revision, one of 1.2.0 that needs
# migrating. Usage: fuzz/make-config-seeds.sh build/share/brivane/DefaultTK4.dat
set -euo pipefail
src=$1
here="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$src" "$tmp/small.tk4"
sqlite3 "$tmp/small.tk4" <<'SQL'
CREATE TEMP TABLE keep(name TEXT);
INSERT INTO keep VALUES ('load_arm_layout'),('system_config'),('security_config'),('comm_config'),('arm_config'),('bay_config');
CREATE TEMP TABLE gone AS SELECT core_tables_id AS id, table_name AS name FROM core_tables
    WHERE table_name NOT IN (SELECT name FROM keep);
DELETE FROM var_columns WHERE table_id IN (SELECT id FROM gone);
DELETE FROM core_columns WHERE table_id IN (SELECT id FROM gone);
DELETE FROM core_tables WHERE core_tables_id IN (SELECT id FROM gone);
DELETE FROM var_columns WHERE rowid % 4 != 0 AND screen_index != 1;
DELETE FROM core_literals WHERE core_literals_id NOT IN (
    SELECT description_literal_id FROM var_columns UNION SELECT screen_lit_id FROM var_screens
    UNION SELECT enum_literal_id FROM var_enumerations UNION SELECT literal_id FROM table_lits
    UNION SELECT literal_id_1 FROM core_table_row_desc_lits UNION SELECT literal_id_2 FROM core_table_row_desc_lits
    UNION SELECT literal_id_3 FROM core_table_row_desc_lits);
UPDATE core_literals SET english = substr(english, 1, 12);
DELETE FROM var_param_codes;
DELETE FROM var_enumerations WHERE enum_group NOT IN (SELECT enumeration_group_id FROM var_columns);
DELETE FROM core_literals WHERE core_literals_id NOT IN (
    SELECT description_literal_id FROM var_columns UNION SELECT screen_lit_id FROM var_screens
    UNION SELECT enum_literal_id FROM var_enumerations UNION SELECT literal_id FROM table_lits
    UNION SELECT literal_id_1 FROM core_table_row_desc_lits UNION SELECT literal_id_2 FROM core_table_row_desc_lits
    UNION SELECT literal_id_3 FROM core_table_row_desc_lits);
SQL
# Data tables no longer described go altogether.
for t in $(sqlite3 "$tmp/small.tk4" "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'core_%' AND name NOT LIKE 'var_%' AND name NOT IN ('table_lits','core_table_row_desc_lits','doc_config') AND name NOT IN (SELECT table_name FROM core_tables)"); do
    sqlite3 "$tmp/small.tk4" "DROP TABLE \"$t\""
done
sqlite3 "$tmp/small.tk4" "PRAGMA page_size=512; VACUUM;"
mkdir -p "$here/corpus/config_model" "$here/corpus/migration"
cp "$tmp/small.tk4" "$here/corpus/config_model/small.tk4"
cp "$tmp/small.tk4" "$tmp/old.tk4"
sqlite3 "$tmp/old.tk4" "UPDATE core_revisions SET brivane_revision = 66048; UPDATE arm_config SET arm_name = 'O''Brien''s arm' WHERE arm_config_id = 1;" 2>/dev/null \
    || sqlite3 "$tmp/old.tk4" "UPDATE core_revisions SET brivane_revision = 66048;"
cp "$tmp/old.tk4" "$here/corpus/migration/old-1_2.tk4"
ls -l "$here/corpus/config_model" "$here/corpus/migration"
