/*
 * Holds one protocol object and one user count per COM port slot. acquire builds or replaces a
 * slot's object through the installed factory, addUser and removeUser count the documents on it,
 * and the last removeUser deletes it. A slot must hold an object before it can be counted.
 */
#include "core/link/CSerialPortTable.h"

#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"

CSerialPortTable::CSerialPortTable(Factory factory)
    : m_factory(std::move(factory))
{
}

CSerialPortTable& CSerialPortTable::instance()
{
    // Built on first use with no factory, so acquire fails on this table until setFactory installs
    // one.
    static CSerialPortTable table;
    return table;
}

bool CSerialPortTable::acquire(int port, bool mini, std::optional<SerialLineSettings> line)
{
    if (!inRange(port))
        return false;
    Slot& slot = m_slots[size_t(port)];
    // The documents that use the port stay counted when its object is replaced.
    slot.protocol.reset();
    // With no line given, the port's stored mode string decides; an unreadable one fails before
    // the factory runs and leaves the slot empty.
    if (!line) {
        SerialLineSettings settings;
        if (!SerialLineSettings::fromModeString(CAppSettings::comSettings(port), settings))
            return false;
        line = settings;
    }
    if (!m_factory)
        return false;
    slot.protocol = m_factory(port, mini, *line);
    // No object: the device has no configuration at all, which fails without a message.
    if (!slot.protocol)
        return false;
    if (!slot.protocol->isOpen()) {
        slot.protocol.reset();
        reportMessage(QStringLiteral("Unable to open Com%1 - Not found or in use").arg(port));
        return false;
    }
    return true;
}

bool CSerialPortTable::addUser(int port)
{
    if (!inRange(port) || !m_slots[size_t(port)].protocol)
        return false;
    ++m_slots[size_t(port)].users;
    return true;
}

bool CSerialPortTable::removeUser(int port)
{
    if (!inRange(port) || !m_slots[size_t(port)].protocol)
        return false;
    Slot& slot = m_slots[size_t(port)];
    const int before = slot.users--;
    // Only the step from one user to none deletes the object; with two users one remains and the
    // call returns false.
    if (before == 1) {
        slot.protocol.reset();
        slot.users = 0;
        return true;
    }
    return false;
}

ComProtocol* CSerialPortTable::protocol(int port) const
{
    return inRange(port) ? m_slots[size_t(port)].protocol.get() : nullptr;
}

int CSerialPortTable::useCount(int port) const { return inRange(port) ? m_slots[size_t(port)].users : 0; }

void CSerialPortTable::clear()
{
    for (Slot& slot : m_slots) {
        slot.protocol.reset();
        slot.users = 0;
    }
}
