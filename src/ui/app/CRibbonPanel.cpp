/*
 * Lays out one ribbon panel as a vertical stack: a body whose grid holds the buttons, a collapsed
 * button that starts hidden, and the caption. makeButton keeps each button in step with its
 * QAction through the changed signal and adds the action to the collapsed button's menu. Large
 * buttons span three grid rows in a column of their own, while small buttons fill rows 0 to 2 of a
 * shared column. setMode restyles every button, swaps the body for the collapsed button and elides
 * the caption; CRibbonBar calls settleLayout to measure the result.
 */
#include "ui/app/CRibbonPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Large buttons show their label on two lines, split at the blank nearest the middle.
QString twoLines(QString text)
{
    text.remove(QLatin1Char('&'));
    // Labels shorter than 10 characters stay on one line.
    if (text.size() < 10)
        return text;
    const int middle = int(text.size()) / 2;
    int best = -1;
    // "Insert Page Break" has 17 characters and middle 8; its blanks at 6 and 11 lie 2 and 3 away,
    // so it becomes "Insert\nPage Break". On a tie the earlier blank wins.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    // A text with no blank, or with its best blank at index 0, is left unchanged.
    if (best > 0)
        text[best] = QLatin1Char('\n');
    return text;
}

} // namespace

CRibbonPanel::CRibbonPanel(const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("panel:") + title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(1);
    m_body = new QWidget(this);
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(2, 0, 2, 0);
    m_grid->setHorizontalSpacing(2);
    m_grid->setVerticalSpacing(0);
    outer->addWidget(m_body, 1);
    // A collapsed panel is one large button with the panel's name and its commands as a menu.
    m_collapsed = new QToolButton(this);
    m_collapsed->setObjectName(QStringLiteral("collapsed:") + title);
    // Titles longer than 20 characters show only their first word; the tooltip keeps the full
    // title.
    m_collapsed->setText(twoLines(title.size() <= 20 ? title : title.section(QLatin1Char(' '), 0, 0)));
    m_collapsed->setToolTip(title);
    m_collapsed->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsed->setIconSize(QSize(32, 32));
    m_collapsed->setAutoRaise(true);
    m_collapsed->setFocusPolicy(Qt::NoFocus);
    m_collapsed->setPopupMode(QToolButton::InstantPopup);
    m_collapsed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_collapsed->setMenu(new QMenu(m_collapsed));
    m_collapsed->hide();
    outer->addWidget(m_collapsed, 1);
    m_caption = new QLabel(title, this);
    m_caption->setObjectName(QStringLiteral("panelCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setToolTip(title);
    outer->addWidget(m_caption);
}

QToolButton* CRibbonPanel::makeButton(QAction* action, bool large)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("button:") + action->text().remove(QLatin1Char('&')));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    const auto sync = [button, action, large] {
        button->setEnabled(action->isEnabled());
        button->setIcon(action->icon());
        button->setText(large ? twoLines(action->text()) : action->text().remove(QLatin1Char('&')));
        button->setToolTip(action->toolTip());
    };
    sync();
    // The button is the connection's context, so the sync stops once the button is destroyed.
    connect(action, &QAction::changed, button, sync);
    if (large) {
        // Wide enough for the longer of the two lines, so no label is elided.
        int widest = 0;
        for (const QString& line : twoLines(action->text()).split(QLatin1Char('\n')))
            widest = qMax(widest, button->fontMetrics().horizontalAdvance(line));
        // A widest line of 30 pixels gives 44, raised to the minimum of 52; a line of 60 pixels
        // gives 74.
        button->setProperty("fullWidth", qMax(52, widest + 14));
    }
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    m_actions << action;
    m_buttons << button;
    // m_large runs parallel to m_buttons, and setMode relies on matching indexes.
    m_large << large;
    styleButton(button, large);
    m_collapsed->menu()->addAction(action);
    // The collapsed button takes the icon of the first action whose icon is not null.
    if (m_collapsed->icon().isNull())
        m_collapsed->setIcon(action->icon());
    return button;
}

void CRibbonPanel::styleButton(QToolButton* button, bool large) const
{
    const bool icons = m_mode != Full;
    if (large) {
        button->setToolButtonStyle(icons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(icons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The text's width no longer applies once only the picture shows.
    if (large)
        button->setMinimumWidth(icons ? 0 : button->property("fullWidth").toInt());
}

void CRibbonPanel::settleLayout()
{
    // The grid is activated first so that the outer layout sees the body's new size.
    m_grid->activate();
    layout()->activate();
}

void CRibbonPanel::setMode(Mode mode)
{
    // Setting the current mode again does nothing, so fitPanels' reset to Full costs nothing for
    // panels that are already Full.
    if (mode == m_mode)
        return;
    m_mode = mode;
    for (int i = 0; i < m_buttons.size(); ++i)
        styleButton(m_buttons.at(i), m_large.at(i));
    m_body->setVisible(mode != Collapsed);
    m_collapsed->setVisible(mode == Collapsed);
    // A long caption must not hold the panel wide once its buttons have shrunk.
    if (mode == Full) {
        m_caption->setText(m_title);
    } else {
        const int width = mode == Collapsed ? m_collapsed->sizeHint().width() : m_grid->sizeHint().width();
        // The caption is never elided to less than 40 pixels.
        m_caption->setText(m_caption->fontMetrics().elidedText(m_title, Qt::ElideRight, qMax(width, 40)));
    }
    // The parent layout is told that the size hint has changed.
    updateGeometry();
}

QToolButton* CRibbonPanel::addLargeButton(QAction* action)
{
    // A partly filled small-button column is closed, so the large button starts a fresh column.
    if (m_smallRow > 0) {
        ++m_column;
        m_smallRow = 0;
    }
    QToolButton* button = makeButton(action, true);
    m_grid->addWidget(button, 0, m_column, 3, 1);
    ++m_column;
    return button;
}

QToolButton* CRibbonPanel::addSmallButton(QAction* action)
{
    QToolButton* button = makeButton(action, false);
    m_grid->addWidget(button, m_smallRow, m_column, Qt::AlignLeft);
    // Two small buttons followed by a large one place the small ones at rows 0 and 1 of column c
    // and the large one in column c+1.
    if (++m_smallRow == 3) {
        m_smallRow = 0;
        ++m_column;
    }
    return button;
}
