#include "sim/SimDeviceFiles.h"

namespace SimTranslationFiles {

QByteArray make(const QString& produced)
{
    (void)produced;
    return QByteArray();
}

} // namespace SimTranslationFiles
