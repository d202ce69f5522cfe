/*
 * Shows an equation set as a list with one row per line, in set order, and carries out the line
 * commands on both the set and the list. Each command changes the set first, then inserts, moves
 * or removes the matching row, so row n always shows line n. Each command then marks the document
 * modified. Line editing goes through CEquationDlg on a copy of the line, with a checker that
 * parses against the set. The dialog runner and the parameter browser are static, so a replacement
 * set by a test applies to every view.
 */
#include "ui/equation/CEquationView.h"

#include "core/app/CUserInterface.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationSyntax.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CParameterHelp.h"
#include "ui/app/CommandId.h"
#include "ui/equation/CEquationDocument.h"
#include "ui/equation/CEquationOptionsDlg.h"
#include "ui/equation/EquationClipboard.h"
#include "ui/equation/EquationEditing.h"
#include "ui/equation/EquationPrint.h"
#include "ui/equation/EquationRegisterBrowser.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Empty unless a test sets one; then it runs every line dialog in place of exec().
CEquationView::DialogRunner g_runner;
CEquationDlg::Browser g_browser;

const QString kLimitMessage = QStringLiteral("Cannot add any more equation lines... maximum reached");

QStringList typeLabels()
{
    QStringList labels;
    for (int t = 0; t < EquationSyntax::TypeCount; ++t)
        labels << EquationSyntax::typeLabel(t);
    return labels;
}

// The line's address, stored in each row's user data.
quintptr keyOf(const CEquation* line) { return reinterpret_cast<quintptr>(line); }

} // namespace

void CEquationView::setDialogRunner(DialogRunner runner) { g_runner = std::move(runner); }

void CEquationView::setBrowser(CEquationDlg::Browser browser) { g_browser = std::move(browser); }

CEquationView::CEquationView(CEquationDocument* document, QWidget* parent)
    : QTreeWidget(parent)
    , CView(document)
{
    setObjectName(QStringLiteral("equationView"));
    setColumnCount(1);
    setHeaderLabels({ QString() });
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // A wide first column so long lines show in full instead of being cut at the view's edge.
    setColumnWidth(0, 1500);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    QFont listFont(QStringLiteral("System"));
    listFont.setPixelSize(14);
    listFont.setWeight(QFont::Normal);
    setFont(listFont);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { editLine(); });
}

CEquationDocument* CEquationView::equationDocument() const { return static_cast<CEquationDocument*>(document()); }

QStringList CEquationView::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < topLevelItemCount(); ++i)
        texts << topLevelItem(i)->text(0);
    return texts;
}

int CEquationView::focusedRow() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void CEquationView::setFocusedRow(int row)
{
    // A row out of range clears the current item instead of keeping the old one.
    if (row < 0 || row >= topLevelItemCount())
        setCurrentItem(nullptr);
    else
        selectRow(row);
}

void CEquationView::onUpdate(CView*, int) { rebuild(); }

QString CEquationView::rowText(CEquation& line) const
{
    // A copy is checked, so a line that no longer parses keeps what it holds.
    CEquation copy = line;
    // A line that no longer parses shows "?" and keeps its stored display text; one that parses
    // has it refreshed.
    if (equationDocument()->set().revalidate(copy, true) != EquationSyntax::ParseOk)
        return QStringLiteral("?");
    line.displayText = copy.displayText;
    return copy.displayText;
}

void CEquationView::rebuild()
{
    if (!document())
        return;
    // Clearing the list loses the current item, so its row is taken first and restored when it
    // still exists.
    const int focused = focusedRow();
    clear();
    const CEquationDoc& set = equationDocument()->set();
    for (int i = 0; i < set.lineCount(); ++i)
        insertRow(i, set.line(i));
    if (focused >= 0 && focused < topLevelItemCount())
        setCurrentItem(topLevelItem(focused));
}

void CEquationView::insertRow(int row, CEquation* line)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, rowText(*line));
    item->setData(0, Qt::UserRole, QVariant::fromValue(keyOf(line)));
    insertTopLevelItem(row, item);
}

void CEquationView::selectRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

void CEquationView::setModified() { equationDocument()->setModifiedFlag(true); }

bool CEquationView::refuseAtLimit() const
{
    // At kMaxLines or more, warns and refuses; below that, allows.
    if (equationDocument()->set().lineCount() < EquationEditing::kMaxLines)
        return false;
    reportMessage(kLimitMessage, QString(), MsgButtons::Ok, MsgIcon::Warning);
    return true;
}

bool CEquationView::runDialog(CEquation& line, bool given)
{
    const CEquationDoc& set = equationDocument()->set();
    // The checker writes each check's result into work, so work ends as the last check left it,
    // and that is what an accepted dialog puts into line.
    CEquation work = line;
    auto checker = [&set, &work](const CEquationDlg::Entry& e) {
        work.resultType = uint32_t(e.resultType);
        work.registerNumber = uint16_t(e.registerNumber);
        work.disabled = e.disabled ? 1 : 0;
        // A comment line has no expression: its display text is the typed text in comment form,
        // and it never reports an error.
        if (e.resultType == EquationSyntax::TypeComment) {
            work.clearExpression();
            work.displayText = EquationSyntax::commentText(e.expression);
            return CEquationDlg::Check { 0, work.displayText };
        }
        int code = set.parseLine(work, e.expression);
        // The operand limit is checked only after the parse succeeds, so a parse error is reported
        // first.
        if (code == EquationSyntax::ParseOk)
            code = EquationSyntax::checkOperandLimit(work);
        if (code != EquationSyntax::ParseOk)
            return CEquationDlg::Check { code, EquationSyntax::errorText(code) };
        work.displayText = EquationSyntax::displayText(work, EquationSyntax::References::Described);
        return CEquationDlg::Check { 0, work.displayText };
    };
    CEquationDlg dlg(typeLabels(), checker, this);
    dlg.setBrowser(g_browser ? g_browser : EquationRegisterBrowser::browse);
    dlg.setHelper([](std::optional<quint32> reference) {
        CParameterHelp::shared().showParameter(
            reference ? std::optional<quint32>((*reference >> 12) & 0xFFFF) : std::nullopt, true);
    });
    CEquationDlg::Entry entry;
    entry.resultType = int(line.resultType);
    entry.registerNumber = line.registerNumber;
    entry.disabled = line.disabled != 0;
    entry.expression = EquationSyntax::expressionText(line);
    dlg.setEntry(entry, given);
    // A runner, when set, gets the dialog already set up and returns the dialog result in its
    // place.
    const int result = g_runner ? g_runner(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return false;
    line = work;
    return true;
}

void CEquationView::insertLine()
{
    if (CBusyState::isBusy() || refuseAtLimit())
        return;
    // A new line starts as register 1 with the integer operand 0, which the dialog shows as "0".
    CEquation line;
    line.registerNumber = 1;
    line.operandKind[0] = EquationSyntax::KindInteger;
    line.operandValue[0] = 0;
    if (!runDialog(line, false))
        return;
    CEquationDoc& set = equationDocument()->set();
    // Goes after the focused row; with no focus, focusedRow is -1, so the line goes to row 0, the
    // top.
    const int row = focusedRow() + 1;
    CEquation* added = set.insertLine(row, std::make_unique<CEquation>(line));
    insertRow(row, added);
    selectRow(row);
    setModified();
}

void CEquationView::editLine()
{
    const int row = focusedRow();
    if (CBusyState::isBusy() || row < 0)
        return;
    CEquation* line = equationDocument()->set().line(row);
    if (!line)
        return;
    // Works on a copy so that a cancelled dialog leaves the stored line exactly as it was.
    CEquation copy = *line;
    if (!runDialog(copy, true))
        return;
    *line = copy;
    topLevelItem(row)->setText(0, line->displayText);
    setModified();
}

void CEquationView::deleteLine()
{
    const int row = focusedRow();
    if (CBusyState::isBusy() || row < 0)
        return;
    equationDocument()->set().removeLine(row);
    delete takeTopLevelItem(row);
    if (topLevelItemCount() > 0)
        selectRow(qMin(row, topLevelItemCount() - 1));
    setModified();
}

void CEquationView::moveLine(int step)
{
    const int row = focusedRow();
    const int other = row + step;
    if (CBusyState::isBusy() || row < 0 || other < 0 || other >= topLevelItemCount())
        return;
    // The set swaps first; when it refuses, the list is left alone so the two stay in step.
    if (!equationDocument()->set().swapLines(row, other))
        return;
    QTreeWidgetItem* item = takeTopLevelItem(row);
    insertTopLevelItem(other, item);
    selectRow(other);
    setModified();
}

void CEquationView::copyLine()
{
    const int row = focusedRow();
    if (CBusyState::isBusy() || row < 0)
        return;
    if (const CEquation* line = equationDocument()->set().line(row))
        EquationClipboard::put(*line);
}

void CEquationView::cutLine()
{
    if (CBusyState::isBusy() || focusedRow() < 0)
        return;
    // Copy comes first, while the focused line still exists.
    copyLine();
    deleteLine();
}

void CEquationView::pasteLine()
{
    if (CBusyState::isBusy())
        return;
    // Reading the clipboard does not clear it, so one copy can be pasted many times.
    const std::optional<CEquation> pasted = EquationClipboard::take();
    if (!pasted || refuseAtLimit())
        return;
    const int row = focusedRow() + 1;
    CEquation* added = equationDocument()->set().insertLine(row, std::make_unique<CEquation>(*pasted));
    insertRow(row, added);
    selectRow(row);
    setModified();
}

void CEquationView::editOptions()
{
    if (CBusyState::isBusy())
        return;
    CEquationDoc& set = equationDocument()->set();
    CEquationOptionsDlg dlg(this);
    dlg.setSetName(set.name());
    dlg.setDisableAtDownload(set.disableAtDownload());
    if (dlg.exec() != QDialog::Accepted)
        return;
    set.setName(dlg.setName());
    set.setDisableAtDownload(dlg.disableAtDownload());
    setModified();
}

bool CEquationView::printTo(QPrinter& printer)
{
    return EquationPrint::print(printer, document() ? document()->title() : QString(), rowTexts());
}

std::optional<quint32> CEquationView::selectedParameterKey() const
{
    const CEquation* line = equationDocument()->set().line(focusedRow());
    if (!line || line->isComment())
        return std::nullopt;
    // The key comes from the first slot holding a reference; a line with none, or a comment, has
    // no key.
    for (int i = 0; i < CEquation::kSlots; ++i) {
        if (line->operandKind[size_t(i)] == EquationSyntax::KindReference)
            return (quint32(line->operandValue[size_t(i)]) >> 12) & 0xFFFF;
    }
    return std::nullopt;
}

void CEquationView::print(bool direct)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document()->title());
    if (!direct) {
        QPrintDialog dialog(&printer, this);
        // Page ranges are turned off, since printing goes to EquationPrint with every row's text.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    if (!printTo(printer))
        reportMessage(QStringLiteral("The printer could not be started."), QString(), MsgButtons::Ok, MsgIcon::Warning);
}

bool CEquationView::updateCommand(CCmdUI& ui)
{
    const bool idle = !CBusyState::isBusy();
    switch (ui.id) {
    case ID_PROPERTIES:
    case ID_EDIT_CLEAR:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_MOVEUP:
    case ID_EDIT_MOVEDOWN:
        ui.enable(idle && hasFocusedRow());
        return true;
    case ID_EDIT_PASTE:
        ui.enable(idle && EquationClipboard::available());
        return true;
    case ID_INSERT:
    case ID_DOC_OPTIONS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        ui.enable(idle);
        return true;
    // Other commands are not handled here and return false.
    default:
        return false;
    }
}

bool CEquationView::onCommand(int id)
{
    switch (id) {
    case ID_INSERT:
        insertLine();
        return true;
    case ID_PROPERTIES:
        editLine();
        return true;
    case ID_EDIT_CLEAR:
        deleteLine();
        return true;
    case ID_EDIT_MOVEUP:
        moveLine(-1);
        return true;
    case ID_EDIT_MOVEDOWN:
        moveLine(1);
        return true;
    case ID_EDIT_CUT:
        cutLine();
        return true;
    case ID_EDIT_COPY:
        copyLine();
        return true;
    case ID_EDIT_PASTE:
        pasteLine();
        return true;
    case ID_DOC_OPTIONS:
        editOptions();
        return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        if (!CBusyState::isBusy())
            print(id == ID_FILE_PRINT_DIRECT);
        return true;
    default:
        return false;
    }
}

void CEquationView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        editLine();
        return;
    case Qt::Key_Period:
    case Qt::Key_Minus:
        // Would jump to a row starting with that character; the list ignores them.
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CEquationView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right-click first makes the row under the cursor current, so the menu's enabled states and
    // commands apply to that row.
    if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos())))
        setCurrentItem(item);
    struct Entry {
        int id;
        const char* text;
    };
    static const Entry entries[] = { { ID_PROPERTIES, "&Properties..." }, { ID_INSERT, "&Insert" },
        { ID_EDIT_CUT, "Cu&t" }, { ID_EDIT_COPY, "&Copy" }, { ID_EDIT_PASTE, "&Paste" }, { ID_EDIT_CLEAR, "&Delete" },
        { ID_EDIT_MOVEUP, "Move &Up" }, { ID_EDIT_MOVEDOWN, "Move Do&wn" } };
    QMenu menu(this);
    for (const Entry& e : entries) {
        QAction* action = menu.addAction(QString::fromLatin1(e.text));
        CCmdUI ui;
        ui.id = e.id;
        // Each entry is enabled by the same rule as the menu and toolbar command, taken when the
        // menu opens.
        updateCommand(ui);
        action->setEnabled(ui.enabled);
        const int id = e.id;
        connect(action, &QAction::triggered, this, [this, id] { onCommand(id); });
    }
    menu.exec(event->globalPos());
}
