/*
 * Edits a translation's name and character set with a line edit and a combo filled from the
 * decoder's set names. The set travels in and out as the combo index, so an index and a set number
 * are the same value. A number that CTextDecoder rejects selects the first entry.
 */
#include "ui/translation/CTransOptionsDlg.h"

#include "core/translation/CTextDecoder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CTransOptionsDlg::CTransOptionsDlg(QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_set(new QComboBox(this))
{
    setObjectName(QStringLiteral("transOptionsDlg"));
    setWindowTitle(QStringLiteral("Translation Options"));
    m_name->setObjectName(QStringLiteral("translationName"));
    m_set->setObjectName(QStringLiteral("characterSet"));
    // The order of these names fixes which index stands for which set.
    m_set->addItems(CTextDecoder::characterSetNames());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Translation Name:"), m_name);
    form->addRow(QStringLiteral("Character Set:"), m_set);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString CTransOptionsDlg::name() const { return m_name->text(); }

void CTransOptionsDlg::setName(const QString& name) { m_name->setText(name); }

int CTransOptionsDlg::characterSet() const { return m_set->currentIndex(); }

// An invalid number such as -1 falls back to index 0.
void CTransOptionsDlg::setCharacterSet(int set) { m_set->setCurrentIndex(CTextDecoder::isValidSet(set) ? set : 0); }
