/*
 * Terminal view of a configuration document, made of a one-row command edit, an arm selector and a
 * read-only output pane. For a CConfigDocument it owns a host that routes PULL and PUSH to the
 * document, and a CTerminalEngine built on that host. Engine signals fill the output, pick the
 * arm, clear the command line, beep and ask the frame to close. Every edit of the command line
 * goes to the engine for review, and Enter executes the line. A count of live views decides when
 * the main frame adds or removes the terminal command panels. For other documents there is no
 * engine and the engine-driven methods return early.
 */
#include "ui/terminal/CEmulatorView.h"

#include "core/config/CBrivaneDoc.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalHost.h"
#include "ui/app/AppIcons.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/terminal/EmulatorCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Number of live views; the first one to be initialised adds the terminal panels and the last one
// destroyed removes them.
int g_viewCount = 0;

// The document's Pull All and Push All, with what they do to the windows (views
// refreshed, the error log shown), for PULL and PUSH.
class CEmulatorHost : public CDocTerminalHost {
public:
    // Keeps a reference to the configuration document, so the document must outlive the host.
    explicit CEmulatorHost(CConfigDocument& config)
        : CDocTerminalHost(*config.core())
        , m_config(config)
    {
    }
    void pullAll() override { m_config.pullAll(); }
    void pushAll() override { m_config.pushAll(); }

private:
    CConfigDocument& m_config;
};

// Starts at 16 pixels and measures the advance of 'M'. When that is over 8.25, it narrows the face
// by stretch, bounded to 50..100. With an advance of 9.6 the stretch is int(100 * 8 / 9.6) = 83.
QFont outputFont()
{
    // A character cell of 8 by 16 pixels, whichever fixed-pitch face the system has:
    // the answers start in column 84, which must fit a window 800 pixels wide.
    constexpr qreal kCellWidth = 8.0;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(16);
    const auto advance = [&font] { return QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')); };
    if (advance() > kCellWidth + 0.25)
        font.setStretch(qBound(50, int(100 * kCellWidth / advance()), 100));
    // Faces that cannot be narrowed get smaller instead.
    for (int size = 15; size >= 11 && advance() > kCellWidth + 0.25; --size) {
        // Each smaller size drops the stretch again, so a face still too wide after stretching is
        // only shrunk. At 11 pixels the loop stops whatever the width.
        font.setStretch(QFont::Unstretched);
        font.setPixelSize(size);
    }
    return font;
}

} // namespace

CEmulatorView::CEmulatorView(CDocument* document, QWidget* parent)
    : QWidget(parent)
    , CView(document)
    , m_helpContext(EmulatorCommands::kDefaultHelpContext)
{
    // Counted first, because onInitialUpdate tests for a count of 1 to decide whether to add the
    // panels.
    ++g_viewCount;
    setObjectName(QStringLiteral("emulatorView"));

    m_commandLine = new QPlainTextEdit(this);
    m_commandLine->setObjectName(QStringLiteral("commandLine"));
    m_commandLine->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_commandLine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commandLine->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commandLine->setTabChangesFocus(true);
    m_commandLine->setFont(outputFont());
    {
        const QFontMetrics fm(m_commandLine->font());
        const int frame = 2 * m_commandLine->frameWidth();
        const int margins = int(2 * m_commandLine->document()->documentMargin());
        // Exactly one text line plus frame and document margins, which with both scroll bars off
        // keeps the edit a single row.
        m_commandLine->setFixedHeight(fm.height() + frame + margins);
        m_commandLine->setMinimumWidth(20 * fm.averageCharWidth());
    }

    m_arms = new QComboBox(this);
    m_arms->setObjectName(QStringLiteral("armSelector"));
    m_arms->setEditable(false);
    // Twice the width of "Arm 8" plus 40 pixels, but never under 140.
    m_arms->setFixedWidth(qMax(m_arms->fontMetrics().horizontalAdvance(QStringLiteral("Arm 8")) * 2 + 40, 140));
    m_arms->setToolTip(QStringLiteral("The arm typed commands go to"));

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("outputPane"));
    m_output->setReadOnly(true);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_output->setUndoRedoEnabled(false);
    // Read-only but selectable, so Copy works on the output.
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    top->addWidget(m_commandLine, 1);
    top->addWidget(m_arms);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_output, 1);
    // Focusing the view lands in the command line.
    setFocusProxy(m_commandLine);

    // All three controls are filtered. Focus shows the terminal panels, Escape cancels and Up or
    // Down recall history.
    for (QWidget* w :
        { static_cast<QWidget*>(m_commandLine), static_cast<QWidget*>(m_arms), static_cast<QWidget*>(m_output) })
        w->installEventFilter(this);
    connect(m_commandLine, &QPlainTextEdit::textChanged, this, &CEmulatorView::onCommandLineChanged);

    // Only a configuration document gets a host and engine; without them every engine-using method
    // returns at once.
    if (auto* config = qobject_cast<CConfigDocument*>(document)) {
        m_host = std::make_unique<CEmulatorHost>(*config);
        m_engine = std::make_unique<CTerminalEngine>(*m_host);
        CTerminalEngine* engine = m_engine.get();
        connect(engine, &CTerminalEngine::printed, this, &CEmulatorView::appendOutput);
        connect(engine, &CTerminalEngine::outputCleared, m_output, &QPlainTextEdit::clear);
        connect(engine, &CTerminalEngine::armChanged, this, &CEmulatorView::selectArm);
        connect(engine, &CTerminalEngine::commandLineCleared, this, [this] { setCommandLine(QString(), 0); });
        connect(engine, &CTerminalEngine::beep, this, [] { QApplication::beep(); });
        connect(engine, &CTerminalEngine::closeRequested, this, [this] {
            // After the line that asked has finished with this view.
            if (auto* frame = qobject_cast<CMdiChild*>(parentWidget()))
                QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        });
        // Index -1, as after a clear, is not passed on; a real choice sends its stored arm number
        // to the engine.
        connect(m_arms, &QComboBox::currentIndexChanged, engine, [this, engine](int index) {
            if (index >= 0)
                engine->setArm(m_arms->itemData(index).toInt());
        });
    }
    if (document)
        connect(document, &CDocument::titleChanged, this, &CEmulatorView::updateFrameTitle);
}

CEmulatorView::~CEmulatorView()
{
    // The engine may still print while it goes (abandoning a macro); nobody listens.
    if (m_engine)
        disconnect(m_engine.get(), nullptr, nullptr, nullptr);
    // The engine was built on a reference to the host, so it goes first.
    m_engine.reset();
    m_host.reset();
    if (--g_viewCount == 0) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->removeTerminalPanels();
    }
}

int CEmulatorView::viewCount() { return g_viewCount; }

CConfigDocument* CEmulatorView::configDocument() const { return qobject_cast<CConfigDocument*>(document()); }

// Returns -1 when the selector has no current item, otherwise the arm number stored as the item's
// data.
int CEmulatorView::selectedArm() const { return m_arms->currentIndex() < 0 ? -1 : m_arms->currentData().toInt(); }

void CEmulatorView::onInitialUpdate()
{
    // A second initial update acts as a plain update.
    if (m_initialised) {
        onUpdate(nullptr, 0);
        return;
    }
    m_initialised = true;
    updateFrameTitle();
    if (auto* frame = qobject_cast<CMdiChild*>(parentWidget()))
        frame->setWindowIcon(AppIcons::icon(QStringLiteral("emulator")));
    fillArmSelector();
    reloadOutput();
    m_helpContext = EmulatorCommands::kDefaultHelpContext;
    // The first terminal brings the command panels; every one shows them as it opens.
    if (CMainFrame* frame = CMainFrame::instance()) {
        // A count of 1 means this is the only view, so the panels do not exist yet.
        if (g_viewCount == 1)
            frame->addTerminalPanels();
        else
            frame->showTerminalCategory();
    }
    m_output->setFont(outputFont());
    m_commandLine->setFocus();
}

void CEmulatorView::onUpdate(CView*, int)
{
    // An update clears the command line, rebuilds the arm list, scrolls the output to its end and
    // resets the help context.
    setCommandLine(QString(), 0);
    fillArmSelector();
    moveOutputCaretToEnd();
    m_helpContext = EmulatorCommands::kDefaultHelpContext;
}

void CEmulatorView::updateFrameTitle()
{
    auto* frame = qobject_cast<CMdiChild*>(parentWidget());
    if (frame && document())
        frame->setFixedTitle(QStringLiteral("Brivane Terminal Emulator - ") + document()->title());
}

void CEmulatorView::fillArmSelector()
{
    if (!m_engine)
        return;
    // Without the blocker, clear and addItem would emit currentIndexChanged and send each passing
    // arm to the engine.
    const QSignalBlocker quiet(m_arms);
    m_arms->clear();
    for (int arm : m_engine->configuredArms())
        m_arms->addItem(CTerminalEngine::armLabel(arm), arm);
    const int again = m_arms->findData(m_engine->arm());
    // Reselects the engine's arm, else the first item, else none. With arms 1 and 3 configured and
    // the engine on 2, item 0 (arm 1) shows but the engine is not told, since signals are still
    // blocked.
    m_arms->setCurrentIndex(again >= 0 ? again : (m_arms->count() > 0 ? 0 : -1));
}

void CEmulatorView::selectArm(int arm)
{
    // An arm not in the list is ignored. This change is not blocked, so the selector's signal
    // passes the same arm back to the engine.
    const int index = m_arms->findData(arm);
    if (index >= 0)
        m_arms->setCurrentIndex(index);
}

void CEmulatorView::onCommandLineChanged()
{
    // m_changing stops the re-entry caused by setCommandLine editing the text itself.
    if (m_changing || !m_engine)
        return;
    QString text = m_commandLine->toPlainText();
    // The edit box ends a line in a line feed where the engine looks for Enter's carriage return.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The engine reviews the whole text and says whether to execute, and what text and caret the
    // line should get.
    const CTerminalEngine::LineEdit edit = m_engine->reviewCommandLine(text);
    if (edit.execute) {
        setCommandLine(QString(), 0);
        // A line typed while another one runs (a DELAY) stays for another Enter.
        if (!m_engine->enterLine(edit.text, selectedArm()))
            setCommandLine(edit.text, int(edit.text.size()));
        return;
    }
    if (edit.changed)
        setCommandLine(edit.text, edit.caret);
    // Only text without a carriage return resets the help context. chooseCommand sets its own
    // context after this runs, so a chosen command keeps it.
    if (!text.contains(QLatin1Char('\r')))
        m_helpContext = EmulatorCommands::kDefaultHelpContext;
}

void CEmulatorView::setCommandLine(const QString& text, int caret)
{
    m_changing = true;
    // Equal text is left alone, so no empty change lands on the undo stack.
    if (m_commandLine->toPlainText() != text) {
        // Replaced through a cursor, so that Undo can take the change back.
        QTextCursor cursor(m_commandLine->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }
    if (caret >= 0) {
        QTextCursor cursor = m_commandLine->textCursor();
        // characterCount includes the closing paragraph separator, so the bound is the text
        // length: for "ab" the caret is at most 2. A negative caret leaves the cursor where it is.
        cursor.setPosition(qBound(0, caret, int(m_commandLine->document()->characterCount()) - 1));
        m_commandLine->setTextCursor(cursor);
    }
    m_changing = false;
}

void CEmulatorView::executeText(const QString& text)
{
    if (!m_engine)
        return;
    m_commandLine->setFocus();
    // Runs text without touching the command line; whether the engine took it is not checked.
    m_engine->enterLine(text, selectedArm());
}

void CEmulatorView::chooseCommand(int id)
{
    const EmulatorCommands::Command* command = EmulatorCommands::find(id);
    if (!command)
        return;
    m_commandLine->setFocus();
    // The change handling executes a command that goes at once.
    m_commandLine->setPlainText(EmulatorCommands::commandLineText(*command));
    m_commandLine->moveCursor(QTextCursor::End);
    // The help context is the command id less the fixed offset.
    m_helpContext = id - EmulatorCommands::kHelpContextOffset;
}

void CEmulatorView::recall(bool older)
{
    if (!m_engine)
        return;
    // An empty entry at either end of the history empties the command line.
    const QString entry = older ? m_engine->recallOlder() : m_engine->recallNewer();
    m_commandLine->setFocus();
    m_commandLine->setPlainText(entry);
    m_commandLine->moveCursor(QTextCursor::End);
}

void CEmulatorView::appendOutput(const QString& line, int removed)
{
    QTextDocument* doc = m_output->document();
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.insertText(line);
    if (removed > 0) {
        // The engine keeps the output short; the pane drops the same beginning.
        QTextCursor cut(doc);
        // Cuts from the start up to removed characters, capped at characterCount - 1 so the cut
        // never runs past the document's end.
        cut.setPosition(qMin(removed, doc->characterCount() - 1), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    moveOutputCaretToEnd();
}

void CEmulatorView::reloadOutput()
{
    // Without an engine the pane is emptied.
    m_output->setPlainText(m_engine ? m_engine->displayText() : QString());
    moveOutputCaretToEnd();
}

void CEmulatorView::moveOutputCaretToEnd()
{
    m_output->moveCursor(QTextCursor::End);
    m_output->ensureCursorVisible();
}

bool CEmulatorView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->showTerminalCategory();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Escape cancels the engine's running work, and the key still goes on to the control.
        if (key == Qt::Key_Escape && m_engine) {
            m_engine->cancel();
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            recall(key == Qt::Key_Up);
            // The single row has nowhere to move; the other controls move as usual.
            return watched == m_commandLine;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPlainTextEdit* CEmulatorView::focusedEdit() const
{
    QWidget* focus = QApplication::focusWidget();
    // Only the two text edits count; focus on the arm selector gives nullptr.
    if (focus == m_commandLine || focus == m_output)
        return static_cast<QPlainTextEdit*>(focus);
    return nullptr;
}

bool CEmulatorView::updateCommand(CCmdUI& ui)
{
    // Every emulator command is always enabled.
    if (EmulatorCommands::find(ui.id)) {
        ui.enable();
        return true;
    }
    QPlainTextEdit* edit = focusedEdit();
    switch (ui.id) {
    case ID_EDIT_COPY:
        ui.enable(edit && edit->textCursor().hasSelection());
        return true;
    case ID_EDIT_CUT:
        // Cut, Paste and Undo also need a writable edit, so on the read-only output only Copy can
        // be enabled.
        ui.enable(edit && edit->textCursor().hasSelection() && !edit->isReadOnly());
        return true;
    case ID_EDIT_PASTE: {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        ui.enable(edit && !edit->isReadOnly() && mime && mime->hasText());
        return true;
    }
    case ID_EDIT_UNDO:
        ui.enable(edit && !edit->isReadOnly() && edit->document()->isUndoAvailable());
        return true;
    // Returning false tells the caller the id is not handled here.
    default:
        return false;
    }
}

bool CEmulatorView::onCommand(int id)
{
    if (EmulatorCommands::find(id)) {
        chooseCommand(id);
        return true;
    }
    QPlainTextEdit* edit = focusedEdit();
    switch (id) {
    case ID_EDIT_COPY:
        // Edit commands count as handled even when no edit has the focus and nothing happens.
        if (edit)
            edit->copy();
        return true;
    case ID_EDIT_CUT:
        if (edit && !edit->isReadOnly())
            edit->cut();
        return true;
    case ID_EDIT_PASTE:
        if (edit && !edit->isReadOnly())
            edit->paste();
        return true;
    case ID_EDIT_UNDO:
        if (edit && !edit->isReadOnly())
            edit->undo();
        return true;
    default:
        return false;
    }
}
