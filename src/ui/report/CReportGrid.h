#pragma once

#include <QRect>
#include <QWidget>

class CReportView;

// The page of the report view: the surface the item boxes sit on, the drop
// target, and where the drag feedback and the focus rectangle are drawn.
class CReportGrid : public QWidget {
    Q_OBJECT

public:
    CReportGrid(CReportView* view, QWidget* parent = nullptr);

    void setFeedback(const QRect& rect);
    QRect feedback() const { return m_feedback; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CReportView* m_view;
    QRect m_feedback;
};
