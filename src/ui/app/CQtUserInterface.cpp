/*
 * Answers the core's user-interface requests with Qt dialogs and widgets. Every dialog is parented
 * through owner(), which uses the explicit parent widget if one was set and otherwise the main
 * frame. Message boxes translate the core's button and icon enums into Qt values and map the
 * pressed button back to the core's ID codes. Progress hands out an adapter that owns a
 * CProgressWnd, so the busy state lasts exactly as long as the returned pointer. Status text goes
 * to the installed sink, or else to the main frame's main pane.
 */
#include "ui/app/CQtUserInterface.h"

#include "ui/app/CMainFrame.h"
#include "ui/app/CProgressWnd.h"
#include "ui/editing/CStringArrayDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// The core's progress goes to a progress window, which makes the program busy while it lives.
class CProgressWndAdapter : public CProgress {
public:
    // The window is created and shown here and destroyed with the adapter, so the caller ends the
    // progress by releasing the unique_ptr.
    CProgressWndAdapter(QWidget* parent, const QString& title)
        : m_wnd(parent, title)
    {
    }
    void setText(const QString& text) override { m_wnd.setText(text); }
    void setRange(int lower, int upper, int step) override { m_wnd.setRange(lower, upper, step); }
    void setPos(int pos) override { m_wnd.setPos(pos); }
    int pos() const override { return m_wnd.pos(); }
    // A false result means the user has cancelled, and the core's loop is expected to stop.
    bool pump() override
    {
        m_wnd.pump();
        return !m_wnd.cancelled();
    }
    bool cancelled() const override { return m_wnd.cancelled(); }

private:
    CProgressWnd m_wnd;
};

QMessageBox::StandardButtons toButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum, which gets a plain OK box.
    return QMessageBox::Ok;
}

int toAnswer(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Any other result, such as NoButton, counts as a cancel.
    default:
        return IDCANCEL;
    }
}

QMessageBox::Icon toIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

CQtUserInterface::CQtUserInterface(QWidget* parent)
    : m_parent(parent)
{
}

QWidget* CQtUserInterface::owner() const
{
    if (m_parent)
        return m_parent;
    return CMainFrame::instance();
}

int CQtUserInterface::message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    // An empty caption falls back to a fixed program title.
    QMessageBox box(
        toIcon(icon), caption.isEmpty() ? QStringLiteral("Brivane") : caption, text, toButtons(buttons), owner());
    return toAnswer(box.exec());
}

std::unique_ptr<CProgress> CQtUserInterface::beginProgress(const QString& title)
{
    return std::make_unique<CProgressWndAdapter>(owner(), title);
}

int CQtUserInterface::chooseEntry(const QString& title, const QStringList& entries)
{
    // The list dialog gets no title from the caller.
    Q_UNUSED(title);
    CStringArrayDialog dlg(entries, owner());
    // A rejected dialog yields -1, never a valid index.
    return dlg.exec() == QDialog::Accepted ? dlg.selectedIndex() : -1;
}

QString CQtUserInterface::openFileName(const QString& title, const QString& filter)
{
    // QFileDialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(owner(), title, QString(), filter);
}

QString CQtUserInterface::saveFileName(const QString& title, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(owner(), title, suggested, filter);
}

void CQtUserInterface::setStatusText(const QString& text)
{
    // An installed sink takes precedence; with neither a sink nor a main frame, the text is
    // dropped.
    if (m_status)
        m_status(text);
    else if (CMainFrame* frame = CMainFrame::instance())
        frame->setStatusText(text, CMainFrame::PaneMain);
}

void CQtUserInterface::pumpEvents() { QCoreApplication::processEvents(); }
