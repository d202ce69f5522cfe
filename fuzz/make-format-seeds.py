#!/usr/bin/env python3
"""Writes the seeds of the file-format targets by hand from the documented byte
layouts, as the tests' fixtures do: reports, equation sets, previous-generation
configuration, translation and driver files. Run from anywhere; writes into
fuzz/corpus/<target>/."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    os.makedirs(os.path.join(here, 'corpus', target), exist_ok=True)
    with open(os.path.join(here, 'corpus', target, name), 'wb') as f:
        f.write(data)


le16 = lambda v: struct.pack('<H', v)
le32 = lambda v: struct.pack('<I', v & 0xFFFFFFFF)
f32 = lambda v: struct.pack('<f', v)
f64 = lambda v: struct.pack('<d', v)
pad = lambda b, n: b + b'\0' * (n - len(b))


def utf16(s):
    return b'\xff\xfe\xff' + bytes([len(s)]) + b''.join(le16(ord(c)) for c in s)


# Reports: the first byte picks the reader (0: report file, 1: controller's file).
def report_header(magic, version):
    return le32(magic) + version + pad(b'TarnvikIV Report Def (.RPX)', 33) + pad(b'notice', 33)


def tk4rep(title, items):
    b = report_header(30553, bytes.fromhex('0ad7233c'))
    b += le32(80) + le32(60) + le32(2) + le32(3) + le32(0) + pad(title, 33) + le16(len(items))
    for i, (line, col, typ, data, fmt, text, ref, restr, use) in enumerate(items):
        b += bytes.fromhex('ffff00000900') + b'CacheItem' if i == 0 else le16(0x8001)
        b += le32(line) + le32(col) + le32(typ) + le32(data) + utf16(fmt) + utf16(text)
        b += le32(ref) + le32(restr) + le32(use)
    return b


def rpx(records):
    b = report_header(30551, bytes.fromhex('0000803f'))
    b += le32(80) + le32(60) + le32(1) + le32(0) + pad(b'OLD', 33) + le16(len(records)) + b'x' * 16
    for line, col, kind, ref, fmt, text in records:
        b += le32(line) + le32(col) + le32(kind) + le32(ref) + pad(fmt, 14) + pad(text, 255)
        b += le32(0) + le32(0) + b'\0' + b'\0' * 3 + b'\0' * 2
    return b


put('report', 'tk4rep', b'\0' + tk4rep(b'Daily', [(0, 0, 2, 0, '', 'Ticket', 0, 0, 0), (2, 5, 2, 0, '', 'Bay', 0, 0, 0)]))
put('report', 'rpx', b'\0' + rpx([(0, 0, 2, 0, b'', b'Old ticket'), (1, 3, 2, 0, b'', b'Line')]))
put('report', 'device-empty', b'\1' + b'\0' * 16)


# Equation sets: the first byte picks the reader (0: .tk4equ, 1: .EQX, 2: equation.cfg,
# 3: a typed line, its result type and register in the next two bytes).
def eq_header(magic, version):
    return le32(magic) + f32(version) + pad(b'TarnvikIV EquationSet(.EQ4)', 33) + pad(b'', 33)


first_tag = le16(0xFFFF) + le16(0) + le16(9) + b'CEquation'
later_tag = le16(0x8001)


def line_body(typ, reg, operands, disabled=0):
    out = le32(typ) + le16(reg)
    operands = operands + [(0, 0, 0)] * (5 - len(operands))
    for value, kind, word in operands:
        out += f64(value) + le32(kind) + le32(word)
    return out + le32(disabled)


def comment_body(text):
    return le32(99) + b'\xff\xfe\xff' + bytes([len(text)]) + b''.join(le16(ord(c)) for c in text)


put('equation', 'set', b'\0' + eq_header(30569, 0.01) + pad(b'Tank farm', 33) + le32(1) + le16(2) + first_tag
    + line_body(83, 1, [(3 * 256 + 2, 5, 17), (2.5, 3, 0)], 1) + later_tag + comment_body(';  note'))
put('equation', 'version-zero', b'\0' + eq_header(30569, 0.0) + pad(b'old', 33) + le32(0) + le16(2) + first_tag
    + line_body(45, 3, [(43 * 256 + 2, 5, 15), (1, 2, 0)]) + later_tag + line_body(41, 38, [(1 * 256 + 7, 5, 0)]))
put('equation', 'eqx', b'\1' + eq_header(30567, 0.0) + pad(b'legacy', 33) + le32(0) + le16(1) + first_tag
    + line_body(41, 38, [(1 * 256 + 7, 5, 0)]))
put('equation', 'device', b'\2' + b'\0' * 30 + b'\0' * 50)
put('equation', 'typed', bytes([3, 3, 1]) + b'USERFLOAT5 + 2.5')
put('equation', 'typed-not', bytes([3, 1, 4]) + b'NOT USERBOOL2')
put('equation', 'typed-timer', bytes([3, 83, 1]) + b'USERFLOAT2 * 2.5')
put('equation', 'typed-if', bytes([3, 4, 1]) + b'IF USERBOOL2')


# Previous-generation configuration: a header of 176 (or 180) bytes, records of 54.
def t3x_record(section, instance, code, value, level):
    return le32(section) + le32(instance) + le32(code) + pad(value, 40) + bytes([level]) + b'\0'


records = (t3x_record(1, 0, 111, b'2 GPM', 3) + t3x_record(2, 1, 101, b'1 Ground', 4)
           + t3x_record(4, 0, 101, b'7 Diesel', 2) + t3x_record(4, 0, 419, b'0', 2)
           + t3x_record(5, 0, 1, b'1', 3) + t3x_record(5, 0, 2, b'Blend A', 3) + t3x_record(6, 0, 101, b'2', 3))
put('t3x', 'short', b'\0' * 176 + records)
put('t3x', 'long', b'\0' * 176 + le32(0x7F000001) + records)

# Translations of the previous generation: 113-byte header, then 4575 entries.
lgx = bytearray(113)
lgx[4:8] = f32(11.25)
lgx[74:76] = le16(0)
entries = b''.join((b'\x02OK' if i % 50 == 0 else b'\x00') for i in range(4575))
put('lgx', 'small', bytes(lgx) + entries)

# Driver databases of the previous generation: comma-separated card lines.
put('driverdb', 'mixed', b'ABC,F1,F2,F3,12,345\r\n00307000A,,,,,\r\n1,2,3\r\nXYZ,a,b,c,1,2\r\nDEF,Ren\xe9 \x80,b,c,1,2\r\n')
