/*
 * Shows a report document as a character grid in a scroll area, with one CReportItemWnd box per
 * ReportItem laid on a CReportGrid. The cell size comes from a bold fixed-pitch font. onUpdate
 * sizes the grid to the report in cells, and syncWindows keeps the box map in step with the
 * document's item list. Insert, properties, resize, paste and drop each check the position with
 * the document, insert the item, call changed() and then focus it. While a drag runs, the item is
 * out of the list, and endDrag puts it back unless a move drop placed it. Printing lays out each
 * report page as text lines under a heading.
 */
#include "ui/report/CReportView.h"

#include "core/app/CUserInterface.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/report/CReportDocument.h"
#include "ui/report/CReportGrid.h"
#include "ui/report/CReportItemDlg.h"
#include "ui/report/CReportItemWnd.h"
#include "ui/report/CReportOptionsDlg.h"
#include "ui/report/ReportCatalog.h"
#include "ui/report/ReportItem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QFontMetrics>
#include <QIODevice>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

namespace {

// addItemChecked shows the first message when checkPosition reports an overlap, and the second for
// any other refusal.
const QString kOverlapPaste = QStringLiteral("Cannot paste over existing item.");
const QString kOutsidePaste = QStringLiteral("Cannot paste over edge of report, item exceeds page boundaries.");

// Pasted plain text must fit one line, so carriage returns and line feeds become blanks: "a\r\nb"
// becomes "a" followed by two blanks and "b".
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// The grid is the scroll area's only widget. It is not fitted to the viewport because onUpdate
// sets its size in cells.
CReportView::CReportView(CReportDocument* document, QWidget* parent)
    : QScrollArea(parent)
    , CView(document)
    , m_grid(new CReportGrid(this))
{
    setObjectName(QStringLiteral("reportView"));
    // Outside the page a darker shade, so that the page's edge shows.
    setBackgroundRole(QPalette::Mid);
    setWidgetResizable(false);
    QScrollArea::setWidget(m_grid);
}

CReportView::~CReportView() = default;

// The static_cast relies on the view being built with a CReportDocument.
CReportDocument* CReportView::report() const { return static_cast<CReportDocument*>(document()); }

// Each cell dimension is kept at 1 or more so that the divisions in cellAt and startDrag never
// divide by zero. options calls this again when the character set changes.
void CReportView::createFont()
{
    m_font = QFont(QStringLiteral("Courier New"));
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    m_font.setBold(true);
    const QFontMetrics metrics(m_font);
    m_cell = QSize(qMax(1, metrics.horizontalAdvance(QLatin1Char('M'))), qMax(1, metrics.height()));
    m_grid->setFont(m_font);
}

// The flag is set before the first update so that onUpdate does not build the font a second time.
void CReportView::onInitialUpdate()
{
    createFont();
    m_initialised = true;
    onUpdate(nullptr, 0);
}

// Both arguments are ignored. Each update resizes the grid to the whole report and re-places every
// box: 80 columns by 66 lines at an 8×16 cell gives 640×1056 pixels.
void CReportView::onUpdate(CView*, int)
{
    CReportDocument* doc = report();
    if (!doc)
        return;
    // An update can arrive before onInitialUpdate. The font is built here in that case so that
    // m_cell is not left at its default 8×16.
    if (!m_initialised) {
        createFont();
        m_initialised = true;
    }
    m_grid->resize(doc->totalColumns() * m_cell.width(), doc->totalLines() * m_cell.height());
    horizontalScrollBar()->setSingleStep(m_cell.width());
    verticalScrollBar()->setSingleStep(m_cell.height());
    syncWindows();
    m_grid->update();
}

// Boxes are dropped when their item has left the document. The box of the dragged item is kept,
// because that item is out of the list until endDrag. Every listed item then gets a box if it
// lacks one, and each box is re-placed.
void CReportView::syncWindows()
{
    const QList<ReportItem*>& items = report()->items();
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        // The item being dragged has left the list but keeps its box.
        if (!items.contains(const_cast<ReportItem*>(it.key())) && it.key() != m_dragItem) {
            // The current item is cleared together with its box, so m_current never keeps an item
            // that has no box.
            if (m_current == it.key())
                m_current = nullptr;
            // The box is hidden at once and destroyed later, so a box whose own event led here is
            // not destroyed while its handler is still running.
            it.value()->deleteLater();
            it.value()->hide();
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
    for (ReportItem* item : items) {
        CReportItemWnd* window = m_windows.value(item);
        if (!window)
            window = addWindow(item);
        placeWindow(window);
    }
}

// The box is a child of the grid, so it scrolls with it. The view is passed so that the box can
// report focus, clicks and drags back to it.
CReportItemWnd* CReportView::addWindow(ReportItem* item)
{
    auto* window = new CReportItemWnd(item, this, m_grid);
    window->setFont(m_font);
    m_windows.insert(item, window);
    window->show();
    return window;
}

void CReportView::placeWindow(CReportItemWnd* window) const
{
    const ReportItem* item = window->item();
    window->setGeometry(item->column * m_cell.width(), item->line * m_cell.height(),
        qMax(1, item->width()) * m_cell.width(), m_cell.height());
    window->update();
}

// Floor division makes points left of or above the grid give negative cells instead of rounding
// toward 0. With a width of 8, x = -1 gives -1, x = -8 gives -1, and x = 15 gives 1.
QPoint CReportView::cellAt(const QPoint& gridPoint) const
{
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return QPoint(floorDiv(gridPoint.x(), m_cell.width()), floorDiv(gridPoint.y(), m_cell.height()));
}

CReportItemWnd* CReportView::focusedWindow() const
{
    for (CReportItemWnd* window : m_windows) {
        if (window->hasFocus())
            return window;
    }
    return nullptr;
}

void CReportView::setCurrentItem(ReportItem* item) { m_current = item; }

// The item becomes current even if it has no box yet. The grid repaints in either case so it can
// draw the new current item.
void CReportView::focusItem(ReportItem* item)
{
    m_current = item;
    if (CReportItemWnd* window = m_windows.value(item)) {
        window->setFocus(Qt::OtherFocusReason);
        ensureWidgetVisible(window);
        // A dialog that just closed hands the focus back to where it was: take it after that.
        QTimer::singleShot(0, window, [window] { window->setFocus(Qt::OtherFocusReason); });
    }
    m_grid->update();
}

// Moves to the next item in document order and wraps to the first. An item not in the list (index
// -1) also leads to the first. With three items, the item after index 2 is index 0.
void CReportView::focusNextItem(const ReportItem* after)
{
    const QList<ReportItem*>& items = report()->items();
    if (items.isEmpty())
        return;
    const qsizetype at = items.indexOf(const_cast<ReportItem*>(after));
    focusItem(items.at(at < 0 || at + 1 >= items.size() ? 0 : at + 1));
}

void CReportView::itemFocused(CReportItemWnd* window)
{
    if (window) {
        m_current = window->item();
        if (CMainFrame* frame = CMainFrame::instance())
            frame->setStatusText(
                QString::asprintf("Line: %3.3d  Col: %3.3d", window->item()->line + 1, window->item()->column + 1),
                CMainFrame::PaneState);
    }
    m_grid->update();
}

// A click on a box opens the properties dialog for its item.
void CReportView::itemClicked(CReportItemWnd* window) { editItem(window->item()); }

void CReportView::insertItem() { insertItemAt(0, 0); }

// The new item is not in the document until the dialog is accepted. editItem inserts it only on
// OK, so a cancel deletes it here.
void CReportView::insertItemAt(int line, int column)
{
    auto* item = new ReportItem;
    item->line = line;
    item->column = column;
    item->text = ReportItem::newItemText();
    if (!editItem(item, true))
        delete item;
}

// On OK, an existing item is taken out of the document, overwritten with the dialog's result and
// inserted again. A new item is simply inserted. On cancel the item is left untouched and false is
// returned.
bool CReportView::editItem(ReportItem* item, bool isNew)
{
    CReportDocument* doc = report();
    CReportItemDlg dlg(*item, *doc, isNew ? nullptr : item, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!isNew)
        doc->takeItem(item);
    *item = dlg.result();
    doc->insertItem(item);
    doc->changed();
    focusItem(item);
    return true;
}

// Null or unlisted items are ignored. Afterwards the item that now holds the deleted index takes
// the focus, or the first item if the last one was deleted. Deleting index 2 of 3 leaves 2 items
// and focuses index 0.
void CReportView::deleteItem(ReportItem* item)
{
    CReportDocument* doc = report();
    if (!item || !doc->items().contains(item))
        return;
    const qsizetype at = doc->items().indexOf(item);
    doc->deleteItem(item);
    if (m_current == item)
        m_current = nullptr;
    doc->changed();
    const QList<ReportItem*>& items = doc->items();
    if (!items.isEmpty())
        focusItem(items.at(at < items.size() ? at : 0));
}

// Only user text and data values change width; other item types keep the width of their text.
bool CReportView::canResize(const ReportItem* item) const
{
    return item && (item->type == ReportItem::UserText || item->type == ReportItem::DataValue);
}

// Every refusal calls onUpdate, which re-places each box at its item's unchanged width.
bool CReportView::resizeItem(ReportItem* item, int width)
{
    CReportDocument* doc = report();
    if (!canResize(item) || !doc->items().contains(item) || width < 1 || width == item->width()) {
        onUpdate(nullptr, 0);
        return false;
    }
    // The work is done on a copy, so the item changes only after the new text or format and the
    // position have all passed.
    ReportItem resized = *item;
    if (item->type == ReportItem::UserText) {
        // A 5-character text "Total" widened to 8 gains three trailing blanks; cut to 3 it becomes
        // "Tot".
        resized.text = width > item->width() ? item->text.leftJustified(width) : item->text.left(width);
    } else {
        const ReportCatalog::Entry* entry = ReportCatalog::entry(item->dataRegister);
        if (!entry) {
            onUpdate(nullptr, 0);
            return false;
        }
        // The new width goes into the format's field, and the text is rebuilt from that format.
        resized.format = ReportCatalog::formatWithWidth(item->format, width, entry->decimals);
        QString why;
        if (ReportCatalog::checkFormat(resized.format, entry->dataType, &why) != 0) {
            reportMessage(QStringLiteral("Invalid Format String - %1").arg(why));
            onUpdate(nullptr, 0);
            return false;
        }
        resized.text = ReportCatalog::displayText(item->dataRegister, item->type, resized.format);
    }
    // The item is passed along because it is still in the document at its old width.
    const int check = doc->checkPosition(resized.line, resized.column, resized.width(), item);
    if (check != CReportDocument::PositionOk) {
        reportMessage(check == CReportDocument::PositionOverlap
                ? QStringLiteral("Placing a report item at this position would cause overlap with an existing item. "
                                 "Please choose a different line and/or column.")
                : QStringLiteral("Placing a report item at this position would exceed the column bounds. Please "
                                 "choose a different line and/or column."));
        onUpdate(nullptr, 0);
        return false;
    }
    *item = resized;
    doc->changed();
    focusItem(item);
    return true;
}

// The dialog gets each item's extent as a rectangle of columns by lines, one line high. A document
// with no path takes a non-empty report title as its title, and the font is rebuilt only when the
// character set changes.
void CReportView::options()
{
    CReportDocument* doc = report();
    QList<QRect> extents;
    for (const ReportItem* item : doc->items())
        extents << QRect(item->column, item->line, item->width(), 1);
    CReportOptionsDlg::Values values;
    values.title = doc->reportTitle();
    values.columns = doc->columnsPerPage();
    values.lines = doc->linesPerPage();
    values.pages = doc->pages();
    values.formFeed = doc->formFeed();
    values.charSet = doc->charSet();
    CReportOptionsDlg dlg(values, extents, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    values = dlg.values();
    doc->setPage(values.columns, values.lines, values.pages);
    doc->setReportTitle(values.title);
    if (doc->pathName().isEmpty() && !values.title.isEmpty())
        doc->setTitle(values.title);
    doc->setFormFeed(values.formFeed);
    if (values.charSet != doc->charSet()) {
        doc->setCharSet(values.charSet);
        createFont();
    }
    doc->changed();
}

// A private MIME type. When it is absent, itemFrom falls back to plain text.
QString CReportView::clipboardFormat()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"BrivaneReportEntry\"");
}

// The fields are written in a fixed order that itemFrom reads back, so the two must change
// together. The plain-text copy carries the item's text for other programs.
QMimeData* CReportView::mimeFor(const ReportItem& item)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(item.line) << qint32(item.column) << qint32(item.type) << item.dataRegister << item.format
        << item.text << item.referenceRegister << qint32(item.restriction) << item.useReferenceOffset;
    auto* data = new QMimeData;
    data->setData(clipboardFormat(), bytes);
    data->setText(item.text);
    return data;
}

// A private entry is used only if it reads with no stream error and its type lies between
// DataValue and EnumValue. Otherwise any plain text, including the text mimeFor adds, becomes a
// fresh item holding that text. Null data, or data without usable text, gives false.
bool CReportView::itemFrom(const QMimeData* data, ReportItem& item)
{
    if (!data)
        return false;
    if (data->hasFormat(clipboardFormat())) {
        QDataStream in(data->data(clipboardFormat()));
        qint32 line = 0, column = 0, type = 0, restriction = 0;
        ReportItem read;
        in >> line >> column >> type >> read.dataRegister >> read.format >> read.text >> read.referenceRegister
            >> restriction >> read.useReferenceOffset;
        if (in.status() == QDataStream::Ok && type >= ReportItem::DataValue && type <= ReportItem::EnumValue) {
            read.line = line;
            read.column = column;
            read.type = type;
            read.restriction = restriction;
            item = read;
            return true;
        }
    }
    if (data->hasText()) {
        item = ReportItem();
        item.text = singleLine(data->text());
        return !item.text.isEmpty();
    }
    return false;
}

// Copies only the current item, and only while it is still in the document.
void CReportView::copy()
{
    if (m_current && report()->items().contains(m_current))
        QGuiApplication::clipboard()->setMimeData(mimeFor(*m_current));
}

// The item is put on the clipboard before it is deleted, and the focus then moves as deleteItem
// decides.
void CReportView::cut()
{
    ReportItem* item = m_current;
    if (!item || !report()->items().contains(item))
        return;
    QGuiApplication::clipboard()->setMimeData(mimeFor(*item));
    deleteItem(item);
}

void CReportView::paste()
{
    const QPoint cell = cellAt(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    pasteAt(cell.y(), cell.x());
}

// The clipboard item's own position is replaced by the target. The heap copy passes to
// addItemChecked, which deletes it on refusal.
void CReportView::pasteAt(int line, int column)
{
    ReportItem copy;
    if (!itemFrom(QGuiApplication::clipboard()->mimeData(), copy))
        return;
    copy.line = line;
    copy.column = column;
    addItemChecked(new ReportItem(copy), kOverlapPaste, kOutsidePaste);
}

// Takes ownership of the item: it is either inserted and focused or deleted.
bool CReportView::addItemChecked(ReportItem* item, const QString& overlapText, const QString& outsideText)
{
    const int check = report()->checkPosition(item->line, item->column, item->width());
    if (check != CReportDocument::PositionOk) {
        reportMessage(check == CReportDocument::PositionOverlap ? overlapText : outsideText);
        delete item;
        return false;
    }
    report()->insertItem(item);
    report()->changed();
    focusItem(item);
    return true;
}

// The grab column is the item cell under the press, clamped to the item. A press at x = 20 with
// 8-pixel cells on a 5-wide item gives 2, and drops keep that offset under the cursor. exec blocks
// until the drop or cancel, after which endDrag settles the item.
void CReportView::startDrag(CReportItemWnd* window, const QPoint& pressPos)
{
    ReportItem* item = window->item();
    beginDrag(item, qBound(0, pressPos.x() / m_cell.width(), qMax(0, item->width() - 1)));
    auto* drag = new QDrag(window);
    drag->setMimeData(mimeFor(*item));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    endDrag();
}

// The item leaves the list, and its index is remembered, so position checks during the drag ignore
// its old cells. m_dropped stays false until a move drop.
void CReportView::beginDrag(ReportItem* item, int grabColumn)
{
    m_dragItem = item;
    m_grabColumn = grabColumn;
    m_dropped = false;
    m_dragIndex = report()->takeItem(item);
}

// A cancelled drag or a copy drop puts the item back at its old index, while a move drop has
// already reinserted it. syncWindows then re-places the box.
void CReportView::endDrag()
{
    ReportItem* item = m_dragItem;
    m_dragItem = nullptr;
    m_grid->setFeedback(QRect());
    if (item && !m_dropped)
        report()->restoreItem(item, m_dragIndex);
    m_dropped = false;
    if (item)
        syncWindows();
}

int CReportView::checkAt(const ReportItem& item, int line, int column, bool copy) const
{
    const int check = report()->checkPosition(line, column, item.width());
    if (check != CReportDocument::PositionOk || !m_dragItem || !copy)
        return check;
    // A copy may not land on the item it was made from.
    const ReportItem* original = m_dragItem;
    if (original->line == line && column < original->column + qMax(1, original->width())
        && original->column < column + qMax(1, item.width()))
        return CReportDocument::PositionOverlap;
    return check;
}

// A drag from this view uses the dragged item and its grab column. Any other source must decode to
// an item and is placed with its first cell under the point, and it is always checked as a copy.
// The result is the pixel rectangle for the feedback.
QRect CReportView::dropTarget(const QMimeData* mime, const QPoint& gridPoint, bool copy) const
{
    ReportItem item;
    int grab = 0;
    if (m_dragItem) {
        item = *m_dragItem;
        grab = m_grabColumn;
    } else if (!itemFrom(mime, item)) {
        return QRect();
    }
    const QPoint cell = cellAt(gridPoint);
    const int column = cell.x() - grab;
    if (checkAt(item, cell.y(), column, copy || !m_dragItem) != CReportDocument::PositionOk)
        return QRect();
    return QRect(
        column * m_cell.width(), cell.y() * m_cell.height(), qMax(1, item.width()) * m_cell.width(), m_cell.height());
}

// The dropTarget check runs again, so a refused point does nothing. A move reuses the dragged item
// and sets m_dropped so that endDrag does not restore it. A copy or outside drop inserts a new
// heap item.
bool CReportView::drop(const QMimeData* mime, const QPoint& gridPoint, bool copy)
{
    if (dropTarget(mime, gridPoint, copy).isNull())
        return false;
    const QPoint cell = cellAt(gridPoint);
    CReportDocument* doc = report();
    ReportItem* placed = nullptr;
    if (m_dragItem && !copy) {
        placed = m_dragItem;
        placed->line = cell.y();
        placed->column = cell.x() - m_grabColumn;
        m_dropped = true;
    } else {
        ReportItem made;
        if (m_dragItem)
            made = *m_dragItem;
        else if (!itemFrom(mime, made))
            return false;
        made.line = cell.y();
        made.column = cell.x() - (m_dragItem ? m_grabColumn : 0);
        placed = new ReportItem(made);
    }
    doc->insertItem(placed);
    doc->changed();
    focusItem(placed);
    return true;
}

// Properties acts on the box's item, while Cut and Copy act on the current item. The menu opens at
// the box's top-right corner.
void CReportView::itemContextMenu(CReportItemWnd* window)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Properties..."), this, [this, window] { editItem(window->item()); });
    menu.addAction(QStringLiteral("Cu&t"), this, [this] { cut(); });
    menu.addAction(QStringLiteral("&Copy"), this, [this] { copy(); });
    menu.exec(window->mapToGlobal(window->rect().topRight()));
}

// Only cells inside the report open the menu. The cell is kept in m_rightClick for Insert New Here
// and Paste Here, and the last entry is a disabled label showing the 1-based position.
void CReportView::gridContextMenu(const QPoint& gridPoint, const QPoint& globalPos)
{
    const QPoint cell = cellAt(gridPoint);
    CReportDocument* doc = report();
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= doc->totalColumns() || cell.y() >= doc->totalLines())
        return;
    m_rightClick = cell;
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Insert New Here..."), this, [this] { onCommand(ID_REPORT_INSERT_HERE); });
    menu.addAction(QStringLiteral("&Paste Here"), this, [this] { onCommand(ID_REPORT_PASTE_HERE); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("{Line %1, Col %2}").arg(cell.y() + 1).arg(cell.x() + 1))->setEnabled(false);
    menu.exec(globalPos);
}

// Returns true for the commands the view handles and false for the rest. Paste is enabled by
// decoding the clipboard as itemFrom does, so any non-empty text enables it.
bool CReportView::updateCommand(CCmdUI& ui)
{
    const bool busy = CBusyState::isBusy();
    const bool hasItem = m_current && report() && report()->items().contains(m_current);
    switch (ui.id) {
    case ID_INSERT:
    case ID_DOC_OPTIONS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        ui.enable(!busy);
        return true;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        ui.enable(!busy && hasItem);
        return true;
    case ID_EDIT_PASTE: {
        ReportItem probe;
        ui.enable(!busy && itemFrom(QGuiApplication::clipboard()->mimeData(), probe));
        return true;
    }
    case ID_REPORT_PROPERTIES:
        ui.enable(!busy && hasItem);
        return true;
    case ID_REPORT_PASTE_HERE:
    case ID_REPORT_INSERT_HERE:
        ui.enable(true);
        return true;
    default:
        return false;
    }
}

// Handled commands return true even when they do nothing, such as Properties with no current item
// or printing while busy.
bool CReportView::onCommand(int id)
{
    switch (id) {
    case ID_INSERT:
        insertItem();
        return true;
    case ID_REPORT_INSERT_HERE:
        insertItemAt(m_rightClick.y(), m_rightClick.x());
        return true;
    case ID_REPORT_PROPERTIES:
        if (m_current && report()->items().contains(m_current))
            editItem(m_current);
        return true;
    case ID_EDIT_CUT:
        cut();
        return true;
    case ID_EDIT_COPY:
        copy();
        return true;
    case ID_EDIT_PASTE:
        paste();
        return true;
    case ID_REPORT_PASTE_HERE:
        pasteAt(m_rightClick.y(), m_rightClick.x());
        return true;
    case ID_DOC_OPTIONS:
        options();
        return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        if (!CBusyState::isBusy())
            print(id == ID_FILE_PRINT);
        return true;
    default:
        return false;
    }
}

// With ask false, the job goes to a default QPrinter without a dialog.
void CReportView::print(bool ask)
{
    QPrinter printer;
    printer.setDocName(report()->title());
    if (ask) {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printTo(printer);
}

// The C locale gives English month names whatever the system locale. The name is the path if there
// is one, and the title otherwise.
QString CReportView::printHeading(const QDateTime& when) const
{
    const CReportDocument* doc = report();
    const QString name = doc->pathName().isEmpty() ? doc->title() : doc->pathName();
    return QStringLiteral("%1 Sample - Printed %2 ")
        .arg(name, QLocale::c().toString(when, QStringLiteral("MMMM dd, yyyy HH:mm")));
}

// The font is scaled from 10 points so that the wider of the report and the heading fills the
// area, with 4 points as the minimum. If "M" is 50 pixels at 10 points, the area is 4000 pixels
// and there are 100 columns, the size is 10*4000/(50*100) = 8 points.
void CReportView::paintPage(QPainter& painter, const QRect& area, const QString& heading, int page) const
{
    const CReportDocument* doc = report();
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The widest line of the page fills the printable width.
    const int columns = qMax(doc->totalColumns(), int(heading.size()));
    font.setPointSizeF(10);
    const qreal advance = QFontMetricsF(font, painter.device()).horizontalAdvance(QLatin1Char('M'));
    if (advance > 0)
        font.setPointSizeF(qMax(4.0, 10 * area.width() / (advance * columns)));
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const qreal lineHeight = metrics.lineSpacing();
    qreal y = area.top() + metrics.ascent();
    painter.drawText(QPointF(area.left(), y), heading);
    y += 2 * lineHeight;

    const int first = page * doc->linesPerPage();
    QStringList lines(doc->linesPerPage(), QString(doc->totalColumns(), QLatin1Char(' ')));
    for (const ReportItem* item : doc->items()) {
        const int line = item->line - first;
        if (line < 0 || line >= lines.size())
            continue;
        QString& text = lines[line];
        for (int i = 0; i < item->width() && item->column + i < text.size(); ++i)
            text[item->column + i] = item->text.at(i);
    }
    // Trailing blank lines are not worth a page of paper.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (const QString& line : std::as_const(lines)) {
        painter.drawText(QPointF(area.left(), y), line);
        y += lineHeight;
    }
}

// The area is the paintable rectangle moved to the origin, because a painter on a QPrinter starts
// at that rectangle's corner. Each report page gets its own sheet, and the result is that of
// painter.end().
bool CReportView::printTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QString heading = printHeading(QDateTime::currentDateTime());
    const QRect area = printer.pageLayout()
                           .paintRectPixels(printer.resolution())
                           .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    for (int page = 0; page < report()->pages(); ++page) {
        if (page > 0)
            printer.newPage();
        paintPage(painter, area, heading, page);
    }
    return painter.end();
}
