/*
 * Wires the file transfer menu commands of a configuration document to the transfer dialogs.
 * requestFor() builds a transfer request from the document's host, protocol and address. It also
 * installs the report, equation and configuration hooks the engine calls during a transfer.
 * Download and upload first require the link to go online, and firmware update does not. Only the
 * firmware command looks at the returned result, to show a connection failure itself.
 */
#include "ui/filetransfer/FileTransferCommands.h"

#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/equation/EquationTransfer.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/link/CConnection.h"
#include "core/transfer/CTransfer.h"
#include "ui/app/CMainFrame.h"
#include "ui/config/CConfigDocument.h"
#include "ui/filetransfer/CFileDownloadDlg.h"
#include "ui/filetransfer/CFileTransferDlg.h"
#include "ui/report/ReportTransfer.h"

namespace FileTransferCommands {

namespace {

    // The request starts from stored settings for the kind and direction. The document's live link
    // protocol and device address then override what the settings give.
    CTransferRequest requestFor(CConfigDocument& doc, int kind, bool fetch)
    {
        CTransferRequest r = CTransferRequest::fromSettings(kind, fetch, doc.hostText());
        r.protocol = doc.core()->link().protocol();
        r.baseAddress = doc.deviceAddress();
        // A report is compiled as its open window shows it; an equation set from its file.
        ReportTransfer::addHooks(r);
        EquationTransfer::install(r);
        // A configuration file goes over the host link with the file's own settings.
        r.pushConfiguration = [](const QString& path) {
            CBrivaneDoc file;
            if (!file.openDocument(path))
                return 0;
            CConnection& link = file.link();
            if (!link.reconnect() || !link.protocol())
                return -1;
            // The download log is cleared and titled first, so it covers only this file's push.
            CDownloadLog::instance().clear();
            CDownloadLog::instance().setDocumentTitle(file.title());
            const bool pushed = CTransfer::pushAllCommand(file, CDownloadLog::instance());
            // The file's link is disconnected after the push whether or not it succeeded.
            link.disconnect();
            return pushed ? 1 : 0;
        };
        return r;
    }

    // Dialogs and messages are parented to the main window.
    QWidget* owner() { return CMainFrame::instance(); }

} // namespace

// Requires serial port number 0 and a connected document.
bool canTransfer(const CConfigDocumentInfo& doc) { return doc.serialPort() == 0 && doc.isConnected(); }

void downloadFile(CDocument& document)
{
    auto* doc = qobject_cast<CConfigDocument*>(&document);
    // Anything that is not a configuration document, or cannot go online, ends the command
    // silently.
    if (!doc || !doc->core()->link().ensureOnline(false))
        return;
    CFileDownloadDlg choose(owner());
    if (choose.exec() != QDialog::Accepted)
        return;
    // The result is not used, because the dialog has already shown any failure.
    CFileTransferDlg::run(requestFor(*doc, choose.kind(), true), owner());
}

void uploadFile(CDocument& document)
{
    auto* doc = qobject_cast<CConfigDocument*>(&document);
    if (!doc || !doc->core()->link().ensureOnline(false))
        return;
    // An AnyFile send keeps the dialog open after each success for the next file.
    CFileTransferDlg::run(requestFor(*doc, TransferKinds::AnyFile, false), owner());
}

void upgradeFirmware(CDocument& document)
{
    auto* doc = qobject_cast<CConfigDocument*>(&document);
    if (!doc)
        return;
    // Unlike download and upload, there is no online check before the dialog.
    const CFileTransfer::Result r = CFileTransferDlg::run(requestFor(*doc, TransferKinds::Firmware, false), owner());
    // The dialog leaves a firmware connection failure unshown, so it is reported here.
    if (r.outcome == CFileTransfer::Outcome::ConnectionFailed)
        reportMessage(r.message);
}

} // namespace FileTransferCommands
