/*
 * Manages one document's link to the controller, either over a serial port shared through
 * CSerialPortTable or over a TCP link it owns itself. The document host supplies the link settings
 * and receives the connection state and link text. protocol() picks the network link when there is
 * one, and otherwise looks up the serial port's protocol in the table. connect() greets the
 * controller with HI and reports Unknown, Offline, ReadOnly or Online; checkConnection() then
 * greets each arm address. The table counts the users of each port, and m_referencedPort records
 * the one port this object is counted on until disconnect() or the destructor gives it back.
 */
#include "core/link/CConnection.h"

#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/link/CCommOptions.h"
#include "core/link/CSerialPortTable.h"
#include "core/link/LinkClock.h"
#include "core/link/MiniProtocol.h"
#include "core/link/SerialProtocolFactory.h"
#include "core/link/TCPPort.h"
#include "core/link/TerminalProtocol.h"

#include <QThread>

namespace {

const QString kReady = QStringLiteral("Brivane Ready");

void pumpFor(int milliseconds)
{
    // The loop polls the clock and lets the user interface handle events every 10 ms, so the
    // window stays responsive while waiting. A wait of zero or less returns at once.
    const qint64 end = LinkClock::nowMs() + milliseconds;
    while (LinkClock::nowMs() < end) {
        CUserInterface::current().pumpEvents();
        QThread::msleep(10);
    }
}

QString joined(const QList<int>& numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

} // namespace

CConnection::CConnection(CLinkHost& host, CSerialPortTable* table)
    : m_host(host)
    , m_table(table ? *table : CSerialPortTable::instance())
    , m_waiter(pumpFor)
{
    // The static's initializer runs install() once for the whole process, not once per connection.
    // A table passed in is left as it is.
    if (!table) {
        // The program's table gets the real ports the first time a document needs it.
        static const bool installed = (SerialProtocolFactory::install(), true);
        Q_UNUSED(installed);
    }
}

CConnection::~CConnection()
{
    // Gives back the single use count this object holds on its port.
    if (m_referencedPort > 0)
        m_table.removeUser(m_referencedPort);
}

TarnProtocol* CConnection::protocol() const
{
    // A network link comes first. The serial protocol is looked up in the table on each call, and
    // it is null when the port object is not a TarnProtocol.
    if (m_network)
        return m_network.get();
    if (m_serialPort > 0)
        return dynamic_cast<TarnProtocol*>(m_table.protocol(m_serialPort));
    return nullptr;
}

void CConnection::setState(ConnectionState state) { m_host.setConnectionState(state); }

void CConnection::status(const QString& text) { CUserInterface::current().setStatusText(text); }

void CConnection::showLink()
{
    TarnProtocol* p = protocol();
    m_host.showLinkText(p ? p->describe() : QStringLiteral("Comm Not Enabled"));
}

bool CConnection::reference(int port)
{
    // Asking again for the same port does nothing, so repeated calls never count this object
    // twice.
    if (m_referencedPort == port)
        return true;
    if (!m_table.addUser(port))
        return false;
    m_referencedPort = port;
    return true;
}

bool CConnection::acquireSerial(const CLinkSettings& s, const std::optional<SerialLineSettings>& line)
{
    // A confirmed line takes precedence over the one derived from the settings. Without either,
    // nothing is acquired.
    SerialLineSettings l;
    if (line)
        l = *line;
    else if (!s.serialLine(l))
        return false;
    // The documents that share the port keep counting when its object is replaced.
    const int users = m_table.useCount(s.comPort);
    if (!m_table.acquire(s.comPort, s.mini(), l)) {
        // On failure, the port no longer counts as referenced by this object.
        if (m_referencedPort == s.comPort)
            m_referencedPort = 0;
        return false;
    }
    // For example, if there were three users before and the count is one after acquire, two
    // addUser calls bring it back to three.
    for (int n = m_table.useCount(s.comPort); n < users; ++n)
        m_table.addUser(s.comPort);
    return true;
}

void CConnection::opened(bool autoConnect)
{
    // Runs when the document opens. A serial document is counted on its port at once, even if it
    // stays offline. With autoConnect, the full connect with the arm check runs instead of going
    // offline.
    const CLinkSettings s = m_host.linkSettings();
    if (s.isSerial())
        reference(s.comPort);
    if (autoConnect) {
        connect(false, true);
        return;
    }
    setState(ConnectionState::Offline);
    status(kReady);
}

ConnectionState CConnection::notAnswered()
{
    // The shared ending for a controller that does not answer: the state goes offline, the ready
    // text shows and the link text is refreshed.
    setState(ConnectionState::Offline);
    status(kReady);
    showLink();
    return ConnectionState::Offline;
}

ConnectionState CConnection::connect(bool readOnly, bool checkArms)
{
    const CLinkSettings s = m_host.linkSettings();
    m_lastError.clear();
    // Settings that are unconfigured, or neither network nor serial, give Unknown with a reason in
    // m_lastError, and no port is touched.
    if (s.comPort == CLinkSettings::kNotConfigured || (!s.isNetwork() && !s.isSerial())) {
        m_lastError = QStringLiteral("No port is configured for this document");
        setState(ConnectionState::Unknown);
        return ConnectionState::Unknown;
    }
    status(QStringLiteral("Attempting to connect to Tarnvik IV..."));
    if (s.isSerial()) {
        if (!acquireSerial(s, std::nullopt)) {
            m_lastError = QStringLiteral("Unable to open Com%1 - Not found or in use").arg(s.comPort);
            if (TarnProtocol* p = protocol(); p && p->port() && !p->port()->errorText().isEmpty())
                m_lastError += QStringLiteral(" (%1)").arg(p->port()->errorText());
            setState(ConnectionState::Unknown);
            status(kReady);
            return ConnectionState::Unknown;
        }
        // From here on protocol() looks at this port, and the reference keeps this object counted
        // on it.
        m_serialPort = s.comPort;
        reference(s.comPort);
        TarnProtocol* p = protocol();
        // The port's protocol object decides the framing. A document whose protocol differs from
        // the port's stops here, and the user is told where to change it.
        if (!p || p->isMini() != s.mini()) {
            reportMessage(
                QStringLiteral("Protocol settings for this document do not match port configuration\n"
                               "Choose \"Options|Options for this document\" and select the desired protocol"));
            m_lastError = QStringLiteral("The port's protocol differs from the document's");
            setState(ConnectionState::Unknown);
            status(kReady);
            return ConnectionState::Unknown;
        }
    } else if (!m_network || !m_network->isOpen()) {
        // A link the controller has dropped is made again rather than kept.
        const int tcpPort = CAppSettings::active().hostPort;
        if (s.mini())
            m_network = std::make_unique<MiniProtocol>(s.hostText(), tcpPort, 1);
        else
            m_network = std::make_unique<TerminalProtocol>(s.hostText(), tcpPort, 1);
    }

    TarnProtocol* p = protocol();
    // A network link that did not open still goes on to the HI exchange. The reason prepared here
    // takes the place of the generic no-answer message below.
    if (s.isNetwork() && !p->isOpen()) {
        const QString why = p->port() ? p->port()->errorText() : QString();
        m_lastError = QStringLiteral("Cannot connect to %1:%2").arg(s.hostText()).arg(CAppSettings::active().hostPort);
        if (!why.isEmpty())
            m_lastError += QStringLiteral(" - ") + why;
    }
    p->setAddress(s.comAddress);
    showLink();
    QByteArray answer;
    // Rejected means a device answered but refused the greeting, which leaves the link ReadOnly.
    // Any other status that is not OK is treated as no answer.
    const int result = p->exchange("HI", answer);
    if (result == ComStream::Rejected) {
        reportMessage(QStringLiteral("Brivane does not recognize the device online. \n"
                                     "Verify Brivane is the current version (Check Help|About)"));
        status(kReady);
        setState(ConnectionState::ReadOnly);
        return ConnectionState::ReadOnly;
    }
    if (result != ComStream::StatusOk) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("No answer from the controller - %1").arg(ComStream::statusText(p->status()));
        return notAnswered();
    }

    m_model = 4;
    // An answer equal to the command is the line echoing it back, not a reply from the controller.
    if (answer == "HI") {
        reportMessage(QStringLiteral("Response invalid - echo detected. \n"
                                     "Check wiring, port selection (is port attached to a modem?)"));
        setState(ConnectionState::Offline);
        return ConnectionState::Offline;
    }
    // The arm check greets every arm address and may take the document offline.
    if (checkArms && !checkConnection(true, true)) {
        setState(ConnectionState::Offline);
        status(kReady);
        return ConnectionState::Offline;
    }
    setState(ConnectionState::ReadOnly);
    status(QStringLiteral("Connected."));
    // A read-only connection stops after the greeting.
    if (readOnly) {
        status(kReady);
        return ConnectionState::ReadOnly;
    }
    status(QStringLiteral("Attempting to log for access to Program Mode..."));
    setState(ConnectionState::Online);
    status(kReady);
    return ConnectionState::Online;
}

bool CConnection::logOut()
{
    const CLinkSettings s = m_host.linkSettings();
    // An unconfigured document has nothing to log out of, and that counts as success.
    if (s.comPort == CLinkSettings::kNotConfigured) {
        setState(ConnectionState::Offline);
        return true;
    }
    // Without a protocol, a read-only connect without the arm check is tried first, and it must
    // reach at least ReadOnly in the state order.
    if (!protocol() && connect(true, false) < ConnectionState::ReadOnly)
        return false;
    TarnProtocol* p = protocol();
    if (!p)
        return false;
    // The guard's destructor resets the timeout on every return below, including the early ones.
    p->setPortTimeout(kLogOutTimeoutSeconds);
    // Later exchanges on the same link wait as long as ever.
    struct RestoreTimeout {
        TarnProtocol* p;
        ~RestoreTimeout() { p->setPortTimeout(TCPPort::kIoTimeoutSeconds); }
    } restore { p };
    status(QStringLiteral("Logging out of Program mode at Tarnvik..."));
    p->setAddress(s.comAddress);
    QByteArray answer;
    // If LO itself fails, no verification is tried and the method still returns true.
    if (p->exchange("LO", answer) == ComStream::StatusOk) {
        status(QStringLiteral("Waiting for Tarnvik to verify configuration..."));
        // At most kMaxVerifyPolls polls run. Each one stops the loop on a failed answer or once
        // the bit is clear, and an empty send means the link dropped.
        for (int poll = 0; poll < kMaxVerifyPolls; ++poll) {
            if (p->sendCommand("DV system_config flow_rate_units").isEmpty()) {
                reportMessage(
                    QStringLiteral("Connection dropped while verifying logout. Verify your changes were accepted."));
                status(kReady);
                return false;
            }
            if (p->receiveAnswer(answer) != ComStream::StatusOk)
                break;
            // Bit 3 of the fourth character: still checking the entries.
            if (answer.size() < 4 || !(quint8(answer.at(3)) & 0x08))
                break;
        }
    }
    status(kReady);
    return true;
}

void CConnection::disconnect()
{
    // The use count on the port is given back before the serial port is forgotten. The network
    // link is destroyed and the host sees Released.
    if (m_referencedPort > 0) {
        m_table.removeUser(m_referencedPort);
        m_referencedPort = 0;
    }
    m_serialPort = 0;
    m_network.reset();
    setState(ConnectionState::Released);
}

void CConnection::goOffline()
{
    // Logs out while the link still exists. disconnect() then reports Released, which is replaced
    // by Offline.
    logOut();
    disconnect();
    setState(ConnectionState::Offline);
    m_host.showLinkText(QStringLiteral("Comm Not Enabled"));
}

void CConnection::retryComm()
{
    goOffline();
    status(QStringLiteral("Closing existing connection to Tarnvik..."));
    // Waits through the waiter, which pumps events by default, before connecting again with the
    // arm check.
    m_waiter(kRetryWaitMs);
    connect(false, true);
}

bool CConnection::reconnect()
{
    const CLinkSettings s = m_host.linkSettings();
    // A serial document whose port settings changed in applyOptions reacquires the port and
    // connects. Otherwise only the reference is restored, with no exchange. Network documents
    // always reconnect, and anything short of Unknown counts as success.
    if (s.isSerial()) {
        if (m_portChanged) {
            if (!acquireSerial(s, std::nullopt))
                return false;
            return connect(false, false) != ConnectionState::Unknown;
        }
        reference(s.comPort);
        return true;
    }
    return connect(false, false) != ConnectionState::Unknown;
}

bool CConnection::ensureOnline(bool quiet)
{
    // An existing protocol gets a fresh connect. Without one, no connect is tried and the document
    // goes offline. quiet only suppresses the message.
    if (protocol() && connect(false, false) >= ConnectionState::ReadOnly)
        return true;
    if (!protocol())
        goOffline();
    if (!quiet)
        reportMessage(QStringLiteral("Brivane is offline.\n\nPlease reconnect and try again."));
    return false;
}

bool CConnection::checkConnection(bool checkZeroArms, bool skipLinkCheck)
{
    // The interface runs during the exchanges; a check must not start inside another.
    if (m_checking)
        return false;
    // No return follows this point before the end, so m_checking is cleared on every path.
    m_checking = true;
    auto progress = CUserInterface::current().beginProgress(QStringLiteral("Dialog"));
    progress->setText(QStringLiteral("Checking Online Connection..."));

    const CLinkSettings s = m_host.linkSettings();
    // The count is clamped to 1 to kArms, so the address array is never read past its end.
    const int arms = qBound(1, m_host.physicalArmCount(), CLinkSettings::kArms);
    bool linkProblem = false;
    QByteArray answer;
    // A reply of more than 28 bytes with '0' at index 28 counts as a link problem. A failed query
    // does not.
    if (checkZeroArms && !skipLinkCheck) {
        TarnProtocol* p = protocol();
        if (p && p->setAddress(s.comAddress)
            && p->exchange("DV comm_config com_lnk_prog", answer, 3) == ComStream::StatusOk && answer.size() > 28
            && answer.at(28) == '0') {
            reportMessage(QStringLiteral(
                "The \"Comm Link Programming\" parameter may not be set to an appropriate level for modifying "
                "parameters over communications.\n\nVerify it is not set to \"Alarm Clear Only\" and retry."));
            linkProblem = true;
        }
    }

    QList<int> failed;
    QList<int> zeroArms;
    // linkProblem can be true only when the link check ran, so with skipLinkCheck the arms are
    // always greeted.
    if (!linkProblem || skipLinkCheck) {
        for (int arm = 0; arm < arms; ++arm) {
            const int address = s.armAddress[size_t(arm)];
            // Address 0 means the arm has no address, so it is noted rather than greeted.
            if (address == 0) {
                zeroArms << arm + 1;
                continue;
            }
            progress->pump();
            TarnProtocol* p = protocol();
            if (p && p->setAddress(address) && p->exchange("HI", answer) == ComStream::StatusOk)
                continue;
            // The first arm that does not answer ends the loop and takes the document offline, so
            // only that address is reported.
            failed << address;
            goOffline();
            break;
        }
        // After a failure, goOffline has cleared both links and there is no protocol. Otherwise
        // the controller's address is set again after the arms were greeted.
        if (TarnProtocol* p = protocol())
            p->setAddress(s.comAddress);
    }

    QString report;
    if (!failed.isEmpty()) {
        report += QStringLiteral(
            "Brivane was not able to communicate with address%1 %2 as defined in Document Options.\n\n")
                      .arg(failed.size() > 1 ? QStringLiteral("es") : QString(), joined(failed));
    }
    if (checkZeroArms && !zeroArms.isEmpty()) {
        report += QStringLiteral("Brivane has Arm%1 %2 configured for use, but the arm address is 0.\n\n")
                      .arg(zeroArms.size() > 1 ? QStringLiteral("s") : QString(), joined(zeroArms));
    }
    if (!report.isEmpty())
        reportMessage(report + QStringLiteral("Please verify arm address settings in Document Options and try again."));

    // Cancellation is read before the progress object is released.
    const bool cancelled = progress->cancelled();
    progress.reset();
    m_checking = false;
    // The check fails on cancel, on an arm that did not answer, or on a link problem when zero
    // arms were checked. Arms with address 0 alone do not make it fail.
    return !cancelled && failed.isEmpty() && (!checkZeroArms || !linkProblem);
}

TarnProtocol* CConnection::requestProtocol(bool requireProgramMode)
{
    const CLinkSettings s = m_host.linkSettings();
    // The existing protocol is pointed back at the controller's address before connecting without
    // the arm check. Program mode is judged by the host's state, which connect() has just set.
    if (TarnProtocol* p = protocol())
        p->setAddress(s.comAddress);
    const ConnectionState result = connect(false, false);
    TarnProtocol* p = protocol();
    if (result >= ConnectionState::ReadOnly && p
        && (!requireProgramMode || m_host.connectionState() >= ConnectionState::Online))
        return p;
    // On failure, the protocol's own error is shown when there is a protocol; otherwise the
    // offline message is shown.
    if (p)
        p->reportError(QString(), MsgButtons::Ok);
    else
        reportMessage(QStringLiteral("Brivane is offline.\n\nPlease reconnect and try again."));
    return nullptr;
}

void CConnection::applyOptions(
    const CLinkSettings& chosen, bool changed, int model, std::optional<SerialLineSettings> confirmedLine)
{
    const CLinkSettings before = m_host.linkSettings();
    // changed adds what linkChanged cannot see, such as a newly confirmed line, and is kept for
    // reconnect(). goOffline runs before the new settings are stored, so the logout uses the old
    // port and address.
    changed = changed || CCommOptions::linkChanged(before, chosen);
    m_portChanged = changed;
    m_model = model;
    goOffline();

    CLinkSettings taken = chosen;
    // Arm 1's address is always the communications address.
    taken.armAddress[0] = taken.comAddress;
    m_host.setLinkSettings(taken);

    // Network settings connect at once. Changed serial settings first reacquire the port with the
    // confirmed line. Unchanged serial settings only restore the reference that goOffline gave
    // back.
    if (taken.isNetwork()) {
        connect(false, true);
    } else if (taken.isSerial() && changed) {
        if (acquireSerial(taken, confirmedLine))
            connect(false, true);
    } else if (taken.isSerial()) {
        reference(taken.comPort);
    }
}
