/*
 * Edits the set's name and its disable-at-download option. The name is clipped to kMaxName
 * characters by the edit itself, on the way in and on the way out.
 */
#include "ui/equation/CEquationOptionsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CEquationOptionsDlg::CEquationOptionsDlg(QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_disable(new QCheckBox(QStringLiteral("Disable all initially at download"), this))
{
    setObjectName(QStringLiteral("equationOptions"));
    setWindowTitle(QStringLiteral("Equation Set Options"));
    m_name->setObjectName(QStringLiteral("setName"));
    m_name->setMaxLength(kMaxName);
    m_disable->setObjectName(QStringLiteral("disableAtDownload"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Equation Set Name:"), m_name);
    form->addRow(m_disable);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Wide enough for about twenty wide characters, so a full name mostly shows without scrolling.
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
}

// Clipping here keeps a longer stored name from being refused or cut silently by the edit's
// maximum length.
void CEquationOptionsDlg::setSetName(const QString& name) { m_name->setText(name.left(kMaxName)); }

QString CEquationOptionsDlg::setName() const { return m_name->text().left(kMaxName); }

void CEquationOptionsDlg::setDisableAtDownload(bool on) { m_disable->setChecked(on); }

bool CEquationOptionsDlg::disableAtDownload() const { return m_disable->isChecked(); }
