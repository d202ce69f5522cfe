/*
 * Writes the header fields in their fixed order and reads them back in the same order, correcting
 * an out-of-range version afterwards.
 */
#include "core/archive/CFileHeader.h"

#include "core/archive/CArchiveReader.h"
#include "core/archive/CArchiveWriter.h"

#include <cstring>

void CFileHeader::write(CArchiveWriter& out) const
{
    out.writeUInt32(magic);
    out.writeFloat(version);
    out.writeFixedText(description, kTextSize);
    out.writeFixedText(notice, kTextSize);
}

bool CFileHeader::read(CArchiveReader& in)
{
    magic = in.readUInt32();
    version = in.readFloat();
    description = in.readFixedText(kTextSize);
    notice = in.readFixedText(kTextSize);
    // One ok() check covers all four reads, since a failed read leaves the later ones returning
    // zero or empty.
    if (!in.ok())
        return false;
    if (version != 0.0f && (version < 0.1f || version >= 100.0f)) {
        qint32 asInt;
        std::memcpy(&asInt, &version, sizeof asInt);
        version = float(asInt);
    }
    return true;
}

QByteArray CFileHeader::defaultNotice() { return QByteArrayLiteral("(c) Veltrane"); }
