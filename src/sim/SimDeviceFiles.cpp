/*
 * Tries the report, equation, translation and driver makers in that order; the first non-null
 * content wins, otherwise a null array comes back.
 */
#include "sim/SimDeviceFiles.h"

namespace SimDeviceFiles {

QByteArray make(const QString& produced)
{
    for (auto maker :
        { &SimReportFiles::make, &SimEquationFiles::make, &SimTranslationFiles::make, &SimDriverFiles::make }) {
        const QByteArray made = maker(produced);
        if (!made.isNull())
            return made;
    }
    return QByteArray();
}

} // namespace SimDeviceFiles
