/*
 * Holds a report layout: page size, title, print options and a list of items that the document
 * owns and keeps sorted by position. Views and dialogs edit the list through insert, take and
 * restore, and check placements with checkPosition before committing. They then call changed() to
 * mark the document dirty and repaint the views. Files load and save through ReportFiles, and a
 * path containing rpx is handled as the old kind, which is routed through Save As and moved to the
 * template of its new path. Pull and push go through ReportTransfer and are offered only while a
 * connected configuration document reports serial port 0.
 */
#include "ui/report/CReportDocument.h"

#include "core/app/CUserInterface.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CConfigDocumentInfo.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CView.h"
#include "ui/app/CommandId.h"
#include "ui/report/ReportFiles.h"
#include "ui/report/ReportTransfer.h"

#include <QFileInfo>

CReportDocument::CReportDocument(QObject* parent)
    : CDocument(parent)
{
}

CReportDocument::~CReportDocument() { qDeleteAll(m_items); }

// A title longer than kMaxTitle is cut, so a 40-character name keeps its first 32 characters.
void CReportDocument::setReportTitle(const QString& title) { m_reportTitle = title.left(kMaxTitle); }

void CReportDocument::setPage(int columns, int lines, int pages)
{
    // Each dimension is clamped to at least 1, so totalLines() and totalColumns() are never zero;
    // setPage(0, -5, 3) gives 1 column, 1 line and 3 pages.
    m_columns = qMax(1, columns);
    m_lines = qMax(1, lines);
    m_pages = qMax(1, pages);
}

void CReportDocument::insertItem(ReportItem* item)
{
    qsizetype at = 0;
    // The item goes in before the first existing item it sorts before, so an item that ties with
    // existing ones lands after them, and a sorted list stays sorted.
    while (at < m_items.size() && !item->before(*m_items.at(at)))
        ++at;
    m_items.insert(at, item);
}

int CReportDocument::takeItem(ReportItem* item)
{
    // The former index is returned so a caller can hand it back to restoreItem; -1 means the item
    // was not listed and nothing changed.
    const int index = int(m_items.indexOf(item));
    if (index >= 0)
        m_items.removeAt(index);
    return index;
}

void CReportDocument::restoreItem(ReportItem* item, int index)
{
    // This guards against a double insert, and the index is clamped so a stale index still lands
    // in the list; index 7 in a 3-item list appends. No sorting is done here.
    if (m_items.contains(item))
        return;
    m_items.insert(qBound(0, index, int(m_items.size())), item);
}

void CReportDocument::deleteItem(ReportItem* item)
{
    // The item is removed before it is deleted so the list never holds a dangling pointer; an item
    // not in the list is deleted anyway.
    takeItem(item);
    delete item;
}

void CReportDocument::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
}

CReportDocument::PositionCheck CReportDocument::checkPosition(
    int line, int column, int width, const ReportItem* self) const
{
    // Lines run across all pages (lines times pages), but columns span one page width. An item
    // ending exactly at the last column fits, so column 75 with width 5 fits in 80 columns.
    if (column < 0 || line < 0 || line >= totalLines() || column + width > totalColumns())
        return PositionOutside;
    for (const ReportItem* other : m_items) {
        if (other == self || other->line != line)
            continue;
        // An item shows at least one cell, even with an empty text.
        const int otherEnd = other->column + qMax(1, other->width());
        // Spans on the same line are treated as half-open. With another item at column 10 and
        // width 3 (cells 10 to 12), a new item at column 12 overlaps and one at 13 does not.
        if (column < otherEnd && other->column < column + qMax(1, width))
            return PositionOverlap;
    }
    return PositionOk;
}

void CReportDocument::changed(CView* sender, int hint)
{
    setModifiedFlag(true);
    updateAllViews(sender, hint);
}

bool CReportDocument::onNewDocument()
{
    if (!CDocument::onNewDocument())
        return false;
    clearItems();
    // A new document takes its report title from the document title and gets one 80 by 60 page
    // with form feed on.
    setReportTitle(title());
    setPage(80, 60, 1);
    m_formFeed = true;
    m_charSet = 0;
    return true;
}

bool CReportDocument::onOpenDocument(const QString& path)
{
    QString error;
    if (!ReportFiles::load(path, *this, &error)) {
        // A generic message naming the path is used when ReportFiles gave no error text.
        reportMessage(error.isEmpty() ? QStringLiteral("Unable to open \"%1\".").arg(path) : error);
        return false;
    }
    // A file of the old kind is saved in the current form.
    setModifiedFlag(path.toLower().contains(QLatin1String("rpx")));
    return true;
}

bool CReportDocument::onSaveDocument(const QString& path)
{
    QString error;
    if (!ReportFiles::save(*this, path, &error)) {
        reportMessage(error);
        return false;
    }
    setModifiedFlag(false);
    return true;
}

QString CReportDocument::proposedSaveName() const
{
    // An untitled document falls back to its title. A trailing .rpx is dropped and .tk4rep is
    // added unless already present, so "Shift.rpx" and "Shift" both become "Shift.tk4rep".
    QString name = pathName().isEmpty() ? title() : pathName();
    if (name.endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive))
        name.chop(4);
    if (QFileInfo(name).suffix().compare(QLatin1String("tk4rep"), Qt::CaseInsensitive) != 0)
        name += QStringLiteral(".tk4rep");
    return name;
}

bool CReportDocument::fileSaveAs()
{
    QString target = CUserInterface::current().saveFileName(
        QStringLiteral("Save As"), proposedSaveName(), QStringLiteral("Report File (*.tk4rep);;All Files (*)"));
    if (target.isEmpty())
        return false;
    // A name typed without any extension gets .tk4rep; a name with some other extension keeps it.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".tk4rep");
    if (!onSaveDocument(target))
        return false;
    setPathName(target);
    // From now on the document is of the current kind.
    if (CMainFrame* frame = CMainFrame::instance()) {
        CDocTemplate* current = frame->docManager()->templateOf(target);
        if (current && current != docTemplate() && docTemplate()) {
            docTemplate()->removeDocument(this);
            current->addDocument(this);
            setDocTemplate(current);
        }
    }
    return true;
}

bool CReportDocument::fileSave()
{
    const QString path = pathName();
    // Save falls back to Save As when there is no path, the file no longer exists, or the path
    // contains .rpx or .RPX.
    if (path.isEmpty() || !QFileInfo::exists(path) || path.contains(QLatin1String(".rpx"))
        || path.contains(QLatin1String(".RPX")))
        return fileSaveAs();
    // An unmodified document reports success without writing anything.
    if (!isModified())
        return true;
    return onSaveDocument(path);
}

bool CReportDocument::doFileSave() { return fileSave(); }

bool CReportDocument::canReachController()
{
    if (CBusyState::isBusy())
        return false;
    CMainFrame* frame = CMainFrame::instance();
    if (!frame)
        return false;
    // The search stops at the first configuration document that reports serial port 0 and is
    // connected.
    for (CDocument* doc : frame->docManager()->documents()) {
        const auto* config = dynamic_cast<const CConfigDocumentInfo*>(doc);
        if (config && config->serialPort() == 0 && config->isConnected())
            return true;
    }
    return false;
}

bool CReportDocument::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_READALL:
    case ID_DUMPALL:
        // Returning true marks the command as handled here; every other id falls through to the
        // base class.
        ui.enable(canReachController());
        return true;
    default:
        return CDocument::updateCommand(ui);
    }
}

bool CReportDocument::onCommand(int id)
{
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        // While busy, the save commands still return true so that no other handler takes them, but
        // nothing is saved.
        if (!CBusyState::isBusy())
            id == ID_FILE_SAVE ? fileSave() : fileSaveAs();
        return true;
    case ID_READALL:
        // Reachability is checked again at run time, since the menu state was computed earlier.
        if (canReachController())
            pull();
        return true;
    case ID_DUMPALL:
        if (canReachController())
            push();
        return true;
    default:
        return CDocument::onCommand(id);
    }
}

void CReportDocument::pull() { ReportTransfer::pull(*this); }

void CReportDocument::push() { ReportTransfer::push(*this); }
