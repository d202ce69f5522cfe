#include "ui/terminal/CEmulatorView.h"

#include "ui/app/AppIcons.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/terminal/CEmulatorBackend.h"
#include "ui/terminal/EmulatorCommands.h"

#include "core/config/CBrivaneDoc.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Undo of the edit controls; only the terminal offers it.
constexpr int kEditUndo = 0xE12B;

int g_viewCount = 0;

CEmulatorView::BackendFactory& backendFactory()
{
    static CEmulatorView::BackendFactory factory;
    return factory;
}

std::unique_ptr<CEmulatorBackend> makeDefaultBackend(CEmulatorView& view);

QString toPane(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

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
        m_commandLine->setFixedHeight(fm.height() + frame + margins);
        m_commandLine->setMinimumWidth(20 * fm.averageCharWidth());
    }

    m_arms = new QComboBox(this);
    m_arms->setObjectName(QStringLiteral("armSelector"));
    m_arms->setEditable(false);
    m_arms->setFixedWidth(qMax(m_arms->fontMetrics().horizontalAdvance(QStringLiteral("Arm 8")) * 2 + 40, 140));
    m_arms->setToolTip(QStringLiteral("The arm typed commands go to"));

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("outputPane"));
    m_output->setReadOnly(true);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_output->setUndoRedoEnabled(false);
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
    setFocusProxy(m_commandLine);

    for (QWidget* w : {static_cast<QWidget*>(m_commandLine), static_cast<QWidget*>(m_arms), static_cast<QWidget*>(m_output)})
        w->installEventFilter(this);
    // The edit boxes take key presses in their viewports' place.
    connect(m_commandLine, &QPlainTextEdit::textChanged, this, &CEmulatorView::onCommandLineChanged);

    const BackendFactory& factory = backendFactory();
    m_backend = factory ? factory(*this) : makeDefaultBackend(*this);
    if (m_backend) {
        connect(m_backend.get(), &CEmulatorBackend::linePrinted, this, &CEmulatorView::appendOutput);
        connect(m_backend.get(), &CEmulatorBackend::outputReset, this, &CEmulatorView::reloadOutput);
        connect(m_backend.get(), &CEmulatorBackend::armChanged, this, &CEmulatorView::selectArm);
        connect(m_backend.get(), &CEmulatorBackend::closeRequested, this, [this] {
            // After the line that asked has finished with this view.
            if (auto* frame = qobject_cast<CMdiChild*>(parentWidget()))
                QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        });
    }
    if (document)
        connect(document, &CDocument::titleChanged, this, &CEmulatorView::updateFrameTitle);
}

CEmulatorView::~CEmulatorView()
{
    // The backend may still print while it goes; this view no longer listens.
    if (m_backend)
        disconnect(m_backend.get(), nullptr, this, nullptr);
    m_backend.reset();
    if (--g_viewCount == 0) {
        if (CMainFrame* frame = CMainFrame::instance())
            frame->removeTerminalPanels();
    }
}

int CEmulatorView::viewCount()
{
    return g_viewCount;
}

void CEmulatorView::setBackendFactory(BackendFactory factory)
{
    backendFactory() = std::move(factory);
}

CConfigDocument* CEmulatorView::configDocument() const
{
    return qobject_cast<CConfigDocument*>(document());
}

int CEmulatorView::selectedArm() const
{
    return m_arms->currentIndex() < 0 ? 0 : m_arms->currentData().toInt();
}

void CEmulatorView::onInitialUpdate()
{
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
    setCommandLine(QString(), 0);
    m_lastCommand.clear();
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
    const int chosen = selectedArm();
    m_arms->clear();
    if (CConfigDocument* doc = configDocument()) {
        const CLinkSettings link = doc->core()->linkSettings();
        for (int arm = 1; arm <= CLinkSettings::kArms; ++arm) {
            if (link.armAddress[size_t(arm - 1)] > 0)
                m_arms->addItem(QStringLiteral("Arm %1").arg(arm), arm);
        }
    }
    const int again = m_arms->findData(chosen);
    m_arms->setCurrentIndex(again >= 0 ? again : (m_arms->count() > 0 ? 0 : -1));
}

void CEmulatorView::selectArm(int armNumber)
{
    const int index = m_arms->findData(armNumber);
    if (index >= 0)
        m_arms->setCurrentIndex(index);
}

CEmulatorView::LineChange CEmulatorView::changeOf(const QString& text)
{
    LineChange change;
    qsizetype enter = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            enter = i;
            break;
        }
    }
    if (enter < 0) {
        // The mnemonic and its blank are always capitals; the arguments keep their case.
        change.text = text.size() < 4 ? text.toUpper() : text;
        change.caret = change.text == text ? -1 : int(change.text.size());
        return change;
    }
    QString line = text;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (enter <= 1) {
        // Fewer than two characters are no command: Enter is taken back.
        change.text = line;
        change.caret = int(enter);
        return change;
    }
    change.caret = 0;
    change.execute = true;
    change.line = line;
    return change;
}

void CEmulatorView::onCommandLineChanged()
{
    if (m_changing)
        return;
    const QString text = m_commandLine->toPlainText();
    if (text != m_lastCommand) {
        const LineChange change = changeOf(text);
        if (change.execute) {
            setCommandLine(QString(), 0);
            m_lastCommand = change.line;
            if (m_backend)
                m_backend->executeLine(change.line, selectedArm());
        } else {
            if (change.caret >= 0)
                setCommandLine(change.text, change.caret);
            m_helpContext = EmulatorCommands::kDefaultHelpContext;
        }
    }
    if (CMainFrame* frame = CMainFrame::instance())
        frame->setStatusText(QStringLiteral("Brivane Ready"));
}

void CEmulatorView::setCommandLine(const QString& text, int caret)
{
    m_changing = true;
    if (m_commandLine->toPlainText() != text) {
        // Replaced through a cursor, so that Undo can take the change back.
        QTextCursor cursor(m_commandLine->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }
    QTextCursor cursor = m_commandLine->textCursor();
    cursor.setPosition(qBound(0, caret, int(m_commandLine->document()->characterCount()) - 1));
    m_commandLine->setTextCursor(cursor);
    m_changing = false;
}

void CEmulatorView::executeText(const QString& text)
{
    m_commandLine->setFocus();
    m_commandLine->setPlainText(text + QLatin1Char('\n'));
}

void CEmulatorView::chooseCommand(int id)
{
    const EmulatorCommands::Command* command = EmulatorCommands::find(id);
    if (!command)
        return;
    m_commandLine->setFocus();
    // The change handling below executes a command that goes at once.
    m_commandLine->setPlainText(EmulatorCommands::commandLineText(*command));
    m_commandLine->moveCursor(QTextCursor::End);
    m_helpContext = id - EmulatorCommands::kHelpContextOffset;
}

void CEmulatorView::recall(bool older)
{
    if (!m_backend)
        return;
    const QString entry = m_backend->recall(older);
    m_commandLine->setFocus();
    m_commandLine->setPlainText(entry);
    m_commandLine->moveCursor(QTextCursor::End);
}

void CEmulatorView::appendOutput(const QString& line)
{
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(toPane(line));
    moveOutputCaretToEnd();
}

void CEmulatorView::reloadOutput()
{
    m_output->setPlainText(m_backend ? toPane(m_backend->outputText()) : QString());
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
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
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
    if (focus == m_commandLine || focus == m_output)
        return static_cast<QPlainTextEdit*>(focus);
    return nullptr;
}

bool CEmulatorView::updateCommand(CCmdUI& ui)
{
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
        ui.enable(edit && edit->textCursor().hasSelection() && !edit->isReadOnly());
        return true;
    case ID_EDIT_PASTE: {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        ui.enable(edit && !edit->isReadOnly() && mime && mime->hasText());
        return true;
    }
    case kEditUndo:
        ui.enable(edit && !edit->isReadOnly() && edit->document()->isUndoAvailable());
        return true;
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
    case kEditUndo:
        if (edit && !edit->isReadOnly())
            edit->undo();
        return true;
    default:
        return false;
    }
}

namespace {

// Until the terminal engine is in the build: keeps the history and prints what
// was typed, so that the window can be tried.
class CPlaceholderBackend : public CEmulatorBackend
{
public:
    void executeLine(const QString& line, int) override
    {
        m_history.prepend(line);
        if (m_history.size() > 51)
            m_history.removeLast();
        m_cursor = -1;
        const QString printed = QStringLiteral("%1 %2\r\n").arg(line, -82).arg(QStringLiteral("(not executed)"));
        m_output += printed;
        emit linePrinted(printed);
    }
    QString recall(bool older) override
    {
        if (m_history.isEmpty())
            return QString();
        if (older)
            m_cursor = m_cursor < 0 ? 0 : m_cursor + 1;
        else
            m_cursor = m_cursor < 0 ? int(m_history.size()) - 1 : m_cursor - 1;
        if (m_cursor < 0 || m_cursor >= m_history.size()) {
            m_cursor = -1;
            return QString();
        }
        return m_history.at(m_cursor);
    }
    QString outputText() const override { return m_output; }
    bool isMacroRunning() const override { return false; }
    void cancel() override {}

private:
    QStringList m_history;
    int m_cursor = -1;
    QString m_output;
};

std::unique_ptr<CEmulatorBackend> makeDefaultBackend(CEmulatorView&)
{
    return std::make_unique<CPlaceholderBackend>();
}

} // namespace
