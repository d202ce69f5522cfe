#include "CMdiChild.h"

#include "CBusyState.h"
#include "CDocument.h"
#include "CView.h"

#include <QApplication>
#include <QCloseEvent>

namespace {
QList<CMdiChild*>& allFrames()
{
    static QList<CMdiChild*> frames;
    return frames;
}
} // namespace

CMdiChild::CMdiChild(CDocument* document, CDocTemplate* docTemplate, QWidget* parent)
    : QMdiSubWindow(parent)
    , m_document(document)
    , m_template(docTemplate)
{
    setAttribute(Qt::WA_DeleteOnClose);
    allFrames().append(this);
    if (document) {
        connect(document, &CDocument::titleChanged, this, &CMdiChild::updateTitle);
        connect(document, &CDocument::aboutToClose, this, [this] {
            m_closingWithDocument = true;
            close();
        });
    }
    updateTitle();
}

CMdiChild::~CMdiChild()
{
    allFrames().removeAll(this);
}

void CMdiChild::setMainView(CView* view)
{
    addView(view);
    setWidget(view->widget());
}

void CMdiChild::addView(CView* view)
{
    if (!m_views.contains(view))
        m_views.append(view);
    if (!m_activeView)
        m_activeView = view;
}

CView* CMdiChild::activeView() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (CView* view : m_views) {
        QWidget* w = view->widget();
        if (focus && w && (focus == w || w->isAncestorOf(focus)))
            return view;
    }
    return m_activeView;
}

void CMdiChild::setActiveView(CView* view)
{
    if (m_views.contains(view))
        m_activeView = view;
}

void CMdiChild::setTitleSuffix(const QString& suffix)
{
    m_titleSuffix = suffix;
    updateTitle();
}

QList<CMdiChild*> CMdiChild::framesOf(const CDocument* document)
{
    QList<CMdiChild*> out;
    for (CMdiChild* frame : allFrames()) {
        if (frame->document() == document)
            out << frame;
    }
    return out;
}

void CMdiChild::updateTitle()
{
    setWindowTitle((m_document ? m_document->title() : QString()) + m_titleSuffix);
}

void CMdiChild::closeEvent(QCloseEvent* event)
{
    if (m_closingWithDocument || !m_document) {
        event->accept();
        return;
    }
    // A running operation may be using this frame's document.
    if (CBusyState::isBusy()) {
        event->ignore();
        return;
    }
    if (framesOf(m_document).size() == 1) {
        if (!m_document->saveModified()) {
            event->ignore();
            return;
        }
        m_closingWithDocument = true;
        event->accept();
        m_document->closeDocument();
        return;
    }
    event->accept();
}
