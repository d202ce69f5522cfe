/*
 * Keeps at most one totals tab for each configuration document, tracked in a table of guarded
 * pointers keyed by the document. open() looks the document up first. It builds, registers,
 * maximizes and starts a frame only when no live frame is found. A destroyed frame's QPointer
 * reads null, so the next open() makes a fresh one over the stale entry.
 */
#include "ui/totals/CTotalsFrame.h"

#include "ui/app/AppIcons.h"
#include "ui/config/CConfigDocument.h"
#include "ui/totals/CTotalsView.h"

#include <QHash>
#include <QMdiArea>
#include <QPointer>

namespace {
QHash<const CConfigDocument*, QPointer<CTotalsFrame>>& frames()
{
    // Built on first use. A document with no entry gets a default QPointer, so of() returns
    // nullptr.
    static QHash<const CConfigDocument*, QPointer<CTotalsFrame>> all;
    return all;
}
} // namespace

CTotalsFrame::CTotalsFrame(CConfigDocument* document, QWidget* parent)
    : CMdiChild(document, nullptr, parent)
    , m_view(new CTotalsView(document))
{
    setObjectName(QStringLiteral("totalsFrame"));
    setAuxiliary(true);
    setShowsModified(false);
    setTitleSuffix(QStringLiteral(" - Nonresettable Totals"));
    setWindowIcon(AppIcons::icon(QStringLiteral("totals")));
    setMainView(m_view);
}

CTotalsFrame* CTotalsFrame::of(const CConfigDocument* document) { return frames().value(document); }

CTotalsFrame* CTotalsFrame::open(QMdiArea* area, CConfigDocument* document)
{
    CTotalsFrame* frame = of(document);
    if (!frame) {
        frame = new CTotalsFrame(document);
        frames().insert(document, frame);
        if (area)
            area->addSubWindow(frame);
        frame->showMaximized();
        // Called only for a newly made frame, after it is shown. The read that setUp posts
        // therefore runs with the window already up.
        frame->m_view->onInitialUpdate();
    }
    if (area)
        area->setActiveSubWindow(frame);
    return frame;
}
