/*
 * Shows the parameters of the frame's current subdirectory, block or directory as rows of a flat
 * tree widget, and edits them through a modal dialog. onInitialUpdate picks the first directory
 * when the frame has none. onUpdate copies the frame's directory, subdirectory and row, and fill
 * rebuilds the rows through makeRow. makeRow records each row's parameter and table row in m_rows,
 * so paramAt and valueRowAt can map a visible row back to its data. editRow, reached from Enter, a
 * double-click or the context menu, stores that table row in the parameter, runs edit, refreshes
 * the row, marks the document modified and updates the other views.
 */
#include "ui/editing/CParamListView.h"

#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CParamCodeCache.h"
#include "core/editing/ParamEditing.h"
#include "core/model/ControllerLayout.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CParameterHelp.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/editing/CBitmapParamEditDlg.h"
#include "ui/editing/CParamEditIPDlg.h"
#include "ui/editing/ConfigPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QStyle>

#include <memory>

namespace {

// Shared by every list view. When setDialogRunner has set it, edit calls it instead of exec on the
// dialog.
CParamListView::DialogRunner g_runner;

// The subdirectory shown last, by table number and index, to keep its focused row.
struct LastShown {
    // -1 means no table was shown.
    int table = -1;
    // -1 means the directory's own parameters were shown, with no subdirectory.
    int subIndex = -1;
};
// Compared and replaced by each fill. A refill of the same table and subdirectory restores the
// focused row; any other fill starts at row 0.
LastShown g_last;

// Indexed by Column, so the fifth header and width belong to the security level column.
const char* const kHeaders[] = { "ID", "Description", "Value", "Comments", "Security Level" };
// The ID width is the least any fitted column gets, and the Value width is part of the cap in
// fitColumns.
const int kWidths[] = { 40, 280, 220, 140, 140 };

} // namespace

CParamListView::CParamListView(CConfigDocument* document, QWidget* parent)
    : QTreeWidget(parent)
    , CView(document)
    , m_config(document)
{
    setObjectName(QStringLiteral("paramList"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    // The last column takes what the window has left; the others fit their texts.
    header()->setStretchLastSection(true);
    // Starts with four columns; fill switches to five when the security level is shown.
    setColumnCount(4);
    for (int c = 0; c < 4; ++c) {
        headerItem()->setText(c, QLatin1String(kHeaders[c]));
        setColumnWidth(c, kWidths[c]);
    }
    // A double-click edits the row just as Enter does.
    connect(this, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item) { editRow(indexOfTopLevelItem(item)); });
}

CParamListView::~CParamListView() = default;

void CParamListView::setDialogRunner(DialogRunner runner) { g_runner = std::move(runner); }

// Null until the view has both a document and a configuration.
CBrivaneDoc* CParamListView::core() const { return document() && m_config ? m_config->core() : nullptr; }

CChildFrame* CParamListView::frame() const
{
    // Walks up the whole parent chain and returns the first frame, so the view can sit inside
    // splitters or other containers of the frame.
    for (QObject* o = parentWidget(); o; o = o->parent()) {
        if (auto* f = qobject_cast<CChildFrame*>(o))
            return f;
    }
    return nullptr;
}

void CParamListView::onInitialUpdate()
{
    CChildFrame* f = frame();
    CBrivaneDoc* doc = core();
    // Only a frame with no directory chosen gets one: the first directory, its subdirectory 0 and
    // table row 0. A configuration without directories leaves the frame as it is.
    if (f && doc && !f->currentDirectory() && !doc->directories().empty()) {
        f->setCurrentDirectory(doc->directories().front().get());
        f->setCurrentSubdirectory(doc->directories().front()->subdir(0));
        f->setCurrentRow(0);
    }
    // The list is filled even when nothing could be chosen.
    onUpdate(nullptr, 0);
}

void CParamListView::onUpdate(CView*, int)
{
    CChildFrame* f = frame();
    if (!f)
        return;
    // The frame holds the selection. The view caches it so that edit and fill can use it without
    // asking the frame again.
    m_directory = f->currentDirectory();
    m_subdirectory = f->currentSubdirectory();
    m_baseRow = f->currentRow();
    fill(m_subdirectory);
}

// Builds the cells of one parameter for table row valueRow and appends a matching m_rows entry.
// Items must therefore reach the list in the order makeRow was called, or paramAt points at the
// wrong parameter.
QTreeWidgetItem* CParamListView::makeRow(
    CParam& p, bool showLevel, int valueRow, const QString& table, const QString& code)
{
    // One list of cells, so the item sizes its columns once.
    QStringList cells;
    cells.reserve(showLevel ? 5 : 4);
    cells << code << ParamEditing::listDescription(p, valueRow, table);
    // A block key row shows only its code and description, with no value, comment or level cells.
    if (!ParamEditing::isBlockKey(table, p)) {
        const QString value = ParamEditing::valueText(p, valueRow);
        QString level;
        if (showLevel) {
            level = ParamEditing::levelText(p);
            // A parameter without a level cannot be changed from here.
            if (level.isEmpty())
                p.flags |= CParam::FlagReadOnly;
        }
        cells << value << ParamEditing::commentText(p);
        if (showLevel)
            cells << level;
    }
    // Recorded for every row, block keys included, so m_rows stays aligned with topLevelItem
    // indexes.
    m_rows.push_back(Row { &p, valueRow });
    noteLongest(cells);
    return new QTreeWidgetItem(cells);
}

// A subdirectory whose directory has blocks shows blockCount subdirectories starting at this one,
// each at its own table row. Any other subdirectory shows its parameters at the frame's row, and
// no subdirectory shows the directory's own parameters at row 0. Example: 3 blocks, subdirectory
// index 5 and base row 2 give subdirectories 5, 6 and 7 at table rows 2, 3 and 4.
void CParamListView::fill(CSubdirectory* sub)
{
    const bool showLevel = CAppSettings::active().showSecLvl;
    const int columns = showLevel ? 5 : 4;
    // Headers and starting widths are reset only when the security column appears or goes away.
    if (columnCount() != columns) {
        setColumnCount(columns);
        for (int c = 0; c < columns; ++c) {
            headerItem()->setText(c, QLatin1String(kHeaders[c]));
            setColumnWidth(c, kWidths[c]);
        }
    }
    // Taken before clear, which drops the current item.
    const int focused = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    // Painting stays off while the items are rebuilt and the widths fitted, so the widget repaints
    // once.
    setUpdatesEnabled(false);
    clear();
    m_rows.clear();
    // Cleared so that noteLongest measures this fill only.
    for (QString& longest : m_longest)
        longest.clear();

    QList<QTreeWidgetItem*> items;
    // Without a subdirectory, the directory cached from the frame is used. If that is null, the
    // list stays empty.
    CDirectory* dir = sub ? sub->owner() : m_directory;
    if (sub && ParamEditing::blockCount(*dir) > 0) {
        const int blocks = ParamEditing::blockCount(*dir);
        // Stops at the directory's last subdirectory, so a block near the end shows fewer than
        // blockCount subdirectories.
        for (int i = 0; i < blocks && sub->index() + i < dir->subdirCount(); ++i) {
            const CSubdirectory* block = dir->subdir(sub->index() + i);
            const CParamCodeCache& codes = ParamEditing::codesOf(*dir, block);
            for (const auto& p : block->params())
                items << makeRow(*p, showLevel, m_baseRow + i, dir->tableName(), codes.code(p->columnName));
        }
    } else if (sub) {
        const CParamCodeCache& codes = ParamEditing::codesOf(*dir, sub);
        for (const auto& p : sub->params())
            items << makeRow(*p, showLevel, m_baseRow, dir->tableName(), codes.code(p->columnName));
    } else if (dir && !dir->ownParams().empty()) {
        const CParamCodeCache& codes = ParamEditing::codesOf(*dir, nullptr);
        for (const auto& p : dir->ownParams())
            items << makeRow(*p, showLevel, 0, dir->tableName(), codes.code(p->columnName));
    }
    // One call adds every item, in the same order as m_rows.
    addTopLevelItems(items);

    const LastShown now { dir ? dir->number() : -1, sub ? sub->index() : -1 };
    int select = 0;
    // The old focus is kept only for the same table and subdirectory, and only if that row still
    // exists; otherwise the first row gets focus.
    if (now.table == g_last.table && now.subIndex == g_last.subIndex && focused >= 0 && focused < topLevelItemCount())
        select = focused;
    g_last = now;
    // An empty list has no row 0, so nothing gets focus.
    if (QTreeWidgetItem* item = topLevelItem(select))
        setCurrentItem(item);
    fitColumns();
    setUpdatesEnabled(true);
    setEnabled(true);
}

void CParamListView::noteLongest(const QStringList& cells)
{
    // The longest text of a column stands for its widest: measuring every cell of a
    // long block costs more than the fill itself. The padding covers wide letters.
    for (qsizetype c = 0; c < cells.size() && c < qsizetype(m_longest.size()); ++c) {
        // Character count stands in for width. On a tie, the first text is kept.
        if (cells.at(c).size() > m_longest[size_t(c)].size())
            m_longest[size_t(c)] = cells.at(c);
    }
}

int CParamListView::textWidth(const QFontMetrics& fm, const QString& text)
{
    // Shaping a text costs more than filling a row; the same texts come back at every fill.
    if (m_widthFont != font() || m_widths.size() > 4096) {
        m_widths.clear();
        m_widthFont = font();
    }
    auto it = m_widths.constFind(text);
    if (it != m_widths.constEnd())
        return *it;
    const int w = fm.horizontalAdvance(text);
    m_widths.insert(text, w);
    return w;
}

// Sizes every column except the last, which stretches. Each width is the wider of the header and
// the column's longest text, plus padding, clamped between the ID width and the larger of the
// Value width and half the viewport. Example: a 600-pixel viewport caps columns at max(220, 300) =
// 300, so a 350-pixel text becomes 300 and a 10-pixel one grows to 40.
void CParamListView::fitColumns()
{
    const QFontMetrics fm(font());
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this)
        + 2 * fm.horizontalAdvance(QLatin1Char('M'));
    // A long text must not push the later columns out of the window.
    const int widest = std::max(kWidths[ColValue], viewport()->width() / 2);
    for (int c = 0; c + 1 < columnCount(); ++c) {
        int w = textWidth(fm, headerItem()->text(c));
        if (size_t(c) < m_longest.size())
            w = std::max(w, textWidth(fm, m_longest[size_t(c)]));
        const int width = std::clamp(w + padding, kWidths[ColId], std::max(widest, kWidths[ColId]));
        if (columnWidth(c) != width)
            setColumnWidth(c, width);
    }
}

CParam* CParamListView::paramAt(int row) const
{
    // Out of range, including the -1 passed when no item is current, gives null.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].param : nullptr;
}

int CParamListView::valueRowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].valueRow : -1;
}

std::optional<quint32> CParamListView::selectedParameterKey() const
{
    // With no current item, -1 gives no parameter and so no key.
    const CParam* p = paramAt(currentItem() ? indexOfTopLevelItem(currentItem()) : -1);
    return p ? std::optional<quint32>(quint32(p->key())) : std::nullopt;
}

bool CParamListView::editRow(int row)
{
    CParam* p = paramAt(row);
    if (!p)
        return false;
    // Each row knows the table row of its block, so blocks of any size edit the right one.
    p->editRow = valueRowAt(row);
    // A refused, cancelled or unapplied edit changes nothing in the list or the document.
    if (!edit(*p))
        return false;
    refreshRow(row);
    if (CBrivaneDoc* doc = core())
        doc->setModifiedFlag(true);
    if (document())
        document()->updateAllViews(this);
    return true;
}

void CParamListView::refreshRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    CParam* p = paramAt(row);
    if (!item || !p)
        return;
    // Only the value and security cells are rewritten; code, description and comment keep their
    // filled texts.
    item->setText(ColValue, ParamEditing::valueText(*p, p->editRow));
    // The security cell exists only when fill built five columns.
    if (columnCount() > ColSecurity)
        item->setText(ColSecurity, ParamEditing::levelText(*p));
}

bool CParamListView::edit(CParam& p)
{
    CBrivaneDoc* doc = core();
    // No edit happens while the busy flag is set, or without a document or a current directory.
    if (BusyFlag::isSet() || !doc || !m_directory)
        return false;
    // A non-empty message refuses the edit: it is shown and no dialog opens.
    const QString refusal = ParamEditing::readOnlyMessage(p);
    if (!refusal.isEmpty()) {
        reportMessage(refusal);
        return false;
    }

    std::unique_ptr<CParamEditDlg> dlg;
    // The dialog kind depends on the directory's table name and on the parameter.
    switch (ParamEditing::dialogFor(m_directory->tableName(), p)) {
    case ParamEditing::Dialog::AlarmBits:
        dlg = std::make_unique<CAlarmBitmapDlg>(this);
        break;
    case ParamEditing::Dialog::MeterBits:
        dlg = std::make_unique<CMeterBitmapDlg>(this);
        break;
    case ParamEditing::Dialog::ProductBits:
        dlg = std::make_unique<CProductBitmapDlg>(this);
        break;
    case ParamEditing::Dialog::AdditiveBits:
        dlg = std::make_unique<CAdditiveBitmapDlg>(this);
        break;
    case ParamEditing::Dialog::ChoiceBits:
        dlg = std::make_unique<CChoiceBitmapDlg>(this);
        break;
    case ParamEditing::Dialog::Address:
        dlg = std::make_unique<CParamEditIPDlg>(this);
        break;
    case ParamEditing::Dialog::General:
        dlg = std::make_unique<CParamEditDlg>(this);
        break;
    }

    // An edit row of 0 falls back to the frame's row, m_baseRow.
    const int row = p.editRow != 0 ? p.editRow : m_baseRow;
    const QString raw = p.value(row);
    // A value the controller layout counts as null opens the dialog with empty current and new
    // texts.
    const bool missing = ControllerLayout::isNull(raw);
    dlg->m_caption = ParamEditing::caption(*m_directory, m_subdirectory, row, p);
    dlg->m_current = missing ? QString() : raw;
    dlg->m_newValue = missing ? QString() : p.formatValue(raw);
    dlg->m_help = p.helpText;
    dlg->m_range = ParamEditing::rangeText(p);
    // Levels outside 0 to 4 reach the dialog as -1.
    dlg->m_securityLevel = p.securityLevelIndex >= 0 && p.securityLevelIndex <= 4 ? p.securityLevelIndex : -1;
    dlg->m_param = &p;
    dlg->m_helpId = p.id + 10000;
    // Called after every field above is set, so it can use them.
    dlg->prepare();

    // A test runner returns the result without running the modal loop.
    const int result = g_runner ? g_runner(*dlg) : dlg->exec();
    if (result != QDialog::Accepted)
        return false;
    // The result of apply, given the same row the dialog showed, is what editRow reports.
    return ParamEditing::apply(*doc, *m_directory, p, row, dlg->m_newValue, dlg->m_securityLevel);
}

void CParamListView::print(bool direct)
{
    CChildFrame* f = frame();
    // The frame's current directory and subdirectory form the selection. Without a document,
    // nothing is printed.
    if (core())
        ConfigPrint::run(this, *core(), document()->title(), f ? f->currentDirectory() : nullptr,
            f ? f->currentSubdirectory() : nullptr, direct);
}

bool CParamListView::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        // Print commands are enabled only while the busy flag is clear; other ids return false for
        // other handlers.
        ui.enable(!BusyFlag::isSet());
        return true;
    default:
        return false;
    }
}

bool CParamListView::onCommand(int id)
{
    switch (id) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        print(id == ID_FILE_PRINT_DIRECT);
        return true;
    default:
        return false;
    }
}

bool CParamListView::event(QEvent* e)
{
    // Tab is caught here, before the widget's own focus handling, and moves to the frame's other
    // pane. Without a frame, Tab acts as usual.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        if (CChildFrame* f = frame()) {
            f->focusOtherPane();
            return true;
        }
    }
    return QTreeWidget::event(e);
}

// The actions are parented to the view but deleted by the caller, as contextMenuEvent does once
// the menu closes.
QList<QAction*> CParamListView::contextActions(int row)
{
    QList<QAction*> actions;
    CParam* p = paramAt(row);
    if (!p)
        return actions;
    auto* edit = new QAction(QStringLiteral("&Edit..."), this);
    edit->setObjectName(QStringLiteral("editParameter"));
    // Disabled under the same busy and read-only checks that edit applies.
    edit->setEnabled(!BusyFlag::isSet() && ParamEditing::readOnlyMessage(*p).isEmpty());
    connect(edit, &QAction::triggered, this, [this, row] { editRow(row); });
    auto* copy = new QAction(QStringLiteral("&Copy Value"), this);
    copy->setObjectName(QStringLiteral("copyValue"));
    // Copies the text shown in the Value cell, not the stored raw value.
    connect(copy, &QAction::triggered, this, [this, row] {
        if (QTreeWidgetItem* item = topLevelItem(row))
            QApplication::clipboard()->setText(item->text(ColValue));
    });
    auto* help = new QAction(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("parameterHelp"));
    const quint32 key = quint32(p->key());
    // Help receives the parameter's key, captured when the menu is built.
    connect(help, &QAction::triggered, this, [key] { CParameterHelp::shared().showParameter(key, true); });
    actions << edit << copy << help;
    return actions;
}

void CParamListView::contextMenuEvent(QContextMenuEvent* e)
{
    // A right-click on empty space shows no menu.
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(e->globalPos()));
    if (!item)
        return;
    // The clicked row becomes current first, so the menu acts on the highlighted row.
    setCurrentItem(item);
    const QList<QAction*> actions = contextActions(indexOfTopLevelItem(item));
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(actions);
    menu.exec(e->globalPos());
    qDeleteAll(actions);
}

void CParamListView::keyPressEvent(QKeyEvent* e)
{
    // Return and Enter edit the current row and are not passed on. With no current row, editRow
    // gets -1 and does nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        editRow(currentItem() ? indexOfTopLevelItem(currentItem()) : -1);
        return;
    }
    QTreeWidget::keyPressEvent(e);
}
