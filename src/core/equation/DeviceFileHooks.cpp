#include "core/equation/DeviceFileHooks.h"

#include "core/equation/EquationTransfer.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/report/ReportDeviceFile.h"

namespace DeviceFileHooks {

void install(CTransferRequest& request)
{
    request.compileReport = ReportDeviceFile::compileReportFile;
    request.convertFetched = [](int kind, const QString& deviceFile, const QString& chosenPath) {
        return ReportDeviceFile::convertFetchedFile(kind, deviceFile, chosenPath);
    };
    // The equation hooks pass every other kind on to the report's.
    EquationTransfer::install(request);
}

} // namespace DeviceFileHooks
