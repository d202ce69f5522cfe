#include "sim/SimDeviceFiles.h"

namespace SimDriverFiles {

QByteArray make(const QString& produced)
{
    (void)produced;
    return QByteArray();
}

} // namespace SimDriverFiles
