#include "sim/SimDeviceFiles.h"

namespace SimEquationFiles {

QByteArray make(const QString& produced)
{
    (void)produced;
    return QByteArray();
}

} // namespace SimEquationFiles
