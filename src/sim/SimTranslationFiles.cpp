#include "core/app/CDataFolder.h"
#include "core/db/CDbSQLite.h"
#include "sim/SimDeviceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace SimTranslationFiles {

namespace {

    // The unit keeps its own copy of the default database; the build's shared folder
    // stands in for it, or the folder the environment names.
    QString defaultDatabase()
    {
        const QString forced = qEnvironmentVariable("BRIVANE_DATA_DIR");
        const QString folder = forced.isEmpty() ? CDataFolder::installedShareFolder() : forced;
        return QDir(folder).filePath(CDataFolder::defaultConfigName());
    }

    // The unit's language: its first few dozen texts carry the stock German words the
    // default database keeps beside the English ones.
    const char* const kTranslate = "UPDATE core_literals SET user = german "
                                   "WHERE core_literals_id BETWEEN 1 AND 60 AND german <> ''";

} // namespace

QByteArray make(const QString& produced)
{
    if (produced != QLatin1String("translation_file.txt"))
        return QByteArray();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("translation.tk4lang"));
    if (!dir.isValid() || !QFile::copy(defaultDatabase(), copy))
        return QByteArray();
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    {
        CDbSQLite db;
        try {
            if (!db.openExisting(copy) || !db.directStatement(QLatin1String(kTranslate)))
                return QByteArray();
        } catch (const CSqlError&) {
            return QByteArray();
        }
    }
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace SimTranslationFiles
