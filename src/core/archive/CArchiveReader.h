#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

// Reads the persistent-object archive format of report and equation files
// (little-endian). Every read is bounded by the buffer: the first read that would
// pass its end, or any malformed tag, stores a message naming the offset, and from
// then on every read returns 0 / empty and ok() stays false. So a caller may read a
// whole record and check ok() once afterwards; nothing throws.
//
//   CArchiveReader in(bytes);
//   quint32 magic = in.readUInt32();
//   QString name = in.readString();
//   quint32 n = in.readCount(8);          // refused when n * 8 bytes cannot follow
//   for (quint32 i = 0; i < n && in.ok(); ++i) {
//       CArchiveReader::ObjectTag tag = in.readObjectTag();   // "CacheItem", schema 0
//       ...
//   }
//   if (!in.ok()) show(in.errorString());
class CArchiveReader {
public:
    explicit CArchiveReader(QByteArray data);

    bool ok() const { return m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }
    // Stores the first failure only; later ones would hide the cause.
    void fail(const QString& message);

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    quint8 readUInt8();
    quint16 readUInt16();
    qint16 readInt16() { return static_cast<qint16>(readUInt16()); }
    quint32 readUInt32();
    qint32 readInt32() { return static_cast<qint32>(readUInt32()); }
    quint64 readUInt64();
    float readFloat();
    double readDouble();
    // Exactly n raw bytes (empty after a failure).
    QByteArray readBytes(qsizetype n);
    void skip(qsizetype n);

    // A fixed-size 8-bit text field: the bytes before the first NUL. With
    // requireNul, a field holding no NUL at all is refused.
    QByteArray readFixedText(qsizetype fieldSize, bool requireNul = false);

    // A string as the archive stores it: the length prefix (byte, then 0xFF + word,
    // then 0xFFFF + dword), preceded by the Unicode marker FF FE FF for UTF-16 text;
    // without the marker the characters are 8-bit (each byte one code unit).
    QString readString();

    // An element count: a word, or 0xFFFF followed by a dword. Refused when
    // count * minItemBytes is more than what is left of the buffer.
    quint32 readCount(qsizetype minItemBytes = 1);

    struct ObjectTag {
        bool isNull = false; // the null object tag
        QString className;
        quint16 schema = 0;
    };
    // The class tag in front of a stored object: a new class (0xFFFF, schema, name),
    // or a reference to a class seen before by its index. References to objects
    // already read are not supported (no file of ours writes them) and fail.
    ObjectTag readObjectTag();

private:
    bool need(qsizetype n, const char* what);

    QByteArray m_data;
    qsizetype m_pos = 0;
    QString m_error;
    // Classes and objects share one index sequence that starts at 1.
    quint32 m_mapCount = 1;
    QHash<quint32, ObjectTag> m_classes;
};
