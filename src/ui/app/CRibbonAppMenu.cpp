#include "CRibbonAppMenu.h"

#include <QAction>
#include <QMouseEvent>

namespace {
const char* const kDefaultAction = "brivaneDefaultAction";
}

CRibbonAppMenu::CRibbonAppMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("applicationMenu"));
}

QMenu* CRibbonAppMenu::addSplitMenu(QAction* defaultAction)
{
    auto* sub = new QMenu(defaultAction->text(), this);
    sub->setIcon(defaultAction->icon());
    sub->menuAction()->setProperty(kDefaultAction, QVariant::fromValue(static_cast<QObject*>(defaultAction)));
    connect(defaultAction, &QAction::changed, sub, [sub, defaultAction] { sub->menuAction()->setEnabled(defaultAction->isEnabled()); });
    sub->menuAction()->setEnabled(defaultAction->isEnabled());
    addMenu(sub);
    return sub;
}

void CRibbonAppMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* entry = actionAt(event->position().toPoint());
    if (entry && entry->menu() && entry->isEnabled()) {
        if (auto* target = qobject_cast<QAction*>(entry->property(kDefaultAction).value<QObject*>())) {
            close();
            target->trigger();
            return;
        }
    }
    QMenu::mouseReleaseEvent(event);
}
