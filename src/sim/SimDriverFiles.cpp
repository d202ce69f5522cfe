/*
 * Serves "driver.txt" as an SQLite database file. A fresh file in a temporary folder gets a
 * card_reader table filled from kCards inside one transaction, and its bytes are then read back
 * and returned. Any failure along the way yields a null array, which SimDeviceFiles::make treats
 * as no file.
 */
#include "sim/SimDeviceFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace SimDriverFiles {

namespace {

    struct Card {
        const char* idNumber;
        int hidNum;
        int pin;
        const char* field1;
        const char* field2;
        const char* field3;
    };

    // 26-bit card data (extended code, facility, card number) with the parity the
    // readers expect, and a few cards as they come from older readers.
    const Card kCards[] = {
        { "00307000A", 10, 1234, "J. MARSH", "NORTHLINE HAULAGE", "TRUCK 101" },
        { "00203000C", 12, 2345, "P. OKAFOR", "NORTHLINE HAULAGE", "TRUCK 102" },
        { "0032A0457", 1111, 3456, "L. BRANDT", "RIVERSIDE FUELS", "TANKER 7" },
        { "002C81234", 4660, 4567, "A. ROSSI", "RIVERSIDE FUELS", "TANKER 9" },
        { "00212F00D", 61453, 5678, "K. NAKAMURA", "EAST DEPOT", "" },
        { "002FFFFFF", 65535, 9999, "SPARE CARD", "", "" },
        { "002018001", 32769, 1, "M. OYELARAN", "WESTGATE", "Trailer 3, bay \"B\"" },
        { "1A2B3C", 12, 42, "LEGACY READER", "", "" },
    };

    bool run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    QByteArray build(const QString& path)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed
            // here; closing a null handle does nothing.
            sqlite3_close(db);
            return QByteArray();
        }
        // Each step runs only while every earlier one succeeded, and BEGIN makes all the inserts
        // one transaction that is committed at the end.
        bool ok
            = run(db,
                  "CREATE TABLE card_reader (id_number TEXT NOT NULL DEFAULT '', hid_num INTEGER DEFAULT 0, "
                  "pin INTEGER DEFAULT 0, field_1 TEXT DEFAULT '', field_2 TEXT DEFAULT '', field_3 TEXT DEFAULT '')")
            && run(db, "BEGIN");
        sqlite3_stmt* insert = nullptr;
        ok = ok
            && sqlite3_prepare_v2(db,
                   "INSERT INTO card_reader (id_number, hid_num, pin, field_1, field_2, field_3) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   -1, &insert, nullptr)
                == SQLITE_OK;
        for (const Card& c : kCards) {
            if (!ok)
                break;
            // SQLITE_STATIC is enough because the bound strings are literals that live for the
            // whole program.
            sqlite3_bind_text(insert, 1, c.idNumber, -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, c.hidNum);
            sqlite3_bind_int(insert, 3, c.pin);
            sqlite3_bind_text(insert, 4, c.field1, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, c.field2, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, c.field3, -1, SQLITE_STATIC);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // Resetting lets the one prepared statement run again for the next card, and the next
            // bindings replace these.
            sqlite3_reset(insert);
        }
        // This is also reached when prepare failed; finalizing a null statement does nothing.
        sqlite3_finalize(insert);
        ok = ok && run(db, "COMMIT");
        // The handle is closed on failure too, and closing without COMMIT drops the uncommitted
        // rows.
        sqlite3_close(db);
        if (!ok)
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

} // namespace

// The controller answers a card request with its card list as a database file.
QByteArray make(const QString& produced)
{
    if (produced != QLatin1String("driver.txt"))
        return QByteArray();
    // The folder and the database in it are removed when dir goes out of scope, which is after
    // build has read the bytes.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QByteArray();
    return build(dir.filePath(QStringLiteral("driver.db")));
}

} // namespace SimDriverFiles
