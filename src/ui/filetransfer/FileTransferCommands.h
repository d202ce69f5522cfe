#pragma once

class CConfigDocumentInfo;
class CDocument;

// Download File, Upload File and Firmware Update for a configuration document.
namespace FileTransferCommands {

// The network link, a link, connected (state 2 or more).
bool canTransfer(const CConfigDocumentInfo& doc);

// Online or stop; then what to fetch, then the transfer dialog.
void downloadFile(CDocument& doc);
// Online or stop; then the transfer dialog for any file the controller takes.
void uploadFile(CDocument& doc);
// The transfer dialog for a firmware image; a connection failure in a message box.
void upgradeFirmware(CDocument& doc);

} // namespace FileTransferCommands
