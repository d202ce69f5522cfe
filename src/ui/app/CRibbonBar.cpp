/*
 * Builds the ribbon as a top row and a page stack. The top row holds the application button, the
 * tab bar, a stretch and the corner buttons; the stack below holds one scroll area per category.
 * Category number c maps to tab c-1 and page c-1, while m_panels keeps an extra slot 0 for the
 * application menu, so m_panels.size() counts category 0 too. fitPanels shrinks panels until each
 * row fits the width. It runs directly on resize and show, and through scheduleFit, which merges
 * repeated requests, after look, style or font changes.
 */
#include "ui/app/CRibbonBar.h"

#include "ui/app/AppIcons.h"
#include "ui/app/AppLook.h"
#include "ui/app/CRibbonAppMenu.h"
#include "ui/app/CRibbonPanel.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

CRibbonBar::CRibbonBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    m_appMenu = new CRibbonAppMenu(this);

    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("applicationButton"));
    m_appButton->setText(QStringLiteral("File"));
    m_appButton->setIcon(AppIcons::logo(24));
    m_appButton->setIconSize(QSize(20, 20));
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setMenu(m_appMenu);
    m_appButton->setAutoRaise(true);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 4, 0);
    top->setSpacing(6);
    top->addWidget(m_appButton);
    top->addWidget(m_tabs);
    top->addStretch(1);
    m_cornerLayout = new QHBoxLayout;
    m_cornerLayout->setSpacing(0);
    top->addLayout(m_cornerLayout);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonCategories"));
    m_pages->setAttribute(Qt::WA_StyledBackground, true);
    m_pages->setFixedHeight(kPanelsHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_pages);

    // When the tab bar empties, currentChanged reports -1; the guard leaves the page unchanged.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, [this](int tab) {
        if (tab >= 0)
            m_pages->setCurrentIndex(tab);
    });
    // This empty slot keeps the indexes of m_panels equal to category numbers, so the first
    // addCategory returns 1.
    m_panels.append(QList<CRibbonPanel*>()); // category 0
}

int CRibbonBar::addCategory(const QString& name)
{
    // A narrow window scrolls the panels instead of growing to fit them all.
    auto* area = new QScrollArea(m_pages);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("category:") + name);
    page->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);
    // The stretch stays as the last item so that panels pack to the left; addPanel inserts before
    // it.
    row->addStretch(1);
    area->setWidget(page);
    // The filter follows the scroll bar's show and hide events to resize the page stack.
    area->horizontalScrollBar()->installEventFilter(this);
    m_pages->addWidget(area);
    m_categoryPages.append(page);
    m_tabs->addTab(name);
    m_panels.append(QList<CRibbonPanel*>());
    // After two categories m_panels holds 3 lists, so this returns 2.
    return int(m_panels.size()) - 1;
}

CRibbonPanel* CRibbonBar::addPanel(int category, const QString& name)
{
    // The category must be between 1 and categoryCount()-1, because category 0 has no page.
    QWidget* page = m_categoryPages.at(category - 1);
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    auto* panel = new CRibbonPanel(name, page);
    // count()-1 is the stretch's position, so the new panel lands after the existing panels and
    // before the stretch.
    row->insertWidget(row->count() - 1, panel);
    m_panels[category].append(panel);
    return panel;
}

int CRibbonBar::categoryCount() const { return int(m_panels.size()); }

QString CRibbonBar::categoryName(int category) const
{
    if (category <= 0 || category >= m_panels.size())
        return QString();
    return m_tabs->tabText(category - 1);
}

QList<CRibbonPanel*> CRibbonBar::panels(int category) const { return m_panels.value(category); }

void CRibbonBar::setCategoryVisible(int category, bool visible)
{
    if (category <= 0 || category >= m_panels.size())
        return;
    m_tabs->setTabVisible(category - 1, visible);
}

bool CRibbonBar::isCategoryVisible(int category) const
{
    // Category 0 always counts as visible; any other out-of-range number does not.
    if (category <= 0 || category >= m_panels.size())
        return category == 0;
    return m_tabs->isTabVisible(category - 1);
}

void CRibbonBar::setActiveCategory(int category)
{
    if (category <= 0 || category >= m_panels.size())
        return;
    m_tabs->setCurrentIndex(category - 1);
    // The page is set directly as well, because selecting the tab that is already current emits no
    // currentChanged.
    m_pages->setCurrentIndex(category - 1);
}

// With no tabs, currentIndex is -1 and this gives 0, the application button's category.
int CRibbonBar::activeCategory() const { return m_tabs->currentIndex() + 1; }

void CRibbonBar::popupApplicationMenu()
{
    // The point (0, height) in button coordinates is the button's bottom-left corner.
    m_appMenu->popup(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
}

void CRibbonBar::addCornerAction(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_cornerLayout->addWidget(button);
}

bool CRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll bar of a narrow window goes below the panels, never over their captions.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (auto* bar = qobject_cast<QScrollBar*>(watched)) {
            const bool shown = event->type() == QEvent::Show;
            // For example, with a bar hint height of 12 the stack becomes 116 pixels tall while
            // the bar shows and returns to 104 when it hides.
            m_pages->setFixedHeight(kPanelsHeight + (shown ? bar->sizeHint().height() : 0));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CRibbonBar::fitPanels()
{
    // The ribbon's own width: the pages may not have been laid out to it yet.
    const int available = width();
    for (int category = 1; category < m_panels.size(); ++category) {
        const QList<CRibbonPanel*>& panels = m_panels.at(category);
        QWidget* page = m_categoryPages.at(category - 1);
        // Layouts settle when their posted requests run; the widths are needed now.
        const auto needed = [page, &panels] {
            for (CRibbonPanel* panel : panels)
                panel->settleLayout();
            page->layout()->activate();
            return page->layout()->minimumSize().width();
        };
        // Every panel starts again from Full, so a window that has grown wider lets panels expand
        // again.
        for (CRibbonPanel* panel : panels)
            panel->setMode(CRibbonPanel::Full);
        bool fits = needed() <= available;
        // The Icons pass turns panels to pictures only from the rightmost leftwards and stops as
        // soon as the row fits. Only when all of them are in Icons and the row still does not fit
        // does the Collapsed pass start, again from the rightmost. With panels A, B and C the
        // order is C, B, A to Icons, then C, B, A to Collapsed. If the row still overflows, the
        // scroll area scrolls.
        for (CRibbonPanel::Mode mode : { CRibbonPanel::Icons, CRibbonPanel::Collapsed }) {
            for (qsizetype i = panels.size() - 1; i >= 0 && !fits; --i) {
                panels.at(i)->setMode(mode);
                fits = needed() <= available;
            }
        }
    }
}

void CRibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPanels();
}

void CRibbonBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The panels are fitted now and again after the event loop has turned.
    fitPanels();
    // Style sheets are applied when the buttons are first shown.
    scheduleFit();
}

void CRibbonBar::setLook(int look)
{
    setStyleSheet(AppLook::ribbonStyleSheet(look));
    // Another look may draw the buttons larger or smaller.
    scheduleFit();
}

void CRibbonBar::scheduleFit()
{
    // Requests made before the timer fires are merged into one fit.
    if (m_fitQueued)
        return;
    m_fitQueued = true;
    // Because the bar is the timer's context object, the call is dropped if the bar is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        m_fitQueued = false;
        fitPanels();
    });
}

void CRibbonBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        scheduleFit();
}
