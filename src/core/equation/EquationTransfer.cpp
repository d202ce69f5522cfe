/*
 * Connects equation sets to the file-transfer request's hooks. For a send, compileForSend opens
 * the set and writes the device file into the data folder. For a fetch of the Equation kind,
 * convertFetched reads the device file and saves the set, while install passes other kinds to
 * whatever converter the request held before.
 */
#include "core/equation/EquationTransfer.h"

#include "core/equation/CEquationDoc.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/TransferKinds.h"

namespace EquationTransfer {

QString compileForSend(const QString& path, const QString& folder)
{
    CEquationDoc doc;
    if (!doc.openDocument(path))
        return QString();
    return doc.writeDeviceFile(folder);
}

bool convertFetched(const QString& deviceFile, const QString& chosenPath)
{
    CEquationDoc doc;
    // Saving happens only after a successful read.
    return doc.readDeviceFile(deviceFile) && doc.saveDocument(chosenPath);
}

void install(CTransferRequest& request)
{
    // The folder is captured by value when install runs, so later changes to the request do not
    // reach the hook.
    const QString folder = request.dataFolder;
    request.compileEquation = [folder](const QString& path) { return compileForSend(path, folder); };
    // Kinds other than Equation go to the earlier hook, or fail when there was none.
    auto previous = request.convertFetched;
    request.convertFetched = [previous](int kind, const QString& deviceFile, const QString& chosenPath) {
        if (kind == TransferKinds::Equation)
            return convertFetched(deviceFile, chosenPath);
        return previous ? previous(kind, deviceFile, chosenPath) : false;
    };
}

} // namespace EquationTransfer
