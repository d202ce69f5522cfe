#pragma once

#include <QString>

// The program's numbered message texts.
namespace StringTable {

enum : int {
    IDS_SOCKETS_INIT_FAILED = 106,
};

// The text of a string resource; empty for an unknown number.
QString text(int id);

} // namespace StringTable
