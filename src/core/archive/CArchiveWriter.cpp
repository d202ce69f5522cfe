/*
 * Builds archive bytes in memory, little-endian: the append helper stores every multi-byte
 * integer, floats and doubles go in as their raw bits, lengths and counts use escalating prefixes,
 * and object tags draw class and object indices from one counter so they match what the reader
 * counts.
 */
#include "core/archive/CArchiveWriter.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr quint16 kNewClassTag = 0xFFFF;
constexpr quint16 kClassTag = 0x8000;
constexpr quint32 kBigClassTag = 0x80000000u;
constexpr quint16 kBigObjectTag = 0x7FFF;

template <typename T> void append(QByteArray& out, T v)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(v, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

void CArchiveWriter::writeUInt8(quint8 v) { m_data.append(char(v)); }
void CArchiveWriter::writeUInt16(quint16 v) { append(m_data, v); }
void CArchiveWriter::writeUInt32(quint32 v) { append(m_data, v); }
void CArchiveWriter::writeUInt64(quint64 v) { append(m_data, v); }

void CArchiveWriter::writeFloat(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeUInt32(bits);
}

void CArchiveWriter::writeDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeUInt64(bits);
}

// With keepNul and fieldSize 33, at most 32 text bytes are kept and the rest is padded with NULs;
// the qMax keeps a zero-sized field from asking for a negative length.
void CArchiveWriter::writeFixedText(const QByteArray& text, qsizetype fieldSize, bool keepNul)
{
    const qsizetype room = keepNul ? fieldSize - 1 : fieldSize;
    QByteArray field = text.left(qMax<qsizetype>(room, 0));
    field.append(QByteArray(fieldSize - field.size(), '\0'));
    m_data.append(field);
}

void CArchiveWriter::writeLength(quint64 length)
{
    // Each tier's all-ones value escapes to the next tier: 300 is written FF 2C 01, and 0xFF
    // itself already needs the word form.
    if (length < 0xFF) {
        writeUInt8(quint8(length));
        return;
    }
    writeUInt8(0xFF);
    if (length < 0xFFFE) {
        writeUInt16(quint16(length));
        return;
    }
    writeUInt16(0xFFFF);
    if (length < 0xFFFFFFFFu) {
        writeUInt32(quint32(length));
        return;
    }
    writeUInt32(0xFFFFFFFFu);
    writeUInt64(length);
}

void CArchiveWriter::writeString(const QString& text)
{
    // The byte FF and the word FFFE give FF FE FF in little-endian order; the length that follows
    // counts UTF-16 code units, not bytes.
    writeUInt8(0xFF);
    writeUInt16(0xFFFE);
    writeLength(quint64(text.size()));
    for (QChar c : text)
        writeUInt16(c.unicode());
}

void CArchiveWriter::writeString8(const QByteArray& text)
{
    writeLength(quint64(text.size()));
    m_data.append(text);
}

void CArchiveWriter::writeCount(quint32 count)
{
    if (count < 0xFFFF) {
        writeUInt16(quint16(count));
        return;
    }
    writeUInt16(0xFFFF);
    writeUInt32(count);
}

void CArchiveWriter::writeObjectTag(const QString& className, quint16 schema)
{
    const auto it = m_classes.constFind(className);
    if (it == m_classes.cend()) {
        const QByteArray name = className.toLatin1();
        writeUInt16(kNewClassTag);
        writeUInt16(schema);
        writeUInt16(quint16(name.size()));
        m_data.append(name);
        // A new class takes the current index, and the increment below gives its first object the
        // next one, so the first class is 1, its object 2 and the next new class 3.
        m_classes.insert(className, m_mapCount++);
    } else if (*it < kBigObjectTag) {
        writeUInt16(quint16(kClassTag | *it));
    } else {
        writeUInt16(kBigObjectTag);
        writeUInt32(kBigClassTag | *it);
    }
    // The object itself takes the next index, as the reader counts.
    ++m_mapCount;
}
