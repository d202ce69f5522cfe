/*
 * Wraps a CTranslation core as a window document: the core does new, open and save and owns the
 * modified flag, and the constructor forwards its change signal to CDocument's. Save and Save As
 * add file rules on top of this: a path that is empty, no longer on disk or holds ".lgx" goes
 * through Save As, which falls back to a ".tk4lang" suffix. Pull and push each ask canTransfer
 * first and connectedConfiguration second. Only then do they build a transfer request from the
 * chosen configuration's host text, link protocol and device address. updateCommand and onCommand
 * handle the option and transfer ids here and pass every other id on to CDocument.
 */
#include "ui/translation/CTranslationDocument.h"

#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/link/CConnection.h"
#include "core/translation/CTranslation.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/filetransfer/CFileTransferDlg.h"
#include "ui/filetransfer/FileTransferCommands.h"
#include "ui/translation/CTransOptionsDlg.h"

#include <QFileInfo>
#include <QRegularExpression>

CTranslationDocument::CTranslationDocument(QObject* parent)
    : CDocument(parent)
    , m_doc(std::make_unique<CTranslation>())
{
    // Edits made directly on the core change its flag, and this connection makes the document's
    // modifiedChanged fire with it.
    connect(m_doc.get(), &CTranslation::modifiedChanged, this, &CDocument::modifiedChanged);
}

CTranslationDocument::~CTranslationDocument() = default;

bool CTranslationDocument::isModified() const { return m_doc->isModified(); }

void CTranslationDocument::setModifiedFlag(bool modified) { m_doc->setModifiedFlag(modified); }

bool CTranslationDocument::onNewDocument() { return m_doc->newDocument(); }

bool CTranslationDocument::onOpenDocument(const QString& path) { return m_doc->openDocument(path); }

bool CTranslationDocument::onSaveDocument(const QString& path) { return m_doc->saveDocument(path); }

bool CTranslationDocument::doFileSave() { return fileSave(); }

QString CTranslationDocument::proposedName() const
{
    // An unsaved new document proposes its title.
    if (pathName().isEmpty())
        return title();
    // Every ".lgx", in any case, is removed from the path. For example, "C:/t/Plant.LGX" becomes
    // "C:/t/Plant", which Save As turns into "C:/t/Plant.tk4lang" if the user keeps it.
    static const QRegularExpression lgx(QStringLiteral("\\.lgx"), QRegularExpression::CaseInsensitiveOption);
    return QString(pathName()).remove(lgx);
}

bool CTranslationDocument::fileSave()
{
    // The ".lgx" test matches anywhere in the path and ignores case, so Save does not write back
    // over the imported file. A path whose file has vanished also goes through Save As.
    if (pathName().isEmpty() || !QFileInfo::exists(pathName())
        || pathName().contains(QLatin1String(".lgx"), Qt::CaseInsensitive))
        return fileSaveAs();
    // An unmodified document that has a valid file counts as saved without writing.
    if (!isModified())
        return true;
    return onSaveDocument(pathName());
}

bool CTranslationDocument::fileSaveAs()
{
    const QString filter = QStringLiteral("Translation File (*.tk4lang);;All Files (*)");
    QString target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), proposedName(), filter);
    // An empty answer writes nothing and leaves the path as it was.
    if (target.isEmpty())
        return false;
    // As the file dialog's default extension would: a name without one gets ".tk4lang".
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".tk4lang");
    // The path is taken over only after a successful write, so a failed save keeps the old file
    // name.
    if (!onSaveDocument(target))
        return false;
    setPathName(target);
    return true;
}

void CTranslationDocument::options()
{
    // Refused while busy, which is the same test updateCommand uses to enable the item.
    if (CBusyState::isBusy())
        return;
    CTransOptionsDlg dlg(CMainFrame::instance());
    dlg.setName(m_doc->name());
    dlg.setCharacterSet(m_doc->characterSet());
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_doc->setName(dlg.name());
    m_doc->setCharacterSet(dlg.characterSet());
    // The document is marked modified on OK even when neither value changed.
    setModifiedFlag(true);
}

bool CTranslationDocument::canTransfer() const
{
    // Each open document that is a configuration is checked in turn, and one that allows a
    // transfer is enough.
    if (CBusyState::isBusy() || !CMainFrame::instance())
        return false;
    const QList<CDocument*> documents = CMainFrame::instance()->docManager()->documents();
    for (CDocument* document : documents) {
        const auto* config = dynamic_cast<const CConfigDocumentInfo*>(document);
        if (config && FileTransferCommands::canTransfer(*config))
            return true;
    }
    return false;
}

CConfigDocument* CTranslationDocument::connectedConfiguration() const
{
    // If no configuration is chosen, or the chosen one is of another type, the result is null with
    // no message.
    auto* config = qobject_cast<CConfigDocument*>(CMainFrame::instance()->chooseConfigDocument(false, false));
    if (!config)
        return nullptr;
    if (!config->isConnected()) {
        reportMessage(QStringLiteral("Please connect %1 to an Tarnvik, then try again.").arg(config->title()));
        return nullptr;
    }
    return config;
}

void CTranslationDocument::pull()
{
    if (!canTransfer())
        return;
    CConfigDocument* config = connectedConfiguration();
    if (!config)
        return;
    // The second argument is true here and false in push; the rest of the request is filled in the
    // same way.
    CTransferRequest request = CTransferRequest::fromSettings(TransferKinds::Translation, true, config->hostText());
    request.protocol = config->core()->link().protocol();
    request.baseAddress = config->deviceAddress();
    // The fetched translation opens in a window of its own.
    request.openInEditor = [](int, const QString& path) {
        // The main frame is checked again when the callback runs, instead of being captured here.
        if (CMainFrame::instance())
            CMainFrame::instance()->docManager()->openDocumentFile(path);
    };
    CFileTransferDlg::run(request, CMainFrame::instance());
}

void CTranslationDocument::push()
{
    if (!canTransfer())
        return;
    // Push sends the file at pathName, so unsaved edits would not be in it, and the user is asked
    // to save first.
    if (isModified()) {
        reportMessage(QStringLiteral("Please save file before attempting to push it to Tarnvik."));
        return;
    }
    CConfigDocument* config = connectedConfiguration();
    if (!config)
        return;
    CTransferRequest request = CTransferRequest::fromSettings(TransferKinds::Translation, false, config->hostText());
    // "DC1" goes to the controller over this link before the file is sent.
    request.protocol = config->core()->link().protocol();
    request.baseAddress = config->deviceAddress();
    // The dialog is given the saved file's path, not the document in memory.
    CFileTransferDlg dlg(request, pathName(), CMainFrame::instance());
    dlg.exec();
}

bool CTranslationDocument::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_DOC_OPTIONS:
        ui.enable(!CBusyState::isBusy());
        return true;
    case ID_READALL:
    case ID_DUMPALL:
        ui.enable(canTransfer());
        return true;
    default:
        return CDocument::updateCommand(ui);
    }
}

bool CTranslationDocument::onCommand(int id)
{
    switch (id) {
    case ID_DOC_OPTIONS:
        options();
        return true;
    case ID_READALL:
        pull();
        return true;
    case ID_DUMPALL:
        push();
        return true;
    // Both save ids are claimed even while busy, returning true without saving, so CDocument's own
    // handling of them is never reached.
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
