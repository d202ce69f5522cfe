#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>

// What the header of a previous-generation configuration file says about its
// controller link and its name.
struct CT3xHeader {
    bool longForm = false; // the long header carries the IP address
    int32_t comPort = 0;
    int32_t comAddress = 0;
    uint32_t ipAddress = 0; // only in the long form
    std::array<int32_t, 5> armAddresses = {}; // arms 2 to 6
    int32_t protocol = 0;
    QString title;
    QString fontText;
};

// One value of the old configuration.
struct CT3xRecord {
    int32_t section = 0;
    int32_t instance = 0;
    int32_t code = 0;
    QString value;
    int securityLevel = 0;
};

// Reads a previous-generation configuration file (.t3x): a little-endian header of
// 176 or 180 bytes and then fixed records of 54 bytes, read one at a time. A file
// whose length fits neither header is refused before any record is read.
class CT3xReader {
public:
    static constexpr qint64 kShortHeader = 176;
    static constexpr qint64 kLongHeader = 180;
    static constexpr qint64 kRecordSize = 54;

    // Opens the file and reads its header.
    bool open(const QString& path);
    // Reads the next record; false at the end of the file or when a read fails
    // (then errorString() says why).
    bool next(CT3xRecord& record);
    void close() { m_file.close(); }

    const CT3xHeader& header() const { return m_header; }
    qint64 recordCount() const { return m_recordCount; }
    const QString& errorString() const { return m_error; }

    // The header and a record as laid out in the file; the buffers hold exactly
    // their size (kShortHeader or kLongHeader, kRecordSize).
    static CT3xHeader parseHeader(const char* bytes, bool longForm);
    static CT3xRecord parseRecord(const char* bytes);
    // The name of a record's section in messages.
    static QString sectionName(int section);
    // A zero-terminated text of at most maxChars characters in the old program's
    // Windows code page, from a field of size bytes (a missing end stops at maxChars).
    static QString ansiText(const char* field, int size, int maxChars);

private:
    QFile m_file;
    CT3xHeader m_header;
    qint64 m_recordCount = 0;
    qint64 m_read = 0;
    QString m_error;
};
