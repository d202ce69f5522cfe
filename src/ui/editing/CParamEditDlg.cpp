/*
 * Builds and runs the general parameter edit dialog, whose controls are made only when first
 * needed. exec calls prepare, which lays out the caption, the value area from the virtual
 * buildValueArea, the security level list, an extra layout, the help and range text and the
 * buttons. prepare then calls exchangeIn to copy the caller's members into the controls. OK goes
 * through accept, which closes the dialog only when exchangeOut has stored the controls back into
 * m_newValue and m_securityLevel. Subclasses replace the value area and both exchanges.
 */
#include "ui/editing/CParamEditDlg.h"

#include "core/app/CUserInterface.h"
#include "core/editing/ParamEditing.h"
#include "core/model/CParam.h"
#include "ui/app/CParameterHelp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

CParamEditDlg::CParamEditDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("paramEditDlg"));
    setWindowTitle(QStringLiteral("Edit Program Code Data"));
}

void CParamEditDlg::prepare()
{
    // Runs only once, so a test can call it and exec can call it again without building a second
    // set of controls.
    if (m_prepared)
        return;
    m_prepared = true;
    auto* top = new QVBoxLayout(this);
    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("caption"));
    QFont bold = m_captionLabel->font();
    bold.setBold(true);
    m_captionLabel->setFont(bold);
    top->addWidget(m_captionLabel);

    auto* form = new QFormLayout;
    // The overrides read members here, so the caller must fill m_param and m_current before
    // prepare or exec; the address dialog parses m_current at this point.
    buildValueArea(form);
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("securityLevel"));
    // Five entries, so a level index runs from 0 to 4, the range that exchangeIn accepts for
    // m_securityLevel.
    for (int i = 1; i <= 5; ++i)
        m_level->addItem(QStringLiteral("Level %1").arg(i));
    form->addRow(QStringLiteral("Security Level:"), m_level);
    top->addLayout(form);

    m_extra = new QVBoxLayout;
    top->addLayout(m_extra);

    m_helpLabel = new QLabel(this);
    m_helpLabel->setObjectName(QStringLiteral("helpText"));
    m_helpLabel->setWordWrap(true);
    m_helpLabel->setMinimumWidth(360);
    top->addWidget(m_helpLabel);
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("rangeText"));
    top->addWidget(m_rangeLabel);

    auto* buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CParamEditDlg::showHelp);
    top->addWidget(buttons);
    // F1 inside the dialog asks for the same page as its Help button.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &CParamEditDlg::showHelp);

    // The controls exist only from this point, so exchangeIn cannot run any earlier.
    exchangeIn();
}

void CParamEditDlg::buildValueArea(QFormLayout* form)
{
    m_currentEdit = new QLineEdit(this);
    m_currentEdit->setObjectName(QStringLiteral("currentValue"));
    m_currentEdit->setReadOnly(true);
    // Read-only: the focus starts on what the user changes.
    m_currentEdit->setFocusPolicy(Qt::ClickFocus);
    form->addRow(QStringLiteral("Current:"), m_currentEdit);
    // A parameter with choices gets a list and no new-value edit, so exactly one of m_choice and
    // m_newEdit is set. exchangeIn and exchangeOut branch on which one it is.
    if (m_param && m_param->hasChoices()) {
        // A list of the entries takes the place of the edit.
        m_choice = new QComboBox(this);
        m_choice->setObjectName(QStringLiteral("choice"));
        m_choice->addItems(m_param->choices);
        form->addRow(QStringLiteral("New:"), m_choice);
    } else {
        m_newEdit = new QLineEdit(this);
        m_newEdit->setObjectName(QStringLiteral("newValue"));
        form->addRow(QStringLiteral("New:"), m_newEdit);
    }
}

void CParamEditDlg::exchangeIn()
{
    m_captionLabel->setText(m_caption);
    m_helpLabel->setText(m_help);
    m_rangeLabel->setText(m_range);
    m_rangeLabel->setVisible(m_showRange);
    // Any level outside 0 to 4, including -1 for none, shows no selection.
    m_level->setCurrentIndex(m_securityLevel >= 0 && m_securityLevel <= 4 ? m_securityLevel : -1);
    if (m_choice) {
        // The caller passes the current value's number as the new value.
        const int n = CParam::leadingInt(m_newValue);
        m_currentEdit->setText(m_param->choiceText(n));
        // A number outside the list leaves no entry selected; for example, 7 with five choices.
        m_choice->setCurrentIndex(n >= 0 && n < m_choice->count() ? n : -1);
        m_choice->setFocus();
    } else if (m_newEdit) {
        m_currentEdit->setText(m_current);
        m_newEdit->setText(m_newValue);
        m_newEdit->selectAll();
        m_newEdit->setFocus();
    }
}

bool CParamEditDlg::exchangeOut()
{
    m_securityLevel = m_level->currentIndex();
    if (m_choice) {
        // The chosen index is stored as text, so the second choice becomes "1", and no selection
        // gives "-1".
        m_newValue = QString::number(m_choice->currentIndex());
        return true;
    }
    if (!m_newEdit)
        return true;
    const QString text = m_newEdit->text();
    if (m_param) {
        // A validation problem keeps the dialog open with the text selected for retyping. With no
        // parameter, the text is taken as typed.
        const QString problem = ParamEditing::validate(*m_param, text);
        if (!problem.isEmpty()) {
            reportMessage(problem, QString(), MsgButtons::Ok, MsgIcon::Warning);
            m_newEdit->setFocus();
            m_newEdit->selectAll();
            return false;
        }
    }
    m_newValue = m_param ? ParamEditing::storedValue(*m_param, text) : text;
    return true;
}

void CParamEditDlg::accept()
{
    // A false exchange keeps the dialog open; m_securityLevel has already been read by that point.
    if (!exchangeOut())
        return;
    QDialog::accept();
}

int CParamEditDlg::exec()
{
    prepare();
    return QDialog::exec();
}

void CParamEditDlg::showHelp()
{
    // Without a parameter, the help is asked for with no key.
    CParameterHelp::shared().showParameter(
        m_param ? std::optional<quint32>(quint32(m_param->key())) : std::nullopt, true);
}
