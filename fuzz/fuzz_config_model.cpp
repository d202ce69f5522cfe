// A configuration file as it is opened: its revision, the metadata checks, then the
// directory model and the document's settings built from the file's own metadata;
// and what was read written into a copy of the defaults, as a save does.
#include "core/config/CConfigModel.h"
#include "core/config/CConfigReader.h"
#include "core/config/CConfigWriter.h"
#include "core/db/CDbSQLite.h"
#include "core/link/CLinkSettings.h"

#include "FuzzSupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::loadMetadata();
    static const QByteArray defaults = [] {
        QFile file(FuzzSupport::dataFolder() + QStringLiteral("/DefaultTK4.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    CConfigModel model;
    CLinkSettings settings;
    {
        CDbSQLite db;
        if (!FuzzSupport::openImage(db, data, size))
            return 0;
        db.setStrict(true);
        CConfigReader reader(db, QStringLiteral("fuzz.tk4"));
        if (!reader.readRevision() || !reader.readModel(model, settings))
            return 0;
    }
    CDbSQLite copy;
    if (!FuzzSupport::openImage(copy, reinterpret_cast<const uint8_t*>(defaults.constData()), size_t(defaults.size())))
        return 0;
    copy.setStrict(true);
    CConfigWriter(copy).write(model, settings);
    return 0;
}
