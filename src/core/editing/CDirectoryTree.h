#pragma once

#include "core/editing/CLoadArmTopology.h"

#include <QString>

#include <memory>
#include <vector>

class CBrivaneDoc;
class CDirBase;
class CDirectory;
class CSubdirectory;

// One item of the directory tree: its text, image number and the directory or
// subdirectory it shows.
struct CTreeNode {
    QString text;
    int image = 0;
    CDirBase* data = nullptr;
    CTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<CTreeNode>> children;

    CTreeNode* addChild(const QString& text, int image, CDirBase* data, int position = -1);
    int indexInParent() const;
    CDirectory* directory() const; // the directory shown, or nullptr
    CSubdirectory* subdirectory() const; // the subdirectory shown, or nullptr
    // The directory of what the item shows (a subdirectory's owner).
    CDirectory* ownerDirectory() const;
};

// The tree of a configuration's directories arranged by its load-arm topology. The
// widget mirrors it; copy and paste read it to find the items below a selection.
class CDirectoryTree {
public:
    enum Image : int {
        ImageConfig = 0,
        ImageSystem = 7,
        ImageArm = 14,
        ImageMeter = 15,
        ImageProduct = 16,
        ImageRecipe = 17,
        ImageBayA = 18,
        ImageBayB = 19
    };

    void build(const CBrivaneDoc& doc, const CLoadArmTopology& topology);
    const CTreeNode& root() const { return m_root; }
    CTreeNode& root() { return m_root; }
    const CLoadArmTopology& topology() const { return m_topology; }

    // The first node showing data, in tree order.
    const CTreeNode* find(const CDirBase* data) const;
    // The first node with this text, in tree order.
    const CTreeNode* findText(const QString& text) const;

private:
    CTreeNode m_root; // invisible; its children are the root items
    CLoadArmTopology m_topology;
};
