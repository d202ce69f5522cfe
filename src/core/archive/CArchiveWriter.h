#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

// Writes the persistent-object archive format read by CArchiveReader: little-endian
// integers and floats, strings with their length prefix (Unicode ones after the
// marker FF FE FF), element counts and object class tags (the class name with the
// first object of a class, its index afterwards). Output collects in memory; the
// caller saves data() (atomically) when the whole file is built.
class CArchiveWriter {
public:
    void writeUInt8(quint8 v);
    void writeUInt16(quint16 v);
    void writeInt16(qint16 v) { writeUInt16(static_cast<quint16>(v)); }
    void writeUInt32(quint32 v);
    void writeInt32(qint32 v) { writeUInt32(static_cast<quint32>(v)); }
    void writeUInt64(quint64 v);
    void writeFloat(float v);
    void writeDouble(double v);
    void writeBytes(const QByteArray& bytes) { m_data.append(bytes); }

    // An 8-bit text in a field of fieldSize bytes, NUL-padded; cut to fit. With
    // keepNul the last byte always stays NUL.
    void writeFixedText(const QByteArray& text, qsizetype fieldSize, bool keepNul = true);

    // UTF-16 text with the Unicode marker.
    void writeString(const QString& text);
    // 8-bit text without the marker.
    void writeString8(const QByteArray& text);

    void writeCount(quint32 count);
    // The tag in front of an object of className: new-class tag, schema and name the
    // first time, the class index afterwards.
    void writeObjectTag(const QString& className, quint16 schema = 0);

    const QByteArray& data() const { return m_data; }

private:
    void writeLength(quint64 length);

    QByteArray m_data;
    quint32 m_mapCount = 1;
    QHash<QString, quint32> m_classes;
};
