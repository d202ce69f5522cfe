/*
 * Holds a document's path, title and modified flag, emitting a signal only when each one changes,
 * and handles Save, Save As and Close. Saving picks a target through doFileSave or a Save As
 * dialog, then calls the overridable onSaveDocument. Closing emits aboutToClose and leaves the
 * template, then defers deletion until no frame remains attached.
 */
#include "ui/app/CDocument.h"

#include "core/app/CUserInterface.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CView.h"
#include "ui/app/CommandId.h"

#include <QFileInfo>

CDocument::CDocument(QObject* parent)
    : QObject(parent)
{
}

CDocument::~CDocument()
{
    // Each view is told to detach so none keeps a pointer to the destroyed document.
    for (CView* view : std::as_const(m_views))
        view->detachDocument();
    if (m_template)
        m_template->removeDocument(this);
}

void CDocument::setPathName(const QString& path, bool addToRecent)
{
    // The stored path is absolute, while the title is the bare file name.
    m_pathName = QFileInfo(path).absoluteFilePath();
    setTitle(QFileInfo(path).fileName());
    if (addToRecent)
        emit pathAddedToRecent(m_pathName);
}

void CDocument::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void CDocument::setModifiedFlag(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool CDocument::onNewDocument()
{
    m_pathName.clear();
    setModifiedFlag(false);
    return true;
}

// The base document can neither load nor save; a false load makes the manager delete the document.
bool CDocument::onOpenDocument(const QString&) { return false; }

bool CDocument::onSaveDocument(const QString&) { return false; }

QString CDocument::saveQuestionName() const
{
    return m_pathName.isEmpty() ? m_title : QFileInfo(m_pathName).fileName();
}

bool CDocument::saveModified()
{
    if (!isModified())
        return true;
    const int answer = CUserInterface::current().message(QStringLiteral("Save changes to %1?").arg(saveQuestionName()),
        QString(), MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return doFileSave();
    // No, and the silent mode's 1: close without saving.
    return true;
}

bool CDocument::doFileSave()
{
    // An unsaved document or an existing read-only file goes through Save As instead.
    if (m_pathName.isEmpty() || (QFileInfo::exists(m_pathName) && !QFileInfo(m_pathName).isWritable()))
        return doSave(QString());
    return doSave(m_pathName);
}

bool CDocument::doSave(const QString& path, bool replace)
{
    QString target = path;
    if (target.isEmpty()) {
        QString suggested = m_pathName.isEmpty() ? m_title : m_pathName;
        // Example: a document titled Untitled1 whose template lists TK4 first is offered
        // Untitled1.tk4.
        if (m_template && QFileInfo(suggested).suffix().isEmpty()) {
            const QStringList exts = m_template->extensions();
            if (!exts.isEmpty())
                suggested += QLatin1Char('.') + exts.first().toLower();
        }
        const QString filter = m_template && m_template->hasDocString() ? m_template->fileDialogFilter() : QString();
        target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), suggested, filter);
        if (target.isEmpty())
            return false;
    }
    if (!onSaveDocument(target))
        return false;
    // With replace false the file is written, but the document keeps its old path and title.
    if (replace)
        setPathName(target);
    return true;
}

void CDocument::addView(CView* view)
{
    if (!m_views.contains(view))
        m_views.append(view);
}

void CDocument::removeView(CView* view) { m_views.removeAll(view); }

void CDocument::updateAllViews(CView* sender, int hint)
{
    // Iterates over a copy so views added or removed during onUpdate do not disturb the loop; the
    // sender is skipped.
    const QList<CView*> views = m_views;
    for (CView* view : views) {
        if (view != sender)
            view->onUpdate(sender, hint);
    }
}

void CDocument::closeDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    // The frames close themselves on this signal, without asking again.
    emit aboutToClose(this);
    if (m_template)
        m_template->removeDocument(this);
    // With no frames counted, deletion is queued now; otherwise the last detachFrame call queues
    // it.
    if (m_frames <= 0)
        queueDelete();
}

void CDocument::detachFrame()
{
    // Each call lowers the count, but deletion follows only once the document is closing.
    if (--m_frames <= 0 && m_closing)
        queueDelete();
}

void CDocument::queueDelete()
{
    // Guards against calling deleteLater twice when both closeDocument and detachFrame reach here.
    if (m_deleteQueued)
        return;
    m_deleteQueued = true;
    deleteLater();
}

bool CDocument::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_CLOSE:
        ui.enable(!CBusyState::isBusy());
        return true;
    default:
        return false;
    }
}

bool CDocument::onCommand(int id)
{
    // While busy, these commands are reported as handled so that no other target acts on them.
    if (CBusyState::isBusy() && (id == ID_FILE_SAVE || id == ID_FILE_SAVE_AS || id == ID_FILE_CLOSE))
        return true;
    switch (id) {
    case ID_FILE_SAVE:
        doFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        doSave(QString());
        return true;
    case ID_FILE_CLOSE:
        // Closing also needs mayClose, which is false while a port waits, and the user can still
        // cancel at the save question.
        if (CBusyState::mayClose() && saveModified())
            closeDocument();
        return true;
    default:
        return false;
    }
}
