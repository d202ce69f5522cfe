#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One line of an equation set: a result, up to five operands and the operators
// between them, as the editor keeps it and the files store it.
class CEquation {
public:
    static constexpr int kSlots = 5;
    // Bit of an operator word: NOT applied to the operand that follows.
    static constexpr uint32_t kNotFlag = 0x100;

    QString displayText = QStringLiteral("New Equation");
    uint32_t resultType = 0;
    uint16_t registerNumber = 0;
    uint32_t disabled = 0; // 0: enabled
    std::array<double, kSlots> operandValue {};
    std::array<uint32_t, kSlots> operandKind {};
    std::array<uint32_t, kSlots> operatorWord {};

    bool isComment() const;
    bool isEnabled() const { return disabled == 0; }
    int operatorIndex(int slot) const { return int(operatorWord.at(size_t(slot)) & 0xFF); }
    bool hasNot(int slot) const { return (operatorWord.at(size_t(slot)) & kNotFlag) != 0; }
    void clearExpression();
    // An operand's value as a whole number; -1 for one no int can hold (a damaged line).
    int operandNumber(int slot) const;
    // What makes a line read from outside unusable (an unknown type, kind or operator,
    // a value its kind cannot hold); empty when it is sound.
    QString problem() const;

    bool operator==(const CEquation& o) const = default;
};
