/*
 * Offers the file kinds that can be fetched as one radio button each. The report row carries a
 * combo box choosing which report file. Button ids are positions in kChoices. kind() maps the
 * checked id back through that table and, for the report row, adds the combo index to
 * ReportBatch1. setKind() does the reverse.
 */
#include "ui/filetransfer/CFileDownloadDlg.h"

#include "core/filetransfer/TransferKinds.h"
#include "core/report/ReportDeviceFile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace TransferKinds;

namespace {

// Marks the report row, whose kind comes from the combo box rather than the table.
constexpr int kReportChoice = -1;

struct Choice {
    const char* label;
    int kind;
};
// The order here sets the button ids and the order choices() returns.
const Choice kChoices[] = {
    { "Transaction Log", TransactionLog },
    { "Event Log", EventLog },
    { "Audit Trail Log", AuditLog },
    { "Equations File", Equation },
    { "Report Files", kReportChoice },
    { "Driver Database File", DriverDb },
    { "Translation File", Translation },
};

} // namespace

CFileDownloadDlg::CFileDownloadDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fileDownload"));
    setWindowTitle(QStringLiteral("File Download Selection"));
    m_group = new QButtonGroup(this);
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("report"));
    // kind() maps combo index i to ReportBatch1 + i, so these texts must follow the report kinds'
    // order.
    m_report->addItems(ReportDeviceFile::choiceTexts());
    // Starts disabled. The report button's toggled signal enables it while that button is checked
    // and disables it otherwise.
    m_report->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    int index = 0;
    for (const Choice& c : kChoices) {
        auto* button = new QRadioButton(QString::fromLatin1(c.label), this);
        button->setObjectName(QStringLiteral("choice%1").arg(index));
        m_group->addButton(button, index++);
        if (c.kind == kReportChoice) {
            auto* row = new QHBoxLayout;
            row->addWidget(button);
            row->addWidget(m_report, 1);
            layout->addLayout(row);
            connect(button, &QRadioButton::toggled, m_report, &QWidget::setEnabled);
        } else {
            layout->addWidget(button);
        }
    }
    // Transaction Log starts checked, so the combo stays disabled until the report row is chosen.
    m_group->button(0)->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList CFileDownloadDlg::choices()
{
    QStringList out;
    for (const Choice& c : kChoices)
        out << QString::fromLatin1(c.label);
    return out;
}

int CFileDownloadDlg::kind() const
{
    // qBound turns a checkedId of -1 (nothing checked) into row 0.
    const int k = kChoices[qBound(0, m_group->checkedId(), int(std::size(kChoices)) - 1)].kind;
    return k == kReportChoice ? ReportBatch1 + m_report->currentIndex() : k;
}

void CFileDownloadDlg::setKind(int kind)
{
    const bool report = isReport(kind);
    for (int i = 0; i < int(std::size(kChoices)); ++i) {
        // Every report kind selects the single report row. A kind matching no row leaves the
        // selection as it was.
        if (kChoices[i].kind == kind || (report && kChoices[i].kind == kReportChoice))
            m_group->button(i)->setChecked(true);
    }
    if (report)
        m_report->setCurrentIndex(kind - ReportBatch1);
}
