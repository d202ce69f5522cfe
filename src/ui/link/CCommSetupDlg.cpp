/*
 * Edits the baud rate and data/parity of one serial port with two combo boxes filled from
 * CCommSetup's texts. line() merges the two selections into the stored line through
 * CCommSetup::apply(). install() registers a runner with CCommSetup so that core code can open
 * this dialog without depending on the UI.
 */
#include "ui/link/CCommSetupDlg.h"

#include "core/link/CCommSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPointer>

// The combos are created in the initializer list, in the order the header declares the members.
CCommSetupDlg::CCommSetupDlg(int comNumber, const SerialLineSettings& line, QWidget* parent)
    : QDialog(parent)
    , m_line(line)
    , m_baud(new QComboBox(this))
    , m_dataParity(new QComboBox(this))
{
    setObjectName(QStringLiteral("CCommSetupDlg"));
    setWindowTitle(CCommSetup::caption(comNumber));
    m_baud->setObjectName(QStringLiteral("baudRate"));
    m_dataParity->setObjectName(QStringLiteral("dataParity"));
    m_baud->addItems(CCommSetup::baudTexts());
    m_dataParity->addItems(CCommSetup::dataParityTexts());
    // CCommSetup maps the stored values to combo rows, in the same order as the texts added above.
    m_baud->setCurrentIndex(CCommSetup::baudIndex(line.baud));
    m_dataParity->setCurrentIndex(CCommSetup::dataParityIndex(line));

    auto* form = new QFormLayout(this);
    form->addRow(tr("Baud Rate:"), m_baud);
    form->addRow(tr("Data/Parity:"), m_dataParity);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SerialLineSettings CCommSetupDlg::line() const
{
    return CCommSetup::apply(m_baud->currentIndex(), m_dataParity->currentIndex(), m_line);
}

void CCommSetupDlg::install(QWidget* parent)
{
    // The runner outlives this call, so a QPointer is captured. If the parent is deleted, later
    // dialogs open without a parent.
    QPointer<QWidget> owner(parent);
    CCommSetup::setDialogRunner([owner](int comNumber, SerialLineSettings& line) {
        CCommSetupDlg dialog(comNumber, line, owner.data());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The caller's line changes only on OK, and a cancel returns false with the line
        // untouched.
        line = dialog.line();
        return true;
    });
}
