#pragma once

#include <QMenu>

// The application button's menu. A submenu entry that carries a command of its
// own ("New", "Print") runs it when clicked, as a split button would.
class CRibbonAppMenu : public QMenu {
    Q_OBJECT

public:
    explicit CRibbonAppMenu(QWidget* parent = nullptr);

    // A submenu whose entry itself triggers defaultAction.
    QMenu* addSplitMenu(QAction* defaultAction);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
