/*
 * Puts the core CBrivaneDoc behind the framework's CDocument. The path, title, modified flag, new,
 * open, save and save question are forwarded to the core, and the core's signals come back as view
 * updates, modifiedChanged and link-pane text. It answers the CConfigDocumentInfo connection
 * queries from the core's settings and link. It also runs the controller commands: pull and push
 * of all or of the selection, options, retry, offline, terminal and totals. Transfers write to the
 * shared CDownloadLog, which startLog resets per document and showLogIfAny shows once it has
 * lines.
 */
#include "ui/config/CConfigDocument.h"

#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/legacy/CT3xImport.h"
#include "core/link/CConnection.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/transfer/CTransfer.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/filetransfer/FileTransferCommands.h"
#include "ui/link/CTarnOptions.h"
#include "ui/terminal/CEmulatorFrame.h"
#include "ui/terminal/CEmulatorView.h"
#include "ui/totals/CTotalsFrame.h"
#include "ui/transfer/CErrorLogView.h"

#include <QFileInfo>
#include <QTimer>

CConfigDocument::CConfigDocument(QObject* parent)
    : CDocument(parent)
    , m_doc(std::make_unique<CBrivaneDoc>())
{
    // A function-local static, so CT3xImport::install runs once per process, when the first
    // document is built.
    static const bool importInstalled = (CT3xImport::install(), true);
    Q_UNUSED(importInstalled);
    connect(m_doc.get(), &CBrivaneDoc::modifiedChanged, this, &CDocument::modifiedChanged);
    // The core's update request reaches every view of this document with no sender.
    connect(m_doc.get(), &CBrivaneDoc::updateAllViews, this, [this] { updateAllViews(); });
    // The link pane shows what the connection last said ("TCP/IP: ...", "Comm Not Enabled").
    connect(m_doc.get(), &CBrivaneDoc::linkTextChanged, this, [](const QString& text) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->setStatusText(text, CMainFrame::PaneLink);
    });
    // Save and Save As of the save question go through this document's own file
    // commands, so the right document is saved whichever tab is active.
    m_doc->setSaveRequestHandler([this](CBrivaneDoc& doc, bool saveAs) {
        // A plain Save goes through doFileSave; only Save As asks for a name here.
        if (!saveAs)
            return doFileSave();
        // Without a template the dialog gets an empty filter.
        const QString filter = docTemplate() ? docTemplate()->fileDialogFilter() : QString();
        QString target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), doc.pathName(), filter);
        // A name without an extension (the imported file's, as proposed) is meant as a configuration file.
        if (!target.isEmpty() && QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".tk4");
        // An empty target means the dialog was cancelled, and false then tells the core nothing
        // was saved.
        return !target.isEmpty() && doSave(target);
    });
}

CConfigDocument::~CConfigDocument()
{
    // The core releases its link as it goes; nothing it says may reach this half-gone document.
    disconnect(m_doc.get(), nullptr, this, nullptr);
    // The handler captures this, so it is cleared before the document goes.
    m_doc->setSaveRequestHandler({});
    // Destroyed here, after the disconnect and the handler reset, so nothing the core does while
    // it is destroyed reaches this document.
    m_doc.reset();
}

void CConfigDocument::setPathName(const QString& path, bool addToRecent)
{
    // The base goes first so that pathName() and title() read back the new values for the core.
    CDocument::setPathName(path, addToRecent);
    m_doc->setPathName(pathName());
    m_doc->setTitle(title());
}

bool CConfigDocument::isModified() const { return m_doc->isModified(); }

void CConfigDocument::setModifiedFlag(bool modified) { m_doc->setModifiedFlag(modified); }

bool CConfigDocument::onNewDocument()
{
    if (!m_doc->newDocument())
        return false;
    // The core gets the framework's title only once it has accepted the new document.
    m_doc->setTitle(title());
    return true;
}

bool CConfigDocument::onOpenDocument(const QString& path)
{
    // An import starts the log afresh, named after the file, once it accepts the file.
    const bool import = CBrivaneDoc::isImportPath(path);
    if (!m_doc->openDocument(path))
        return false;
    // Shown once the document's own frame is up, so that the log's tab comes first.
    if (import && !CDownloadLog::instance().lines().isEmpty())
        QTimer::singleShot(0, this, [this] { showLogIfAny(); });
    // An automatic connection that failed says why, without a message in the way.
    if (CAppSettings::active().autoConnect && m_doc->connectionState() == ConnectionState::Offline)
        explainConnectionFailure(false);
    return true;
}

bool CConfigDocument::onSaveDocument(const QString& path)
{
    if (!m_doc->saveDocument(path))
        return false;
    // Tells saveModified that a Yes or Save As really saved the file.
    m_savedInQuestion = true;
    // The file now holds what the user decided to keep.
    setPartlyPulled(false);
    return true;
}

QString CConfigDocument::stateNote() const { return m_partlyPulled ? QStringLiteral("partly pulled") : QString(); }

void CConfigDocument::setPartlyPulled(bool partly)
{
    // titleChanged is emitted only on a real change. A save of a document that was already
    // complete therefore emits nothing.
    if (partly == m_partlyPulled)
        return;
    m_partlyPulled = partly;
    emit titleChanged(title());
}

QString CConfigDocument::connectionFailureText() const
{
    const CLinkSettings s = m_doc->linkSettings();
    QString where;
    // For example, a network link with hostPort 5000 gives "<host> port 5000", and serial comPort
    // 2 gives "Com2".
    if (s.isNetwork())
        where = QStringLiteral("%1 port %2").arg(s.hostText()).arg(CAppSettings::active().hostPort);
    else if (s.isSerial())
        where = QStringLiteral("Com%1").arg(s.comPort);
    else
        return QStringLiteral("No communication port is set for this document (Document Options).");
    // The link's own account ("Cannot connect to host:port - Connection refused").
    const QString told = m_doc->link().lastErrorText();
    // One trailing period is added when missing: "Connection refused" becomes "Connection
    // refused.".
    if (!told.isEmpty())
        return told.endsWith(QLatin1Char('.')) ? told : told + QLatin1Char('.');
    TarnProtocol* p = m_doc->link().protocol();
    // A missing protocol counts as CannotOpen, so a network link without one gets the refused,
    // timed out or no route text.
    const int status = p ? p->status() : int(ComStream::CannotOpen);
    QString reason;
    if (status == ComStream::CannotOpen && s.isNetwork())
        reason = QStringLiteral("no connection could be made (refused, timed out or no route to the host)");
    else if (status == ComStream::Timeout)
        reason = QStringLiteral("the controller did not answer");
    else
        reason = ComStream::statusText(status);
    return QStringLiteral("Could not connect to the Tarnvik at %1: %2.").arg(where, reason);
}

void CConfigDocument::explainConnectionFailure(bool withMessage)
{
    const QString text = connectionFailureText();
    // The text goes both to the user interface's status and to the main pane of the main frame,
    // when there is one.
    CUserInterface::current().setStatusText(text);
    if (CMainFrame* frame = CMainFrame::instance())
        frame->setStatusText(text, CMainFrame::PaneMain);
    if (withMessage)
        reportMessage(text, QString(), MsgButtons::Ok, MsgIcon::Warning);
}

void CConfigDocument::retryComm()
{
    m_doc->link().retryComm();
    // Only the states below ReadOnly, other than Unknown, count as a failure worth a message box.
    if (m_doc->connectionState() < ConnectionState::ReadOnly && m_doc->connectionState() != ConnectionState::Unknown)
        explainConnectionFailure(true);
}

bool CConfigDocument::saveModified()
{
    // A scripted run answers every question with 1, which is no Yes: the question is
    // printed and the document closes unsaved, never overwriting a file nobody chose.
    if (isSilentMode()) {
        // Reported only when there are changes. Returning true lets the close go on unsaved.
        if (isModified())
            reportMessage(QStringLiteral("Save changes to %1?").arg(saveQuestionName()), QString(),
                MsgButtons::YesNoCancel, MsgIcon::Question);
        return true;
    }
    const bool wasModified = isModified();
    // Reset so that only a save made during this question sets it.
    m_savedInQuestion = false;
    // False means the user cancelled, and the close stops.
    if (!m_doc->saveModified())
        return false;
    // "No" clears the core's mark, but the document closes only if nobody cancels
    // later (an exit asks every document first): until then its changes stay marked.
    if (wasModified && !m_savedInQuestion)
        m_doc->setModifiedFlag(true);
    return true;
}

bool CConfigDocument::isConnected() const
{
    // A comPort of -1 rules out being connected. Otherwise the link needs a protocol and at least
    // ReadOnly.
    return serialPort() != -1 && hasLink() && m_doc->connectionState() >= ConnectionState::ReadOnly;
}

int CConfigDocument::serialPort() const { return m_doc->settings().comPort; }

int CConfigDocument::deviceAddress() const { return m_doc->settings().comAddress; }

QString CConfigDocument::hostText() const { return m_doc->hostText(); }

bool CConfigDocument::hasLink() const { return m_doc->link().protocol() != nullptr; }

QString CConfigDocument::connectionStateText() const { return ::connectionStateText(m_doc->connectionState()); }

QString CConfigDocument::linkDescription() const { return m_doc->linkText(); }

quint32 CConfigDocument::ipAddress() const { return m_doc->settings().ipAddress; }

void CConfigDocument::setIpAddress(quint32 address) { m_doc->settings().ipAddress = address; }

void CConfigDocument::connectQuietly()
{
    CConnection& link = m_doc->link();
    // If ensureOnline fails, the link is dropped and reconnected once. Only an Offline result is
    // explained, and then in the status bar alone.
    if (link.ensureOnline(true))
        return;
    link.goOffline();
    link.reconnect();
    if (m_doc->connectionState() == ConnectionState::Offline)
        explainConnectionFailure(false);
}

bool CConfigDocument::updateCommand(CCmdUI& ui)
{
    // The state is read once for every case below.
    const ConnectionState state = m_doc->connectionState();
    switch (ui.id) {
    case ID_READALL:
        ui.enable(isConnected());
        return true;
    case ID_DUMPALL:
        // Push All takes LimitedAccess as its threshold, where Pull All needs ReadOnly through
        // isConnected.
        ui.enable(serialPort() != -1 && hasLink() && state >= ConnectionState::LimitedAccess);
        return true;
    case ID_DOC_OPTIONS:
    case ID_RETRY_COMM:
        ui.enable(state != ConnectionState::Unknown);
        return true;
    case ID_OFFLINE:
        ui.enable(state >= ConnectionState::ReadOnly);
        return true;
    case ID_READSELECTED:
    case ID_DUMPSELECTED:
        // Selection commands also need the active frame to show this document with something
        // selected.
        ui.enable(isConnected() && selectedItem() != nullptr);
        return true;
    case ID_EMULATOR:
        ui.enable(canOpenEmulator());
        return true;
    case ID_RETRIEVE_TOTS:
        // Totals also need no operation running.
        ui.enable(!CBusyState::isBusy() && serialPort() != -1 && hasLink() && state >= ConnectionState::ReadOnly);
        return true;
    case ID_DOWNLOADFILE:
    case ID_UPLOADFILE:
        ui.enable(FileTransferCommands::canTransfer(*this));
        return true;
    default:
        return CDocument::updateCommand(ui);
    }
}

bool CConfigDocument::onCommand(int id)
{
    // While busy, these ids are swallowed with true so that no other target runs them. The file
    // transfer commands check busy themselves below.
    const bool own = id == ID_READALL || id == ID_DUMPALL || id == ID_READSELECTED || id == ID_DUMPSELECTED
        || id == ID_DOC_OPTIONS || id == ID_RETRY_COMM || id == ID_OFFLINE || id == ID_EMULATOR
        || id == ID_RETRIEVE_TOTS;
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
        retryComm();
        return true;
    case ID_OFFLINE:
        link.goOffline();
        return true;
    case ID_EMULATOR:
        openEmulator();
        return true;
    case ID_RETRIEVE_TOTS: {
        // An open totals frame of this document skips going online. Without one, a link that
        // cannot go online opens nothing.
        if (!CTotalsFrame::of(this) && !link.ensureOnline(false))
            return true;
        // With several connected configurations open, the user says whose totals to read.
        CConfigDocument* target = this;
        // The chooser is asked only when this document has no totals frame. A null choice, or one
        // that is not a configuration, opens nothing.
        if (CMainFrame* frame = CMainFrame::instance(); frame && !CTotalsFrame::of(this)) {
            target = dynamic_cast<CConfigDocument*>(frame->chooseConfigDocument(false, false));
            if (!target)
                return true;
        }
        // Without a main frame, the totals frame gets a null MDI area.
        CTotalsFrame::open(CMainFrame::instance() ? CMainFrame::instance()->mdiArea() : nullptr, target);
        return true;
    }
    case ID_DOWNLOADFILE:
        if (!CBusyState::isBusy())
            FileTransferCommands::downloadFile(*this);
        return true;
    case ID_UPLOADFILE:
        if (!CBusyState::isBusy())
            FileTransferCommands::uploadFile(*this);
        return true;
    default:
        return CDocument::onCommand(id);
    }
}

bool CConfigDocument::canOpenEmulator() const
{
    return !CBusyState::isBusy() && serialPort() != -1 && hasLink()
        && m_doc->connectionState() > ConnectionState::Offline;
}

CEmulatorView* CConfigDocument::openEmulator()
{
    // One terminal per document: a second request brings the first one forward.
    CMainFrame* main = CMainFrame::instance();
    if (!main)
        return nullptr;
    if (CEmulatorFrame* frame = CEmulatorFrame::of(this)) {
        main->docManager()->showFrame(frame);
        return frame->view();
    }
    CDocTemplate* terminal = main->docManager()->docTemplate(2);
    // The new frame is owned by this document. A result that is not a CEmulatorFrame gives
    // nullptr.
    auto* frame = qobject_cast<CEmulatorFrame*>(main->docManager()->createFrame(terminal, this));
    return frame ? frame->view() : nullptr;
}

CDirBase* CConfigDocument::selectedItem() const
{
    // Only the active child frame counts, and only if it shows this document.
    auto* frame = CMainFrame::instance() ? qobject_cast<CChildFrame*>(CMainFrame::instance()->activeChild()) : nullptr;
    if (!frame || frame->document() != this)
        return nullptr;
    // A chosen subdirectory wins over its directory.
    if (frame->currentSubdirectory())
        return frame->currentSubdirectory();
    return frame->currentDirectory();
}

const CTreeNode* CConfigDocument::nodeOf(CDirectoryTree& tree, const CDirBase* selected) const
{
    // The transfer walks what the tree shows below the selection.
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    // Null when the selection is not in the tree, and the callers then stop before touching the
    // log.
    return tree.find(selected);
}

void CConfigDocument::pullSelected()
{
    CDirBase* selected = selectedItem();
    CConnection& link = m_doc->link();
    // The protocol is checked last because going online may be what sets it up.
    if (!selected || !link.ensureOnline(false) || !link.protocol())
        return;
    CDirectoryTree tree;
    const CTreeNode* node = nodeOf(tree, selected);
    if (!node)
        return;
    startLog();
    CTransfer transfer(*m_doc, *link.protocol(), CDownloadLog::instance());
    transfer.setModel(link.model());
    // Only a successful pull refreshes the views and marks the document modified, while the log is
    // shown either way.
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
    // With confirmWrites on, only a No answer stops the push.
    if (CAppSettings::active().confirmWrites
        && reportMessage(QStringLiteral("You are currently online; are you sure you want to modify the device?"),
               QString(), MsgButtons::YesNo, MsgIcon::Question)
            == IDNO)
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
    // The log-out and its polls run inside the progress window.
    if (transfer.pushSelected(*node, &link)) {
        reportMessage(QStringLiteral("Download Complete!"));
        // After a successful push the link is connected again.
        link.connect(false, false);
    }
    showLogIfAny();
}

void CConfigDocument::startLog()
{
    // A transfer of another document starts the log afresh.
    CDownloadLog& log = CDownloadLog::instance();
    // Titles are compared, so a second transfer of the same document adds to its log.
    if (log.documentTitle() != title())
        log.clear();
    log.setDocumentTitle(title());
}

void CConfigDocument::showLogIfAny()
{
    if (!CDownloadLog::instance().lines().isEmpty())
        CErrorLogView::show(CMainFrame::instance() ? CMainFrame::instance()->mdiArea() : nullptr, this);
}

void CConfigDocument::pullAll()
{
    if (!m_doc->link().ensureOnline(false))
        return;
    startLog();
    CTransfer::Outcome outcome;
    const bool pulled = CTransfer::pullAllCommand(*m_doc, CDownloadLog::instance(), &outcome);
    // Values read before a Cancel or a silent controller sit beside the file's own.
    const bool partly = !outcome.completed && (outcome.cancelled || outcome.stopped);
    if (pulled || partly)
        updateAllViews();
    if (partly) {
        setModifiedFlag(true);
        setPartlyPulled(true);
        // The status bar already says how it ended and how many were not read.
        const QString how
            = outcome.cancelled ? QStringLiteral("was cancelled") : QStringLiteral("stopped before its end");
        reportMessage(QStringLiteral("Pull All %1: %2 now holds the values read until then and the file's values "
                                     "for the rest. Pull All again for a complete copy.")
                          .arg(how, title()),
            QString(), MsgButtons::Ok, MsgIcon::Warning);
    } else if (pulled && outcome.completed) {
        setPartlyPulled(false);
    }
    showLogIfAny();
}

void CConfigDocument::pushAll()
{
    if (!m_doc->link().ensureOnline(false))
        return;
    if (CAppSettings::active().confirmWrites
        && reportMessage(QStringLiteral("You are currently online; are you sure you want to modify the device?"),
               QString(), MsgButtons::YesNo, MsgIcon::Question)
            == IDNO)
        return;
    startLog();
    // The push's result is not checked, and the log is shown if it has any lines.
    CTransfer::pushAllCommand(*m_doc, CDownloadLog::instance());
    showLogIfAny();
}
