/*
 * Builds and runs the record editor for one driver card: a raw card-data edit with a button that
 * opens the HID encoding dialog, a PIN edit and three free fields. setCard fills the edits, card()
 * reads them back into a new card whose HID number is derived from the raw data, and accept
 * refuses to close until DriverRecordCheck passes on the typed text. The constructor ends by
 * loading an empty card, so a dialog for a new row passes its PIN through the same storedPin step
 * as one loaded from a card.
 */
#include "ui/driverdb/CDriverDBEditDlg.h"

#include "core/app/CUserInterface.h"
#include "core/driverdb/DriverRecordCheck.h"
#include "core/driverdb/HidCardData.h"
#include "ui/driverdb/CHIDFormatDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDriverDBEditDlg::CDriverDBEditDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("driverDbEditDlg"));
    setWindowTitle(QStringLiteral("Edit Database Record"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Makes a line edit owned by the dialog and given an object name, so all five edits are built
    // alike.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_cardData = edit("cardData");
    m_hid = new QPushButton(QStringLiteral("< Enter in HID Format..."), this);
    m_hid->setObjectName(QStringLiteral("hidButton"));
    // An auto-default button becomes the default when it has focus, so Enter would open the HID
    // dialog instead of pressing OK.
    m_hid->setAutoDefault(false);
    m_pin = edit("pin");
    m_fields[0] = edit("field1");
    m_fields[1] = edit("field2");
    m_fields[2] = edit("field3");
    grid->addWidget(new QLabel(QStringLiteral("Raw Card Data:"), this), 0, 0);
    grid->addWidget(m_cardData, 0, 1);
    grid->addWidget(m_hid, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("PIN #:"), this), 1, 0);
    grid->addWidget(m_pin, 1, 1);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Field %1:").arg(i + 1), this), 2 + i, 0);
        // The three fields span columns 1 and 2, as wide as the raw data and the HID button
        // together.
        grid->addWidget(m_fields[i], 2 + i, 1, 1, 2);
    }
    grid->setColumnMinimumWidth(1, 240);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_hid, &QPushButton::clicked, this, &CDriverDBEditDlg::encodeHid);
    setCard(CDriverCard {});
}

void CDriverDBEditDlg::setCard(const CDriverCard& card)
{
    m_cardData->setText(card.idNumber);
    // storedPin is applied on the way in here and on the way out in card(), so the shown PIN and
    // the stored PIN take the same form.
    m_pin->setText(DriverRecordCheck::storedPin(card.pin));
    m_fields[0]->setText(card.field1);
    m_fields[1]->setText(card.field2);
    m_fields[2]->setText(card.field3);
}

CDriverCard CDriverDBEditDlg::card() const
{
    CDriverCard c;
    c.idNumber = m_cardData->text();
    c.pin = DriverRecordCheck::storedPin(m_pin->text());
    c.field1 = m_fields[0]->text();
    c.field2 = m_fields[1]->text();
    c.field3 = m_fields[2]->text();
    // The HID number is always recomputed from the raw data and never typed, so it cannot disagree
    // with idNumber.
    c.hidNum = HidCardData::cardNumberText(c.idNumber);
    return c;
}

void CDriverDBEditDlg::accept()
{
    // The check runs on the texts as typed, not on card(), so the PIN is judged before storedPin
    // rewrites it.
    const DriverRecordCheck::Result r = DriverRecordCheck::check(
        m_cardData->text(), m_pin->text(), m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text());
    if (!r.ok()) {
        reportMessage(r.message, QString(), MsgButtons::Ok, MsgIcon::Warning);
        // Any failure other than card data or PIN puts the focus on the first field.
        QLineEdit* focus = r.failure == DriverRecordCheck::Failure::CardData ? m_cardData
            : r.failure == DriverRecordCheck::Failure::Pin                   ? m_pin
                                                                             : m_fields[0];
        focus->setFocus();
        // Returning without QDialog::accept keeps the dialog open with everything typed still in
        // place.
        return;
    }
    QDialog::accept();
}

void CDriverDBEditDlg::encodeHid()
{
    // An empty raw field is replaced by HidCardData::emptyCardData, so the HID dialog always has
    // data to decode.
    const QString current = m_cardData->text().isEmpty() ? HidCardData::emptyCardData() : m_cardData->text();
    CHIDFormatDlg dlg(current, this);
    // Cancel leaves the raw data untouched; OK replaces it with the data the HID dialog encoded.
    if (dlg.exec() == QDialog::Accepted)
        m_cardData->setText(dlg.cardData());
}
