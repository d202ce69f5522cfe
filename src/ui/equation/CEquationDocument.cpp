/*
 * Wraps one equation set (CEquationDoc) as an open document and keeps the document's file state in
 * step with it. New, open and save calls go to the set first, and the document's own modified flag
 * and previous-generation flag change only when the set succeeds. The previous-generation flag
 * steers saving: such a set is saved under a new name with the program's own extension, never over
 * the file it came from. Pull and push hand a request built from the chosen configuration to the
 * file-transfer dialog, and a pulled file reloads any set already open under that name.
 */
#include "ui/equation/CEquationDocument.h"

#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationTransfer.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/link/CConnection.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/filetransfer/CFileTransferDlg.h"

#include <QFileInfo>

namespace {

const QString kOwnExtension = QStringLiteral("tk4equ");

// Takes a file suffix, and is true when it contains "eqx" in any letter case.
bool isPreviousGeneration(const QString& path) { return path.contains(QLatin1String("eqx"), Qt::CaseInsensitive); }

// The filter of the set's own file kind, whichever kind the document was opened as.
QString saveFilter(const CDocTemplate* fallback)
{
    // Prefers the template registered under this number, and falls back to the caller's template
    // when there is none or it has no document strings.
    const CDocTemplate* own = nullptr;
    if (CMainFrame* frame = CMainFrame::instance())
        own = frame->docManager()->docTemplate(7);
    if (!own || !own->hasDocString())
        own = fallback;
    const QString all = QStringLiteral("All Files (*)");
    return own && own->hasDocString() ? own->fileDialogFilter() + QStringLiteral(";;") + all : all;
}

} // namespace

CEquationDocument::CEquationDocument()
    : m_set(std::make_unique<CEquationDoc>())
{
}

CEquationDocument::~CEquationDocument() = default;

bool CEquationDocument::onNewDocument()
{
    // A set that fails to start leaves the document untouched and the creation refused.
    if (!m_set->newDocument())
        return false;
    CDocument::onNewDocument();
    m_fromEqx = false;
    // A new set counts as changed, so closing it asks whether to keep it.
    setModifiedFlag(true);
    return true;
}

bool CEquationDocument::onOpenDocument(const QString& path)
{
    // The set tells the user why a file cannot be read, and that it is ready.
    if (!m_set->openDocument(path))
        return false;
    // A previous-generation set is marked modified even when unchanged, so closing it asks to save
    // it in the new format.
    m_fromEqx = m_set->fromPreviousGeneration();
    setModifiedFlag(m_set->isModified() || m_fromEqx);
    return true;
}

bool CEquationDocument::reload()
{
    // An untitled set has no file to read, so it cannot be reloaded.
    if (pathName().isEmpty() || !onOpenDocument(pathName()))
        return false;
    updateAllViews();
    return true;
}

bool CEquationDocument::onSaveDocument(const QString& path)
{
    if (!m_set->saveDocument(path))
        return false;
    setModifiedFlag(false);
    // Once written under the path, the set is no longer tied to its previous-generation file, so
    // the next save goes straight to the path.
    m_fromEqx = false;
    return true;
}

bool CEquationDocument::doFileSave() { return save(); }

bool CEquationDocument::askAndSave()
{
    QString suggested = pathName().isEmpty() ? title() : pathName();
    const QFileInfo info(suggested);
    // Swaps a previous-generation or missing suffix for the own one, keeping the folder when there
    // is a path: "/sets/pump.eqx" becomes "/sets/pump.tk4equ", and an untitled "Set1" becomes
    // "Set1.tk4equ".
    if (isPreviousGeneration(info.suffix()) || info.suffix().isEmpty())
        suggested = (pathName().isEmpty() ? info.completeBaseName()
                                          : info.absolutePath() + QLatin1Char('/') + info.completeBaseName())
            + QLatin1Char('.') + kOwnExtension;
    QString target
        = CUserInterface::current().saveFileName(QStringLiteral("Save As"), suggested, saveFilter(docTemplate()));
    if (target.isEmpty())
        return false;
    // A name typed without a suffix gets the own extension.
    if (QFileInfo(target).suffix().isEmpty())
        target += QLatin1Char('.') + kOwnExtension;
    return doSave(target, true);
}

bool CEquationDocument::save()
{
    // A changed previous-generation set must not be written over its old file, so it asks for a
    // new name. An unchanged set returns success without writing.
    if (pathName().isEmpty() || (m_fromEqx && isModified()))
        return askAndSave();
    if (!isModified())
        return true;
    return doSave(pathName(), true);
}

bool CEquationDocument::saveAs() { return askAndSave(); }

bool CEquationDocument::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_READALL:
    case ID_DUMPALL:
        ui.enable(!CBusyState::isBusy());
        return true;
    default:
        return CDocument::updateCommand(ui);
    }
}

bool CEquationDocument::onCommand(int id)
{
    switch (id) {
    case ID_FILE_SAVE:
        // The command counts as handled even while busy; it then does nothing.
        if (!CBusyState::isBusy())
            save();
        return true;
    case ID_FILE_SAVE_AS:
        if (!CBusyState::isBusy())
            saveAs();
        return true;
    case ID_READALL:
        pull();
        return true;
    case ID_DUMPALL:
        push();
        return true;
    default:
        return CDocument::onCommand(id);
    }
}

void CEquationDocument::pull()
{
    if (CBusyState::isBusy())
        return;
    runTransfer(true);
}

void CEquationDocument::push()
{
    if (CBusyState::isBusy())
        return;
    // A push sends the file at the set's path, so unsaved edits would not reach the controller.
    if (pathName().isEmpty() || isModified()) {
        reportMessage(QStringLiteral("Please save file before attempting to push it to Tarnvik."));
        return;
    }
    runTransfer(false);
}

void CEquationDocument::runTransfer(bool fetch)
{
    CMainFrame* frame = CMainFrame::instance();
    if (!frame)
        return;
    // Any step that fails tells the user and stops before a transfer request is built.
    auto* config = qobject_cast<CConfigDocument*>(frame->chooseConfigDocument(false, true));
    if (!config) {
        reportMessage(QStringLiteral("Please open a configuration connected to a Tarnvik, then try again."));
        return;
    }
    if (!config->core()->link().ensureOnline(true)) {
        reportMessage(
            QStringLiteral("Please connect ") + config->title() + QStringLiteral(" to an Tarnvik, then try again."));
        return;
    }
    CTransferRequest request = CTransferRequest::fromSettings(TransferKinds::Equation, fetch, config->hostText());
    request.protocol = config->core()->link().protocol();
    request.baseAddress = config->deviceAddress();
    EquationTransfer::install(request);
    CDocManager* docs = frame->docManager();
    // Run for each file a pull produced: an open set whose path names the same file is first read
    // again from disk, and the file is then opened through the document manager.
    request.openInEditor = [docs](int, const QString& path) {
        // A set open under the pulled file's name shows what was pulled.
        for (CDocument* open : docs->documents()) {
            auto* equation = qobject_cast<CEquationDocument*>(open);
            if (equation && !equation->pathName().isEmpty() && QFileInfo(equation->pathName()) == QFileInfo(path)) {
                equation->reload();
                break;
            }
        }
        docs->openDocumentFile(path);
    };
    // A pull starts with no source file; a push sends this set's file.
    CFileTransferDlg dlg(std::move(request), fetch ? QString() : pathName(), frame);
    dlg.exec();
}
