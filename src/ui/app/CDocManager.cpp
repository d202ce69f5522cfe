/*
 * Owns the registered templates, creates documents with their MDI frames, and keeps at most
 * kRecentFiles recent paths in the settings store. New and Open follow the same order: the
 * template creates the document, the manager adopts and hooks it, the document initialises or
 * loads, and then a frame is built. If either of the last two steps fails, the document is taken
 * off its template and deleted.
 */
#include "ui/app/CDocManager.h"

#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CDocument.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CView.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QSettings>

namespace {
// Settings group holding keys File1 up to File<kRecentFiles>, most recent first.
const char* const kRecentSection = "Recent File List";
}

CDocManager::CDocManager(QMdiArea* area, QObject* parent)
    : QObject(parent)
    , m_area(area)
{
    loadRecent();
}

CDocManager::~CDocManager()
{
    // Documents still open (or waiting for deletion) at exit go before their templates.
    qDeleteAll(findChildren<CDocument*>(QString(), Qt::FindDirectChildrenOnly));
}

CDocTemplate* CDocManager::addTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
    return m_templates.back().get();
}

CDocTemplate* CDocManager::docTemplate(int index) const
{
    // Out-of-range indexes, negative ones included, give nullptr.
    if (index < 0 || index >= int(m_templates.size()))
        return nullptr;
    return m_templates[size_t(index)].get();
}

CDocTemplate* CDocManager::templateOf(const QString& path) const
{
    for (const auto& t : m_templates) {
        // The first match in registration order wins; templates without a document string never
        // match.
        if (t->hasDocString() && t->matchesFile(path))
            return t.get();
    }
    // Files of unknown kinds are tried as configurations, whose opening reports what is wrong.
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

QString CDocManager::openFilter() const
{
    QStringList filters;
    for (const auto& t : m_templates) {
        // Only templates with a filter name contribute. All Files is always appended last, and the
        // entries are joined with ;; as QFileDialog expects.
        if (t->hasDocString() && !t->docString(CDocTemplate::FilterName).isEmpty())
            filters << t->fileDialogFilter();
    }
    filters << QStringLiteral("All Files (*)");
    return filters.join(QStringLiteral(";;"));
}

void CDocManager::hookDocument(CDocument* document)
{
    // Reparenting makes the manager own the document, so its destructor deletes any still present;
    // UniqueConnection keeps a second hook from adding each path twice.
    document->setParent(this);
    connect(document, &CDocument::pathAddedToRecent, this, &CDocManager::addToRecent, Qt::UniqueConnection);
}

CMdiChild* CDocManager::createFrame(CDocTemplate* docTemplate, CDocument* document)
{
    if (!docTemplate || !docTemplate->canCreateFrames())
        return nullptr;
    CMdiChild* frame = docTemplate->createFrame(document);
    if (!frame)
        return nullptr;
    m_area->addSubWindow(frame);
    // Each view gets its initial update only once the frame is in the MDI area.
    for (CView* view : frame->views())
        view->onInitialUpdate();
    return showFrame(frame);
}

CMdiChild* CDocManager::showFrame(CMdiChild* frame)
{
    frame->showMaximized();
    m_area->setActiveSubWindow(frame);
    if (CView* view = frame->activeView())
        if (view->widget())
            view->widget()->setFocus();
    return frame;
}

CDocument* CDocManager::newDocument(CDocTemplate* docTemplate)
{
    // While busy this is refused silently, unlike opening, which tells the user.
    if (CBusyState::isBusy())
        return nullptr;
    if (!docTemplate)
        docTemplate = this->docTemplate(0);
    if (!docTemplate)
        return nullptr;
    if (!docTemplate->canCreateDocuments()) {
        reportMessage(
            QStringLiteral("%1 documents cannot be created: that editor is not available in this version of Brivane.")
                .arg(docTemplate->kindName()));
        return nullptr;
    }
    CDocument* document = docTemplate->createDocument();
    if (!document)
        return nullptr;
    hookDocument(document);
    // With an empty DocName field, the first two new documents are titled Untitled1 and Untitled2.
    document->setTitle(docTemplate->nextUntitledTitle());
    if (!document->onNewDocument()) {
        // createDocument already added the document to the template, so it is removed before
        // deletion.
        docTemplate->removeDocument(document);
        delete document;
        return nullptr;
    }
    if (!createFrame(docTemplate, document)) {
        docTemplate->removeDocument(document);
        delete document;
        return nullptr;
    }
    emit documentOpened(document);
    return document;
}

CDocument* CDocManager::openDocumentFile(const QString& path, bool addToRecent)
{
    if (CBusyState::isBusy()) {
        reportMessage(QStringLiteral("Unable to open file at this time."));
        return nullptr;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Equal QFileInfo paths mean the file is already open, so the existing document is returned
    // and only its first frame is raised, if it has one.
    for (CDocument* open : documents()) {
        if (!open->pathName().isEmpty() && QFileInfo(open->pathName()) == QFileInfo(absolute)) {
            const QList<CMdiChild*> frames = CMdiChild::framesOf(open);
            if (!frames.isEmpty())
                showFrame(frames.first());
            return open;
        }
    }
    // An unknown extension still yields the first template, so nullptr here means no templates are
    // registered.
    CDocTemplate* docTemplate = templateOf(absolute);
    if (!docTemplate)
        return nullptr;
    if (!docTemplate->canCreateDocuments()) {
        reportMessage(
            QStringLiteral("%1 cannot be opened: the editor for %2 files is not available in this version of Brivane.")
                .arg(QDir::toNativeSeparators(absolute), docTemplate->kindName()));
        return nullptr;
    }
    CDocument* document = docTemplate->createDocument();
    if (!document)
        return nullptr;
    hookDocument(document);
    if (!document->onOpenDocument(absolute)) {
        docTemplate->removeDocument(document);
        delete document;
        return nullptr;
    }
    // The path is set only after a successful load; this also emits pathAddedToRecent when
    // addToRecent is true.
    document->setPathName(absolute, addToRecent);
    if (!createFrame(docTemplate, document)) {
        docTemplate->removeDocument(document);
        delete document;
        return nullptr;
    }
    emit documentOpened(document);
    return document;
}

CDocument* CDocManager::promptAndOpen()
{
    const QString path = CUserInterface::current().openFileName(QStringLiteral("Open"), openFilter());
    if (path.isEmpty())
        return nullptr;
    return openDocumentFile(path);
}

QList<CDocument*> CDocManager::documents() const
{
    QList<CDocument*> out;
    // A document listed by several templates appears once, in first-seen order.
    for (const auto& t : m_templates) {
        for (CDocument* d : t->documents()) {
            if (!out.contains(d))
                out << d;
        }
    }
    return out;
}

bool CDocManager::saveAllModified()
{
    // Stops at the first document whose saveModified returns false, leaving later documents
    // unasked.
    for (CDocument* document : documents()) {
        if (!document->saveModified())
            return false;
    }
    return true;
}

void CDocManager::closeAllDocuments()
{
    // Iterates over a copy, since closeDocument removes the document from its template's list.
    for (CDocument* document : documents())
        document->closeDocument();
}

void CDocManager::addToRecent(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Moves a known path to the front. With A, B, C, D stored, adding C gives C, A, B, D; then
    // adding E gives E, C, A, B after trimming.
    m_recent.removeAll(absolute);
    m_recent.prepend(absolute);
    while (m_recent.size() > kRecentFiles)
        m_recent.removeLast();
    saveRecent();
    emit recentFilesChanged();
}

void CDocManager::loadRecent()
{
    auto s = CAppSettings::store();
    s->beginGroup(QLatin1String(kRecentSection));
    // Empty slots are skipped, so gaps in the stored keys close up.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString file = s->value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty())
            m_recent << file;
    }
    s->endGroup();
}

void CDocManager::saveRecent() const
{
    auto s = CAppSettings::store();
    s->beginGroup(QLatin1String(kRecentSection));
    for (int i = 1; i <= kRecentFiles; ++i) {
        // Slots beyond the list length are removed, so a shorter list leaves no stale entries.
        if (i <= m_recent.size())
            s->setValue(QStringLiteral("File%1").arg(i), m_recent.at(i - 1));
        else
            s->remove(QStringLiteral("File%1").arg(i));
    }
    s->endGroup();
}
