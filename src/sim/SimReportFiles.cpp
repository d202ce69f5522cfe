#include "sim/SimDeviceFiles.h"

namespace SimReportFiles {

QByteArray make(const QString& produced)
{
    (void)produced;
    return QByteArray();
}

} // namespace SimReportFiles
