/*
 * Drives a serial controller link through QSerialPort. The constructor opens the device that
 * devicePath names and applies the line settings. write and read then poll the port in short
 * slices while pumping the user interface's events. A PortWaitGuard marks a wait in progress, and
 * a write or read that finds one busy fails at once. Failures go into m_status, and m_bytesWritten
 * and m_bytesRead count every byte sent, read or discarded; answerLimitFrom bounds a whole answer,
 * which readByte obeys through m_answerLimitMs when it is set.
 */
#include "core/link/SerialPort.h"

#include "core/app/CAppSettings.h"
#include "core/link/CCommSetup.h"
#include "core/link/HostFraming.h"
#include "core/link/LinkClock.h"

#include <QSerialPort>

namespace {

// Each wait on the port lasts at most this long, so events are pumped about every 20 ms while the
// link waits.
constexpr int kSliceMs = 20;

// Any other letter falls back to no parity; fromModeString only lets N, E, O, M and S through.
QSerialPort::Parity qtParity(char p)
{
    switch (p) {
    case 'O':
        return QSerialPort::OddParity;
    case 'E':
        return QSerialPort::EvenParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits qtStopBits(int s)
{
    switch (s) {
    // Not every platform offers 1.5; it is shown as 2 anyway.
    case 2:
    case 15:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}

} // namespace

QString SerialPort::devicePath(int comNumber)
{
    const QString configured = CAppSettings::comDevice(comNumber);
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\COM%1").arg(comNumber);
#else
    // COM1 is ttyS0, so COMn maps to ttyS(n-1).
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
#endif
}

SerialPort::SerialPort(int comNumber, const SerialLineSettings& settings)
    : ComStream(comNumber)
    , m_port(std::make_unique<QSerialPort>())
    , m_settings(settings)
{
    // The status stays CannotOpen on every early return, and m_open stays false.
    m_status = CannotOpen;
    if (comNumber < 1)
        return;
    m_port->setPortName(devicePath(comNumber));
    if (!m_port->open(QIODevice::ReadWrite))
        return;
    // Empties the driver's buffers before the settings change; the second clear empties them again
    // once the new settings are in force.
    m_port->clear();
    if (!applySettings()) {
        m_port->close();
        return;
    }
    m_port->clear();
    m_status = StatusOk;
    m_open = true;
}

SerialPort::~SerialPort() = default;

bool SerialPort::applySettings()
{
    // No software flow control: checksums and binary payloads may hold the XON and
    // XOFF bytes, which the driver would swallow.
    const bool ok = m_port->setBaudRate(m_settings.baud)
        && m_port->setDataBits(QSerialPort::DataBits(m_settings.dataBits))
        && m_port->setParity(qtParity(m_settings.parity)) && m_port->setStopBits(qtStopBits(m_settings.stopBits))
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    // Not every device has modem lines (a pseudo-terminal has none).
    m_port->setDataTerminalReady(true);
    // The results of the DTR and RTS calls are ignored, so a device without modem lines still
    // opens. clearError drops any error they raised, so the error() checks in write and readByte
    // do not see it.
    m_port->setRequestToSend(true);
    m_port->clearError();
    return ok;
}

bool SerialPort::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    // A write is refused while another wait is in progress, because the event pumping inside a
    // wait could start it. A short write also counts as a transmit error.
    if (PortWaitGuard::busy() || m_port->write(bytes) != bytes.size()) {
        m_status = TransmitError;
        return false;
    }
    m_bytesWritten += bytes.size();
    // Draining the whole output buffer must finish within one byte time-out: 4200 ms after
    // opening, 2800 ms after the settings dialog.
    const qint64 deadline = LinkClock::nowMs() + m_byteTimeoutMs;
    PortWaitGuard guard;
    while (m_port->bytesToWrite() > 0) {
        if (LinkClock::nowMs() > deadline || m_port->error() == QSerialPort::WriteError
            || m_port->error() == QSerialPort::ResourceError) {
            m_status = TransmitError;
            return false;
        }
        m_port->waitForBytesWritten(kSliceMs);
        CUserInterface::current().pumpEvents();
    }
    return true;
}

qint64 SerialPort::discardInput()
{
    if (!m_open)
        return 0;
    // Dropped bytes still count as read.
    const qint64 dropped = m_port->bytesAvailable();
    m_bytesRead += dropped;
    m_port->clear(QSerialPort::Input);
    return dropped;
}

qint64 SerialPort::answerLimitFrom(qint64 startMs) const
{
    // The wait for the first byte, then the longest answer at the line's speed.
    const int bitsPerByte
        = 1 + m_settings.dataBits + (m_settings.parity == 'N' ? 0 : 1) + (m_settings.stopBits == 1 ? 1 : 2);
    // The limit is kMaxAnswer + 8 bytes at the line's speed; at 9600 baud and 10 bits a byte, each
    // byte adds about 1.04 ms. qMax keeps a zero baud from dividing by zero.
    const qint64 lineMs = qint64(HostFraming::kMaxAnswer + 8) * bitsPerByte * 1000 / qMax(1, m_settings.baud);
    return startMs + m_byteTimeoutMs + lineMs;
}

// 1 for a byte, 0 on a time-out, -1 on a device error.
int SerialPort::readByte(char& byte)
{
    // A negative m_answerLimitMs means no answer limit. Otherwise the wait is cut to end 1 ms
    // before that limit.
    qint64 deadline = LinkClock::nowMs() + m_byteTimeoutMs;
    if (m_answerLimitMs >= 0)
        deadline = qMin(deadline, m_answerLimitMs - 1);
    PortWaitGuard guard;
    for (;;) {
        // Bytes already buffered are taken before the error and clock checks, so a byte that
        // arrived at the deadline still counts.
        if (m_port->bytesAvailable() > 0) {
            if (!m_port->getChar(&byte))
                return -1;
            ++m_bytesRead;
            return 1;
        }
        if (m_port->error() == QSerialPort::ReadError || m_port->error() == QSerialPort::ResourceError)
            return -1;
        if (LinkClock::nowMs() > deadline)
            return 0;
        m_port->waitForReadyRead(kSliceMs);
        CUserInterface::current().pumpEvents();
    }
}

int SerialPort::read(QByteArray& out, int max, int end)
{
    out.clear();
    if (!m_open)
        return 0;
    if (PortWaitGuard::busy()) {
        m_status = ReceiveError;
        return 0;
    }
    // An end value from 0 to 255 makes the read stop after that byte; any other value reads
    // exactly max bytes.
    const bool delimited = end >= 0 && end <= 255;
    while (out.size() < max) {
        char byte = 0;
        const int got = readByte(byte);
        // On a time-out or a device error, the bytes read so far are thrown away, so callers get a
        // whole read or nothing.
        if (got <= 0) {
            m_status = got < 0 ? ReceiveError : Timeout;
            out.clear();
            return 0;
        }
        out += byte;
        if (delimited && quint8(byte) == end)
            return int(out.size());
    }
    // Reaching max bytes without the end byte is a protocol error, not a short answer.
    if (delimited) {
        m_status = ProtocolError;
        out.clear();
        return 0;
    }
    return int(out.size());
}

QString SerialPort::describe(quint8 address) const
{
    if (!m_open)
        return QStringLiteral("Comm Not Enabled");
    return QStringLiteral("Com%1:%2 Address:%3").arg(m_portNumber).arg(CCommSetup::modeText(m_settings)).arg(address);
}

void SerialPort::runSettingsDialog()
{
    SerialLineSettings edited = m_settings;
    if (!CCommSetup::runDialog(m_portNumber, edited))
        return;
    // The edited settings are taken only when the dialog is accepted. An open port is reconfigured
    // and emptied at once, and the byte time-out becomes the dialog's value.
    m_settings = edited;
    if (m_open) {
        applySettings();
        m_port->clear();
    }
    m_byteTimeoutMs = kDialogByteTimeoutMs;
}
