/*
 * Shows a small status window with a fixed caption and a line that reads "Connecting...",
 * "Disconnecting..." or nothing, set through setMode().
 */
#include "ui/filetransfer/CFTPConnectionDlg.h"

#include <QLabel>
#include <QVBoxLayout>

CFTPConnectionDlg::CFTPConnectionDlg(QWidget* parent, int mode)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ftpConnection"));
    setWindowTitle(QStringLiteral("Brivane File Transfer Connection"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("File transfer connection status:"), this));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // Twice the width of the longer status text, so changing the text does not resize the window.
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QStringLiteral("Disconnecting...")) * 2);
    layout->addWidget(m_status);
    setMode(mode);
}

void CFTPConnectionDlg::setMode(int mode)
{
    // Any mode other than Connecting or Disconnecting, None included, blanks the label.
    m_status->setText(mode == Connecting ? QStringLiteral("Connecting...")
            : mode == Disconnecting      ? QStringLiteral("Disconnecting...")
                                         : QString());
}

QString CFTPConnectionDlg::statusText() const { return m_status->text(); }
