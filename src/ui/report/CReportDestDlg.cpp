/*
 * Builds a modal choice among the report slots that ReportDeviceFile defines. It makes one radio
 * button per slot, grouped so that each button's id is its slot index. ask() runs the dialog and
 * turns Cancel into -1, so callers get either a slot index or -1.
 */
#include "ui/report/CReportDestDlg.h"

#include "core/report/ReportDeviceFile.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CReportDestDlg::CReportDestDlg(QWidget* parent)
    : QDialog(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("reportDest"));
    setWindowTitle(QStringLiteral("Select Report"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < ReportDeviceFile::kChoiceCount; ++i) {
        auto* button = new QRadioButton(choiceText(i), this);
        button->setObjectName(QStringLiteral("choice%1").arg(i));
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // With the first slot checked from the start and the group exclusive, an accepted dialog
    // returns a slot index rather than -1.
    m_group->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CReportDestDlg::choice() const { return m_group->checkedId(); }

void CReportDestDlg::setChoice(int choice)
{
    // An id that has no button is ignored, and the current choice stays as it was.
    if (QAbstractButton* button = m_group->button(choice))
        button->setChecked(true);
}

QString CReportDestDlg::choiceText(int choice) { return ReportDeviceFile::choiceText(choice); }

int CReportDestDlg::ask(QWidget* parent)
{
    CReportDestDlg dlg(parent);
    // The choice is read before dlg goes out of scope, while its button group still exists.
    return dlg.exec() == QDialog::Accepted ? dlg.choice() : -1;
}
