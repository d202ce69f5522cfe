// A previous-generation driver database (.3DB): comma-separated card lines.
#include "core/driverdb/CDriverDatabase.h"

#include "FuzzSupport.h"

#include <QFile>

// import3db reads from a path, so the input is written to a scratch file first. Truncate keeps the
// tail of a longer earlier input from leaking into this one. Recounting and searching run only on
// data that imported.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/cards.3DB");
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CDriverDatabase db;
    if (db.import3db(path)) {
        db.recomputeCardNumbers();
        (void)db.find(QStringLiteral("a"), true, 0, true);
    }
    return 0;
}
