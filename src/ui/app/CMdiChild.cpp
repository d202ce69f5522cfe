/*
 * Each frame is one tab that shows one document and joins a process-wide list of live frames.
 * Building a frame attaches it to its document and ties the tab title to the document's title,
 * state note and modified flag. Closing follows one of two paths. If the document announces that
 * it is closing, the frame simply goes. Otherwise the busy state may refuse the close, and the
 * last main frame of a document must get the save question answered first. The destructor detaches
 * from the document only after the views have gone.
 */
#include "ui/app/CMdiChild.h"

#include "ui/app/CBusyState.h"
#include "ui/app/CDocument.h"
#include "ui/app/CView.h"

#include <QApplication>
#include <QCloseEvent>

namespace {
QList<CMdiChild*>& allFrames()
{
    // framesOf and mainFramesOf search this list. Frames add themselves in the constructor and
    // remove themselves in the destructor, so it holds only frames that still exist.
    static QList<CMdiChild*> frames;
    return frames;
}
} // namespace

CMdiChild::CMdiChild(CDocument* document, CDocTemplate* docTemplate, QWidget* parent)
    : QMdiSubWindow(parent)
    , m_document(document)
    , m_template(docTemplate)
{
    // An accepted close deletes the frame, which runs the destructor and so detaches it from the
    // document.
    setAttribute(Qt::WA_DeleteOnClose);
    allFrames().append(this);
    if (document) {
        document->attachFrame();
        connect(document, &CDocument::titleChanged, this, &CMdiChild::updateTitle);
        connect(document, &CDocument::modifiedChanged, this, &CMdiChild::updateTitle);
        // Setting the flag before close() makes closeEvent skip the busy check and the save
        // question, since the document is already going.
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
    // The views go with this frame; only then may a closing document follow.
    if (m_document)
        m_document->detachFrame();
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
    // The first view added becomes the fallback that activeView returns when the focus is in none
    // of the views.
    if (!m_activeView)
        m_activeView = view;
}

CView* CMdiChild::activeView() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (CView* view : m_views) {
        QWidget* w = view->widget();
        // The first view in m_views whose widget is or contains the focus widget wins.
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

bool CMdiChild::canPrint() const
{
    const CView* view = activeView();
    return view && view->canPrint();
}

bool CMdiChild::printTo(QPrinter& printer)
{
    CView* view = activeView();
    return view && view->printTo(printer);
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

void CMdiChild::setFixedTitle(const QString& title)
{
    m_fixedTitle = title;
    updateTitle();
}

void CMdiChild::setShowsModified(bool on)
{
    m_showsModified = on;
    updateTitle();
}

int CMdiChild::mainFramesOf(const CDocument* document)
{
    int count = 0;
    // A document with one tab and its error log counts 1, because auxiliary frames and frames
    // already closing are left out.
    for (CMdiChild* frame : framesOf(document)) {
        if (!frame->isAuxiliary() && !frame->isClosing())
            ++count;
    }
    return count;
}

void CMdiChild::updateTitle()
{
    QString title = m_fixedTitle;
    if (title.isEmpty() && m_document) {
        title = m_document->title();
        if (!m_document->stateNote().isEmpty())
            title += QStringLiteral(" (%1)").arg(m_document->stateNote());
        title += m_titleSuffix;
    }
    // "[*]" becomes the tab's mark of unsaved changes.
    if (m_showsModified)
        title += QStringLiteral("[*]");
    // Clearing the flag before the new title and setting it again afterwards makes the "[*]" mark
    // show the current modified state. Example: "Config1 (Connected) - Terminal[*]".
    setWindowModified(false);
    setWindowTitle(title);
    setWindowModified(m_showsModified && m_document && m_document->isModified());
}

void CMdiChild::closeEvent(QCloseEvent* event)
{
    // A second close event after the frame has agreed to go is accepted without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    if (!m_closingWithDocument && m_document) {
        // A running operation may be using this frame's document.
        if (!CBusyState::mayClose()) {
            event->ignore();
            return;
        }
        // Only the last remaining main frame asks to save. With two tabs of one document, closing
        // one of them closes just that tab.
        if (!m_auxiliary && mainFramesOf(m_document) == 1) {
            if (!m_document->saveModified()) {
                event->ignore();
                return;
            }
            m_closingWithDocument = true;
        }
    }
    m_closing = true;
    // The area drops the frame from its tabs and activates the next one now, not
    // when the frame is finally deleted.
    QMdiSubWindow::closeEvent(event);
    // On the aboutToClose path the document is already closing, so it is not asked to close a
    // second time.
    if (m_closingWithDocument && m_document && !m_document->isClosing())
        m_document->closeDocument();
    event->accept();
}
