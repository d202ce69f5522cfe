/*
 * Small helpers for one equation line: clearing its three operand arrays, reading an operand as an
 * int, and problem(). problem() walks the five slots in order and returns at the first operand
 * value or operator word that the slot's kind or the operator list does not allow.
 */
#include "core/equation/CEquation.h"

#include "core/equation/EquationSyntax.h"

#include <cmath>

using namespace EquationSyntax;

namespace {

// True only for a finite, non-negative whole number no larger than top: whole(3.0, 255) is true,
// while whole(2.5, 255), whole(-1, 255) and NaN are false.
bool whole(double v, double top) { return std::isfinite(v) && v >= 0 && v <= top && v == std::floor(v); }

} // namespace

bool CEquation::isComment() const { return resultType == TypeComment; }

void CEquation::clearExpression()
{
    operandValue.fill(0);
    operandKind.fill(0);
    operatorWord.fill(0);
}

int CEquation::operandNumber(int slot) const
{
    const double v = operandValue.at(size_t(slot));
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined; 5e9 gives -1, and 3.7 truncates to 3.
    return v >= -2147483648.0 && v <= 2147483647.0 ? int(v) : -1;
}

QString CEquation::problem() const
{
    if (resultType >= uint32_t(TypeCount))
        return QStringLiteral("the unknown result type %1").arg(resultType);
    // A comment line has no expression, so its slots are not checked.
    if (isComment())
        return QString();
    for (int i = 0; i < kSlots; ++i) {
        const uint32_t kind = operandKind[size_t(i)];
        const double v = operandValue[size_t(i)];
        bool fits = true;
        switch (kind) {
        case KindNone:
            break;
        case KindNamed:
            fits = whole(v, kNamedConstantCount - 1);
            break;
        case KindInteger:
            fits = whole(v, 255);
            break;
        case KindFloat:
            fits = std::isfinite(v);
            break;
        case KindReference:
            fits = whole(v, 4294967295.0);
            break;
        case KindRegister:
        case KindTempBool:
        case KindTempFloat:
            fits = whole(v, 65535);
            break;
        default:
            return QStringLiteral("an operand of unknown kind %1").arg(kind);
        }
        if (!fits)
            return QStringLiteral("an operand value its kind cannot hold (%1)").arg(v);
        const uint32_t word = operatorWord[size_t(i)];
        // The low byte must index an operator below OperatorCount, and kNotFlag is the only other
        // bit allowed: 0x103 passes when 3 < OperatorCount, 0x203 fails. Operators are checked
        // even in KindNone slots.
        if (int(word & 0xFF) >= OperatorCount || (word & ~(0xFFu | kNotFlag)) != 0)
            return QStringLiteral("an unknown operator %1").arg(word);
    }
    return QString();
}
