#include "ui/app/CRibbonAppMenu.h"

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
    addMenu(sub);
    return sub;
}

void CRibbonAppMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* entry = actionAt(event->position().toPoint());
    // The entry stays open for its list even when its own command is disabled
    // ("Print Setup" works without anything to print).
    if (entry && entry->menu()) {
        auto* target = qobject_cast<QAction*>(entry->property(kDefaultAction).value<QObject*>());
        if (target && target->isEnabled()) {
            close();
            target->trigger();
            return;
        }
    }
    QMenu::mouseReleaseEvent(event);
}
