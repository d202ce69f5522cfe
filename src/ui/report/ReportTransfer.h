#pragma once

#include <QString>

class CReportDocument;
struct CTransferRequest;

// Pull and Push of a report through the file transfer, and the hooks any transfer
// of a report kind needs (the configuration's Download and Upload use them too).
namespace ReportTransfer {

void pull(CReportDocument& doc);
void push(CReportDocument& doc);

// Fills the report hooks of a transfer request.
void addHooks(CTransferRequest& request);

// The controller's file of a saved report for a choice: the open document of the
// path, or the file opened for the purpose. Empty when nothing is to be sent.
QString compileForSend(const QString& path, int choice);
// A fetched controller file read into a new report saved under chosenPath.
bool convertFetched(int kind, const QString& deviceFile, const QString& chosenPath);

} // namespace ReportTransfer
