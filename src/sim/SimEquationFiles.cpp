/*
 * Keeps the equation set the controller hands out. That is the last non-empty "equation.cfg"
 * received, held in a function-local static, or else a built-in sample. sample() writes a binary
 * layout: a zero-padded name header, 16-bit little-endian header fields, one 50-byte record per
 * line, a zero block, two typed value tables and a closing table and column reference. reset()
 * drops the received set so that the sample is served again.
 */
#include "sim/SimEquationFiles.h"

#include "sim/SimDeviceFiles.h"

#include <QtEndian>

namespace SimEquationFiles {

namespace {

    QByteArray& kept()
    {
        static QByteArray bytes;
        return bytes;
    }

    void add16(QByteArray& out, int v)
    {
        char b[2];
        qToLittleEndian(quint16(v), b);
        out.append(b, 2);
    }

    void add32(QByteArray& out, qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }

    // Sources go out as single bytes, while indexes and opcodes go out as 32-bit little-endian
    // values.
    struct Line {
        bool enabled;
        int sources[5];
        int indexes[5];
        int opcodes[4];
    };

} // namespace

QByteArray sample()
{
    // Operand sources: 10/12 a temporary line, 20 a float, 25 a byte, 247 an alarm,
    // 249 a digital output, 252 a user boolean, 253 a parameter.
    // Opcodes: 258 assign, 268 if, 281 and-not, 299 greater, 319 times, 256 none.
    const Line lines[] = {
        { true, { 253, 20, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 319, 256, 256, 256 } },
        { true, { 12, 20, 0, 0, 0 }, { 0, 1, 0, 0, 0 }, { 299, 256, 256, 256 } },
        { true, { 10, 25, 252, 0, 0 }, { 1, 0, 4, 0, 0 }, { 281, 258, 256, 256 } },
        { true, { 10, 25, 247, 0, 0 }, { 1, 1, 1, 0, 0 }, { 268, 268, 258, 256 } },
        { false, { 252, 249, 0, 0, 0 }, { 4, 3, 0, 0, 0 }, { 258, 256, 256, 256 } },
    };
    const float floats[] = { 2.5f, 100.0f };
    const char bytes[] = { 1, 1 };
    const int count = int(std::size(lines));

    QByteArray out("EQUATIONS");
    out.append(20 - out.size(), '\0');
    out += char(1);
    out += char(5);
    // This covers the 30 header bytes, the 50-byte line records plus one 50-byte zero block, and
    // the 22 bytes of both value tables with their 4 trailing zeros. With five lines that is 30 +
    // 300 + 22 = 352; the table and column names that follow are not counted.
    add16(out, 30 + 50 * (count + 1) + 22);
    add16(out, count);
    add16(out, 0xF401);
    add16(out, 0);
    for (int n = 0; n < count; ++n) {
        const Line& l = lines[n];
        // Each record is 2 + 2 + 1 + 5 + 20 + 16 + 4 = 50 bytes.
        add16(out, n + 1);
        add16(out, n + 1);
        out += char(l.enabled ? 1 : 0);
        for (int s : l.sources)
            out += char(s);
        for (int i : l.indexes)
            add32(out, i);
        for (int o : l.opcodes)
            add32(out, o);
        out.append(4, '\0');
    }
    out.append(50, '\0');
    // Each table starts with its source code (20 for floats, 25 for bytes, as listed above lines)
    // and then its entry count.
    add16(out, 20);
    add16(out, int(std::size(floats)));
    for (float f : floats) {
        char b[4];
        qToLittleEndian(f, b);
        out.append(b, 4);
    }
    add16(out, 25);
    add16(out, int(std::size(bytes)));
    out.append(bytes, int(std::size(bytes)));
    out.append(4, '\0');
    QByteArray table("arm_config");
    QByteArray column("permissive_1_start");
    // Both names are padded with zeros to 50 bytes each.
    out += table + QByteArray(50 - table.size(), '\0');
    out += column + QByteArray(50 - column.size(), '\0');
    out += char(1);
    out += char(0);
    out += char(0);
    return out;
}

QByteArray make(const QString& produced)
{
    if (produced != QLatin1String("equation_set.txt"))
        return QByteArray();
    // A received set is served verbatim, whatever its content.
    return kept().isEmpty() ? sample() : kept();
}

void received(const QString& name, const QByteArray& bytes)
{
    // Other names and empty content leave the kept set as it is.
    if (name == QLatin1String("equation.cfg") && !bytes.isEmpty())
        kept() = bytes;
}

void reset() { kept().clear(); }

} // namespace SimEquationFiles
