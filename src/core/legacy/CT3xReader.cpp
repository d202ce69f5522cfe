/*
 * Reads a .t3x file in two steps. open() checks the file length against the two header sizes and
 * the record size, decodes the header and works out how many whole records follow. next() then
 * reads one fixed record per call until that count is reached. The static parse functions decode
 * little-endian integers at fixed offsets, and ansiText turns the old single-byte text into
 * Unicode. open() resets all state first, so one reader can be reused for another file. Any
 * failure closes the file and leaves the reason in m_error.
 */
#include "core/legacy/CT3xReader.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Reads four bytes at the offset as a little-endian signed integer, whatever the host's byte
// order.
int32_t int32At(const char* bytes, int offset) { return qFromLittleEndian<int32_t>(bytes + offset); }

// Windows-1252 between 0x80 and 0x9F; the rest of the page is Latin-1. Unused codes stay as they are.
const char16_t kCp1252High[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };

} // namespace

QString CT3xReader::ansiText(const char* field, int size, int maxChars)
{
    // The loop stops at the first zero byte or at the limit, whichever comes first. For example, a
    // 33-byte field with maxChars 32 never reads its last byte, even when no zero ends the text.
    // Bytes 0x80 to 0x9F go through the table; every other byte becomes the code point of the same
    // value.
    const int limit = std::min(size, maxChars);
    QString text;
    for (int i = 0; i < limit && field[i] != '\0'; ++i) {
        const auto b = static_cast<unsigned char>(field[i]);
        text += QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

CT3xHeader CT3xReader::parseHeader(const char* bytes, bool longForm)
{
    // The long form inserts a four-byte IP address after the port and address, which moves every
    // later field by four. In the short form the arm addresses start at 82, the protocol at 102,
    // the title at 110 and the font text at 143, which ends at 176 (kShortHeader). In the long
    // form each of these is four bytes later.
    CT3xHeader h;
    h.longForm = longForm;
    h.comPort = int32At(bytes, 74);
    h.comAddress = int32At(bytes, 78);
    int at = 82;
    if (longForm) {
        h.ipAddress = qFromLittleEndian<uint32_t>(bytes + at);
        at += 4;
    }
    for (auto& address : h.armAddresses) {
        address = int32At(bytes, at);
        at += 4;
    }
    h.protocol = int32At(bytes, at);
    at += 8; // the protocol and a number the import does not use
    h.title = ansiText(bytes + at, 33, 32);
    at += 33;
    h.fontText = ansiText(bytes + at, 33, 32);
    return h;
}

CT3xRecord CT3xReader::parseRecord(const char* bytes)
{
    // Three little-endian integers sit at offsets 0, 4 and 8, then a 40-byte text that may fill
    // its field with no closing zero. The security level is the unsigned byte at 52, and byte 53
    // is not read.
    CT3xRecord r;
    r.section = int32At(bytes, 0);
    r.instance = int32At(bytes, 4);
    r.code = int32At(bytes, 8);
    r.value = ansiText(bytes + 12, 40, 40);
    r.securityLevel = static_cast<unsigned char>(bytes[52]);
    return r;
}

QString CT3xReader::sectionName(int section)
{
    static const char* const names[] = { "CONFIG", "SYSTEM", "ARM", "METER", "PRODUCT", "RECIPE", "BAYS", "BAYS" };
    // Sections 6 and 7 share a name. Any number outside 0 to 7, negative ones included, is named
    // DEFAULT.
    return section >= 0 && section <= 7 ? QString::fromLatin1(names[section]) : QStringLiteral("DEFAULT");
}

bool CT3xReader::open(const QString& path)
{
    // Everything left from an earlier file is cleared before any check can fail, so errorString()
    // and recordCount() never describe a previous file.
    m_error.clear();
    m_header = CT3xHeader {};
    m_recordCount = m_read = 0;
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = path + QStringLiteral(" is not a valid file.");
        return false;
    }
    const qint64 length = m_file.size();
    if (length < kShortHeader) {
        m_error = path + QStringLiteral(" is not a valid file.");
        m_file.close();
        return false;
    }
    // After the short header there must be whole records, or whole records plus the four extra
    // bytes of the long header. For example, 176 + 3 × 54 = 338 bytes gives remainder 0 (short
    // form), 342 gives 4 (long form), and 340 gives 2, which is refused.
    const qint64 remainder = (length - kShortHeader) % kRecordSize;
    const bool longForm = remainder == kLongHeader - kShortHeader;
    if (remainder != 0 && !longForm) {
        m_error = QStringLiteral("Illegal offset of %1 bytes.  Cannot read file.").arg(remainder);
        m_file.close();
        return false;
    }
    const qint64 headerSize = longForm ? kLongHeader : kShortHeader;
    // The buffer is sized for the long form so that either header fits; only headerSize bytes are
    // read into it.
    char header[kLongHeader];
    if (m_file.read(header, headerSize) != headerSize) {
        m_error = path + QStringLiteral(" is not a valid file.");
        m_file.close();
        return false;
    }
    m_header = parseHeader(header, longForm);
    m_recordCount = (length - headerSize) / kRecordSize;
    return true;
}

bool CT3xReader::next(CT3xRecord& record)
{
    // next() stops at the count open() computed, so bytes added to the file later yield no
    // records. It returns false without setting an error when nothing is open or every record has
    // been read.
    if (!m_file.isOpen() || m_read >= m_recordCount)
        return false;
    char bytes[kRecordSize];
    // A short read closes the file, so every later call returns false at once. The message counts
    // the records already delivered.
    if (m_file.read(bytes, kRecordSize) != kRecordSize) {
        m_error = QStringLiteral("%1 could not be read past record %2.").arg(m_file.fileName()).arg(m_read);
        m_file.close();
        return false;
    }
    ++m_read;
    record = parseRecord(bytes);
    return true;
}
