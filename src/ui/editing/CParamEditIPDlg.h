#pragma once

#include "ui/editing/CParamEditDlg.h"

// The edit dialog of an IPv4 setting: the current and the new address in dotted
// form. A stored text that is no address shows as 0.0.0.0.
class CParamEditIPDlg : public CParamEditDlg {
    Q_OBJECT

public:
    explicit CParamEditIPDlg(QWidget* parent = nullptr);

    quint32 m_currentAddress = 0;
    quint32 m_newAddress = 0;

    QLineEdit* addressEdit() const { return m_newAddressEdit; }
    QLineEdit* currentAddressEdit() const { return m_currentAddressEdit; }

protected:
    void buildValueArea(QFormLayout* form) override;
    void exchangeIn() override;
    bool exchangeOut() override;

private:
    QLineEdit* m_currentAddressEdit = nullptr;
    QLineEdit* m_newAddressEdit = nullptr;
};
