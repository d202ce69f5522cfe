#include "CQtUserInterface.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

class CProgressDialogAdapter : public CProgress
{
public:
    CProgressDialogAdapter(QWidget* parent, const QString& title)
        : m_dialog(parent)
    {
        m_dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Progress") : title);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setRange(0, 100);
        m_dialog.show();
    }
    void setText(const QString& text) override { m_dialog.setLabelText(text); }
    void setRange(int lower, int upper, int) override { m_dialog.setRange(lower, upper); }
    void setPos(int pos) override
    {
        m_pos = pos;
        m_dialog.setValue(pos);
    }
    int pos() const override { return m_pos; }
    bool pump() override
    {
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }
    bool cancelled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    int m_pos = 0;
};

QMessageBox::StandardButtons toButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

int toAnswer(int button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

QMessageBox::Icon toIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

CQtUserInterface::CQtUserInterface(QWidget* parent)
    : m_parent(parent)
{
}

int CQtUserInterface::message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    QMessageBox box(toIcon(icon), caption.isEmpty() ? QStringLiteral("Brivane") : caption, text, toButtons(buttons), m_parent);
    return toAnswer(box.exec());
}

std::unique_ptr<CProgress> CQtUserInterface::beginProgress(const QString& title)
{
    return std::make_unique<CProgressDialogAdapter>(m_parent, title);
}

int CQtUserInterface::chooseEntry(const QString& title, const QStringList& entries)
{
    bool ok = false;
    const QString item = QInputDialog::getItem(m_parent, title, title, entries, 0, false, &ok);
    return ok ? int(entries.indexOf(item)) : -1;
}

QString CQtUserInterface::openFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, QString(), filter);
}

QString CQtUserInterface::saveFileName(const QString& title, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(m_parent, title, suggested, filter);
}

void CQtUserInterface::setStatusText(const QString& text)
{
    if (m_status)
        m_status(text);
}

void CQtUserInterface::pumpEvents()
{
    QCoreApplication::processEvents();
}
