#!/usr/bin/env python3
"""Writes the SQL sources of DefaultTK4.dat and Default_DriverDB.dat.

    python3 data/gen/gen_default_db.py

rewrites data/default_tk4/*.sql and data/default_driverdb/*.sql from the model
in data/gen/tk4_*.py. The build only runs the .sql files; commit both.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from tk4_enums import ENUMS, BITMASK                     # noqa: E402
import tk4_params_system                                 # noqa: E402
import tk4_params_arm                                    # noqa: E402
import tk4_params_io                                     # noqa: E402
import tk4_params_data                                   # noqa: E402
from tk4_lang import LANGUAGES, translate               # noqa: E402

BRIVANE_REVISION = 0x010400
TARN4_REVISION = 0x020500          # controller firmware the defaults describe

OUT_TK4 = os.path.join(HERE, '..', 'default_tk4')
OUT_DDB = os.path.join(HERE, '..', 'default_driverdb')

# Display names the parameter loader drops; an editable column must not use them.
DISALLOWED_NAMES = {'-', '', 'Meter Type', 'Language Selection'}
# The list view loads program-mode codes per row for these tables ...
PER_ROW_CODES = ('pulse_', 'dig_', 'analog_')
# ... and per block of rows for these (recipe injectors: 24 per recipe).
BLOCK_TABLES = {'user_alarm_config', 'serial_port_config', 'injector_config',
                'inj_fc_config', 'recipe_inj_config'}


def q(v):
    if v is None:
        return 'NULL'
    if isinstance(v, bool):
        return '1' if v else '0'
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return repr(v)
    return "'" + str(v).replace("'", "''") + "'"


class Literals:
    def __init__(self):
        self.ids, self.rows = {}, []
        self.add('', '')            # row 0: the empty text; never loaded by the translation tool

    def add(self, text, context):
        if text in self.ids:
            return self.ids[text]
        lid = len(self.rows)
        self.ids[text] = lid
        self.rows.append((lid, context, text))
        return lid


def all_tables():
    tables = (tk4_params_system.TABLES + tk4_params_arm.TABLES + tk4_params_io.TABLES
              + tk4_params_data.TABLES)
    tables.sort(key=lambda t: t.tid)
    ids = [t.tid for t in tables]
    assert len(ids) == len(set(ids))
    assert max(ids) < 256          # table numbers are one byte in parameter keys
    for t in tables:
        assert 'core' not in t.name and 'var' not in t.name, t.name
    return tables


# Sealed measurement settings: a change needs the weights and measures seal broken.
SEALED_TABLES = {'meter_config', 'product_config', 'injector_config', 'inj_fc_config', 'analog_io_config'}
SEALED_SCREENS = {7, 8}
COMMENTS = {'date_entry': 'Set with the SD command', 'clock_entry': 'Set with the SD command',
            'mac_address': 'Reported by the controller', 'firmware_revision': 'Reported by the controller'}


def comment_of(t, c):
    if c.comment:
        return c.comment
    if c.name in COMMENTS:
        return COMMENTS[c.name]
    if t.name == 'feature_config':
        return 'Set by the feature licence'
    if c.sec == 5 and t.ttype == 'parameters' and (t.name in SEALED_TABLES or
                                                   (c.screen and c.screen.sid in SEALED_SCREENS)):
        return 'Sealed'
    return ''


def check_column(t, c):
    where = '%s.%s' % (t.name, c.name)
    if c.mask:
        assert c.disp not in DISALLOWED_NAMES, where
        assert c.help.endswith('.') and c.help[0].isupper(), where
        assert 1 <= c.sec <= 5, where
        assert c.screen is not None, where
    if c.dtype in ('INTEGER', 'FLOAT') and c.mask and t.ttype == 'parameters':
        lo, hi = c.lo, c.hi
        for r in range(t.rows):
            v = c.value(r)
            assert lo <= v <= hi, (where, r, v)
    if c.dtype == 'TEXT':
        for r in range(t.rows):
            assert len(c.value(r)) <= c.hi, (where, r)


def build():
    tables = all_tables()
    lits = Literals()

    # Screen names first, in screen order, so literal, screen and column order agree.
    screens = {}
    for t in tables:
        for s in t.screens:
            if s.sid in screens:
                assert screens[s.sid] is s or (screens[s.sid].name == s.name
                                               and screens[s.sid].var_num == s.var_num), s.sid
            screens[s.sid] = s
    for sid in sorted(screens):
        lits.add(screens[sid].name, 'screen')
    for t in tables:
        lits.add(t.title, 'table')
        if t.rowdesc:
            lits.add(t.rowdesc, 'row')
    group_ids = {}
    for gid, key in enumerate(ENUMS, start=1):
        group_ids[key] = gid
        for text in ENUMS[key]:
            lits.add(text, 'choice')

    core_tables, core_columns, var_columns, codes, notes_vc = [], [], [], [], []
    data_ddl, data_rows = {}, {}
    ccid, vcid = 1, 1
    screen_pos = {}                # screen id -> next screen_index
    screen_code = {}               # screen id -> next code
    for t in tables:
        core_tables.append((t.tid, t.name, t.ttype, t.rows, t.db))
        key = t.name + '_id'
        # key column, then index columns, then the values
        layout = [(key, 'INTEGER', None)] + [(o[0], 'INTEGER', o) for o in t.offsets] + \
                 [(c.name, c.dtype, c) for c in t.cols]
        colids = {}
        for name, dtype, obj in layout:
            core_columns.append((ccid, t.tid, name, dtype))
            colids[name] = ccid
            ccid += 1
        if t.vc_start:
            assert vcid <= t.vc_start, (t.name, vcid)
            vcid = t.vc_start
        vc_cols = []
        if t.key_param:
            vc_cols.append(('key', None))
        vc_cols += [('col', c) for c in t.cols if c.vc]
        for kind, c in vc_cols:
            if kind == 'key':
                s = t.screens[0]
                help = 'Number of the %s whose settings follow.' % t.key_param.lower()
                desc, helpid = lits.add(t.key_param, 'name'), lits.add(help, 'help')
                row = dict(column_id=colids[key], desc=desc, help=helpid, units=0, enum=0, sig=2,
                           radix=1, hi=t.rows, lo=1, sec=5, code=0, comment='', sid=s.sid, mask=1)
            else:
                check_column(t, c)
                s = c.screen
                desc, helpid = lits.add(c.disp, 'name'), lits.add(c.help, 'help')
                units = lits.add(c.units, 'unit') if c.units else 0
                code = c.code or 0
                if s is not None and c.mask and not code:
                    n = screen_code.get(s.sid, 1)      # a shared screen numbers on across tables
                    screen_code[s.sid] = n + 1
                    code = s.var_num + n
                row = dict(column_id=colids[c.name], desc=desc, help=helpid, units=units,
                           enum=group_ids[c.enum] if c.enum else 0, sig=c.sig, radix=c.radix,
                           hi=c.hi, lo=c.lo, sec=c.sec, code=code, comment=comment_of(t, c),
                           sid=s.sid if s else 0, mask=c.mask)
                if code and t.ttype == 'parameters' and c.mask:
                    if t.name in BLOCK_TABLES:
                        n = 24 if t.name == 'recipe_inj_config' else t.rows
                    elif any(p in t.name for p in PER_ROW_CODES):
                        n = t.rows
                    else:
                        n = 1
                    for i in range(1, n + 1):
                        codes.append((t.name, c.name, c.cat or t.category, code, i))
            if row['sid']:
                idx = screen_pos.get(row['sid'], 1)
                screen_pos[row['sid']] = idx + 1
            else:
                idx = 0
            notes_vc.append('%s.%s: %s' % (t.name, key if kind == 'key' else c.name, lits.rows[row['desc']][2]))
            var_columns.append((vcid, row['column_id'], t.tid, row['desc'], row['help'], row['units'],
                                row['enum'], row['sig'], row['radix'], float(row['hi']),
                                float(row['lo']), row['sec'], row['code'], row['comment'],
                                row['sid'], idx, row['mask']))
            vcid += 1
        # data table
        ddl = ['    %s INTEGER PRIMARY KEY' % key]
        for name, dtype, obj in layout[1:]:
            if isinstance(obj, tuple):
                ddl.append('    %s INTEGER DEFAULT 0' % name)
            else:
                dflt = obj.value(0) if not callable(obj.default) else None
                sqlt = obj.sqltype
                dd = ' DEFAULT %s' % q(dflt if dflt is not None else ('' if sqlt == 'TEXT' else 0))
                ddl.append('    %s %s%s' % (name, sqlt, dd))
        data_ddl[t.name] = ddl
        rows = []
        for r in range(t.rows):
            vals = [r + 1]
            for name, dtype, obj in layout[1:]:
                if isinstance(obj, tuple):
                    vals.append(obj[1](r))
                else:
                    v = obj.value(r)
                    vals.append(float(v) if obj.dtype == 'FLOAT' else v)
            rows.append(vals)
        data_rows[t.name] = ([n for n, _, _ in layout], rows)

    enum_rows, notes_enum = [], []
    eid = 1
    for key, gid in group_ids.items():
        for i, text in enumerate(ENUMS[key]):
            value = (1 << i) if key in BITMASK else i
            enum_rows.append((eid, gid, value, lits.ids[text]))
            notes_enum.append('%s: %s' % (key, text))
            eid += 1

    screen_rows = [(sid, lits.ids[screens[sid].name], screens[sid].var_num) for sid in sorted(screens)]
    table_lits = [(i, t.tid, lits.ids[t.title]) for i, t in enumerate(tables, start=1)]
    row_desc = [(i, t.tid, lits.ids[t.rowdesc], 0, 0)
                for i, t in enumerate([t for t in tables if t.rowdesc], start=1)]

    return dict(tables=tables, lits=lits, core_tables=core_tables, core_columns=core_columns,
                var_columns=var_columns, notes_vc=notes_vc, codes=codes, enum_rows=enum_rows,
                notes_enum=notes_enum,
                screen_rows=screen_rows, table_lits=table_lits, row_desc=row_desc,
                data_ddl=data_ddl, data_rows=data_rows)


VC_NOTES = {
    'io': '-- recipe_inj_config starts at 673: its first column has that id wherever\n'
          '-- recipe injector rows are copied; the ids below it are free for growth.\n',
    'system': '-- The armN_config, armN_num_prds, armN_ratio_prds ids run three by three, and\n'
              '-- prompt_mode .. prompt_length_5 is one range that holds every prompt column.\n',
}

HEADER = '-- Generated by data/gen/gen_default_db.py; edit the generator, not this file.\n'


def inserts(table, cols, rows, per=200, notes=None):
    """Multi-row INSERTs; notes, when given, end each row line as a comment."""
    out = []
    for i in range(0, len(rows), per):
        chunk = rows[i:i + per]
        out.append('INSERT INTO %s (%s) VALUES\n' % (table, ', '.join(cols)))
        for j, r in enumerate(chunk):
            line = '  (' + ', '.join(q(v) for v in r) + ')' + (';' if j == len(chunk) - 1 else ',')
            if notes:
                line += '  -- ' + notes[i + j].replace('\n', ' ')
            out.append(line + '\n')
    return ''.join(out)


def write(path, body, note=''):
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(HEADER)
        if note:
            f.write(note)
        f.write('BEGIN;\n')
        f.write(body)
        f.write('COMMIT;\n')


SCHEMA = """
-- Metadata: the file describes its own parameters.
CREATE TABLE core_revisions (
    brivane_revision INTEGER NOT NULL,   -- schema and content revision: major<<16 | minor<<8 | patch
    tarn4_revision INTEGER NOT NULL      -- controller firmware revision the defaults describe
);
CREATE TABLE core_tables (
    core_tables_id INTEGER PRIMARY KEY,  -- table number; one byte in parameter keys
    table_name TEXT NOT NULL UNIQUE,
    table_type TEXT NOT NULL,            -- 'parameters' for configuration tables, 'data' for run-time records
    max_rows INTEGER NOT NULL,
    database_name TEXT NOT NULL          -- 'pDB': held in the controller's parameter database
);
CREATE TABLE core_columns (
    core_columns_id INTEGER PRIMARY KEY,
    table_id INTEGER NOT NULL REFERENCES core_tables(core_tables_id),
    column_name TEXT NOT NULL,
    data_type TEXT NOT NULL              -- INTEGER, FLOAT, TEXT, IPv4 or SHA256
);
-- Column order matters: the translation tool reads rows by position.
CREATE TABLE core_literals (
    core_literals_id INTEGER PRIMARY KEY,
    context TEXT DEFAULT '',             -- what the text is used for; a hint for translators
    english TEXT DEFAULT '',
    user TEXT DEFAULT '',
    german TEXT DEFAULT '',
    spanish TEXT DEFAULT ''
);
CREATE TABLE core_languages (
    core_languages_id INTEGER PRIMARY KEY,
    column_name TEXT NOT NULL,           -- a text column of core_literals
    language_name TEXT DEFAULT ''
);
CREATE TABLE var_columns (
    var_columns_id INTEGER PRIMARY KEY,
    column_id INTEGER NOT NULL REFERENCES core_columns(core_columns_id),
    table_id INTEGER NOT NULL REFERENCES core_tables(core_tables_id),
    description_literal_id INTEGER DEFAULT 0,
    help_literal_id INTEGER DEFAULT 0,
    units_of_measure_id INTEGER DEFAULT 0,
    enumeration_group_id INTEGER DEFAULT 0,
    significant_digits INTEGER DEFAULT 0,
    radix_location INTEGER DEFAULT 0,
    max_value REAL DEFAULT 0,
    min_value REAL DEFAULT 0,
    var_security INTEGER DEFAULT 3,
    code INTEGER DEFAULT 0,              -- number in the controller's program mode
    comment TEXT DEFAULT '',
    screen_id INTEGER DEFAULT 0,
    screen_index INTEGER DEFAULT 0,      -- 1 on the first column of a screen
    editor_mask INTEGER DEFAULT 0        -- 1 configuration editor, 2 reports and equations, 0 hidden
);
CREATE TABLE var_enumerations (
    var_enumerations_id INTEGER PRIMARY KEY,
    enum_group INTEGER NOT NULL,
    enum_value INTEGER NOT NULL,
    enum_literal_id INTEGER NOT NULL
);
CREATE TABLE var_screens (
    var_screens_id INTEGER PRIMARY KEY,
    screen_lit_id INTEGER NOT NULL,
    var_num INTEGER NOT NULL
);
CREATE TABLE var_param_codes (
    var_param_codes_id INTEGER PRIMARY KEY,
    table_name TEXT NOT NULL,
    column_name TEXT NOT NULL,
    category TEXT DEFAULT '',            -- controller directory of the code
    code INTEGER NOT NULL,
    index_value INTEGER NOT NULL         -- instance the code belongs to, from 1
);
CREATE TABLE table_lits (
    table_lits_id INTEGER PRIMARY KEY,
    table_id INTEGER NOT NULL,
    literal_id INTEGER NOT NULL
);
CREATE TABLE core_table_row_desc_lits (
    core_table_row_desc_lits_id INTEGER PRIMARY KEY,
    table_id INTEGER NOT NULL,
    literal_id_1 INTEGER DEFAULT 0,
    literal_id_2 INTEGER DEFAULT 0,
    literal_id_3 INTEGER DEFAULT 0
);
"""

INDEXES = """
-- The program's queries carry no ORDER BY; these indexes keep rows in id order
-- within a table, a screen and a choice group, and keep start-up fast.
CREATE INDEX var_columns_by_table ON var_columns (table_id, var_columns_id);
CREATE INDEX var_columns_by_screen ON var_columns (screen_id, var_columns_id);
CREATE INDEX var_enumerations_by_group ON var_enumerations (enum_group, var_enumerations_id);
CREATE INDEX core_columns_by_table ON core_columns (table_id, core_columns_id);
CREATE INDEX var_param_codes_by_table ON var_param_codes (table_name, index_value);
"""


def emit():
    m = build()
    lits = m['lits']
    os.makedirs(OUT_TK4, exist_ok=True)
    for f in os.listdir(OUT_TK4):
        if f.endswith('.sql'):
            os.remove(os.path.join(OUT_TK4, f))

    # 00 schema: metadata tables, then the data tables
    ddl = [SCHEMA, '\n-- Configuration parameter tables and run-time data tables.\n']
    for t in m['tables']:
        ddl.append('CREATE TABLE %s (\n%s\n);\n' % (t.name, ',\n'.join(m['data_ddl'][t.name])))
    write(os.path.join(OUT_TK4, '00_schema.sql'), ''.join(ddl))

    # 10 literals, in files of 1000 rows
    lrows = []
    for lid, ctx, text in lits.rows:
        de, es = translate(text)
        lrows.append((lid, ctx, text, '', de, es))
    for n, i in enumerate(range(0, len(lrows), 1000), start=1):
        write(os.path.join(OUT_TK4, '10_literals_%d.sql' % n),
              inserts('core_literals', ['core_literals_id', 'context', 'english', 'user', 'german', 'spanish'],
                      lrows[i:i + 1000]))
    body = inserts('core_languages', ['core_languages_id', 'column_name', 'language_name'],
                   [(i, c, n) for i, (c, n) in enumerate(LANGUAGES, start=1)])
    body += inserts('core_revisions', ['brivane_revision', 'tarn4_revision'],
                    [(BRIVANE_REVISION, TARN4_REVISION)])
    write(os.path.join(OUT_TK4, '15_languages_revision.sql'), body,
          '-- Revision 1.4.0; the first language column is the one the report editor shows.\n')

    body = inserts('core_tables', ['core_tables_id', 'table_name', 'table_type', 'max_rows', 'database_name'],
                   m['core_tables'])
    body += inserts('table_lits', ['table_lits_id', 'table_id', 'literal_id'], m['table_lits'])
    body += inserts('core_table_row_desc_lits', ['core_table_row_desc_lits_id', 'table_id', 'literal_id_1',
                                                 'literal_id_2', 'literal_id_3'], m['row_desc'])
    body += inserts('core_columns', ['core_columns_id', 'table_id', 'column_name', 'data_type'],
                    m['core_columns'])
    write(os.path.join(OUT_TK4, '20_tables.sql'), body)

    vcols = ['var_columns_id', 'column_id', 'table_id', 'description_literal_id', 'help_literal_id',
             'units_of_measure_id', 'enumeration_group_id', 'significant_digits', 'radix_location',
             'max_value', 'min_value', 'var_security', 'code', 'comment', 'screen_id', 'screen_index',
             'editor_mask']
    groups = [('system', 1, 9), ('arm', 10, 14), ('io', 15, 29), ('data', 30, 255)]
    for name, lo, hi in groups:
        sel = [i for i, r in enumerate(m['var_columns']) if lo <= r[2] <= hi]
        write(os.path.join(OUT_TK4, '30_var_columns_%s.sql' % name),
              inserts('var_columns', vcols, [m['var_columns'][i] for i in sel],
                      notes=[m['notes_vc'][i] for i in sel]),
              VC_NOTES.get(name, ''))

    write(os.path.join(OUT_TK4, '40_enumerations.sql'),
          inserts('var_enumerations', ['var_enumerations_id', 'enum_group', 'enum_value', 'enum_literal_id'],
                  m['enum_rows'], notes=m['notes_enum']),
          '-- Choice i of a group is stored as i; bit set groups store 1 << i.\n')
    write(os.path.join(OUT_TK4, '50_screens.sql'),
          inserts('var_screens', ['var_screens_id', 'screen_lit_id', 'var_num'], m['screen_rows'],
                  notes=[lits.rows[r[1]][2] for r in m['screen_rows']]),
          '-- Screen 26 is the security screen of the system directory; screen 7 carries the\n'
          '-- print formats that the system directory does not show.\n')
    write(os.path.join(OUT_TK4, '55_param_codes.sql'),
          inserts('var_param_codes', ['var_param_codes_id', 'table_name', 'column_name', 'category', 'code',
                                      'index_value'],
                  [(i,) + c for i, c in enumerate(m['codes'], start=1)]))

    # 60 default values, grouped by subsystem
    files = [('60_defaults_system', 1, 9), ('61_defaults_arm', 10, 14), ('62_defaults_recipe_inj', 15, 15),
             ('63_defaults_io', 16, 29), ('65_defaults_data', 30, 255)]
    for fname, lo, hi in files:
        body = []
        for t in m['tables']:
            if lo <= t.tid <= hi:
                cols, rows = m['data_rows'][t.name]
                body.append(inserts(t.name, cols, rows))
        write(os.path.join(OUT_TK4, fname + '.sql'), ''.join(body))
    write(os.path.join(OUT_TK4, '90_indexes.sql'), INDEXES)

    # driver database
    os.makedirs(OUT_DDB, exist_ok=True)
    for f in os.listdir(OUT_DDB):
        if f.endswith('.sql'):
            os.remove(os.path.join(OUT_DDB, f))
    write(os.path.join(OUT_DDB, '00_card_reader.sql'), DRIVERDB)
    return m


DRIVERDB = """
-- One row per driver card; the editor reads the six columns by position.
CREATE TABLE card_reader (
    id_number TEXT NOT NULL DEFAULT '',   -- raw card data, hexadecimal
    hid_num INTEGER DEFAULT 0,            -- card number decoded from the raw data
    pin INTEGER DEFAULT 0,                -- four digit PIN
    field_1 TEXT DEFAULT '',
    field_2 TEXT DEFAULT '',
    field_3 TEXT DEFAULT ''
);
-- card_reader stays empty: saving a driver database copies this file and then
-- inserts every card, so a card here would come back in every saved file.
-- Sample cards for trying the editor and the controller live in their own table.
CREATE TABLE sample_cards (
    id_number TEXT NOT NULL DEFAULT '',
    hid_num INTEGER DEFAULT 0,
    pin INTEGER DEFAULT 0,
    field_1 TEXT DEFAULT '',
    field_2 TEXT DEFAULT '',
    field_3 TEXT DEFAULT ''
);
-- 26-bit card data: extended code, facility (7 and 3), card number.
INSERT INTO sample_cards (id_number, hid_num, pin, field_1, field_2, field_3) VALUES
  ('00307000A', 10, 1234, 'SAMPLE DRIVER 1', 'CARRIER A', 'TRUCK 101'),
  ('00307000B', 11, 2345, 'SAMPLE DRIVER 2', 'CARRIER A', 'TRUCK 102'),
  ('00203000C', 12, 3456, 'SAMPLE DRIVER 3', 'CARRIER B', 'TRUCK 201');
"""


if __name__ == '__main__':
    m = emit()
    edit = [r for r in m['var_columns'] if r[16]]
    print('tables %d, columns %d, var_columns %d (editable %d), literals %d, groups %d, screens %d, codes %d'
          % (len(m['core_tables']), len(m['core_columns']), len(m['var_columns']), len(edit),
             len(m['lits'].rows), len(ENUMS), len(m['screen_rows']), len(m['codes'])))
