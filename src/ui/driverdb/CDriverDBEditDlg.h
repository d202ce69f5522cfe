#pragma once

#include "core/driverdb/CDriverCard.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Edit Database Record": one card's raw data, PIN and three fields. OK checks the
// record and keeps the dialog open, with what was typed, until it passes.
class CDriverDBEditDlg : public QDialog {
    Q_OBJECT

public:
    explicit CDriverDBEditDlg(QWidget* parent = nullptr);

    // Fills the fields from a card (the PIN shown as four digits).
    void setCard(const CDriverCard& card);
    // Raw data, the PIN as four digits and the fields; the card number is left to the caller.
    CDriverCard card() const;

    QLineEdit* cardDataEdit() const { return m_cardData; }
    QLineEdit* pinEdit() const { return m_pin; }
    QLineEdit* fieldEdit(int index) const { return m_fields[index]; }
    QPushButton* hidButton() const { return m_hid; }

    void accept() override;

private:
    void encodeHid();

    QLineEdit* m_cardData;
    QLineEdit* m_pin;
    QLineEdit* m_fields[3];
    QPushButton* m_hid;
};
