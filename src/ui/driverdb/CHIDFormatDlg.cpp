/*
 * Lets the user enter an HID card's facility code and card number and builds raw card data from
 * them. The constructor decodes the data it is given to prefill both fields, and every edit of
 * either field recomputes the read-only extended code through showExtended. accept checks the
 * three numbers against HidCardData's limits, extended code first, and only then encodes facility
 * and card number into m_cardData, which cardData() returns; after Cancel it still holds the data
 * passed in.
 */
#include "ui/driverdb/CHIDFormatDlg.h"

#include "core/app/CUserInterface.h"
#include "core/driverdb/HidCardData.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The framework's range check of an integer field: a number within the bounds, or
// its message and the focus back on the field.
bool checkRange(QLineEdit* edit, int low, int high, int* value)
{
    bool ok = false;
    // Surrounding spaces are trimmed; toInt fails on empty or non-numeric text such as "12a".
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok && v >= low && v <= high) {
        *value = v;
        return true;
    }
    // A number outside the range, such as 300 for a facility of 0 to 255, gets the range message;
    // text that is no integer gets the shorter one.
    reportMessage(ok ? QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high)
                     : QStringLiteral("Please enter an integer."));
    edit->setFocus();
    // The text is selected so the next keystrokes replace it.
    edit->selectAll();
    return false;
}

} // namespace

CHIDFormatDlg::CHIDFormatDlg(const QString& cardData, QWidget* parent)
    : QDialog(parent)
    , m_cardData(cardData)
{
    setObjectName(QStringLiteral("hidFormatDlg"));
    setWindowTitle(QStringLiteral("HID Card Data Encoding"));
    auto* layout = new QVBoxLayout(this);

    // Only the 26-bit format is made; the choice stays out of sight.
    m_bits26 = new QRadioButton(QStringLiteral("26-bit (standard)"), this);
    m_bits37 = new QRadioButton(QStringLiteral("37-bit"), this);
    m_bits26->setChecked(true);
    m_bits26->hide();
    m_bits37->hide();

    auto* form = new QFormLayout;
    m_extended = new QLineEdit(this);
    m_extended->setObjectName(QStringLiteral("extendedCode"));
    // Read-only: only showExtended writes this field.
    m_extended->setReadOnly(true);
    m_facility = new QLineEdit(this);
    m_facility->setObjectName(QStringLiteral("facilityCode"));
    m_cardNumber = new QLineEdit(this);
    m_cardNumber->setObjectName(QStringLiteral("cardNumber"));
    form->addRow(QStringLiteral("Extended Code: (0-4095)"), m_extended);
    form->addRow(QStringLiteral("Facility Code: (0-255)"), m_facility);
    form->addRow(QStringLiteral("Card #: (0-65535)"), m_cardNumber);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const HidCardData::Decoded d = HidCardData::decode(cardData);
    m_facility->setText(QString::number(d.facility));
    m_cardNumber->setText(QString::number(d.cardNumber));
    // The fields are filled before textChanged is connected, so the extended code is computed once
    // here rather than once per setText.
    showExtended();
    m_facility->setFocus();
    m_facility->selectAll();
    connect(m_facility, &QLineEdit::textChanged, this, &CHIDFormatDlg::showExtended);
    connect(m_cardNumber, &QLineEdit::textChanged, this, &CHIDFormatDlg::showExtended);
}

void CHIDFormatDlg::showExtended()
{
    // toInt gives 0 for text it cannot read, so the extended code is still shown while a field
    // holds bad text; the range checks run only on OK.
    const int facility = m_facility->text().toInt();
    const int card = m_cardNumber->text().toInt();
    m_extended->setText(QString::number(HidCardData::extendedCode(facility, card)));
}

void CHIDFormatDlg::accept()
{
    int extended = 0;
    int facility = 0;
    int card = 0;
    // The read-only extended code shows what the other two give; it is checked
    // like the others all the same.
    showExtended();
    // The checks stop at the first failure, so one OK shows at most one message and focuses that
    // field.
    if (!checkRange(m_extended, 0, HidCardData::kMaxExtended, &extended)
        || !checkRange(m_facility, 0, HidCardData::kMaxFacility, &facility)
        || !checkRange(m_cardNumber, 0, HidCardData::kMaxCardNumber, &card))
        return;
    // Only the facility code and card number go into the encoded data; the extended code is
    // checked but not used.
    m_cardData = HidCardData::encode(facility, card);
    QDialog::accept();
}
