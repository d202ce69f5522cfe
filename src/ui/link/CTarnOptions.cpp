/*
 * Edits a connection's communications settings: port, IP address, protocol, per-arm addresses and
 * controller model. The constructor copies a CLinkSettings and builds the controls from it.
 * settings() lays the controls' values back over that copy. Port Settings runs CCommSetupDlg and
 * records the confirmed serial line and a changed flag. accept() validates before closing, and the
 * static run() hands the result, flag, model and line to the connection's applyOptions().
 */
#include "ui/link/CTarnOptions.h"

#include "core/link/CCommSetup.h"
#include "core/link/CConnection.h"
#include "ui/link/CCommSetupDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

// m_model keeps the caller's model unless a model button is clicked.
CTarnOptions::CTarnOptions(const CLinkSettings& settings, int model, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_model(model)
    , m_port(new QComboBox(this))
    , m_portSettings(new QPushButton(tr("Port &Settings..."), this))
    , m_ip(new QLineEdit(this))
    , m_protocol(new QComboBox(this))
    , m_model3(new QRadioButton(tr("Tarnvik III"), this))
    , m_model4(new QRadioButton(tr("Tarnvik IV"), this))
{
    setObjectName(QStringLiteral("CTarnOptions"));
    setWindowTitle(tr("Brivane Communications Settings"));
    m_port->setObjectName(QStringLiteral("port"));
    m_portSettings->setObjectName(QStringLiteral("portSettings"));
    m_ip->setObjectName(QStringLiteral("ipAddress"));
    m_protocol->setObjectName(QStringLiteral("protocol"));

    // Each item's data is its port number, which selectedPort() reads back.
    m_entries = CCommOptions::portEntries(CCommOptions::availableComPorts(), settings.comPort);
    for (const auto& e : m_entries)
        m_port->addItem(e.text, e.port);
    m_port->setCurrentIndex(CCommOptions::entryIndex(m_entries, settings.comPort));

    static const QRegularExpression ipPattern(QStringLiteral("^(\\d{1,3}\\.){3}\\d{1,3}$"));
    m_ip->setValidator(new QRegularExpressionValidator(ipPattern, m_ip));
    m_ip->setText(settings.hostText());
    m_protocol->addItems(CCommOptions::protocolTexts());
    // Protocol 0 selects the first entry, and any other value selects the second.
    m_protocol->setCurrentIndex(settings.protocol == 0 ? 0 : 1);

    auto* form = new QFormLayout;
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port, 1);
    portRow->addWidget(m_portSettings);
    form->addRow(tr("Connect to Tarnvik via:"), portRow);
    form->addRow(tr("IP Address:"), m_ip);
    form->addRow(tr("Protocol:"), m_protocol);
    // The font list is kept hidden and unused, as the document's font text passes through.
    auto* fonts = new QListWidget(this);
    fonts->hide();

    auto* addresses = new QGroupBox(tr("Communications Addresses"), this);
    auto* addressForm = new QFormLayout(addresses);
    for (int arm = 0; arm < CLinkSettings::kArms; ++arm) {
        auto* box = new QSpinBox(addresses);
        box->setObjectName(QStringLiteral("arm%1").arg(arm + 1));
        box->setRange(0, 99);
        // Arm 1 shows comAddress and the others show armAddress. Stored values outside 0 to 99 are
        // clamped for display.
        box->setValue(qBound(0, arm == 0 ? settings.comAddress : settings.armAddress[size_t(arm)], 99));
        m_arms[size_t(arm)] = box;
        addressForm->addRow(arm == 0 ? tr("Arm 1 (Base):") : tr("Arm %1:").arg(arm + 1), box);
    }

    // Neither model is checked when the dialog opens; a click sets it.
    auto* models = new QButtonGroup(this);
    models->addButton(m_model3, 3);
    models->addButton(m_model4, 4);
    connect(models, &QButtonGroup::idClicked, this, [this](int id) { m_model = id; });
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(m_model3);
    modelRow->addWidget(m_model4);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(addresses);
    layout->addLayout(modelRow);
    layout->addWidget(buttons);

    connect(m_port, &QComboBox::currentIndexChanged, this, &CTarnOptions::updateEnabling);
    connect(m_portSettings, &QPushButton::clicked, this, &CTarnOptions::runPortSettings);
    // Called once so the controls match the initial port before any change.
    updateEnabling();
}

int CTarnOptions::selectedPort() const { return m_port->currentData().toInt(); }

void CTarnOptions::updateEnabling()
{
    // The network entry enables the IP field and disables Port Settings, and a serial port does
    // the reverse. Protocol stays enabled either way.
    const bool network = selectedPort() == CLinkSettings::kNetwork;
    m_portSettings->setEnabled(!network);
    m_ip->setEnabled(network);
    m_protocol->setEnabled(true);
}

void CTarnOptions::runPortSettings()
{
    // Starts from the line of the settings as currently edited, or from a default line when they
    // have none.
    SerialLineSettings line;
    if (!settings().serialLine(line))
        line = SerialLineSettings();
    CCommSetupDlg dialog(selectedPort(), line, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_confirmedLine = dialog.line();
    // Stored in m_settings so that settings() and run() carry the new port text.
    m_settings.portSettings = CCommSetup::modeText(*m_confirmedLine);
    m_changed = true;
}

CLinkSettings CTarnOptions::settings() const
{
    CLinkSettings s = m_settings;
    s.comPort = selectedPort();
    s.protocol = m_protocol->currentIndex();
    quint32 ip = 0;
    // Text that does not parse keeps the stored address.
    if (CCommOptions::parseIp(m_ip->text(), ip))
        s.ipAddress = ip;
    for (int arm = 0; arm < CLinkSettings::kArms; ++arm)
        s.armAddress[size_t(arm)] = m_arms[size_t(arm)]->value();
    // comAddress always mirrors arm 1's box.
    s.comAddress = s.armAddress[0];
    return s;
}

void CTarnOptions::accept()
{
    quint32 ip = 0;
    // Only the network port requires a well-formed IP. The whole result is then checked by
    // validate(), where an empty string means no problem.
    if (selectedPort() == CLinkSettings::kNetwork && !CCommOptions::parseIp(m_ip->text(), ip)) {
        QMessageBox::warning(this, windowTitle(), tr("The IP address must be four numbers from 0 to 255."));
        return;
    }
    const QString problem = CCommOptions::validate(settings());
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    QDialog::accept();
}

// Returns false on cancel without touching the link.
bool CTarnOptions::run(CConnection& link, const CLinkSettings& current, int model, QWidget* parent)
{
    CTarnOptions dialog(current, model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    link.applyOptions(dialog.settings(), dialog.changed(), dialog.model(), dialog.confirmedLine());
    return true;
}
