/*
 * Draws one report item as a flat button and passes its events to the owning view, which does the
 * clicking, dragging, resizing, inserting and deleting. A left press either starts an edge resize
 * or arms a click. Moving past the drag distance turns the armed click into a drag, and the
 * release ends the resize or fires the click.
 */
#include "ui/report/CReportItemWnd.h"

#include "ui/report/CReportView.h"
#include "ui/report/ReportItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {
const QColor kPressedFill(20, 20, 125);
}

CReportItemWnd::CReportItemWnd(ReportItem* item, CReportView* view, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_view(view)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive even with no button held, so hovering over the right edge can show the resize
    // cursor.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// QWidget::event uses Tab to move along the focus chain before keyPressEvent is reached, so Tab
// has to be caught here; Shift+Tab comes as Key_Backtab and is not caught.
bool CReportItemWnd::event(QEvent* event)
{
    // Tab walks the report's items in their order, not the widgets' focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_view->focusNextItem(m_item);
            return true;
        }
    }
    return QWidget::event(event);
}

void CReportItemWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    // A pressed box gets the fixed dark fill, and the frame below marks a box that is pressed or
    // has the focus.
    p.fillRect(rect(), m_pressed ? kPressedFill : pal.color(QPalette::Button));
    p.setFont(font());
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_item->text);
    if (m_pressed || hasFocus()) {
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The grab zone is the rightmost four pixels, and only for items the view lets be resized.
bool CReportItemWnd::onRightEdge(const QPoint& pos) const
{
    return m_view->canResize(m_item) && pos.x() >= width() - 4;
}

void CReportItemWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press on the edge starts a resize and arms neither a click nor a drag.
    if (onRightEdge(event->position().toPoint())) {
        m_resizing = true;
        return;
    }
    m_pressPos = event->position().toPoint();
    m_pressed = true;
    update();
}

void CReportItemWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_resizing) {
        const int cell = qMax(1, m_view->cellSize().width());
        // Snaps the width to the nearest whole cell, never below one: with 8-pixel cells, a mouse
        // at x = 21 gives (21 + 4) / 8 = 3 cells, which is 24 pixels.
        resize(qMax(1, (pos.x() + cell / 2) / cell) * cell, height());
        return;
    }
    setCursor(onRightEdge(pos) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Short moves stay a click; the Manhattan distance must reach the platform drag distance
    // before a drag starts.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared first so that the release after the drag does not also count as a click.
    m_pressed = false;
    update();
    m_view->startDrag(this, m_pressPos);
}

void CReportItemWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_resizing) {
        m_resizing = false;
        const int cells = qMax(1, width() / qMax(1, m_view->cellSize().width()));
        // The view puts the box back to the item's size when the width is refused.
        m_view->resizeItem(m_item, cells);
        return;
    }
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    // A release outside the box cancels the click.
    if (rect().contains(event->position().toPoint()))
        m_view->itemClicked(this);
}

// The second press of a double click comes here instead of to mousePressEvent, so its release does
// not click; this call stands in for that click.
void CReportItemWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view->itemClicked(this);
}

void CReportItemWnd::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    m_view->itemContextMenu(this);
}

void CReportItemWnd::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_view->itemClicked(this);
    } else if (alt && event->key() == Qt::Key_Minus) {
        m_view->insertItem();
    } else if ((alt && event->key() == Qt::Key_Period) || event->key() == Qt::Key_Delete) {
        m_view->deleteItem(m_item);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CReportItemWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_view->itemFocused(this);
}

void CReportItemWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    m_view->itemFocused(nullptr);
}
