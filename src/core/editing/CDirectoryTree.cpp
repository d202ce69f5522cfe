/*
 * Builds the configuration tree from the document's directories and a load-arm topology, and finds
 * nodes in it. CTreeNode owns its children through unique_ptr and points at its model object
 * through data, which directory() and subdirectory() cast by kind. build walks the directories in
 * document order, relying on each arm coming before its meters and each meter before its products.
 * It also adds fixed items for tables reached only through them, a shape that CConfigClipboard's
 * copy reads back.
 */
#include "core/editing/CDirectoryTree.h"

#include "core/config/CBrivaneDoc.h"
#include "core/model/ControllerLayout.h"

#include <array>
#include <functional>

// The tree owns the new node, and the returned pointer stays valid until the node is removed or
// its parent's children are cleared. Any position outside 0 to size - 1 appends, so -1 always
// appends.
CTreeNode* CTreeNode::addChild(const QString& childText, int childImage, CDirBase* childData, int position)
{
    auto node = std::make_unique<CTreeNode>();
    node->text = childText;
    node->image = childImage;
    node->data = childData;
    node->parent = this;
    CTreeNode* raw = node.get();
    if (position < 0 || position >= int(children.size()))
        children.push_back(std::move(node));
    else
        children.insert(children.begin() + position, std::move(node));
    return raw;
}

// A linear search of the parent's children; gives -1 for a root or a node not found among them.
int CTreeNode::indexInParent() const
{
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this)
            return int(i);
    }
    return -1;
}

CDirectory* CTreeNode::directory() const
{
    // Gives nullptr for a node without data or one whose data is a subdirectory.
    return data && data->dirKind() == CDirBase::KindDirectory ? static_cast<CDirectory*>(data) : nullptr;
}

CSubdirectory* CTreeNode::subdirectory() const
{
    return data && data->dirKind() == CDirBase::KindSubdirectory ? static_cast<CSubdirectory*>(data) : nullptr;
}

CDirectory* CTreeNode::ownerDirectory() const
{
    // A subdirectory answers with its owner, a directory with itself, and anything else with
    // nullptr.
    if (CSubdirectory* s = subdirectory())
        return s->owner();
    return directory();
}

namespace {

// Searches depth-first in pre-order. The node passed in is never tested itself, and the first
// match in that order wins.
const CTreeNode* findIn(const CTreeNode& node, const std::function<bool(const CTreeNode&)>& match)
{
    for (const auto& child : node.children) {
        if (match(*child))
            return child.get();
        if (const CTreeNode* found = findIn(*child, match))
            return found;
    }
    return nullptr;
}

} // namespace

const CTreeNode* CDirectoryTree::find(const CDirBase* data) const
{
    return findIn(m_root, [data](const CTreeNode& n) { return n.data == data; });
}

const CTreeNode* CDirectoryTree::findText(const QString& text) const
{
    // Several nodes can share a text; the first in depth-first order is returned.
    return findIn(m_root, [&text](const CTreeNode& n) { return n.text == text; });
}

void CDirectoryTree::build(const CBrivaneDoc& doc, const CLoadArmTopology& topo)
{
    m_topology = topo;
    // Clearing destroys every earlier node, so pointers from earlier find or addChild calls no
    // longer hold.
    m_root.children.clear();

    // These directories are skipped in the main loop and appear only through the fixed items added
    // under the alarm, injector-system and system items.
    static const QStringList reachedByFixedItems = { QStringLiteral("user_alarm_config"),
        QStringLiteral("serial_port_config"), QStringLiteral("injector_config"), QStringLiteral("inj_fc_config"),
        QStringLiteral("comm_config"), ControllerLayout::kRecipeInjectorTable, QStringLiteral("split_arch") };
    static const QStringList configChildren
        = { ControllerLayout::kLoadArmLayout, QStringLiteral("pulse_in_config"), QStringLiteral("pulse_out_config"),
              QStringLiteral("dig_in_config"), QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config") };

    auto firstSub = [&](const char* table) -> CDirBase* {
        CDirectory* d = doc.specialDirectory(QLatin1String(table));
        return d ? d->subdir(0) : nullptr;
    };
    CDirectory* alarmDir = doc.specialDirectory(QStringLiteral("alarm_config"));
    CDirectory* injSysDir = doc.specialDirectory(QStringLiteral("inj_sys_config"));
    CDirectory* recipeDir = doc.specialDirectory(QStringLiteral("recipe_config"));
    CDirectory* recipeInjDir = doc.specialDirectory(ControllerLayout::kRecipeInjectorTable);

    // arm and meter count the arm and meter directories met so far. meter restarts at each arm,
    // and productLimit sums the product counts of the current arm's meters.
    int arm = -1;
    int meter = -1;
    int productLimit = 0;
    CTreeNode* configItem = nullptr;
    CTreeNode* systemItem = nullptr;
    CTreeNode* armItem = nullptr;
    CTreeNode* lastArmItem = nullptr;
    std::array<CTreeNode*, ControllerLayout::kMeters> meterItems = {};
    std::array<CTreeNode*, ControllerLayout::kMeters> densityItems = {};
    int recipeCount = 0;

    for (const auto& owned : doc.directories()) {
        CDirectory* d = owned.get();
        const QString& table = d->tableName();
        if (reachedByFixedItems.contains(table))
            continue;
        const bool isBayA = d == doc.bayDirectory(0);
        const bool isBayB = d == doc.bayDirectory(1);

        if (table == ControllerLayout::kArmTable) {
            ++arm;
            meter = -1;
            productLimit = 0;
        } else if (table == ControllerLayout::kMeterTable) {
            ++meter;
            // Example: if the current arm's first two meters have 2 and 3 products, productLimit
            // is 5 after the second meter.
            if (arm >= 0 && arm < ControllerLayout::kArms && meter < ControllerLayout::kMetersPerArm)
                productLimit += topo.productCount[size_t(arm)][size_t(meter)];
        }

        const int armMeters = arm >= 0 && arm < ControllerLayout::kArms ? topo.meterCount[size_t(arm)] : 0;
        // Directories beyond the topology are left out: arms at or past armCount, absent bays,
        // meters past the current arm's meter count, and products past productLimit within the
        // arm's block. For arm 1 with two meters, only meter instances below kMetersPerArm + 2 are
        // shown.
        if ((table == ControllerLayout::kArmTable && d->instance() >= topo.armCount) || (isBayA && !topo.bayA)
            || (isBayB && !topo.bayB)
            || (table == ControllerLayout::kMeterTable
                && d->instance() >= arm * ControllerLayout::kMetersPerArm + armMeters)
            || (table == ControllerLayout::kProductTable
                && d->instance() >= arm * ControllerLayout::kProductsPerArm + productLimit))
            continue;

        // Unless a case below says otherwise, an item is appended at the root with the
        // configuration image. position is used only when the parent is the root.
        CTreeNode* parent = &m_root;
        int position = -1;
        int image = ImageConfig;
        if (d == doc.root()) {
            image = ImageConfig;
        } else if (configChildren.contains(table)) {
            parent = configItem ? configItem : &m_root;
            image = ImageConfig;
        } else if (d == doc.systemDirectory() || table == ControllerLayout::kSystemTable) {
            image = ImageSystem;
            // The system directory, and any system-table directory met before it, go straight
            // after the configuration item, or first when there is none. Later system-table
            // directories nest under the system item.
            if (d == doc.systemDirectory() || !systemItem)
                position = configItem ? configItem->indexInParent() + 1 : 0;
            else
                parent = systemItem;
        } else if (d == alarmDir || d == injSysDir) {
            parent = systemItem ? systemItem : &m_root;
            image = ImageSystem;
        } else if (d == recipeDir) {
            // The recipe directory follows the last arm item, or is appended when no arm was
            // added.
            position = lastArmItem ? lastArmItem->indexInParent() + 1 : -1;
            image = ImageRecipe;
        } else if (table == ControllerLayout::kArmTable || table == ControllerLayout::kMeterTable
            || table == ControllerLayout::kProductTable) {
            // Products go under the last meter whose range holds them.
            for (int k = 0; k < topo.armCount; ++k) {
                if (table == ControllerLayout::kArmTable && d->instance() == k) {
                    image = ImageArm;
                    break;
                }
                for (int l = 0; l < topo.meterCount[size_t(k)]; ++l) {
                    const int m = k * ControllerLayout::kMetersPerArm + l;
                    if (table == ControllerLayout::kMeterTable && d->instance() == m) {
                        // A meter goes under the most recently added arm item.
                        parent = armItem ? armItem : &m_root;
                        image = ImageMeter;
                        break;
                    }
                    for (int p = 0; p < topo.productCount[size_t(k)][size_t(l)]; ++p) {
                        if (table == ControllerLayout::kProductTable && d->instance() == m + p) {
                            parent = meterItems[size_t(m)] ? meterItems[size_t(m)] : &m_root;
                            image = ImageProduct;
                            break;
                        }
                    }
                }
            }
        } else if (isBayA) {
            image = ImageBayA;
        } else if (isBayB) {
            image = ImageBayB;
        }

        // Items recorded here become parents for later directories, so the order of the document's
        // directories decides where each lands.
        CTreeNode* item = parent->addChild(d->displayName(), image, d, parent == &m_root ? position : -1);
        if (d == doc.root())
            configItem = item;
        else if (d == doc.systemDirectory())
            systemItem = item;
        else if (table == ControllerLayout::kArmTable)
            armItem = lastArmItem = item;
        else if (table == ControllerLayout::kMeterTable && d->instance() >= 0
            && d->instance() < ControllerLayout::kMeters)
            meterItems[size_t(d->instance())] = item;

        if (d == alarmDir) {
            // The user-alarm and serial-port items point at the first subdirectory of their
            // tables, and the clipboard copies from there to the end of the table. The
            // communications item needs the system item and is skipped without it.
            item->addChild(QStringLiteral("User Alarms"), ImageSystem, firstSub("user_alarm_config"));
            if (systemItem) {
                CTreeNode* comm
                    = systemItem->addChild(QStringLiteral("700 - Communications"), ImageSystem, doc.commDirectory());
                comm->addChild(QStringLiteral("Serial Port"), ImageSystem, firstSub("serial_port_config"));
            }
        } else if (d == injSysDir) {
            item->addChild(QStringLiteral("Injector Flow Control"), ImageSystem, firstSub("inj_fc_config"));
            item->addChild(QStringLiteral("Injectors"), ImageSystem, firstSub("injector_config"));
            if (systemItem)
                systemItem->addChild(QStringLiteral("1600 - Split Architecture"), ImageSystem,
                    doc.specialDirectory(QStringLiteral("split_arch")));
        }

        // Subdirectories become child items only when a directory has more than one and is not a
        // bay; those without parameters are left out.
        if (d->subdirCount() > 1 && !isBayA && !isBayB) {
            for (const auto& s : d->subdirs()) {
                if (s->params().empty())
                    continue;
                CTreeNode* subParent = item;
                const bool meterDir = table == ControllerLayout::kMeterTable && d->instance() >= 0
                    && d->instance() < ControllerLayout::kMeters;
                // A densitometer subdirectory nests under the same meter's last item whose name
                // contains "Density", when there is one.
                if (meterDir && s->name().contains(QLatin1String("Densitometer"))
                    && densityItems[size_t(d->instance())])
                    subParent = densityItems[size_t(d->instance())];
                CTreeNode* subItem = subParent->addChild(s->name(), image, s.get());
                if (meterDir && s->name().contains(QLatin1String("Density")))
                    densityItems[size_t(d->instance())] = subItem;
                // Each recipe subdirectory with parameters gets a Recipe Injectors child pointing
                // at that recipe's first injector row. recipeCount counts these, so the nth recipe
                // maps to firstRowOfRecipe(n); the child has null data when there is no recipe
                // injector directory.
                if (d == recipeDir) {
                    CDirBase* injectors = recipeInjDir
                        ? recipeInjDir->subdir(ControllerLayout::firstRowOfRecipe(recipeCount))
                        : nullptr;
                    subItem->addChild(QStringLiteral("Recipe Injectors"), ImageRecipe, injectors);
                    ++recipeCount;
                }
            }
        }
    }
}
