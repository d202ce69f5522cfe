#include "CConfigDocument.h"

#include "app/CAppSettings.h"
#include "app/CBusyState.h"
#include "app/CCommandIds.h"
#include "app/CDocTemplate.h"
#include "app/CMainFrame.h"
#include "app/CUserInterface.h"
#include "config/CBrivaneDoc.h"
#include "link/CConnection.h"
#include "link/CTarnOptions.h"
#include "link/TarnProtocol.h"
#include "transfer/CDownloadLog.h"
#include "transfer/CErrorLogView.h"
#include "app/CChildFrame.h"
#include "editing/CDirectoryTree.h"
#include "app/CMainFrame.h"
#include "transfer/CTransfer.h"

CConfigDocument::CConfigDocument(QObject* parent)
    : CDocument(parent)
    , m_doc(std::make_unique<CBrivaneDoc>())
{
    connect(m_doc.get(), &CBrivaneDoc::modifiedChanged, this, &CDocument::modifiedChanged);
    connect(m_doc.get(), &CBrivaneDoc::updateAllViews, this, [this] { updateAllViews(); });
    // The link pane shows what the connection last said ("TCP/IP: ...", "Comm Not Enabled").
    connect(m_doc.get(), &CBrivaneDoc::linkTextChanged, this, [](const QString& text) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->setStatusText(text, CMainFrame::PaneLink);
    });
    // Save and Save As of the save question go through this document's own file
    // commands, so the right document is saved whichever tab is active.
    m_doc->setSaveRequestHandler([this](CBrivaneDoc& doc, bool saveAs) {
        if (!saveAs)
            return doFileSave();
        const QString filter = docTemplate() ? docTemplate()->fileDialogFilter() : QString();
        const QString target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), doc.pathName(), filter);
        return !target.isEmpty() && doSave(target);
    });
}

CConfigDocument::~CConfigDocument() = default;

void CConfigDocument::setPathName(const QString& path, bool addToRecent)
{
    CDocument::setPathName(path, addToRecent);
    m_doc->setPathName(pathName());
    m_doc->setTitle(title());
}

bool CConfigDocument::isModified() const
{
    return m_doc->IsModified();
}

void CConfigDocument::setModifiedFlag(bool modified)
{
    m_doc->SetModifiedFlag(modified);
}

bool CConfigDocument::onNewDocument()
{
    if (!m_doc->OnNewDocument())
        return false;
    m_doc->setTitle(title());
    return true;
}

bool CConfigDocument::onOpenDocument(const QString& path)
{
    return m_doc->OnOpenDocument(path);
}

bool CConfigDocument::onSaveDocument(const QString& path)
{
    return m_doc->OnSaveDocument(path);
}

bool CConfigDocument::saveModified()
{
    // A scripted run answers every question with 1, which is no Yes: the question is
    // printed and the document closes unsaved, never overwriting a file nobody chose.
    if (isSilentMode()) {
        if (isModified())
            reportMessage(QStringLiteral("Save changes to %1?").arg(saveQuestionName()), QString(), MsgButtons::YesNoCancel,
                          MsgIcon::Question);
        return true;
    }
    return m_doc->SaveModified();
}

bool CConfigDocument::isConnected() const
{
    return serialPort() != -1 && hasLink() && m_doc->connectionState() >= CBrivaneDoc::StateReadOnly;
}

int CConfigDocument::serialPort() const
{
    return m_doc->settings().comPort;
}

int CConfigDocument::deviceAddress() const
{
    return m_doc->settings().comAddress;
}

QString CConfigDocument::hostText() const
{
    return m_doc->hostText();
}

bool CConfigDocument::hasLink() const
{
    return m_doc->link().protocol() != nullptr;
}

QString CConfigDocument::connectionStateText() const
{
    return CBrivaneDoc::stateText(m_doc->connectionState());
}

QString CConfigDocument::linkDescription() const
{
    return m_doc->linkText();
}

quint32 CConfigDocument::ipAddress() const
{
    return m_doc->settings().ipAddress;
}

void CConfigDocument::setIpAddress(quint32 address)
{
    m_doc->settings().ipAddress = address;
    m_doc->settings().ipKnown = true;
}

void CConfigDocument::connectQuietly()
{
    CConnection& link = m_doc->link();
    if (link.ensureOnline(true))
        return;
    link.goOffline();
    link.reconnect();
}

bool CConfigDocument::updateCommand(CCmdUI& ui)
{
    const int state = m_doc->connectionState();
    switch (ui.id) {
    case ID_READALL:
        ui.enable(isConnected());
        return true;
    case ID_DUMPALL:
        ui.enable(serialPort() != -1 && hasLink() && state >= CBrivaneDoc::StateLimited);
        return true;
    case ID_DOC_OPTIONS:
    case ID_RETRY_COMM:
        ui.enable(state != CBrivaneDoc::StateUnknown);
        return true;
    case ID_OFFLINE:
        ui.enable(state >= CBrivaneDoc::StateReadOnly);
        return true;
    case ID_READSELECTED:
    case ID_DUMPSELECTED:
        ui.enable(isConnected() && selectedItem() != nullptr);
        return true;
    // INTEGRATION: ID_EMULATOR,
    // ID_RETRIEVE_TOTS, ID_DOWNLOADFILE and ID_UPLOADFILE arrive with their subsystems;
    // until then nobody handles them and they stay disabled.
    default:
        return CDocument::updateCommand(ui);
    }
}

bool CConfigDocument::onCommand(int id)
{
    const bool own = id == ID_READALL || id == ID_DUMPALL || id == ID_READSELECTED || id == ID_DUMPSELECTED
        || id == ID_DOC_OPTIONS || id == ID_RETRY_COMM || id == ID_OFFLINE;
    // Nothing starts while another operation runs.
    if (own && CBusyState::isBusy())
        return true;
    CConnection& link = m_doc->link();
    switch (id) {
    case ID_READALL:
        pullAll();
        return true;
    case ID_DUMPALL:
        pushAll();
        return true;
    case ID_READSELECTED:
        pullSelected();
        return true;
    case ID_DUMPSELECTED:
        pushSelected();
        return true;
    case ID_DOC_OPTIONS:
        CTarnOptions::run(link, m_doc->linkSettings(), link.model(), CMainFrame::instance());
        return true;
    case ID_RETRY_COMM:
        link.retryComm();
        return true;
    case ID_OFFLINE:
        link.goOffline();
        return true;
    default:
        return CDocument::onCommand(id);
    }
}

CDirBase* CConfigDocument::selectedItem() const
{
    auto* frame = CMainFrame::instance() ? qobject_cast<CChildFrame*>(CMainFrame::instance()->activeChild()) : nullptr;
    if (!frame || frame->document() != this)
        return nullptr;
    if (frame->currentSubdirectory())
        return frame->currentSubdirectory();
    return frame->currentDirectory();
}

const CTreeNode* CConfigDocument::nodeOf(CDirectoryTree& tree, const CDirBase* selected) const
{
    // The transfer walks what the tree shows below the selection.
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    return tree.find(selected);
}

void CConfigDocument::pullSelected()
{
    CDirBase* selected = selectedItem();
    CConnection& link = m_doc->link();
    if (!selected || !link.ensureOnline(false) || !link.protocol())
        return;
    CDirectoryTree tree;
    const CTreeNode* node = nodeOf(tree, selected);
    if (!node)
        return;
    startLog();
    CTransfer transfer(*m_doc, *link.protocol(), CDownloadLog::instance());
    transfer.setModel(link.model());
    if (transfer.pullSelected(*node)) {
        updateAllViews();
        setModifiedFlag(true);
    }
    showLogIfAny();
}

void CConfigDocument::pushSelected()
{
    CDirBase* selected = selectedItem();
    CConnection& link = m_doc->link();
    if (!selected || !link.ensureOnline(false))
        return;
    if (CAppSettings::active().confirmWrites
        && reportMessage(QStringLiteral("You are currently online; are you sure you want to modify the device?"), QString(),
                         MsgButtons::YesNo, MsgIcon::Question) == IDNO)
        return;
    TarnProtocol* protocol = link.protocol();
    if (!protocol)
        return;
    CDirectoryTree tree;
    const CTreeNode* node = nodeOf(tree, selected);
    if (!node)
        return;
    startLog();
    CTransfer transfer(*m_doc, *protocol, CDownloadLog::instance());
    transfer.setModel(link.model());
    if (transfer.pushSelected(*node)) {
        link.logOut();
        reportMessage(QStringLiteral("Download Complete!"));
        link.connect(false, false);
    }
    showLogIfAny();
}

void CConfigDocument::startLog()
{
    // A transfer of another document starts the log afresh.
    CDownloadLog& log = CDownloadLog::instance();
    if (log.documentTitle() != title())
        log.clear();
    log.setDocumentTitle(title());
}

void CConfigDocument::showLogIfAny()
{
    if (!CDownloadLog::instance().lines().isEmpty())
        CErrorLogView::show(CMainFrame::instance() ? CMainFrame::instance()->mdiArea() : nullptr);
}

void CConfigDocument::pullAll()
{
    if (!m_doc->link().ensureOnline(false))
        return;
    startLog();
    if (CTransfer::pullAllCommand(*m_doc, CDownloadLog::instance()))
        updateAllViews();
    showLogIfAny();
}

void CConfigDocument::pushAll()
{
    if (!m_doc->link().ensureOnline(false))
        return;
    if (CAppSettings::active().confirmWrites
        && reportMessage(QStringLiteral("You are currently online; are you sure you want to modify the device?"), QString(),
                         MsgButtons::YesNo, MsgIcon::Question) == IDNO)
        return;
    startLog();
    CTransfer::pushAllCommand(*m_doc, CDownloadLog::instance());
    showLogIfAny();
}
