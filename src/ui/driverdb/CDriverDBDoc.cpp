/*
 * Holds a driver database in m_db. A new document starts from the default database file. Opening
 * loads a database file, or imports a .3db text file on top of the default cards. Saving writes
 * the database format, and an import must go through Save As first. m_fromTextFile marks an
 * import, and it is cleared once the database is saved as a file. Pull All and Push All fetch from
 * or send to the controller of a connected configuration document through CFileTransferDlg. These
 * entry points do nothing while another operation is busy.
 */
#include "ui/driverdb/CDriverDBDoc.h"

#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/TransferKinds.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CConfigDocumentInfo.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/filetransfer/CFileTransferDlg.h"

#include <QFileInfo>

namespace {

const QString kTextTitle = QStringLiteral("3DBConfigFile");
// More refused lines than this are counted rather than listed in the message box.
constexpr int kListedRefusals = 40;

// Case-insensitive, so "X.3DB" counts as a text file.
bool isTextFile(const QString& path) { return path.endsWith(QLatin1String(".3db"), Qt::CaseInsensitive); }

void status(const QString& text) { CUserInterface::current().setStatusText(text); }

QString refusedText(const QString& path, const QList<CDriverDatabase::Refused>& refused)
{
    QString text = QStringLiteral("These lines of %1 were not imported:\n").arg(path);
    // For example, 45 refused lines give 40 listed, then "... and 5 more lines.".
    for (int i = 0; i < refused.size() && i < kListedRefusals; ++i)
        text += QStringLiteral("\nLine %1: %2").arg(refused.at(i).line).arg(refused.at(i).reason);
    if (refused.size() > kListedRefusals)
        text += QStringLiteral("\n\n... and %1 more lines.").arg(refused.size() - kListedRefusals);
    return text;
}

} // namespace

CDriverDBDoc::CDriverDBDoc(QObject* parent)
    : CDocument(parent)
{
}

QString CDriverDBDoc::defaultFile() { return CDataFolder::pathOf(CDataFolder::defaultDriverDbName()); }

bool CDriverDBDoc::onNewDocument()
{
    if (CBusyState::isBusy())
        return false;
    // The base's result is not checked; only the load of the default file decides.
    CDocument::onNewDocument();
    if (!m_db.load(defaultFile())) {
        reportMessage(m_db.errorString());
        return false;
    }
    m_fromTextFile = false;
    // A new database is marked modified, so closing it asks about saving.
    setModifiedFlag(true);
    return true;
}

bool CDriverDBDoc::onOpenDocument(const QString& path)
{
    if (CBusyState::isBusy())
        return false;
    if (!QFileInfo::exists(path)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    if (isTextFile(path)) {
        // The default database's cards first, as for a new one, then the file's.
        if (!onNewDocument())
            return false;
        m_fromTextFile = true;
        setTitle(kTextTitle);
        if (!m_db.import3db(path)) {
            reportMessage(m_db.errorString());
            return false;
        }
        // Refused lines give a warning, but the import still counts as done.
        if (!m_db.refused().isEmpty())
            reportMessage(refusedText(path, m_db.refused()), QString(), MsgButtons::Ok, MsgIcon::Warning);
        // Marked modified because nothing is saved in database form yet.
        setModifiedFlag(true);
        status(QStringLiteral("Driver Database is Ready"));
        return true;
    }
    if (!m_db.load(path)) {
        reportMessage(m_db.errorString());
        return false;
    }
    m_fromTextFile = false;
    setModifiedFlag(false);
    status(QStringLiteral("Driver Database is Ready"));
    return true;
}

void CDriverDBDoc::setPathName(const QString& path, bool addToRecent)
{
    CDocument::setPathName(path, addToRecent);
    // Keeps the fixed title for a text import, which would otherwise take its title from the path.
    if (m_fromTextFile && isTextFile(path))
        setTitle(kTextTitle);
}

bool CDriverDBDoc::onSaveDocument(const QString& path)
{
    if (CBusyState::isBusy())
        return false;
    status(QStringLiteral("Saving document..."));
    if (!m_db.save(path, defaultFile())) {
        reportMessage(m_db.errorString());
        status(QStringLiteral("Brivane Ready"));
        return false;
    }
    setModifiedFlag(false);
    status(QStringLiteral("Brivane Ready"));
    return true;
}

bool CDriverDBDoc::fileSaveAs()
{
    // A database file is always written as one: a name of the old text format is
    // offered without its extension.
    QString suggested = pathName().isEmpty() ? title() : pathName();
    // For example, "drivers.3db" becomes "drivers" and then "drivers.tk4ddb".
    if (isTextFile(suggested))
        suggested.chop(4);
    if (QFileInfo(suggested).suffix().compare(QLatin1String("tk4ddb"), Qt::CaseInsensitive) != 0)
        suggested += QStringLiteral(".tk4ddb");
    QString filter = QStringLiteral("DriverDB File (*.tk4ddb)");
    // The template's filter replaces the fixed one when the main frame has that template.
    if (CMainFrame* frame = CMainFrame::instance())
        if (CDocTemplate* t = frame->docManager()->docTemplate(11))
            filter = t->fileDialogFilter();
    const QString target = CUserInterface::current().saveFileName(
        QStringLiteral("Save As"), suggested, filter + QStringLiteral(";;All Files (*)"));
    if (target.isEmpty() || !onSaveDocument(target))
        return false;
    // Once saved as a database, the new path is not a text file, so setPathName gives it a normal
    // title.
    m_fromTextFile = false;
    setPathName(target, true);
    return true;
}

bool CDriverDBDoc::fileSave()
{
    // An unnamed document, or a changed text import, always goes to Save As.
    if (pathName().isEmpty() || (m_fromTextFile && isModified()))
        return fileSaveAs();
    if (!isModified())
        return true;
    return onSaveDocument(pathName());
}

bool CDriverDBDoc::doFileSave() { return fileSave(); }

namespace {

// The configuration document whose controller to use, when it is connected.
CConfigDocumentInfo* connectedConfig()
{
    CMainFrame* frame = CMainFrame::instance();
    // The user picks a configuration document. Null or a non-configuration document ends here
    // silently.
    CDocument* doc = frame ? frame->chooseConfigDocument(false, false) : nullptr;
    auto* config = dynamic_cast<CConfigDocumentInfo*>(doc);
    if (!config)
        return nullptr;
    if (!config->isConnected()) {
        reportMessage(
            QStringLiteral("Please connect ") + doc->title() + QStringLiteral(" to an Tarnvik, then try again."));
        return nullptr;
    }
    return config;
}

CTransferRequest driverRequest(CConfigDocumentInfo& config, bool fetch)
{
    CTransferRequest r = CTransferRequest::fromSettings(TransferKinds::DriverDb, fetch, config.hostText());
    // The transfer is addressed to the configuration's host and device address.
    r.baseAddress = config.deviceAddress();
    // A fetched file is opened through the document manager.
    r.openInEditor = [](int, const QString& path) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->docManager()->openDocumentFile(path);
    };
    return r;
}

} // namespace

void CDriverDBDoc::fetchFromDevice()
{
    if (CBusyState::isBusy())
        return;
    CConfigDocumentInfo* config = connectedConfig();
    if (!config)
        return;
    CFileTransferDlg dlg(driverRequest(*config, true), QString(), CMainFrame::instance());
    dlg.exec();
}

void CDriverDBDoc::sendToDevice()
{
    if (CBusyState::isBusy())
        return;
    // The controller takes the database file, so only a saved database can go.
    if (isModified() || pathName().isEmpty() || m_fromTextFile) {
        reportMessage(QStringLiteral("Please save file before attempting to push it to Tarnvik."));
        return;
    }
    // Checked after the save check, so an unsaved database never asks for a configuration.
    CConfigDocumentInfo* config = connectedConfig();
    if (!config)
        return;
    CFileTransferDlg dlg(driverRequest(*config, false), pathName(), CMainFrame::instance());
    dlg.exec();
}

bool CDriverDBDoc::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_READALL:
    case ID_DUMPALL:
        // Enabled whenever nothing is busy; connection and save state are checked only when the
        // command runs.
        ui.enable(!CBusyState::isBusy());
        return true;
    default:
        return CDocument::updateCommand(ui);
    }
}

bool CDriverDBDoc::onCommand(int id)
{
    switch (id) {
    case ID_READALL:
        fetchFromDevice();
        return true;
    case ID_DUMPALL:
        sendToDevice();
        return true;
    // Save and Save As are handled here so that they go through this document's own fileSave and
    // fileSaveAs.
    case ID_FILE_SAVE:
        if (!CBusyState::isBusy())
            fileSave();
        return true;
    case ID_FILE_SAVE_AS:
        if (!CBusyState::isBusy())
            fileSaveAs();
        return true;
    default:
        return CDocument::onCommand(id);
    }
}
