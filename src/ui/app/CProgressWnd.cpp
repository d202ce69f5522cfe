/*
 * A progress dialog for long operations. create marks the program busy, builds the text label, bar
 * and Cancel button, then sizes and centres the dialog over its owner. destroyWindow, which the
 * destructor also calls, hides it and clears the busy state. While the operation runs it feeds
 * setText, setRange and setPos, and calls pump now and then. pump processes pending events with an
 * application-wide filter: Escape becomes a cancel, and with restricted input, close, quit and
 * wheel events aimed at other windows are eaten. The Cancel button, Escape and the caption's close
 * button only set the cancel flag, and the window never closes itself.
 */
#include "ui/app/CProgressWnd.h"

#include "ui/app/CBusyState.h"
#include "ui/app/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kTextLines = 4;
constexpr int kMargin = 10;
// setText keeps at most this many characters.
constexpr int kMaxText = 511;
} // namespace

CProgressWnd::CProgressWnd()
    : QWidget(nullptr, Qt::Dialog)
{
}

CProgressWnd::CProgressWnd(QWidget* parent, const QString& title, bool smooth)
    : CProgressWnd()
{
    create(parent, title, smooth);
}

CProgressWnd::~CProgressWnd() { destroyWindow(); }

bool CProgressWnd::create(QWidget* parent, const QString& title, bool smooth)
{
    // A second create neither rebuilds the dialog nor takes the busy state again, so busy is set
    // once per create and destroyWindow pair.
    if (m_created)
        return true;
    CBusyState::instance().setBusy(true);
    m_created = true;

    // Without a given parent the main frame owns the dialog. If that does not exist yet, the
    // dialog is centred on the primary screen.
    if (!parent)
        parent = CMainFrame::instance();
    setParent(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("progressWnd"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setCursor(Qt::BusyCursor);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    m_title = title.isEmpty() ? QStringLiteral("Progress") : title;
    setWindowTitle(m_title);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("progressText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setMinimumHeight(fontMetrics().lineSpacing() * kTextLines);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(!smooth);
    // A range stored by setRange before create is applied here.
    m_bar->setRange(m_lower, m_upper);
    m_bar->setValue(m_pos);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("progressCancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_cancelled = true; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_text, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(kMargin);
    row->addWidget(m_bar, 1);
    row->addWidget(m_cancelButton);
    layout->addLayout(row);

    // 390 by 130 dialog units with the message font.
    const QFontMetrics fm(font());
    // Example: an average character width of 7 and a height of 16 give 390*7/4 = 682 by 130*16/8 =
    // 260 pixels, though never shorter than the layout needs. qMax(1, …) keeps the base units from
    // being zero.
    const int baseX = qMax(1, fm.averageCharWidth());
    const int baseY = qMax(1, fm.height());
    resize(390 * baseX / 4, qMax(130 * baseY / 8, sizeHint().height()));

    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    m_cancelButton->setFocus();
    return true;
}

void CProgressWnd::setText(const QString& text)
{
    if (!m_created)
        return;
    m_text->setText(text.left(kMaxText));
}

QString CProgressWnd::text() const { return m_text ? m_text->text() : QString(); }

void CProgressWnd::setRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    if (!m_created)
        return;
    m_bar->setRange(lower, upper);
    // An empty span such as 0..0 hides the bar for an operation without a count, and isBarShown
    // then reports false.
    m_bar->setVisible(lower != upper);
}

bool CProgressWnd::isBarShown() const { return m_bar && !m_bar->isHidden(); }

int CProgressWnd::setPos(int pos)
{
    const int previous = m_pos;
    if (!m_created)
        return previous;
    m_pos = pos;
    // The share of the span, deliberately not offset by the lower bound.
    unsigned percent = 0;
    // Example: with a range of 0..200, position 50 gives 25%. With 100..200, position 150 gives
    // 150*100/100 = 150%. An empty or reversed range gives 0%. The caption is rewritten only when
    // the percentage changes.
    if (m_lower < m_upper)
        percent = unsigned(pos) * 100u / unsigned(m_upper - m_lower);
    if (int(percent) != m_percent) {
        m_percent = int(percent);
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_title).arg(m_percent));
    }
    m_bar->setValue(pos);
    return previous;
}

void CProgressWnd::pump(bool cancelOnEscape, bool restrictInput)
{
    // Guards against nested pumps from within the events being processed. Once cancelled, pump
    // does nothing more.
    if (!m_created || m_cancelled || m_pumping)
        return;
    m_pumping = true;
    m_cancelOnEscape = cancelOnEscape;
    m_restrictInput = restrictInput;
    // The filter is installed only for the length of this event loop, so it sees every event
    // processed here and none afterwards.
    qApp->installEventFilter(this);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    // Events processed during the pump may have moved the focus, so it goes back to Cancel.
    if (restrictInput && m_cancelButton && isVisible())
        m_cancelButton->setFocus();
    m_pumping = false;
}

bool CProgressWnd::isOwnWidget(QObject* object) const
{
    // Walks up the parents until it reaches this dialog or another top-level window, so only
    // widgets inside the dialog count as its own.
    for (QObject* o = object; o; o = o->parent()) {
        if (o == this)
            return true;
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            return false;
    }
    return false;
}

bool CProgressWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_pumping)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // The ShortcutOverride is eaten too, so no shortcut elsewhere takes the Escape. Only the
        // KeyPress sets the cancel flag.
        if (m_cancelOnEscape && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress)
                m_cancelled = true;
            return true;
        }
        break;
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::Wheel:
        // A long operation must not lose the windows it is working on. An eaten close
        // must also be refused, or the widget still counts it as accepted and goes.
        if (m_restrictInput && !isOwnWidget(watched)) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void CProgressWnd::keyPressEvent(QKeyEvent* event)
{
    // Escape pressed while the dialog has the focus also cancels outside a pump.
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void CProgressWnd::closeEvent(QCloseEvent* event)
{
    // The caption's close button asks the operation to stop; the operation closes the window.
    m_cancelled = true;
    event->ignore();
}

void CProgressWnd::reset()
{
    if (!m_created)
        return;
    // reset clears and hides the dialog, but it stays created and the program stays busy until
    // destroyWindow.
    m_text->clear();
    m_pos = 0;
    m_bar->setValue(0);
    m_cancelled = false;
    hide();
}

void CProgressWnd::destroyWindow()
{
    if (!m_created)
        return;
    m_created = false;
    // Covers a window destroyed while its pump is still running.
    if (m_pumping)
        qApp->removeEventFilter(this);
    hide();
    // Ends the busy state taken in create.
    CBusyState::instance().setBusy(false);
}
