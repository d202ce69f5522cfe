// A configuration of an older revision carried over into a copy of the default
// configuration, as opening it does.
#include "core/app/CDownloadLog.h"
#include "core/config/CConfigReader.h"
#include "core/config/CMigration.h"
#include "core/db/CDbSQLite.h"

#include "FuzzSupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::loadMetadata();
    // Each run writes the input as the whole file at one fixed scratch path, replacing the
    // previous run's bytes.
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/site.tk4");
    {
        // The inner scope closes the file, so every byte is written out before the database opens
        // the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The log is cleared before and after, so each input starts with an empty log and leaves
    // nothing behind.
    CDownloadLog::instance().clear();
    {
        CDbSQLite db;
        if (!db.openExisting(path, true))
            return 0;
        db.setStrict(true);
        CConfigReader reader(db, path);
        // Migration runs only when a revision could be read and that revision needs it.
        if (reader.readRevision() && reader.needsMigration()) {
            CMigration migration;
            migration.migrate(path, db);
        }
    }
    // The migrated copy is deleted so the next run does not find it.
    QFile::remove(CMigration::newPathFor(path));
    CDownloadLog::instance().clear();
    return 0;
}
