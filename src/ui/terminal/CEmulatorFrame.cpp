#include "ui/terminal/CEmulatorFrame.h"

#include "ui/terminal/CEmulatorView.h"

CEmulatorFrame::CEmulatorFrame(CDocument* document, CDocTemplate* docTemplate, QWidget* parent)
    : CMdiChild(document, docTemplate, parent)
    , m_view(new CEmulatorView(document))
{
    setObjectName(QStringLiteral("emulatorFrame"));
    setAuxiliary(true);
    setShowsModified(false);
    setMainView(m_view);
}

CEmulatorFrame* CEmulatorFrame::of(const CDocument* document)
{
    for (CMdiChild* frame : framesOf(document)) {
        auto* emulator = qobject_cast<CEmulatorFrame*>(frame);
        if (emulator && !emulator->isClosing())
            return emulator;
    }
    return nullptr;
}
