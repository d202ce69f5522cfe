#pragma once

#include "core/link/ComProtocol.h"
#include "core/link/SerialLineSettings.h"

class CSerialPortTable;

// Makes the protocol objects of the serial port table.
namespace SerialProtocolFactory {

// Nothing when the device behind COMn does not exist; otherwise a protocol object
// whose port may still have failed to open.
std::unique_ptr<ComProtocol> create(int comNumber, bool mini, const SerialLineSettings& line);
// Puts create() into the table (the program's table by default).
void install(CSerialPortTable* table = nullptr);

} // namespace SerialProtocolFactory
