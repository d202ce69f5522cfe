// A configuration file as it is opened: its revision, the metadata checks, then the
// directory model and the document's settings built from the file's own metadata.
#include "core/config/CConfigModel.h"
#include "core/config/CConfigReader.h"
#include "core/db/CDbSQLite.h"
#include "core/link/CLinkSettings.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::loadMetadata();
    CDbSQLite db;
    if (!FuzzSupport::openImage(db, data, size))
        return 0;
    db.setStrict(true);
    CConfigReader reader(db, QStringLiteral("fuzz.tk4"));
    if (!reader.readRevision())
        return 0;
    CConfigModel model;
    CLinkSettings settings;
    reader.readModel(model, settings);
    return 0;
}
