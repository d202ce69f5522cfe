#pragma once

#include <QByteArrayView>
#include <QStringView>

// The status flags WAITFOR can wait for: each names one bit of one character of
// the answer to "EQ".
namespace TerminalFlags {

struct Flag {
    char name[3];
    int position; // character of the answer, from 0
    int mask;
};

// The flag of that exact (case-sensitive) name, or nullptr.
const Flag* find(QStringView name);
// True when the character's code has every bit of the mask. An answer too short
// to hold the character reads as the flag not set.
bool isSet(const Flag& flag, QByteArrayView answer);
int count();

} // namespace TerminalFlags
