#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

// "HID Card Data Encoding": a card's facility code and number, from which the
// 26-bit card data is built.
class CHIDFormatDlg : public QDialog {
    Q_OBJECT

public:
    explicit CHIDFormatDlg(const QString& cardData, QWidget* parent = nullptr);

    // The nine digits made on OK.
    const QString& cardData() const { return m_cardData; }

    QLineEdit* extendedEdit() const { return m_extended; }
    QLineEdit* facilityEdit() const { return m_facility; }
    QLineEdit* cardNumberEdit() const { return m_cardNumber; }

    void accept() override;

private:
    void showExtended();

    QString m_cardData;
    QLineEdit* m_extended;
    QLineEdit* m_facility;
    QLineEdit* m_cardNumber;
    QRadioButton* m_bits26;
    QRadioButton* m_bits37;
};
