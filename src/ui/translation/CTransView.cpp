/*
 * Lists a translation document's literals in two read-only columns, original and translation.
 * Double-click or Enter edits a row's translation in CTextEditDlg. fill rebuilds every row from
 * the document's CTranslation. onUpdate only rewrites changed texts while the row count still
 * matches. Edits mark the document modified and refresh all its views through changed. A modeless
 * find dialog drives TranslationSearch, and g_lastMatch keeps the last found row for every view.
 * Find, Save and Save As are refused while busy.
 */
#include "ui/translation/CTransView.h"

#include "core/app/CUserInterface.h"
#include "core/translation/CTranslation.h"
#include "core/translation/TranslationSearch.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CommandId.h"
#include "ui/editing/CFindDialog.h"
#include "ui/translation/CTextEditDlg.h"
#include "ui/translation/CTranslationDocument.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace {
// -1 until a search first succeeds; one value shared by every view.
int g_lastMatch = -1;
}

CTransView::CTransView(CTranslationDocument* document, QWidget* parent)
    : QTableWidget(parent)
    , CView(document)
{
    setObjectName(QStringLiteral("transView"));
    setColumnCount(2);
    setHorizontalHeaderLabels({ QStringLiteral("Original"), QStringLiteral("Translation") });
    setShowGrid(true);
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No in-place editing: a translation changes only through the editRow dialog.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { editRow(row); });
}

CTransView::~CTransView()
{
    if (m_find)
        delete m_find;
}

// Cast without a check, so this view must be built on a CTranslationDocument.
CTranslationDocument* CTransView::doc() const { return static_cast<CTranslationDocument*>(document()); }

CTranslation* CTransView::translation() const { return doc() ? doc()->core() : nullptr; }

const QFont& CTransView::listFont()
{
    // Built once on first call and shared by the list and the edit dialog.
    static const QFont font = [] {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(9);
        return f;
    }();
    return font;
}

int CTransView::lastMatch() { return g_lastMatch; }

void CTransView::onInitialUpdate()
{
    // Restored at the end, after a fill whose time grows with the literal count.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setFont(listFont());
    // One line of the list's font a row, as a report-style list shows it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is one text line plus 6 px; a font 15 px high gives 21 px rows.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(listFont()).height() + 6);
    setColumnWidth(0, kColumnWidth);
    setColumnWidth(1, kColumnWidth);
    fill();
    // The first row is selected only when the table has rows and nothing is selected yet.
    if (rowCount() > 0 && selectedItems().isEmpty())
        selectRow(0);
    QApplication::restoreOverrideCursor();
}

void CTransView::onUpdate(CView*, int)
{
    // Every row keeps its record: only the texts are brought up to date.
    const CTranslation* t = translation();
    if (!t)
        return;
    // A different count means literals were added or removed, so the whole table is rebuilt.
    if (rowCount() != t->count()) {
        fill();
        return;
    }
    for (int row = 0; row < rowCount(); ++row) {
        const CTranslation::Literal& literal = t->literals()[size_t(row)];
        // Only cells whose text differs are set.
        if (item(row, 0)->text() != literal.original)
            item(row, 0)->setText(literal.original);
        if (item(row, 1)->text() != literal.translation)
            item(row, 1)->setText(literal.translation);
    }
}

void CTransView::fill()
{
    const CTranslation* t = translation();
    const int rows = t ? t->count() : 0;
    // Repaints are held off while the items are created, then resumed once.
    setUpdatesEnabled(false);
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const CTranslation::Literal& literal = t->literals()[size_t(row)];
        setItem(row, 0, new QTableWidgetItem(literal.original));
        setItem(row, 1, new QTableWidgetItem(literal.translation));
    }
    setUpdatesEnabled(true);
}

void CTransView::changed()
{
    if (!doc())
        return;
    doc()->setModifiedFlag(true);
    // Every view of the document, this one included, goes through onUpdate.
    doc()->updateAllViews();
}

void CTransView::editRow(int row)
{
    CTranslation* t = translation();
    // Ignored while busy, without a translation, or for an out-of-range row such as the -1 that
    // currentRow() gives with no current cell.
    if (CBusyState::isBusy() || !t || row < 0 || row >= t->count())
        return;
    const CTranslation::Literal& literal = t->literals()[size_t(row)];
    CTextEditDlg dlg(literal.original, literal.translation, listFont(), this);
    dlg.exec();
    const QString text = dlg.text();
    // The translation and its cell are written only when the text differs.
    if (text != t->literals()[size_t(row)].translation) {
        t->setTranslation(row, text);
        item(row, 1)->setText(text);
    }
    // Opening the editor counts as a change, whatever came of it.
    changed();
}

void CTransView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter opens the editor for the current row and is not passed on to the table.
        editRow(currentRow());
        return;
    }
    QTableWidget::keyPressEvent(event);
    // A character typed in the list counts as an edit.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !CBusyState::isBusy())
        changed();
}

void CTransView::showFind()
{
    // The dialog is made once and reused; later calls only show, raise and activate it.
    if (!m_find) {
        m_find = new CFindDialog(this);
        connect(m_find, &CFindDialog::findRequest, this, [this](int request, CFindDialog* dlg) {
            // A Backward direction becomes up = true.
            onFindRequest(request, dlg->findText(), dlg->ignoreCase(), dlg->direction() == CFindDialog::Backward);
        });
    }
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void CTransView::onFindRequest(int request, const QString& text, bool ignoreCase, bool up)
{
    using namespace TranslationSearch;
    CTranslation* t = translation();
    // A closed dialog, an empty search text, busy state or a missing translation ends the request.
    if (CBusyState::isBusy() || !t || request == DialogClosed || text.isEmpty())
        return;
    // This word calls upperCaseAll on the translation instead of searching.
    if (text == serviceWord()) {
        t->upperCaseAll();
        changed();
        return;
    }
    // startRow picks the first row to examine from the request, direction, row count, current row
    // and last match.
    const int start = startRow(request, up, t->count(), currentRow(), g_lastMatch);
    const int row = TranslationSearch::find(*t, text, !ignoreCase, up, start);
    if (row < 0) {
        reportMessage(QStringLiteral("Text Not Found"));
        return;
    }
    // The match is remembered, selected, made current in the original column and scrolled into
    // view.
    g_lastMatch = row;
    selectRow(row);
    setCurrentCell(row, 0);
    scrollToItem(item(row, 0));
}

// Only Find, Save and Save As are decided here, all disabled while busy; other commands return
// false.
bool CTransView::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_EDIT_FIND:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        ui.enable(!CBusyState::isBusy());
        return true;
    default:
        return false;
    }
}

bool CTransView::onCommand(int id)
{
    // While busy these three commands are consumed as handled, so they do nothing.
    if (CBusyState::isBusy() && (id == ID_EDIT_FIND || id == ID_FILE_SAVE || id == ID_FILE_SAVE_AS))
        return true;
    switch (id) {
    case ID_EDIT_FIND:
        showFind();
        return true;
    case ID_FILE_SAVE:
        if (doc())
            doc()->fileSave();
        return true;
    case ID_FILE_SAVE_AS:
        if (doc())
            doc()->fileSaveAs();
        return true;
    default:
        return false;
    }
}
