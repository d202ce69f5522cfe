/*
 * Reads a little-endian binary archive held wholly in memory. Every read checks the bytes left
 * through need. The first failure is kept as the error, and every later read returns zero or
 * empty, so a caller can read a whole record and test ok() once. On top of the fixed-size reads it
 * decodes length-prefixed strings, counts, and object tags that either define a class by name or
 * refer to one by index.
 */
#include "core/archive/CArchiveReader.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr quint16 kNullTag = 0;
constexpr quint16 kNewClassTag = 0xFFFF;
constexpr quint16 kClassTag = 0x8000;
constexpr quint32 kBigClassTag = 0x80000000u;
constexpr quint16 kBigObjectTag = 0x7FFF;

} // namespace

CArchiveReader::CArchiveReader(QByteArray data)
    : m_data(std::move(data))
{
}

void CArchiveReader::fail(const QString& message)
{
    // Only the first message is kept, since later failures follow from it.
    if (m_error.isEmpty())
        m_error = message;
}

bool CArchiveReader::need(qsizetype n, const char* what)
{
    if (!ok())
        return false;
    // A negative n is refused too, so a length read from the file can never move m_pos backward.
    if (n < 0 || n > remaining()) {
        fail(QStringLiteral("The file is truncated: %1 at byte %2 needs %3 bytes, %4 left.")
                 .arg(QLatin1String(what))
                 .arg(m_pos)
                 .arg(n)
                 .arg(remaining()));
        return false;
    }
    return true;
}

quint8 CArchiveReader::readUInt8()
{
    if (!need(1, "a byte"))
        return 0;
    return static_cast<quint8>(m_data[m_pos++]);
}

quint16 CArchiveReader::readUInt16()
{
    if (!need(2, "a word"))
        return 0;
    const quint16 v = qFromLittleEndian<quint16>(m_data.constData() + m_pos);
    m_pos += 2;
    return v;
}

quint32 CArchiveReader::readUInt32()
{
    if (!need(4, "a 32-bit value"))
        return 0;
    const quint32 v = qFromLittleEndian<quint32>(m_data.constData() + m_pos);
    m_pos += 4;
    return v;
}

quint64 CArchiveReader::readUInt64()
{
    if (!need(8, "a 64-bit value"))
        return 0;
    const quint64 v = qFromLittleEndian<quint64>(m_data.constData() + m_pos);
    m_pos += 8;
    return v;
}

float CArchiveReader::readFloat()
{
    const quint32 bits = readUInt32();
    float v;
    // memcpy reinterprets the stored bit pattern; after a failed read the bits are 0, giving 0.0.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double CArchiveReader::readDouble()
{
    const quint64 bits = readUInt64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray CArchiveReader::readBytes(qsizetype n)
{
    if (!need(n, "a block"))
        return {};
    QByteArray out = m_data.mid(m_pos, n);
    m_pos += n;
    return out;
}

void CArchiveReader::skip(qsizetype n)
{
    if (need(n, "skipped bytes"))
        m_pos += n;
}

QByteArray CArchiveReader::readFixedText(qsizetype fieldSize, bool requireNul)
{
    const qsizetype start = m_pos;
    const QByteArray field = readBytes(fieldSize);
    if (!ok())
        return {};
    const qsizetype nul = field.indexOf('\0');
    // Example: a 4-byte field "ab" NUL NUL gives "ab". A field with no NUL is returned whole, or
    // refused when requireNul is set.
    if (nul < 0 && requireNul) {
        fail(QStringLiteral("The text field at byte %1 has no terminating NUL within its %2 bytes.")
                 .arg(start)
                 .arg(fieldSize));
        return {};
    }
    return nul < 0 ? field : field.left(nul);
}

QString CArchiveReader::readString()
{
    const qsizetype start = m_pos;
    bool unicode = false;
    // The length prefix is one byte, or 0xFF and a 16-bit word, then 0xFFFF and 32 bits, then all
    // ones and 64 bits. A word of 0xFFFE marks UTF-16 text, and a fresh prefix of the same kind
    // follows it. Example: bytes FF FE FF 03 give three UTF-16 units.
    quint64 length = readUInt8();
    if (length == 0xFF) {
        quint16 w = readUInt16();
        if (w == 0xFFFE) {
            unicode = true;
            length = readUInt8();
            if (length == 0xFF)
                w = readUInt16();
        }
        if (length == 0xFF) {
            length = w;
            if (w == 0xFFFF) {
                const quint32 d = readUInt32();
                length = d == 0xFFFFFFFFu ? readUInt64() : d;
            }
        }
    }
    if (!ok())
        return {};
    const quint64 unit = unicode ? 2 : 1;
    // Dividing the bytes left by the unit size, instead of multiplying the length, cannot overflow
    // even for a 64-bit length.
    if (length > quint64(remaining()) / unit) {
        fail(QStringLiteral("The string at byte %1 claims %2 characters, more than the file holds.")
                 .arg(start)
                 .arg(length));
        return {};
    }
    const QByteArray raw = readBytes(qsizetype(length * unit));
    // Single-byte text is read as Latin-1.
    if (!unicode)
        return QString::fromLatin1(raw);
    QString text(qsizetype(length), Qt::Uninitialized);
    for (qsizetype i = 0; i < qsizetype(length); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
    return text;
}

quint32 CArchiveReader::readCount(qsizetype minItemBytes)
{
    const qsizetype start = m_pos;
    // A count is a 16-bit word, with 0xFFFF escaping to a 32-bit value.
    quint32 count = readUInt16();
    if (count == 0xFFFF)
        count = readUInt32();
    if (!ok())
        return 0;
    // minItemBytes lets a caller refuse an impossible count before allocating. Example: 1000 items
    // of at least 4 bytes need 4000 bytes left. Zero skips the check.
    if (minItemBytes > 0 && quint64(count) * quint64(minItemBytes) > quint64(remaining())) {
        fail(QStringLiteral("The count %1 at byte %2 is larger than the rest of the file (%3 bytes).")
                 .arg(count)
                 .arg(start)
                 .arg(remaining()));
        return 0;
    }
    return count;
}

CArchiveReader::ObjectTag CArchiveReader::readObjectTag()
{
    const qsizetype start = m_pos;
    const quint16 tag = readUInt16();
    // The 16-bit tag's high bit moves to bit 31 of obTag, so both tag widths test the class flag
    // the same way; 0x7FFF escapes to a full 32-bit tag.
    quint32 obTag = (quint32(tag & kClassTag) << 16) | (tag & ~kClassTag);
    if (tag == kBigObjectTag)
        obTag = readUInt32();
    if (!ok())
        return {};

    // Without the class flag, the tag is either the null object or a reference back to an earlier
    // object, and back references are refused.
    if (!(obTag & kBigClassTag)) {
        if (obTag == kNullTag) {
            ObjectTag null;
            null.isNull = true;
            return null;
        }
        fail(QStringLiteral("The object at byte %1 refers back to object %2, which this file kind never does.")
                 .arg(start)
                 .arg(obTag));
        return {};
    }

    ObjectTag cls;
    // A new class brings its schema number and a length-prefixed Latin-1 name, and is stored under
    // the next map index.
    if (tag == kNewClassTag) {
        cls.schema = readUInt16();
        const quint16 nameLength = readUInt16();
        const QByteArray name = readBytes(nameLength);
        if (!ok())
            return {};
        if (name.isEmpty() || name.contains('\0')) {
            fail(QStringLiteral("The class name at byte %1 is not valid.").arg(start));
            return {};
        }
        cls.className = QString::fromLatin1(name);
        // Classes and objects share one index sequence. The first new class takes index 0 and its
        // object 1, so the next new class takes index 2.
        m_classes.insert(m_mapCount++, cls);
    } else {
        // Example: tag 0x8002 refers to class index 2.
        const quint32 index = obTag & ~kBigClassTag;
        const auto it = m_classes.constFind(index);
        if (it == m_classes.cend()) {
            fail(QStringLiteral("The class tag at byte %1 refers to class index %2, which was never defined.")
                     .arg(start)
                     .arg(index));
            return {};
        }
        cls = *it;
    }
    // The object itself takes the next index.
    ++m_mapCount;
    return cls;
}
