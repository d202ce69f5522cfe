/*
 * Looks up the character and bit mask of a status flag by its two-letter name.
 */
#include "sim/SimStatusFlags.h"

namespace SimStatusFlags {

Flag find(const QByteArray& name)
{
    // By character, then by mask 1, 2, 4 and 8; the first bit of the last character names nothing.
    static const char* const names[kCharacters][4] = {
        { "AU", "FL", "RL", "PW" },
        { "KY", "BD", "TD", "TP" },
        { "SA", "SF", "ST", "AL" },
        { "PF", "TO", "DP", "DC" },
        { "I3", "I2", "I1", "CE" },
        { "I7", "I6", "I5", "I4" },
        { "IB", "IA", "I9", "I8" },
        { "IF", "IE", "ID", "IC" },
        { "IJ", "II", "IH", "IG" },
        { "IN", "IM", "IL", "IK" },
        { "JD", "JC", "JB", "JA" },
        { "JH", "JG", "JF", "JE" },
        { "JL", "JK", "JJ", "JI" },
        { "JP", "JO", "JN", "JM" },
        { "JT", "JS", "JR", "JQ" },
        { nullptr, "CD", "PD", "PP" },
    };
    // A linear scan of all 64 slots. For example, "FL" gives character 0 with mask 2, "PP" gives
    // character 15 with mask 8, and the null slot never matches.
    for (int c = 0; c < kCharacters; ++c) {
        for (int bit = 0; bit < 4; ++bit) {
            if (names[c][bit] && name == names[c][bit])
                return { c, 1 << bit };
        }
    }
    // Any other name gives the default Flag, whose isValid is false.
    return {};
}

} // namespace SimStatusFlags
