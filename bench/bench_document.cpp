// Open and Save of a configuration whose every parameter row holds a value, each
// against a baseline that reads (or writes, in one transaction, with prepared
// statements) the same values with plain SQLite calls in the same run.
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/config/CBrivaneDoc.h"
#include "core/session/CCoreSession.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// One value the Save baseline puts back: the table and column it goes to, its text, and its
// zero-based row, which becomes row id row + 1 in the UPDATE.
struct Write {
    QString table, column, value;
    int row;
};

// Wraps an SQL identifier in double quotes and doubles any double quote inside it, so a"b becomes
// "a""b" and cannot end the identifier early.
QString quote(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Keeps the run's settings in a file inside the temporary folder, which is removed with it.
    CAppSettings::setStoreFileForTesting(dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession session;
    if (!session.start())
        return 1;

    // A configuration with a value in every row of every parameter.
    const QString full = dir.filePath("full.tk4");
    // Each distinct table.column pair once, in the order first met; the Open baseline runs one
    // SELECT per pair.
    QList<QPair<QString, QString>> columns;
    QList<Write> writes;
    // Pairs of parameter id and securityLevel() + 1, written by the Save baseline to var_columns
    // once per id.
    QList<QPair<int, int>> levels;
    {
        CBrivaneDoc doc;
        doc.newDocument();
        QSet<QString> seen;
        for (const auto& d : doc.directories()) {
            for (const auto& sub : d->subdirs()) {
                if (!sub->ownsParams())
                    continue;
                for (const auto& p : sub->params()) {
                    for (int r = 0; r < p->rowCount(); ++r) {
                        // Empty or "(null)" rows get a value so that every row is written and read
                        // back; text parameters get "T" and the row, e.g. row 3 gives "T3", and
                        // all other parameters get "1".
                        if (p->value(r).isEmpty() || p->value(r) == QLatin1String("(null)"))
                            p->setValue(
                                p->kind == CParam::KindText ? QStringLiteral("T%1").arg(r) : QStringLiteral("1"), r);
                    }
                    const QString key = p->tableName + QLatin1Char('.') + p->columnName;
                    if (!seen.contains(key)) {
                        seen.insert(key);
                        columns << qMakePair(p->tableName, p->columnName);
                    }
                    // When a directory has as many rows as subdirectories, every row of the
                    // parameter goes to the baseline; otherwise only the row equal to the
                    // directory's instance, e.g. instance 2 gives row 2 alone.
                    const bool byRows = d->rowCount() == d->subdirCount();
                    for (int r = 0; r < p->rowCount(); ++r) {
                        if (byRows || r == d->instance())
                            writes << Write { p->tableName, p->columnName, p->value(r), r };
                    }
                    levels << qMakePair(int(p->id), p->securityLevel() + 1);
                }
            }
        }
        // Saved once, so every Open run and every Open baseline run reads this same file.
        doc.saveDocument(full);
    }
    std::printf(
        "configuration: %lld columns read, %lld values written\n", qint64(columns.size()), qint64(writes.size()));

    const int runs = 15;
    const auto [open, openBase] = bestInterleaved(
        runs,
        [&] {
            CBrivaneDoc doc;
            doc.openDocument(full);
        },
        [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(full).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            QStringList values;
            for (const auto& [table, column] : std::as_const(columns)) {
                const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(quote(column), quote(table));
                sqlite3_stmt* stmt = nullptr;
                if (sqlite3_prepare16_v2(db, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK) {
                    while (sqlite3_step(stmt) == SQLITE_ROW) {
                        const void* t = sqlite3_column_text16(stmt, 0);
                        values << (t ? QString::fromUtf16(static_cast<const char16_t*>(t)) : QString());
                    }
                }
                sqlite3_finalize(stmt);
            }
            sqlite3_close(db);
        });
    printRatio("Open (vs plain reads of the same values)", open, openBase, 2.0);

    const QString target = dir.filePath("saved.tk4");
    // Opened once outside the timing, so that only saveDocument is measured.
    CBrivaneDoc doc;
    doc.openDocument(full);
    const QString baseTarget = dir.filePath("base.tk4");
    const auto [save, saveBase] = bestInterleaved(
        runs, [&] { doc.saveDocument(target); },
        [&] {
            const QString temp = baseTarget + QStringLiteral(".tmp");
            QFile::remove(temp);
            // Each baseline run starts from a fresh, owner-writable copy of the default
            // configuration, writes into a .tmp file and renames it over base.tk4 at the end, so
            // no run builds on the last one.
            QFile::copy(CDataFolder::pathOf(CDataFolder::defaultConfigName()), temp);
            QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
            // Statements are cached per table.column, so each is prepared once per run; a failed
            // prepare caches null, so that key is prepared again on its next write and the write
            // is skipped.
            QHash<QString, sqlite3_stmt*> prepared;
            for (const Write& w : std::as_const(writes)) {
                const QString key = w.table + QLatin1Char('.') + w.column;
                sqlite3_stmt* stmt = prepared.value(key);
                if (!stmt) {
                    const QString sql
                        = QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2")
                              .arg(quote(w.table), quote(w.column), quote(w.table + QStringLiteral("_id")));
                    sqlite3_prepare16_v2(db, sql.utf16(), -1, &stmt, nullptr);
                    prepared.insert(key, stmt);
                }
                if (!stmt)
                    continue;
                // The length is in bytes, two per UTF-16 unit; SQLITE_TRANSIENT makes SQLite take
                // its own copy of the text before the temporary buffer goes away.
                sqlite3_bind_text16(stmt, 1, w.value.utf16(), int(w.value.size() * 2), SQLITE_TRANSIENT);
                sqlite3_bind_int(stmt, 2, w.row + 1);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_stmt* level = nullptr;
            sqlite3_prepare_v2(
                db, "UPDATE var_columns set var_security = ?1 where var_columns_id = ?2", -1, &level, nullptr);
            // A parameter id met again keeps the level from its first pair.
            QSet<int> done;
            for (const auto& [id, lvl] : std::as_const(levels)) {
                if (done.contains(id))
                    continue;
                done.insert(id);
                sqlite3_bind_int(level, 1, lvl);
                sqlite3_bind_int(level, 2, id);
                sqlite3_step(level);
                sqlite3_reset(level);
            }
            sqlite3_finalize(level);
            // Every statement is finalized before the commit and close.
            for (sqlite3_stmt* s : std::as_const(prepared))
                sqlite3_finalize(s);
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(baseTarget).constData());
        });
    // Save passes when it takes at most twice the baseline's best time.
    printRatio("Save (vs plain prepared writes, one transaction)", save, saveBase, 2.0);
    return 0;
}
