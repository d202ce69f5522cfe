/*
 * Builds a modal options dialog from a copy of the application settings, with check boxes, a
 * print-level list, two port fields and four account fields in group boxes, and reads the choices
 * back. The constructor only fills the widgets from the settings it was given. result() lays the
 * widgets' values over that copy. edit() wraps the two around exec() and writes the chosen values
 * only when the user presses OK.
 */
#include "ui/app/CGeneralSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CGeneralSettingsDlg::CGeneralSettingsDlg(const CAppSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("generalOptions"));
    setWindowTitle(QStringLiteral("Brivane General Options"));

    // Each check box gets an object name matching its setting, so it can be found by name, and
    // starts in the stored state.
    auto make = [this](const char* name, const QString& text, bool on) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        return box;
    };
    m_autoConnect = make("AutoConnect", QStringLiteral("Attempt to go online automatically when a file is opened"),
        settings.autoConnect);
    m_confirmWrites = make("ConfirmWrites",
        QStringLiteral("When online, prompt for confirmation before making changes"), settings.confirmWrites);
    m_showSecLvl
        = make("ShowSecLvl", QStringLiteral("Display security level in parameter list view"), settings.showSecLvl);
    m_suppressUnused
        = make("SuppressUnused", QStringLiteral("Suppress printing unused recipes"), settings.suppressUnused);
    m_printSecLvl = make("PrintSecLvl", QStringLiteral("Include security level on printout"), settings.printSecLvl);
    m_suppressBelow = new QComboBox(this);
    m_suppressBelow->setObjectName(QStringLiteral("SuppressBelowLvl"));
    m_suppressBelow->addItems({ QStringLiteral("Print All"), QStringLiteral("Level 2 and above"),
        QStringLiteral("Level 3 and above"), QStringLiteral("Level 4 and above"), QStringLiteral("Level 5") });
    // The list has five entries, so a stored level outside 0 to 4 is clamped to the nearest end: a
    // stored 7 shows "Level 5" (index 4), and a negative one shows "Print All".
    m_suppressBelow->setCurrentIndex(qBound(0, settings.suppressBelowLvl, 4));

    auto* defaults = new QGroupBox(QStringLiteral("Application Defaults"), this);
    auto* defaultsLayout = new QVBoxLayout(defaults);
    defaultsLayout->addWidget(m_autoConnect);
    defaultsLayout->addWidget(m_confirmWrites);

    auto* listOptions = new QGroupBox(QStringLiteral("Program Code List View Options"), this);
    auto* listLayout = new QVBoxLayout(listOptions);
    listLayout->addWidget(m_showSecLvl);

    auto* printing = new QGroupBox(QStringLiteral("Printing Options"), this);
    auto* printLayout = new QVBoxLayout(printing);
    printLayout->addWidget(m_suppressUnused);
    printLayout->addWidget(m_printSecLvl);
    auto* limitRow = new QHBoxLayout;
    auto* limitLabel = new QLabel(QStringLiteral("Limit printout of parameters to:"), this);
    limitLabel->setBuddy(m_suppressBelow);
    limitRow->addWidget(limitLabel);
    limitRow->addWidget(m_suppressBelow);
    limitRow->addStretch(1);
    printLayout->addLayout(limitRow);

    // Port fields accept 1 to 65535, so a stored 0 shows, and is saved back, as 1. The width fits
    // six digits plus 40 pixels, which keeps the field from stretching across the form.
    auto port = [this](const char* name, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(1, 65535);
        box->setValue(value);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 40);
        return box;
    };
    m_hostPort = port("HostPort", settings.hostPort);
    m_ftpPort = port("FtpPort", settings.ftpPort);
    auto* ports = new QGroupBox(QStringLiteral("Controller Network Ports"), this);
    auto* portsLayout = new QFormLayout(ports);
    portsLayout->addRow(QStringLiteral("TCP/IP &host port:"), m_hostPort);
    portsLayout->addRow(QStringLiteral("&FTP port:"), m_ftpPort);

    // secret switches the field to password echo, so the two account passwords are masked while
    // typed.
    auto text = [this](const char* name, const QString& value, bool secret) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(QLatin1String(name));
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_ftpUser = text("FtpUser", settings.ftpUser, false);
    m_ftpPassword = text("FtpPassword", settings.ftpPassword, true);
    m_oneStepUser = text("FtpOneStepUser", settings.oneStepUser, false);
    m_oneStepPassword = text("FtpOneStepPassword", settings.oneStepPassword, true);
    auto* accounts = new QGroupBox(QStringLiteral("Controller FTP Accounts"), this);
    auto* accountsLayout = new QFormLayout(accounts);
    accountsLayout->addRow(QStringLiteral("File &transfer user:"), m_ftpUser);
    accountsLayout->addRow(QStringLiteral("File transfer &password:"), m_ftpPassword);
    accountsLayout->addRow(QStringLiteral("&One-step user:"), m_oneStepUser);
    accountsLayout->addRow(QStringLiteral("One-step pass&word:"), m_oneStepPassword);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(defaults);
    layout->addWidget(listOptions);
    layout->addWidget(printing);
    layout->addWidget(ports);
    layout->addWidget(accounts);
    layout->addWidget(buttons);
}

CAppSettings CGeneralSettingsDlg::result() const
{
    // Starting from the copy keeps every setting the dialog does not show unchanged in the result.
    CAppSettings s = m_settings;
    s.autoConnect = m_autoConnect->isChecked();
    s.confirmWrites = m_confirmWrites->isChecked();
    s.showSecLvl = m_showSecLvl->isChecked();
    s.suppressUnused = m_suppressUnused->isChecked();
    s.printSecLvl = m_printSecLvl->isChecked();
    // The combo index is stored directly as the level, so the value here always lies in 0 to 4.
    s.suppressBelowLvl = m_suppressBelow->currentIndex();
    s.hostPort = m_hostPort->value();
    s.ftpPort = m_ftpPort->value();
    s.ftpUser = m_ftpUser->text();
    s.ftpPassword = m_ftpPassword->text();
    s.oneStepUser = m_oneStepUser->text();
    s.oneStepPassword = m_oneStepPassword->text();
    return s;
}

bool CGeneralSettingsDlg::edit(CAppSettings& settings, QWidget* parent, bool* showSecLvlChanged)
{
    CGeneralSettingsDlg dlg(settings, parent);
    // Cleared before the dialog runs, so a caller sees false when the user cancels.
    if (showSecLvlChanged)
        *showSecLvlChanged = false;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const CAppSettings chosen = dlg.result();
    // Compared with the settings as they were before, so only a real change of this one option
    // asks for a redraw.
    if (showSecLvlChanged)
        *showSecLvlChanged = chosen.showSecLvl != settings.showSecLvl;
    settings = chosen;
    // The three groups are written only after OK; on Cancel neither the settings nor the stored
    // values change.
    settings.saveGeneral();
    settings.savePorts();
    settings.saveFtpAccounts();
    return true;
}
