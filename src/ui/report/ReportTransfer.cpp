/*
 * Connects report documents to the file transfer for Pull and Push. Both first find a
 * configuration document that is connected, then ask for a report choice, build a CTransferRequest
 * and run the transfer dialog. The same request also carries callbacks. One compiles a report
 * before sending, preferring an open document over the file on disk. Another converts a fetched
 * file, and the last opens a result in the editor.
 */
#include "ui/report/ReportTransfer.h"

#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/link/CConnection.h"
#include "core/report/ReportDeviceFile.h"
#include "ui/app/CConfigDocumentInfo.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/config/CConfigDocument.h"
#include "ui/filetransfer/CFileTransferDlg.h"
#include "ui/report/CReportDestDlg.h"
#include "ui/report/CReportDocument.h"
#include "ui/report/ReportFiles.h"

#include <QFileInfo>
#include <QPointer>

namespace ReportTransfer {

namespace {

    // The configuration whose link carries the transfer; nullptr (after telling the
    // user when it is not connected) when there is none to use.
    CConfigDocument* connectedConfig()
    {
        CMainFrame* frame = CMainFrame::instance();
        // No main frame, no chosen document or a document that is not a configuration all give
        // nullptr without a message; only an offline configuration is reported.
        CDocument* doc = frame ? frame->chooseConfigDocument(false, false) : nullptr;
        auto* config = qobject_cast<CConfigDocument*>(doc);
        if (!config)
            return nullptr;
        if (!config->isConnected()) {
            reportMessage(QStringLiteral("Please connect ") + config->title()
                + QStringLiteral(" to an Tarnvik, then try again."));
            return nullptr;
        }
        return config;
    }

    CTransferRequest requestFor(CConfigDocument& config, int choice, bool fetch)
    {
        // The transfer kind is the first report batch kind offset by the choice, so choice 2 gives
        // ReportBatch1 + 2; fetch selects the direction.
        CTransferRequest r
            = CTransferRequest::fromSettings(TransferKinds::ReportBatch1 + choice, fetch, config.hostText());
        // Protocol and base address come from the configuration's current link and device address,
        // after the settings have been read.
        r.protocol = config.core()->link().protocol();
        r.baseAddress = config.deviceAddress();
        // Every request built here gets the report hooks, so Pull and Push behave like the
        // configuration's own transfers.
        addHooks(r);
        return r;
    }

} // namespace

void addHooks(CTransferRequest& request)
{
    request.compileReport = compileForSend;
    request.convertFetched = convertFetched;
    // The kind argument is not used; the path is simply opened through the document manager.
    request.openInEditor = [](int, const QString& path) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->docManager()->openDocumentFile(path);
    };
}

QString compileForSend(const QString& path, int choice)
{
    // An open report is compiled as it is shown; any other file straight from disk.
    if (CMainFrame* frame = CMainFrame::instance()) {
        // Made absolute so a relative path still matches an open report, whose pathName is
        // compared as is.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        for (CDocument* doc : frame->docManager()->documents()) {
            // The first open report with that path wins, and it is compiled with its current,
            // possibly unsaved, contents.
            if (auto* report = qobject_cast<CReportDocument*>(doc); report && report->pathName() == absolute)
                return ReportFiles::compile(*report, choice);
        }
    }
    // Reached when there is no main frame or no open report has the path.
    return ReportDeviceFile::compileReportFile(path, choice);
}

bool convertFetched(int kind, const QString& deviceFile, const QString& chosenPath)
{
    return ReportDeviceFile::convertFetchedFile(kind, deviceFile, chosenPath);
}

void pull(CReportDocument&)
{
    CConfigDocument* config = connectedConfig();
    if (!config)
        return;
    const int choice = CReportDestDlg::ask(CMainFrame::instance());
    // A negative choice means the destination dialog was cancelled.
    if (choice < 0)
        return;
    CFileTransferDlg::run(requestFor(*config, choice, true), CMainFrame::instance());
}

void push(CReportDocument& doc)
{
    // The transfer is given the document's path, so a new or modified report is refused before any
    // connection is checked.
    if (doc.isModified() || doc.pathName().isEmpty()) {
        reportMessage(QStringLiteral("Please save file before attempting to push it to Tarnvik."));
        return;
    }
    CConfigDocument* config = connectedConfig();
    if (!config)
        return;
    const int choice = CReportDestDlg::ask(CMainFrame::instance());
    if (choice < 0)
        return;
    // A modal dialog with the saved file as the source of the push.
    CFileTransferDlg dlg(requestFor(*config, choice, false), doc.pathName(), CMainFrame::instance());
    dlg.exec();
}

} // namespace ReportTransfer
