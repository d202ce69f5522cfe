/*
 * Builds the protocol object for a serial port-table entry and registers that builder with a port
 * table.
 */
#include "core/link/SerialProtocolFactory.h"

#include "core/link/CSerialPortTable.h"
#include "core/link/MiniProtocol.h"
#include "core/link/SerialPort.h"
#include "core/link/TerminalProtocol.h"

#include <QFileInfo>

std::unique_ptr<ComProtocol> SerialProtocolFactory::create(int comNumber, bool mini, const SerialLineSettings& line)
{
    // No object is built for a number below 1 or for a device path that does not exist.
    if (comNumber < 1 || !QFileInfo::exists(SerialPort::devicePath(comNumber)))
        return nullptr;
    if (mini)
        return std::make_unique<MiniProtocol>(comNumber, line);
    return std::make_unique<TerminalProtocol>(comNumber, line);
}

void SerialProtocolFactory::install(CSerialPortTable* table)
{
    (table ? *table : CSerialPortTable::instance()).setFactory(&SerialProtocolFactory::create);
}
