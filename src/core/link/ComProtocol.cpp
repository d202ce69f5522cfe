/*
 * Wraps an owned serial stream as a protocol object with a controller address. Every call
 * tolerates a missing stream, and the description then reads "Comm Not Enabled".
 */
#include "core/link/ComProtocol.h"

#include "core/link/HostFraming.h"

ComProtocol::ComProtocol(std::unique_ptr<ComStream> port)
    : m_port(std::move(port))
{
}

ComProtocol::~ComProtocol() = default;

bool ComProtocol::isOpen() const { return m_port && m_port->isOpen(); }

QString ComProtocol::describe() const
{
    if (!m_port)
        return QStringLiteral("Comm Not Enabled");
    // An invalid address is described as 0.
    return m_port->describe(HostFraming::validAddress(m_address) ? quint8(m_address) : 0);
}

bool ComProtocol::setAddress(int address)
{
    // The address is kept even when invalid, so describe falls back to 0, and the caller gets
    // false after the warning.
    m_address = address;
    if (HostFraming::validAddress(address))
        return true;
    reportMessage(QStringLiteral("Communications address %1 is not valid; it must lie between %2 and %3.")
                      .arg(address)
                      .arg(HostFraming::kMinAddress)
                      .arg(HostFraming::kMaxAddress),
        QString(), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

void ComProtocol::runPortSettings()
{
    if (m_port)
        m_port->runSettingsDialog();
}

void ComProtocol::setPortTimeout(int seconds)
{
    if (m_port)
        m_port->setTimeout(seconds);
}
