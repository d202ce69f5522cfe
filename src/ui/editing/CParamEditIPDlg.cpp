/*
 * Replaces the general value area with an address entry. buildValueArea parses m_current into a
 * number, and the new address starts equal to it. exchangeIn shows both addresses as text after
 * the base has filled the labels. exchangeOut accepts only an address that parses, and stores it
 * both as a number and as text.
 */
#include "ui/editing/CParamEditIPDlg.h"

#include "core/app/CUserInterface.h"
#include "core/editing/ParamEditing.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

CParamEditIPDlg::CParamEditIPDlg(QWidget* parent)
    : CParamEditDlg(parent)
{
    setObjectName(QStringLiteral("paramEditIPDlg"));
}

void CParamEditIPDlg::buildValueArea(QFormLayout* form)
{
    m_currentAddress = ParamEditing::parseAddress(m_current);
    m_newAddress = m_currentAddress;
    // Lets up to four dot-separated fields of 0 to 255 be typed, and allows partial input such as
    // "10.0." while typing; exchangeOut checks that the address is complete.
    static const QRegularExpression octets(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$"));
    m_currentAddressEdit = new QLineEdit(this);
    m_currentAddressEdit->setObjectName(QStringLiteral("currentAddress"));
    // Disabled, so the current address can be seen but not focused or changed.
    m_currentAddressEdit->setEnabled(false);
    form->addRow(QStringLiteral("Current:"), m_currentAddressEdit);
    m_newAddressEdit = new QLineEdit(this);
    m_newAddressEdit->setObjectName(QStringLiteral("newAddress"));
    m_newAddressEdit->setValidator(new QRegularExpressionValidator(octets, m_newAddressEdit));
    form->addRow(QStringLiteral("New:"), m_newAddressEdit);
    setShowsRange(false);
}

void CParamEditIPDlg::exchangeIn()
{
    CParamEditDlg::exchangeIn();
    m_currentAddressEdit->setText(ParamEditing::addressText(m_currentAddress));
    m_newAddressEdit->setText(ParamEditing::addressText(m_newAddress));
}

bool CParamEditIPDlg::exchangeOut()
{
    bool ok = false;
    const quint32 address = ParamEditing::parseAddress(m_newAddressEdit->text(), &ok);
    if (!ok) {
        // An address with missing fields cannot be sent; the controller needs four octets.
        reportMessage(ParamEditing::addressMessage(), QString(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // The level is read only once the address parses, because the base exchangeOut is not called.
    m_securityLevel = levelBox()->currentIndex();
    m_newAddress = address;
    m_newValue = ParamEditing::addressText(address);
    return true;
}
