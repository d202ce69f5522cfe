#pragma once

#include <QByteArray>

class CArchiveReader;
class CArchiveWriter;

// The 74-byte header in front of report and equation files: magic, version (a
// 32-bit float), a 33-byte description and a 33-byte notice, both NUL-padded 8-bit.
struct CFileHeader {
    static constexpr int kTextSize = 33;
    static constexpr int kSize = 4 + 4 + 2 * kTextSize;

    quint32 magic = 0;
    float version = 0.01f;
    QByteArray description;
    QByteArray notice;

    void write(CArchiveWriter& out) const;
    // Reads the fields; the magic is left to the caller to judge. A version other
    // than 0 below 0.1 or from 100 up is taken as the same four bytes read as an
    // integer, so the 0.01 written today reads back as a very large version.
    bool read(CArchiveReader& in);

    static QByteArray defaultNotice();
};
