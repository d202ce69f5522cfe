#pragma once

#include "core/editing/CConfigClipboard.h"
#include "core/editing/CDirectoryTree.h"
#include "ui/app/CView.h"

#include <QTreeWidget>

class CBrivaneDoc;
class CChildFrame;
class CConfigDocument;

// The left pane of a configuration: its directories arranged by the load-arm
// topology. Selecting an item sets the frame's current directory, subdirectory and
// row; the tree also copies, pastes and prints what is selected.
class CDirectoryView : public QTreeWidget, public CView {
    Q_OBJECT

public:
    explicit CDirectoryView(CConfigDocument* document, QWidget* parent = nullptr);
    ~CDirectoryView() override;

    QWidget* widget() override { return this; }
    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    CBrivaneDoc* core() const;
    const CDirectoryTree& model() const { return m_tree; }
    const CTreeNode* nodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const CTreeNode* node) const;
    const CTreeNode* selectedNode() const { return nodeOf(currentItem()); }
    // Selects the first item showing this directory or subdirectory.
    bool select(const CDirBase* data);
    // How many times the items were built; a topology left alone keeps them.
    int buildCount() const { return m_builds; }

    bool canCopy() const;
    bool canPaste() const;
    bool copySelection();
    // On a connected document the paste says that only the file changed and offers
    // to push the pasted item.
    bool pasteSelection();
    static QString pastedOnlineText();
    void print(bool direct);

    // What the last copy was taken from, for every configuration of the program.
    static const CConfigClipboard::Source& copySource();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void rebuild();
    void addItems(QTreeWidgetItem* parent, const CTreeNode& node, const QList<QIcon>& images);
    void selectionChanged();
    CChildFrame* frame() const;

    CConfigDocument* m_config;
    CDirectoryTree m_tree;
    QHash<const CTreeNode*, QTreeWidgetItem*> m_items;
    bool m_building = false;
    int m_builds = 0;
};
