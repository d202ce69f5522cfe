// A previous-generation translation file (.LGX) imported into a new translation.
#include "core/translation/CLgxFile.h"
#include "core/translation/CTranslation.h"

#include "FuzzSupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::loadMetadata();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CLgxFile file;
    if (!file.parse(bytes, QStringLiteral("fuzz.LGX")))
        return 0;
    // Only what parses goes on to the import, which matches entries to literals.
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/fuzz.LGX");
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(bytes);
    }
    CTranslation translation;
    translation.openDocument(path);
    return 0;
}
