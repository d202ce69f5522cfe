/*
 * Paints the report page and serves as the drop target for item boxes, leaving every placement
 * decision to the owning CReportView. During a drag it asks the view for a target rectangle and
 * draws it as feedback. On drop it clears the feedback and asks the view to place the data.
 */
#include "ui/report/CReportGrid.h"

#include "ui/report/CReportItemWnd.h"
#include "ui/report/CReportView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QPainter>

CReportGrid::CReportGrid(CReportView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setAcceptDrops(true);
    setAutoFillBackground(false);
    // Because paintEvent fills every exposed rectangle itself, Qt can skip erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CReportGrid::setFeedback(const QRect& rect)
{
    if (rect == m_feedback)
        return;
    m_feedback = rect;
    update();
}

void CReportGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Button));
    if (CReportItemWnd* focused = m_view->focusedWindow()) {
        QPen pen(palette().color(QPalette::ButtonText));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // The dotted focus frame sits 3 pixels outside the item box at top and left and 2 at
        // bottom and right.
        p.drawRect(focused->geometry().adjusted(-3, -3, 2, 2));
    }
    if (!m_feedback.isNull()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        // The frame is inset by one pixel so the 2-pixel pen stays inside the target rectangle.
        p.drawRect(m_feedback.adjusted(1, 1, -1, -1));
    }
}

void CReportGrid::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    m_view->gridContextMenu(event->pos(), event->globalPos());
}

void CReportGrid::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CReportGrid::dragMoveEvent(QDragMoveEvent* event)
{
    const bool copy = event->modifiers() & Qt::ControlModifier;
    const QRect target = m_view->dropTarget(event->mimeData(), event->position().toPoint(), copy);
    setFeedback(target);
    // A null rectangle from the view means no valid place here, so the drag is refused at this
    // position.
    if (target.isNull()) {
        event->ignore();
        return;
    }
    // A plain drag started in this view moves; holding Ctrl, or dragging data from elsewhere,
    // copies.
    event->setDropAction(copy || !m_view->isDragging() ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void CReportGrid::dragLeaveEvent(QDragLeaveEvent*) { setFeedback(QRect()); }

void CReportGrid::dropEvent(QDropEvent* event)
{
    setFeedback(QRect());
    // The same rule as in dragMoveEvent decides copy or move, and it is passed to the view so the
    // placement matches the action reported.
    const bool copy = (event->modifiers() & Qt::ControlModifier) || !m_view->isDragging();
    if (m_view->drop(event->mimeData(), event->position().toPoint(), copy)) {
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
