/*
 * Shows a configuration's directory tree in a tree widget and keeps the child frame's current
 * directory, subdirectory and row in step with the selection. onUpdate recomputes the load-arm
 * topology and rebuilds the items only when it changed. rebuild fills the widget from m_tree and
 * records the node behind each item both in m_items and in the item's data, so nodes and items map
 * both ways. While items are being made, m_building mutes selectionChanged. A copy records its
 * source in a file-wide variable shared by every view, and paste checks that source before
 * applying clipboard data.
 */
#include "ui/editing/CDirectoryView.h"

#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/model/ControllerLayout.h"
#include "ui/app/AppIcons.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/editing/ConfigPrint.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// One copy source for the whole program, so a copy in one configuration's tree decides what a
// paste in another will accept.
CConfigClipboard::Source g_copySource;

// The item data role that holds the address of the CTreeNode an item shows.
constexpr int NodeRole = Qt::UserRole + 1;

} // namespace

CDirectoryView::CDirectoryView(CConfigDocument* document, QWidget* parent)
    : QTreeWidget(parent)
    , CView(document)
    , m_config(document)
{
    setObjectName(QStringLiteral("directoryTree"));
    header()->hide();
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, &CDirectoryView::selectionChanged);
}

CDirectoryView::~CDirectoryView() = default;

const CConfigClipboard::Source& CDirectoryView::copySource() { return g_copySource; }

// Null when the view has no document or was given no configuration document.
CBrivaneDoc* CDirectoryView::core() const { return document() && m_config ? m_config->core() : nullptr; }

CChildFrame* CDirectoryView::frame() const
{
    // Walks up through every QObject parent, so the frame is found however deeply the view sits
    // inside splitters or other containers.
    for (QObject* o = parentWidget(); o; o = o->parent()) {
        if (auto* f = qobject_cast<CChildFrame*>(o))
            return f;
    }
    return nullptr;
}

void CDirectoryView::onInitialUpdate()
{
    // Only a document whose connection state is still Unknown tries a quiet connect. The onUpdate
    // that follows always builds, because m_builds is still zero.
    if (CBrivaneDoc* doc = core(); doc && doc->connectionState() == ConnectionState::Unknown)
        m_config->connectQuietly();
    onUpdate(nullptr, 0);
}

void CDirectoryView::onUpdate(CView*, int)
{
    CBrivaneDoc* doc = core();
    if (!doc)
        return;
    const CLoadArmTopology topology = CLoadArmTopology::compute(*doc);
    // Editing a value that leaves the layout alone keeps items, expansion and selection.
    if (m_builds > 0 && topology == m_tree.topology())
        return;
    m_tree.build(*doc, topology);
    rebuild();
}

void CDirectoryView::addItems(QTreeWidgetItem* parent, const CTreeNode& node, const QList<QIcon>& images)
{
    QList<QTreeWidgetItem*> created;
    created.reserve(qsizetype(node.children.size()));
    for (const auto& child : node.children) {
        auto* item = new QTreeWidgetItem(QStringList { child->text });
        // An image index outside the shared list leaves the item without an icon.
        if (child->image >= 0 && child->image < images.size())
            item->setIcon(0, images.at(child->image));
        // nodeOf casts this value back to a node, and m_items holds the reverse mapping for
        // itemOf.
        item->setData(0, NodeRole, QVariant::fromValue(quintptr(child.get())));
        m_items.insert(child.get(), item);
        created << item;
        // Children are filled depth-first, then each level is added in one call.
        addItems(item, *child, images);
    }
    if (parent)
        parent->addChildren(created);
    else
        addTopLevelItems(created);
}

void CDirectoryView::rebuild()
{
    // m_building stops selectionChanged from reacting while clear() and the insertions move the
    // current item one step at a time.
    m_building = true;
    setUpdatesEnabled(false);
    clear();
    m_items.clear();
    addItems(nullptr, m_tree.root(), AppIcons::treeImages());
    ++m_builds;
    m_building = false;

    if (QTreeWidgetItem* first = topLevelItem(0)) {
        scrollToItem(first);
        setEnabled(true);
        first->setExpanded(true);
        // m_building is already false, so this selection reaches the frame through
        // selectionChanged. It picks the first child of the first top-level item, or that item
        // itself when it has no children.
        setCurrentItem(first->childCount() > 0 ? first->child(0) : first);
    }
    setUpdatesEnabled(true);
    // After that, the frame is pointed at the first subdirectory of the selected node's owning
    // directory, at row 0.
    if (CChildFrame* f = frame(); f && selectedNode()) {
        if (const CDirectory* d = selectedNode()->ownerDirectory()) {
            f->setCurrentSubdirectory(d->subdir(0));
            f->setCurrentRow(0);
        }
    }
}

const CTreeNode* CDirectoryView::nodeOf(const QTreeWidgetItem* item) const
{
    // Recovers the node stored by addItems. A null item, or an item without that role, gives null.
    return item ? reinterpret_cast<const CTreeNode*>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CDirectoryView::itemOf(const CTreeNode* node) const { return m_items.value(node); }

bool CDirectoryView::select(const CDirBase* target)
{
    // A target that is not in the tree has no item in m_items, so this returns false and the
    // selection stays as it was.
    const CTreeNode* node = m_tree.find(target);
    QTreeWidgetItem* item = itemOf(node);
    if (!item)
        return false;
    setCurrentItem(item);
    return true;
}

void CDirectoryView::selectionChanged()
{
    // Ignored during rebuild, which sets the frame itself afterwards.
    if (m_building)
        return;
    CChildFrame* f = frame();
    const CTreeNode* node = selectedNode();
    if (!f || !node)
        return;
    CDirectory* dir = nullptr;
    CSubdirectory* sub = nullptr;
    // Below the top level, a subdirectory node also sets its owning directory. A directory node
    // names its first subdirectory only when it has fewer than two rows, so a directory with
    // several rows leaves the subdirectory unset.
    if (node->parent != &m_tree.root()) {
        if ((sub = node->subdirectory())) {
            dir = sub->owner();
        } else if ((dir = node->directory())) {
            sub = dir->rowCount() < 2 ? dir->subdir(0) : nullptr;
        }
    } else if ((dir = node->directory())) {
        if (dir->rowCount() == 1 && dir->subdir(0) && dir->subdir(0)->name() == QLatin1String("Unused Sub"))
            sub = dir->subdir(0);
        else if (dir->tableName() == ControllerLayout::kBayTable)
            sub = dir->subdir(dir->instance());
    }
    f->setCurrentSubdirectory(sub);
    f->setCurrentDirectory(dir);
    // The row is the subdirectory's index when one was chosen and the directory treats its rows as
    // subdirectories; otherwise it is the directory's instance. With no directory the row is 0.
    f->setCurrentRow(dir ? (sub && dir->rowsAsSubdirectories() ? sub->index() : dir->instance()) : 0);
    // The other views are told, with this view as the sender.
    if (document())
        document()->updateAllViews(this);
}

bool CDirectoryView::canCopy() const { return CConfigClipboard::canCopy(selectedNode()); }

bool CDirectoryView::canPaste() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // A paste needs clipboard data in the configuration format and a selected node that accepts
    // data from the recorded copy source.
    return mime && mime->hasFormat(CConfigClipboard::mimeType())
        && CConfigClipboard::canPaste(selectedNode(), g_copySource);
}

bool CDirectoryView::copySelection()
{
    const CTreeNode* node = selectedNode();
    CBrivaneDoc* doc = core();
    if (!doc || !CConfigClipboard::canCopy(node))
        return false;
    const QList<CParamCopyRecord> records = CConfigClipboard::copy(*doc, *node);
    // Nothing to copy leaves the clipboard as it was.
    if (records.isEmpty())
        return false;
    // The source is recorded only after a copy that produced records, so the source and the
    // clipboard contents stay paired.
    g_copySource = CConfigClipboard::sourceOf(*node);
    auto* mime = new QMimeData;
    mime->setData(CConfigClipboard::mimeType(), CConfigClipboard::encode(records));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

bool CDirectoryView::pasteSelection()
{
    CBrivaneDoc* doc = core();
    const CTreeNode* node = selectedNode();
    // canPaste has already checked that the clipboard holds data in the configuration format.
    if (!doc || !canPaste())
        return false;
    const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(CConfigClipboard::mimeType());
    // Any result other than Pasted returns false and offers no push.
    if (CConfigClipboard::paste(*doc, *node, CConfigClipboard::decode(bytes)) != CConfigClipboard::PasteResult::Pasted)
        return false;
    // A paste is an offline edit: a connected controller still has its old values
    // until the pasted item is pushed, which one answer here does.
    if (doc->connectionState() >= ConnectionState::ReadOnly
        && reportMessage(pastedOnlineText(), QString(), MsgButtons::YesNo, MsgIcon::Question) == IDYES && m_config)
        m_config->onCommand(ID_DUMPSELECTED);
    return true;
}

QString CDirectoryView::pastedOnlineText()
{
    return QStringLiteral("The pasted values changed only the file; the connected Tarnvik still has its old values.\n\n"
                          "Send the pasted values to the Tarnvik now (Push Selected to Tarnvik)?");
}

void CDirectoryView::print(bool direct)
{
    CChildFrame* f = frame();
    // Nothing is printed without a core document. With no frame, the directory and subdirectory
    // passed are both null.
    if (core())
        ConfigPrint::run(this, *core(), document()->title(), f ? f->currentDirectory() : nullptr,
            f ? f->currentSubdirectory() : nullptr, direct);
}

bool CDirectoryView::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_EDIT_COPY:
        // Copy, paste and printing are all disabled while the busy flag is set. Other ids return
        // false so the command is handled elsewhere.
        ui.enable(!BusyFlag::isSet() && canCopy());
        return true;
    case ID_EDIT_PASTE:
        ui.enable(!BusyFlag::isSet() && canPaste());
        return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        ui.enable(!BusyFlag::isSet());
        return true;
    default:
        return false;
    }
}

bool CDirectoryView::onCommand(int id)
{
    switch (id) {
    case ID_EDIT_COPY:
        copySelection();
        return true;
    case ID_EDIT_PASTE:
        pasteSelection();
        return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        print(id == ID_FILE_PRINT_DIRECT);
        return true;
    default:
        return false;
    }
}

bool CDirectoryView::event(QEvent* e)
{
    // Tab goes to the other pane rather than along the focus chain.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        // Without a frame, Tab falls through to the tree's normal handling.
        if (CChildFrame* f = frame()) {
            f->focusOtherPane();
            return true;
        }
    }
    return QTreeWidget::event(e);
}

void CDirectoryView::focusInEvent(QFocusEvent* e)
{
    QTreeWidget::focusInEvent(e);
    if (CMainFrame* main = CMainFrame::instance())
        main->showHomeCategory();
}

void CDirectoryView::contextMenuEvent(QContextMenuEvent* e)
{
    // A right-click on an item selects it first, so the menu acts on the item under the cursor; on
    // empty space the selection stays as it was.
    if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(e->globalPos())))
        setCurrentItem(item);
    QMenu menu(this);
    QMenu* items = menu.addMenu(QStringLiteral("&Tree Items"));
    QAction* copy = items->addAction(QStringLiteral("&Copy"), this, [this] { copySelection(); });
    copy->setEnabled(canCopy());
    QAction* paste = items->addAction(QStringLiteral("&Paste"), this, [this] { pasteSelection(); });
    paste->setEnabled(canPaste());
    // Only the Tree Items submenu is shown at the cursor, not the outer menu.
    items->exec(e->globalPos());
}
