#pragma once

#include <QByteArray>

// The status flags the controller reports in its answer to "EQ": each names one bit of
// one character of the answer. The simulator's own copy, kept apart from the terminal's.
namespace SimStatusFlags {

constexpr int kCharacters = 16;
// Every character carries its flags in the low four bits of '0' (0x30), so that the
// answer stays printable and no character sets a bit that no flag names.
constexpr char kBase = '0';

struct Flag {
    int character = -1;
    int mask = 0;
    bool isValid() const { return character >= 0; }
    friend bool operator==(const Flag&, const Flag&) = default;
};

// The flag of that two-letter name; an invalid one for a name not in the table.
Flag find(const QByteArray& name);

} // namespace SimStatusFlags
