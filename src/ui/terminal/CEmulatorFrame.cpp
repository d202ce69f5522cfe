#include "ui/terminal/CEmulatorFrame.h"

#include "core/terminal/CTerminalEngine.h"
#include "ui/terminal/CEmulatorView.h"

#include <QCloseEvent>

CEmulatorFrame::CEmulatorFrame(CDocument* document, CDocTemplate* docTemplate, QWidget* parent)
    : CMdiChild(document, docTemplate, parent)
    , m_view(new CEmulatorView(document))
{
    setObjectName(QStringLiteral("emulatorFrame"));
    setAuxiliary(true);
    setShowsModified(false);
    setMainView(m_view);
    if (CTerminalEngine* engine = m_view->engine())
        connect(engine, &CTerminalEngine::stateChanged, this, &CEmulatorFrame::followEngine);
    // A closing document takes its terminal along, after the line that may be running.
    if (document)
        connect(document, &CDocument::aboutToClose, this, [this] { closeWhenIdle(); });
}

CEmulatorFrame::~CEmulatorFrame()
{
    // The view and its engine go after this frame's own part.
    if (CTerminalEngine* engine = m_view->engine())
        disconnect(engine, nullptr, this, nullptr);
}

CEmulatorFrame* CEmulatorFrame::of(const CDocument* document)
{
    for (CMdiChild* frame : framesOf(document)) {
        auto* emulator = qobject_cast<CEmulatorFrame*>(frame);
        if (emulator && !emulator->isClosing() && !emulator->m_closeWhenIdle)
            return emulator;
    }
    return nullptr;
}

bool CEmulatorFrame::engineBusy() const
{
    CTerminalEngine* engine = m_view->engine();
    return engine && engine->isBusy();
}

void CEmulatorFrame::closeWhenIdle()
{
    if (!engineBusy())
        return;
    m_closeWhenIdle = true;
    m_view->engine()->cancel();
}

void CEmulatorFrame::followEngine()
{
    // While a line runs, events are pumped inside it (DELAY, WAITFOR, a Pull's
    // progress), and a close may get past closeEvent: it must not delete the engine
    // under that line, so the frame is kept until the line is over.
    const bool busy = engineBusy();
    setAttribute(Qt::WA_DeleteOnClose, !busy);
    if (!busy && m_closeWhenIdle)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CEmulatorFrame::closeEvent(QCloseEvent* event)
{
    if (engineBusy()) {
        closeWhenIdle();
        event->ignore();
        return;
    }
    CMdiChild::closeEvent(event);
}
