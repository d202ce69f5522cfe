#pragma once

#include <QList>
#include <QWidget>

class CRibbonAppMenu;
class CRibbonPanel;
class QAction;
class QHBoxLayout;
class QStackedWidget;
class QTabBar;
class QToolButton;

// The ribbon: the application button with its menu (category 0), then
// categories of panels of buttons, each of which can be hidden and shown.
class CRibbonBar : public QWidget {
    Q_OBJECT

public:
    explicit CRibbonBar(QWidget* parent = nullptr);

    CRibbonAppMenu* applicationMenu() const { return m_appMenu; }
    QToolButton* applicationButton() const { return m_appButton; }

    // Categories are numbered from 1; 0 is the application button's.
    int addCategory(const QString& name);
    CRibbonPanel* addPanel(int category, const QString& name);
    int categoryCount() const;
    QString categoryName(int category) const;
    QList<CRibbonPanel*> panels(int category) const;

    void setCategoryVisible(int category, bool visible);
    bool isCategoryVisible(int category) const;
    void setActiveCategory(int category);
    int activeCategory() const;

    // Opens the application menu below its button (Alt+F).
    void popupApplicationMenu();

    // A button at the right end of the tab row (help).
    void addCornerAction(QAction* action);
    void setLook(int look);

    // Fits each category's panels into the width: panels turn to pictures only,
    // then collapse to one button each, the rightmost first; only then does the row scroll.
    void fitPanels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kPanelsHeight = 104;

    void scheduleFit();
    bool m_fitQueued = false;

    QToolButton* m_appButton;
    CRibbonAppMenu* m_appMenu;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QHBoxLayout* m_cornerLayout;
    QList<QList<CRibbonPanel*>> m_panels;
    QList<QWidget*> m_categoryPages;
};
