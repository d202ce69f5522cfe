"""Building blocks of the default configuration model.

A table is a list of columns; a Screen marker in the list starts a new screen
for the columns that follow it. Sizes (significant digits, radix location) are
derived from the limits so that the width and decimals the editor shows match
the values the controller accepts.
"""


class Screen:
    def __init__(self, sid, var_num, name):
        self.sid, self.var_num, self.name = sid, var_num, name


class Col:
    def __init__(self, name, dtype, disp, help, lo=0, hi=0, dec=0, enum=None, sec=3,
                 default=None, units=None, comment='', mask=3, vc=True, code=None, noscreen=False,
                 cat=None):
        assert dtype in ('INTEGER', 'FLOAT', 'TEXT', 'IPv4', 'SHA256'), dtype
        self.name, self.dtype, self.disp, self.help = name, dtype, disp, help
        self.lo, self.hi, self.dec, self.enum, self.sec = lo, hi, dec, enum, sec
        self.default, self.units, self.comment, self.mask = default, units, comment, mask
        self.vc, self.code, self.noscreen = vc, code, noscreen
        self.cat = cat            # controller directory when it differs from the table's
        self.screen = None
        if dtype == 'FLOAT':
            intd = len(str(int(max(abs(lo), abs(hi)))))
            self.sig, self.radix = intd + dec, intd - 1
        elif dtype == 'INTEGER':
            self.sig = len(str(int(max(abs(lo), abs(hi)))))
            self.radix = self.sig - 1
        else:
            self.sig, self.radix = 0, int(hi)

    def value(self, row):
        d = self.default
        if callable(d):
            d = d(row)
        if d is None:
            d = '' if self.dtype in ('TEXT', 'IPv4', 'SHA256') else 0
        return d

    @property
    def sqltype(self):
        return {'INTEGER': 'INTEGER', 'FLOAT': 'REAL'}.get(self.dtype, 'TEXT')


def I(name, disp, help, lo, hi, d=0, sec=3, units=None, **kw):
    return Col(name, 'INTEGER', disp, help, lo, hi, sec=sec, default=d, units=units, **kw)


def F(name, disp, help, lo, hi, dec, d=0.0, sec=3, units=None, **kw):
    return Col(name, 'FLOAT', disp, help, lo, hi, dec, sec=sec, default=d, units=units, **kw)


def T(name, disp, help, maxlen, d='', sec=2, **kw):
    return Col(name, 'TEXT', disp, help, 0, maxlen, sec=sec, default=d, **kw)


def E(name, disp, help, group, d=0, sec=3, **kw):
    from tk4_enums import ENUMS, BITMASK
    n = len(ENUMS[group])
    hi = (1 << n) - 1 if group in BITMASK else n - 1
    return Col(name, 'INTEGER', disp, help, 0, hi, enum=group, sec=sec, default=d, **kw)


def IP(name, disp, help, d='0.0.0.0', sec=4, **kw):
    return Col(name, 'IPv4', disp, help, 0, 15, sec=sec, default=d, **kw)


def PASS(name, disp, help):
    # Hashed access codes: stored and migrated, never loaded as parameters.
    return Col(name, 'SHA256', disp, help, 0, 64, sec=5, default='', mask=0)


class Table:
    def __init__(self, tid, name, rows, title, items, ttype='parameters', db='pDB',
                 rowdesc=None, category='', offsets=(), key_param=None, vc_start=None):
        self.tid, self.name, self.rows, self.title = tid, name, rows, title
        self.ttype, self.db, self.rowdesc, self.category = ttype, db, rowdesc, category
        self.vc_start = vc_start
        # offsets: (column name, function of the 0-based row giving its value)
        self.offsets = list(offsets)
        self.key_param = key_param   # display name when the key column is a list header
        self.cols, self.screens = [], []
        cur = None
        for it in items:
            if isinstance(it, Screen):
                cur = it
                self.screens.append(it)
            else:
                it.screen = None if it.noscreen else cur
                self.cols.append(it)
        names = [c.name for c in self.cols] + [o[0] for o in self.offsets]
        assert len(names) == len(set(names)), name
