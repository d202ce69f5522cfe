/*
 * Fills a tree widget once with the configuration's directories and, where a directory has
 * several, its subdirectories. On a selection it tells the enclosing CChildFrame the current
 * directory, subdirectory and row, then updates the document's other views. Each item keeps its
 * CDirBase pointer as void* in Qt::UserRole, and selectionChanged casts it back according to
 * dirKind.
 */
#include "CConfigTreeView.h"

#include "CConfigDocument.h"

#include "app/CChildFrame.h"
#include "app/CIcons.h"
#include "config/CBrivaneDoc.h"
#include "transfer/CDirectory.h"

#include <QHeaderView>

namespace {

CChildFrame* frameOf(QWidget* w)
{
    // Climbs the parent chain to the nearest CChildFrame, giving null outside one.
    for (QObject* o = w; o; o = o->parent()) {
        if (auto* frame = qobject_cast<CChildFrame*>(o))
            return frame;
    }
    return nullptr;
}

// The icon follows the table name, and any other name gets TreeConfig. A bay with instance 0 gets
// TreeBayA and every other bay gets TreeBayB.
QIcon imageOf(const CDirectory& dir, const QList<QIcon>& images)
{
    const QString& t = dir.tableName();
    if (t == QLatin1String("system_config") || t == QLatin1String("alarm_config") || t == QLatin1String("inj_sys_config")
        || t == QLatin1String("comm_config"))
        return images.at(CIcons::TreeSystem);
    if (t == QLatin1String("arm_config"))
        return images.at(CIcons::TreeArm);
    if (t == QLatin1String("meter_config"))
        return images.at(CIcons::TreeMeter);
    if (t == QLatin1String("product_config"))
        return images.at(CIcons::TreeProduct);
    if (t == QLatin1String("recipe_config") || t == QLatin1String("recipe_inj_config"))
        return images.at(CIcons::TreeRecipe);
    if (t == QLatin1String("bay_config"))
        return images.at(dir.instance() == 0 ? CIcons::TreeBayA : CIcons::TreeBayB);
    return images.at(CIcons::TreeConfig);
}

} // namespace

CConfigTreeView::CConfigTreeView(CConfigDocument* document, QWidget* parent)
    : QTreeWidget(parent)
    , CView(document)
    , m_config(document)
{
    setObjectName(QStringLiteral("configTree"));
    header()->hide();
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, &CConfigTreeView::selectionChanged);
}

void CConfigTreeView::onUpdate(CView* sender, int)
{
    // Updates sent by a view, including this tree's own from selectionChanged, are skipped, and so
    // is every update after the first fill.
    if (sender || topLevelItemCount() > 0)
        return;
    const QList<QIcon> images = CIcons::treeImages();
    for (const auto& dir : m_config->core()->directories()) {
        // Skipped only when it is both number 999 and the core's root.
        if (dir->number() == 999 && dir.get() == m_config->core()->root())
            continue;
        // A directory with an empty name shows its displayName instead.
        auto* item = new QTreeWidgetItem(this, {dir->name().isEmpty() ? dir->displayName() : dir->name()});
        item->setIcon(0, imageOf(*dir, images));
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(static_cast<CDirBase*>(dir.get())));
        // Subdirectories are listed only when there are at least two, and those without parameters
        // are left out.
        if (dir->subdirCount() > 1) {
            for (const auto& sub : dir->subdirs()) {
                if (sub->params().empty())
                    continue;
                auto* child = new QTreeWidgetItem(item, {sub->name()});
                child->setIcon(0, item->icon(0));
                child->setData(0, Qt::UserRole, QVariant::fromValue<void*>(static_cast<CDirBase*>(sub.get())));
            }
        }
    }
    // Making the first item current fires currentItemChanged, so the frame gets its first
    // directory at once.
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

void CConfigTreeView::selectionChanged()
{
    CChildFrame* frame = frameOf(this);
    QTreeWidgetItem* item = currentItem();
    if (!frame || !item)
        return;
    auto* base = static_cast<CDirBase*>(item->data(0, Qt::UserRole).value<void*>());
    CDirectory* dir = nullptr;
    CSubdirectory* sub = nullptr;
    if (base->dirKind() == CDirBase::KindSubdirectory) {
        sub = static_cast<CSubdirectory*>(base);
        dir = sub->owner();
    } else {
        dir = static_cast<CDirectory*>(base);
        // A directory item stands for its first subdirectory, which may be null; the row choice
        // below allows for that.
        sub = dir->subdir(0);
    }
    frame->setCurrentDirectory(dir);
    frame->setCurrentSubdirectory(sub);
    // With rows as subdirectories the row is the subdirectory's index; otherwise it is the
    // directory's instance.
    frame->setCurrentRow(dir->rowsAsSubdirectories() && sub ? sub->index() : dir->instance());
    // Passing this as sender keeps the tree from refilling itself.
    if (document())
        document()->updateAllViews(this);
}
