/*
 * Works out a configuration's load-arm topology from its document. compute reads the arm count
 * from the first subdirectory of the second directory. It marks the bays in use from the arm
 * directories' bay assignments and from the digital input functions. It then asks setArm to turn
 * each arm's configuration code and product counts into meters and products per meter. compute
 * starts from a default value, so two results can be compared with == to tell whether the tree
 * needs rebuilding.
 */
#include "core/editing/CLoadArmTopology.h"

#include "core/config/CBrivaneDoc.h"
#include "core/model/ControllerLayout.h"

#include <algorithm>

namespace {

int intValue(const CSubdirectory* sub, const QString& column, int row)
{
    // A missing subdirectory or column reads as 0, so an absent layout gives code 0 and no
    // products.
    const CParam* p = sub ? sub->findParamByColumn(column) : nullptr;
    return p ? CParam::leadingInt(p->value(row)) : 0;
}

} // namespace

void CLoadArmTopology::setArm(int arm, int code, int products, int ratioProducts)
{
    auto& prds = productCount[size_t(arm)];
    prds.fill(0);
    int meters = 0;
    // Counts beyond the six slots the layout has room for are clipped.
    products = std::clamp(products, 0, ControllerLayout::kProductsPerArm);
    ratioProducts = std::clamp(ratioProducts, 0, ControllerLayout::kProductsPerArm);
    // Only codes 0 to 6 give meters; any other code leaves the arm with no meters and no products.
    switch (code) {
    case 0:
        meters = 1;
        prds[0] = 1;
        break;
    case 1:
    case 4:
        meters = 1;
        prds[0] = products;
        break;
    case 2:
        meters = products;
        break;
    case 3:
    case 6:
        meters = std::min(products, 2);
        break;
    case 5:
        // ratioProducts + 1 is at least one, so meters - 1 below is never negative. With 4
        // products, 2 ratio products and room for three meters, meters is 3, meters 1 and 2 get
        // one product each, and meter 3 gets 4 - 2 = 2.
        meters = std::min(ratioProducts + 1, ControllerLayout::kMetersPerArm);
        for (int m = 0; m < meters - 1; ++m)
            prds[size_t(m)] = 1;
        prds[size_t(meters - 1)] = std::max(products - ratioProducts, 0);
        break;
    default:
        break;
    }
    // Codes 2, 3 and 6 give each of their meters one product.
    if (code == 2 || code == 3 || code == 6) {
        for (int m = 0; m < meters; ++m)
            prds[size_t(m)] = 1;
    }
    armCode[size_t(arm)] = code;
    meterCount[size_t(arm)] = meters;
}

CLoadArmTopology CLoadArmTopology::compute(const CBrivaneDoc& doc)
{
    CLoadArmTopology t;
    const auto& dirs = doc.directories();
    // With fewer than two directories there is no layout, and each count read from it is 0.
    const CDirectory* layout = dirs.size() > 1 ? dirs[1].get() : nullptr;
    const CSubdirectory* layoutSub = layout ? layout->subdir(0) : nullptr;

    // A count of zero, or one that is missing, still makes one arm.
    t.armCount = std::clamp(intValue(layoutSub, QStringLiteral("num_physical_arms"), 0), 0, ControllerLayout::kArms);
    if (t.armCount == 0)
        t.armCount = 1;

    int armDirs = 0;
    int armsSeen = 0;
    for (const auto& dir : dirs) {
        // The post-increment tests before counting, so with armCount 2 the third arm directory
        // sees armDirs 2 and is skipped.
        if (dir->tableName() != ControllerLayout::kArmTable || armDirs++ >= t.armCount)
            continue;
        // The assignment sits on the arm's control screen, not necessarily its first.
        const CParam* p = nullptr;
        for (int i = 0; i < dir->subdirCount() && !p; ++i)
            p = dir->subdir(i)->findParamByColumn(QStringLiteral("bay_assignment"));
        if (!p)
            continue;
        // The n-th arm that has an assignment reads row n. Bay 1 marks A, 2 marks B, and 3 marks
        // both.
        const int bay = CParam::leadingInt(p->value(armsSeen));
        ++armsSeen;
        if (bay == 1 || bay == 3)
            t.bayA = true;
        if (bay == 2 || bay == 3)
            t.bayB = true;
    }

    for (const auto& dir : dirs) {
        if (dir->tableName() != QLatin1String("dig_in_config"))
            continue;
        // Only the first dig_in_config directory is read, and only up to its first 43
        // subdirectories. Subdirectory i reads its row i, and the loop stops once both bays are
        // set.
        for (int i = 0; i < dir->subdirCount() && i < 43 && !(t.bayA && t.bayB); ++i) {
            const int func = intValue(dir->subdir(i), QStringLiteral("dig_in_func"), i);
            if (func >= 45 && func <= 48)
                t.bayA = t.bayB = true;
        }
        break;
    }

    // Arms past armCount keep the zeros they were built with; arm 1 reads arm1_config,
    // arm1_num_prds and arm1_ratio_prds.
    for (int arm = 0; arm < t.armCount; ++arm) {
        const QString prefix = QStringLiteral("arm%1_").arg(arm + 1);
        t.setArm(arm, intValue(layoutSub, prefix + QLatin1String("config"), 0),
            intValue(layoutSub, prefix + QLatin1String("num_prds"), 0),
            intValue(layoutSub, prefix + QLatin1String("ratio_prds"), 0));
    }
    return t;
}
