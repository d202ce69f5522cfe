#pragma once

#include <QPoint>
#include <QWidget>

class CReportView;
struct ReportItem;

// The box of one report item on the grid: shows its text, takes the focus, and
// hands clicks, drags, keys and its context menu to the view.
class CReportItemWnd : public QWidget {
    Q_OBJECT

public:
    CReportItemWnd(ReportItem* item, CReportView* view, QWidget* parent);

    ReportItem* item() const { return m_item; }
    bool isPressed() const { return m_pressed; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool onRightEdge(const QPoint& pos) const;

    ReportItem* m_item;
    CReportView* m_view;
    QPoint m_pressPos;
    bool m_pressed = false;
    // Dragging the right edge changes the item's width; the box follows the mouse
    // until the button is released.
    bool m_resizing = false;
};
