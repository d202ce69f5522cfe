#pragma once

#include <QString>

#include <cstdint>

// How values of the previous controller generation map onto today's: its serial
// protocols, its density tables and the density unit each table implies, and the
// addresses it kept as plain numbers.
namespace T3xConversions {

// The old protocol number of a serial port as today's choice (0 when it has none).
int commProtocol(int old);
// The old density table number as today's choice (0, "NA", when it has none).
int apiTable(int old);
// The density unit an old table number implies: "API", "Relative Density", "kg/m" or "NA".
QString densityUnit(int old);
// Whether the table's unit is carried into the product's (or injector's) unit parameter.
bool setsDensityUnit(int old);
// The tables that hold an expansion coefficient instead of a density.
inline bool isExpansionTable(int table) { return table == 3 || table == 19; }
// Old texts that already meant "no table": their conversion to 0 is not worth a line.
bool meantNothing(const QString& oldText);
// A number as a dotted address, most significant byte first; a dotted text stays as it is.
QString dottedAddress(const QString& oldText);
// The leading decimal number of a text as an unsigned 32-bit address ("-1" is 255.255.255.255).
uint32_t addressNumber(const QString& oldText);

} // namespace T3xConversions
