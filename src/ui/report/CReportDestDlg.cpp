#include "ui/report/CReportDestDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct Choice {
    const char* text;
    const char* file;
};
const Choice kChoiceTable[CReportDestDlg::kChoices] = {
    { "User Configured Report 1 - Batch Detail", "BAT_RPT1.CFG" },
    { "User Configured Report 1 - Transaction Report", "TRANRPT1.CFG" },
    { "User Configured Report 2 - Batch Detail", "BAT_RPT2.CFG" },
    { "User Configured Report 2 - Transaction Report", "TRANRPT2.CFG" },
    { "Prove Report", "PROVERPT.CFG" },
};

} // namespace

CReportDestDlg::CReportDestDlg(QWidget* parent)
    : QDialog(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("reportDest"));
    setWindowTitle(QStringLiteral("Select Report"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kChoices; ++i) {
        auto* button = new QRadioButton(choiceText(i), this);
        button->setObjectName(QStringLiteral("choice%1").arg(i));
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    m_group->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CReportDestDlg::choice() const { return m_group->checkedId(); }

void CReportDestDlg::setChoice(int choice)
{
    if (QAbstractButton* button = m_group->button(choice))
        button->setChecked(true);
}

QString CReportDestDlg::choiceText(int choice)
{
    return choice >= 0 && choice < kChoices ? QString::fromLatin1(kChoiceTable[choice].text) : QString();
}

QString CReportDestDlg::deviceFileName(int choice)
{
    return choice >= 0 && choice < kChoices ? QString::fromLatin1(kChoiceTable[choice].file) : QString();
}

int CReportDestDlg::ask(QWidget* parent)
{
    CReportDestDlg dlg(parent);
    return dlg.exec() == QDialog::Accepted ? dlg.choice() : -1;
}
