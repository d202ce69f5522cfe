#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A translation file of the previous generation (".LGX"): a 113-byte header with
// the saving program's version (a float at byte 4) and the character set index
// (16 bits at byte 74), then one entry per text of the old literal list, each a
// length byte and that many bytes of text. Only the parsing lives here; the
// import matches the entries to the literals.
class CLgxFile {
public:
    static constexpr int kHeaderSize = 113;
    static constexpr int kVersionOffset = 4;
    static constexpr int kCharacterSetOffset = 74;
    static constexpr int kEntries = 4575;
    static constexpr int kMaxLength = 250;
    static constexpr float kOldestVersion = 11.25f;
    // The largest file that can be read: a header and every entry at the longest.
    static constexpr qint64 kMaxSize = kHeaderSize + qint64(kEntries) * 256;

    enum Error { NoError, TooShort, BadVersion, OldVersion, BadCharacterSet, TooLong, Truncated, MissingEntries };

    // Parses bytes; name is the file's name for the messages.
    bool parse(const QByteArray& bytes, const QString& name);
    // Reads the file (at most kMaxSize bytes) and parses it.
    bool read(const QString& path);

    Error error() const { return m_error; }
    const QString& errorString() const { return m_errorString; }
    float version() const { return m_version; }
    int characterSet() const { return m_characterSet; }
    // The entries' raw bytes, in list order; complete only after a successful parse.
    const QList<QByteArray>& entries() const { return m_entries; }

private:
    bool fail(Error error, const QString& text);

    Error m_error = NoError;
    QString m_errorString;
    float m_version = 0;
    int m_characterSet = 0;
    QList<QByteArray> m_entries;
};
