#include "CRibbonPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Large buttons show their label on two lines, split at the blank nearest the middle.
QString twoLines(QString text)
{
    text.remove(QLatin1Char('&'));
    if (text.size() < 10)
        return text;
    const int middle = int(text.size()) / 2;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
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
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(2, 0, 2, 0);
    m_grid->setHorizontalSpacing(2);
    m_grid->setVerticalSpacing(0);
    outer->addLayout(m_grid, 1);
    auto* caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("panelCaption"));
    caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(caption);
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
    connect(action, &QAction::changed, button, sync);
    if (large) {
        // Wide enough for the longer of the two lines, so no label is elided.
        int widest = 0;
        for (const QString& line : twoLines(action->text()).split(QLatin1Char('\n')))
            widest = qMax(widest, button->fontMetrics().horizontalAdvance(line));
        button->setMinimumWidth(qMax(52, widest + 14));
    }
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    m_actions << action;
    m_buttons << button;
    return button;
}

QToolButton* CRibbonPanel::addLargeButton(QAction* action)
{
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
    if (++m_smallRow == 3) {
        m_smallRow = 0;
        ++m_column;
    }
    return button;
}
