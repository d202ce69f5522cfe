/*
 * Parses a translation file made of a fixed header and a fixed number of entries. The header holds
 * a little-endian float version and a 16-bit character set index; each entry is a length byte
 * followed by that many bytes. read loads at most kMaxSize bytes and hands them to parse. Every
 * failure goes through fail, which records the error code and text and empties the entry list, so
 * the entries are never left partly filled.
 */
#include "core/translation/CLgxFile.h"

#include "core/translation/CTextDecoder.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

bool CLgxFile::fail(Error error, const QString& text)
{
    m_error = error;
    m_errorString = text;
    m_entries.clear();
    return false;
}

bool CLgxFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(TooShort, QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // Bytes after the last entry are never read, so a larger file is cut here.
    return parse(file.read(kMaxSize), path);
}

bool CLgxFile::parse(const QByteArray& bytes, const QString& name)
{
    // State from an earlier parse is cleared first. A failed parse leaves the version and
    // character set at 0, unless they were already read before the failure.
    m_error = NoError;
    m_errorString.clear();
    m_entries.clear();
    m_version = 0;
    m_characterSet = 0;
    if (bytes.size() < kHeaderSize)
        return fail(TooShort,
            QStringLiteral(
                "%1 is not a translation file of Brivane 3: it holds %2 bytes, less than its %3-byte header.")
                .arg(name)
                .arg(bytes.size())
                .arg(kHeaderSize));

    // The four bytes are read as a little-endian integer and copied bit for bit into a float.
    // Infinities and NaN are rejected before the version is compared with kOldestVersion.
    const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + kVersionOffset);
    float version;
    std::memcpy(&version, &bits, sizeof version);
    if (!std::isfinite(version))
        return fail(BadVersion,
            QStringLiteral("%1 is not a translation file of Brivane 3: its version number is not a number.").arg(name));
    m_version = version;
    if (version < kOldestVersion)
        return fail(OldVersion,
            QStringLiteral(
                "%1 was saved with version %2 of Brivane 3, which this program cannot read.\n\n"
                "Please open it in Brivane 3 version 11.25 or newer, save it there and then open it here again.")
                .arg(name)
                .arg(double(version), 0, 'g', 6));

    const int set = qFromLittleEndian<quint16>(bytes.constData() + kCharacterSetOffset);
    if (!CTextDecoder::isValidSet(set))
        return fail(BadCharacterSet,
            QStringLiteral("%1 names character set %2; only 0 to %3 are known.")
                .arg(name)
                .arg(set)
                .arg(CTextDecoder::kCharacterSets - 1));
    m_characterSet = set;

    QList<QByteArray> entries;
    entries.reserve(kEntries);
    qsizetype at = kHeaderSize;
    // Entries are collected in a local list and moved in only once all have been read. Starting at
    // byte 113, an entry of length 5 takes bytes 114 to 118, and the next begins at 119.
    for (int i = 0; i < kEntries; ++i) {
        if (at >= bytes.size())
            return fail(
                MissingEntries, QStringLiteral("%1 ends after %2 of its %3 entries.").arg(name).arg(i).arg(kEntries));
        const int length = quint8(bytes.at(at));
        if (length > kMaxLength)
            return fail(TooLong,
                QStringLiteral("One or more translations has greater than 250 characters.  Please remove/edit that "
                               "line in Brivane 3 and retry opening this file."));
        ++at;
        // The length is compared with the bytes left, rather than added to the position, before
        // the entry is copied.
        if (length > bytes.size() - at)
            return fail(Truncated,
                QStringLiteral("%1 is damaged: entry %2 claims %3 bytes, but the file ends %4 bytes later.")
                    .arg(name)
                    .arg(i + 1)
                    .arg(length)
                    .arg(bytes.size() - at));
        entries.append(bytes.mid(at, length));
        at += length;
    }
    m_entries = std::move(entries);
    return true;
}
