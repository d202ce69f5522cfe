/*
 * Shows a driver database as a read-only table, one row per card plus a trailing empty row used to
 * add a card, and carries out the edit, clipboard, find and print commands on the document's
 * cards. Every change follows the same path: alter d->cards() or the database, set the modified
 * flag, then call updateAllViews, whose onUpdate rebuilds every row and moves the cursor to the
 * new-card row. CDriverDBEditDlg edits and adds records, and CFindDialog drives searches, whose
 * last hit is kept in m_lastMatch for Find Next. Editing, clipboard and print actions do nothing
 * while CBusyState reports busy.
 */
#include "ui/driverdb/CDriverDBView.h"

#include "core/app/CUserInterface.h"
#include "core/driverdb/DriverDbClipboard.h"
#include "core/driverdb/HidCardData.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/driverdb/CDriverDBDoc.h"
#include "ui/driverdb/CDriverDBEditDlg.h"
#include "ui/driverdb/DriverDbPrint.h"
#include "ui/editing/CFindDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// Header texts in Column order; the constructor indexes this array by column, so it must hold
// ColumnCount entries.
const char* const kHeaders[] = { "ID Number", "HID #", "PIN", "Field #1", "Field #2", "Field #3" };

void beep() { QApplication::beep(); }

} // namespace

CDriverDBView::CDriverDBView(CDriverDBDoc* document, QWidget* parent)
    : QTableWidget(parent)
    , CView(document)
{
    setObjectName(QStringLiteral("driverDbView"));
    setColumnCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QLatin1String(kHeaders[c])));
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; every change goes through the record dialog.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // fitColumns always divides the viewport width among the columns, so no horizontal scroll bar
    // is needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(listFont());
    // A report list: one line of text a row.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    // Only the row is kept, so a double click on any cell, including the empty last row, opens the
    // record dialog.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row) { editRow(row); });
}

CDriverDBView::~CDriverDBView() = default;

QFont CDriverDBView::listFont()
{
    // Card data lines up best in a fixed-pitch face; some platforms name none as
    // their fixed font, so ask the font matching for one.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics fm(font);
    // In a fixed-pitch face 'i' and 'W' advance equally; when they differ, the generic monospace
    // family with a typewriter hint is requested instead.
    if (fm.horizontalAdvance(QLatin1Char('i')) != fm.horizontalAdvance(QLatin1Char('W'))) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    font.setBold(true);
    return font;
}

CDriverDBDoc* CDriverDBView::doc() const { return static_cast<CDriverDBDoc*>(document()); }

CFindDialog* CDriverDBView::findDialog() const { return m_find; }

// The first display uses the same full rebuild as every later update.
void CDriverDBView::onInitialUpdate() { onUpdate(nullptr, 0); }

// Rebuilds the whole table from the cards and drops any selection. With 3 cards the table gets 4
// rows, row 3 being the empty new-card row, which then receives the cursor.
void CDriverDBView::onUpdate(CView*, int)
{
    CDriverDBDoc* d = doc();
    if (!d)
        return;
    QList<CDriverCard>& cards = d->cards();
    setUpdatesEnabled(false);
    clearContents();
    setRowCount(int(cards.size()) + 1);
    for (int row = 0; row < cards.size(); ++row) {
        CDriverCard& card = cards[row];
        // The number always follows the raw data, whatever the file said.
        card.hidNum = HidCardData::cardNumberText(card.idNumber);
        for (int c = 0; c < ColumnCount; ++c)
            setItem(row, c, new QTableWidgetItem(card.field(c)));
    }
    for (int c = 0; c < ColumnCount; ++c)
        setItem(newCardRow(), c, new QTableWidgetItem(QString()));
    setUpdatesEnabled(true);
    clearSelection();
    setCurrentCell(newCardRow(), 0);
    selectRow(newCardRow());
    scrollToItem(item(newCardRow(), 0));
    fitColumns();
}

// The first five columns take fixed fractions of the viewport and Field #3 takes the rest: at 800
// pixels that is 80, 50, 50, 200 and 200, leaving 220.
void CDriverDBView::fitColumns()
{
    const int width = viewport()->width();
    const int fixed[] = { width / 10, width / 16, width / 16, width / 4, width / 4 };
    int used = 0;
    for (int c = 0; c < ColField3; ++c) {
        setColumnWidth(c, fixed[c]);
        used += fixed[c];
    }
    setColumnWidth(ColField3, qMax(0, width - used));
}

void CDriverDBView::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Refitting on every resize keeps the columns filling the visible width.
    fitColumns();
}

void CDriverDBView::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the record for the current row instead of moving the cursor.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        editRow(currentRow());
        return;
    }
    // A typed period deletes like the Delete key; it is matched on the produced text, not on a key
    // code.
    if (event->text() == QLatin1String(".")) {
        deleteSelected();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelected();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelected();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        showFind();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        deleteSelected();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CDriverDBView::editRow(int row)
{
    CDriverDBDoc* d = doc();
    // rowCount includes the new-card row, so row == cards.size() passes this check and means
    // adding a card.
    if (!d || CBusyState::isBusy() || row < 0 || row >= rowCount())
        return;
    QList<CDriverCard>& cards = d->cards();
    CDriverDBEditDlg dlg(this);
    // An existing card is changed only on OK; Cancel leaves it as it was.
    if (row < cards.size()) {
        dlg.setCard(cards.at(row));
        if (dlg.exec() != QDialog::Accepted)
            return;
        cards[row] = dlg.card();
    } else {
        // The only row past the cards is the new-card row, so row equals cards.size() here; this
        // refuses once the list already holds kMaxCards cards, before the dialog opens.
        if (row > CDriverDatabase::kMaxCards - 1) {
            reportMessage(QStringLiteral("Cannot add a new card. The maximum number of cards has been reached."));
            return;
        }
        if (dlg.exec() != QDialog::Accepted)
            return;
        cards.insert(row, dlg.card());
    }
    d->setModifiedFlag(true);
    // The rebuild that follows returns the cursor to the new-card row.
    d->updateAllViews();
}

QList<int> CDriverDBView::selectedRowsAscending() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // Ascending order lets deleteSelected walk from the highest row down.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDriverDBView::deleteSelected()
{
    CDriverDBDoc* d = doc();
    if (!d || CBusyState::isBusy())
        return;
    const QList<int> rows = selectedRowsAscending();
    if (rows.isEmpty())
        return;
    QList<CDriverCard>& cards = d->cards();
    bool deleted = false;
    // Removing the highest row first keeps lower indices valid: with rows 2 and 5 selected, 5 goes
    // first and 2 still names the same card.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // The new-card row has no card; selecting it beeps but does not stop the other rows from
        // being deleted.
        if (*it >= cards.size()) {
            beep();
            continue;
        }
        cards.removeAt(*it);
        deleted = true;
    }
    // When only the new-card row was selected, the document stays unmodified.
    if (!deleted)
        return;
    d->setModifiedFlag(true);
    d->updateAllViews();
}

void CDriverDBView::copySelected()
{
    CDriverDBDoc* d = doc();
    if (!d || CBusyState::isBusy())
        return;
    QList<CDriverCard> picked;
    for (int row : selectedRowsAscending()) {
        if (row < d->cards().size())
            picked << d->cards().at(row);
    }
    if (picked.isEmpty())
        return;
    // Two formats go on the clipboard, an encoded text block and an exact form; paste reads the
    // exact one first. The clipboard takes ownership of the mime data.
    auto* mime = new QMimeData;
    mime->setData(DriverDbClipboard::formatName(), DriverDbClipboard::toBlock(DriverDbClipboard::encode(picked)));
    mime->setData(DriverDbClipboard::exactFormatName(), DriverDbClipboard::toExact(picked));
    QApplication::clipboard()->setMimeData(mime);
    // A clipboard that still holds no data after setMimeData counts as a failed copy.
    if (QApplication::clipboard()->mimeData() == nullptr)
        reportMessage(QStringLiteral("An error has occured while copying. Please try again."));
}

void CDriverDBView::cutSelected()
{
    if (CBusyState::isBusy())
        return;
    // Copy runs before delete on the same selection, so the cut cards are on the clipboard before
    // they leave the list.
    copySelected();
    deleteSelected();
}

void CDriverDBView::paste()
{
    CDriverDBDoc* d = doc();
    if (!d || CBusyState::isBusy())
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // The block format must be present even when the exact form is what gets used.
    if (!mime || !mime->hasFormat(DriverDbClipboard::formatName()))
        return;
    QList<CDriverCard> incoming = DriverDbClipboard::fromExact(mime->data(DriverDbClipboard::exactFormatName()));
    // The block form is decoded only when the exact form is missing or yields no cards.
    if (incoming.isEmpty())
        incoming = DriverDbClipboard::decode(DriverDbClipboard::fromBlock(mime->data(DriverDbClipboard::formatName())));
    const int at = currentRow();
    if (incoming.isEmpty() || at < 0)
        return;
    // The callback answers each conflict the database reports with the user's Yes or No; the
    // returned duplicate count is reported once, after the paste.
    const int duplicates = d->database().paste(incoming, at, [](const CDriverCard& added, const CDriverCard& previous) {
        return reportMessage(
                   CDriverDatabase::conflictQuestion(added, previous), QString(), MsgButtons::YesNo, MsgIcon::Question)
            == IDYES;
    });
    if (duplicates > 0)
        reportMessage(CDriverDatabase::duplicatesNote(duplicates));
    d->setModifiedFlag(true);
    d->updateAllViews();
}

void CDriverDBView::showFind()
{
    // The find dialog is made once and reused; m_find is a QPointer, so if the dialog is destroyed
    // it reads null and the next call makes a new one.
    if (!m_find) {
        m_find = new CFindDialog(this);
        connect(m_find, &CFindDialog::findRequest, this, &CDriverDBView::onFindRequest);
    }
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void CDriverDBView::onFindRequest(int request, CFindDialog* dialog)
{
    CDriverDBDoc* d = doc();
    // A Constructed request only announces the dialog, so no search runs.
    if (!d || request == CFindDialog::Constructed)
        return;
    const bool forward = dialog->direction() == CFindDialog::Forward;
    const int count = d->database().count();
    const int first = forward ? 0 : count - 1;
    int start = first;
    if (request == CFindDialog::FindFromCursor) {
        // Without a focused card the search starts at the end it would start from.
        const int row = currentRow();
        // With 10 cards, a cursor on row 4 starts at 4, so the focused card is searched too; on
        // the new-card row 10, a backward search starts at 9 and a forward one at 0.
        start = row >= 0 && row < count ? row : (row == count && !forward ? count - 1 : first);
    } else if (request == CFindDialog::FindNext) {
        // Find Next starts one card past the last match in the search direction: forward after a
        // hit on 4 it starts at 5; with no earlier match it starts from the first end.
        start = m_lastMatch >= 0 ? m_lastMatch + (forward ? 1 : -1) : first;
    }
    const int found = d->database().find(dialog->findText(), dialog->ignoreCase(), start, forward);
    if (found < 0) {
        reportMessage(QStringLiteral("Text Not Found"));
        return;
    }
    // Remembered so the next Find Next continues from this card.
    m_lastMatch = found;
    clearSelection();
    setCurrentCell(found, 0);
    selectRow(found);
    scrollToItem(item(found, 0));
}

QString CDriverDBView::positionText() const
{
    const CDriverDBDoc* d = doc();
    return CDriverDatabase::positionText(currentRow(), d ? d->database().count() : 0);
}

bool CDriverDBView::printTo(QPrinter& printer)
{
    CDriverDBDoc* d = doc();
    return d && DriverDbPrint::print(printer, d->title(), d->database().cards());
}

void CDriverDBView::print(bool direct)
{
    if (CBusyState::isBusy())
        return;
    // The printer is set up with its high-resolution mode, the resolution at which DriverDbPrint
    // measures its character cell.
    QPrinter printer(QPrinter::HighResolution);
    if (CDriverDBDoc* d = doc())
        printer.setDocName(d->title());
    if (!direct) {
        QPrintDialog dialog(&printer, this);
        // Page ranges are not offered, so every page is always printed.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // printTo fails when there is no document or the painter cannot begin on the printer.
    if (!printTo(printer))
        reportMessage(QStringLiteral("The printer could not be started."), QString(), MsgButtons::Ok, MsgIcon::Warning);
}

bool CDriverDBView::updateCommand(CCmdUI& ui)
{
    const bool idle = !CBusyState::isBusy();
    switch (ui.id) {
    case ID_EDIT_CLEAR: {
        const int count = doc() ? doc()->database().count() : 0;
        // Delete is enabled only on a real card, never on the new-card row.
        ui.enable(idle && currentRow() >= 0 && currentRow() < count);
        // Whenever this state is polled, the status bar's position pane is refreshed as well.
        if (CMainFrame* frame = CMainFrame::instance())
            frame->setStatusText(positionText(), CMainFrame::PaneState);
        return true;
    }
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        // Any selection enables copy and cut, even one holding only the new-card row, which copies
        // nothing.
        ui.enable(idle && selectionModel()->hasSelection());
        return true;
    case ID_EDIT_PASTE:
    case ID_EDIT_FIND:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        ui.enable(idle);
        return true;
    default:
        // Returning false leaves the command to other handlers.
        return false;
    }
}

bool CDriverDBView::onCommand(int id)
{
    switch (id) {
    case ID_EDIT_CLEAR:
        deleteSelected();
        return true;
    case ID_EDIT_COPY:
        copySelected();
        return true;
    case ID_EDIT_CUT:
        cutSelected();
        return true;
    case ID_EDIT_PASTE:
        paste();
        return true;
    case ID_EDIT_FIND:
        showFind();
        return true;
    case ID_FILE_PRINT:
        print(false);
        return true;
    case ID_FILE_PRINT_DIRECT:
        print(true);
        return true;
    default:
        return false;
    }
}
