// Importing a full previous-generation translation (every one of its 4575 entries
// translated) and saving it, against a baseline that does the same lookups and
// updates with plain prepared statements in one transaction in the same run.
#include "core/app/CDataFolder.h"
#include "core/translation/CLgxFile.h"
#include "core/translation/CTranslation.h"
#include "core/translation/LgxLiterals.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <sqlite3.h>

// bestInterleaved receives 9 and the two callables below, and returns the work and base timings
// that printRatio compares against a limit of 2.0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    CDataFolder::setCurrent(QStringLiteral(BRIVANE_SHARE_DIR "/"));
    const QStringList list = LgxLiterals::builtIn();
    // Entry i of the file is paired with list.at(i) in the baseline, so the list must have exactly
    // kEntries entries.
    if (list.size() != CLgxFile::kEntries) {
        std::fprintf(stderr, "the literal list is missing\n");
        return 1;
    }

    // Cyrillic texts of 20 to 60 characters, one for every entry.
    QByteArray bytes(CLgxFile::kHeaderSize, '\0');
    const float version = 11.25f;
    quint32 bits;
    // The float goes into the header as its bit pattern, copied with memcpy and then stored
    // little-endian.
    std::memcpy(&bits, &version, sizeof bits);
    qToLittleEndian(bits, bytes.data() + CLgxFile::kVersionOffset);
    qToLittleEndian(quint16(2), bytes.data() + CLgxFile::kCharacterSetOffset);
    QStringList texts;
    for (int i = 0; i < CLgxFile::kEntries; ++i) {
        QByteArray text;
        // Each entry is one length byte and then its text. The length, 20 + i % 41, ranges from 20
        // to 60, so it fits in a byte; entry 45 is 24 bytes long.
        for (int k = 0; k < 20 + i % 41; ++k)
            text += char(0xC0 + (i + k) % 64);
        bytes += char(text.size());
        bytes += text;
        QString decoded;
        for (char c : text)
            decoded += QChar(0x0410 + (quint8(c) - 0xC0));
        texts << decoded;
    }
    const QString lgx = dir.filePath("full.LGX");
    {
        QFile f(lgx);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }

    const QString target = dir.filePath("imported.tk4lang");
    const QString baseTarget = dir.filePath("base.tk4lang");
    int matched = 0;
    const auto [work, base] = bestInterleaved(
        9,
        [&] {
            CTranslation doc;
            // matched is set only when both the open and the save succeed.
            if (doc.openDocument(lgx) && doc.saveDocument(target))
                matched = doc.lastImport().matched;
        },
        [&] {
            const QString temp = baseTarget + QStringLiteral(".tmp");
            QFile::remove(temp);
            // The baseline works on a writable copy of the default configuration and renames it at
            // the end, doing the same work as a save.
            QFile::copy(CDataFolder::pathOf(CDataFolder::defaultConfigName()), temp);
            QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
            sqlite3_stmt* find = nullptr;
            sqlite3_stmt* update = nullptr;
            sqlite3_prepare_v2(
                db, "SELECT core_literals_id FROM core_literals WHERE english = ?1 COLLATE NOCASE", -1, &find, nullptr);
            sqlite3_prepare_v2(
                db, "UPDATE core_literals SET user = ?1 WHERE core_literals_id = ?2", -1, &update, nullptr);
            for (int i = 0; i < CLgxFile::kEntries; ++i) {
                const QString& english = list.at(i);
                // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite
                // copy the text before the QString goes away.
                sqlite3_bind_text16(find, 1, english.utf16(), int(english.size() * 2), SQLITE_TRANSIENT);
                // Every row that matches case-insensitively is updated, not only the first.
                while (sqlite3_step(find) == SQLITE_ROW) {
                    const QString& text = texts.at(i);
                    sqlite3_bind_text16(update, 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                    sqlite3_bind_int(update, 2, sqlite3_column_int(find, 0));
                    sqlite3_step(update);
                    sqlite3_reset(update);
                }
                sqlite3_reset(find);
            }
            sqlite3_finalize(find);
            sqlite3_finalize(update);
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(baseTarget).constData());
        });
    std::printf("translation: %d of %d entries matched a literal\n", matched, CLgxFile::kEntries);
    printRatio("LGX import + save (vs plain lookups and updates)", work, base, 2.0);
    // The run fails only when no entry matched a literal.
    return matched > 0 ? 0 : 1;
}
