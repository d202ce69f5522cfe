/*
 * Parses typed equation text into a CEquation's operand and operator slots, and renders those
 * slots back as text. parse splits the text on spaces and reads each token as an operator, named
 * constant, register name with index, "@" parameter reference or decimal number. It tracks the
 * class of the previous token to reject two operators or two values in a row, and Builder fills
 * the slots while counting past the last one so the limits can be checked after the loop.
 * kOperators, kNamedConstants, kErrors and typeName are indexed by the header's enum values, so
 * their order must follow those enums. operandText, expressionText and displayText reverse the
 * encoding, and a user-alarm line keeps an implicit operand in slot 0 that display skips.
 */
#include "core/equation/EquationSyntax.h"

#include "core/equation/CEquation.h"
#include "core/equation/EquationReference.h"
#include "core/model/CMetadata.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace EquationSyntax {

namespace {

    struct OperatorInfo {
        const char* name;
        int opcode;
        bool unary;
    };

    // Indexed by Operator value. IF and IFF share one opcode, so operatorOfOpcode maps that opcode
    // back to OpIf only.
    const OperatorInfo kOperators[OperatorCount] = {
        { "NULL", 256, false },
        { ":=", 258, false },
        { "NOT", 267, true },
        { "AND", 277, false },
        { "XOR", 279, false },
        { "OR", 278, false },
        { "IF", 268, false },
        { "IFF", 268, false },
        { "ENDIF", 270, false },
        { "!=", 298, false },
        { "<=", 301, false },
        { ">=", 302, false },
        { ">", 299, false },
        { "<", 300, false },
        { "=", 297, false },
        { "+", 317, false },
        { "-", 318, false },
        { "*", 319, false },
        { "/", 320, false },
        { "POW", 321, false },
        { "ABS", 337, true },
        { "SQRT", 339, true },
        { "SQR", 338, true },
        { "EXP", 340, false },
        { "LN", 341, true },
        { "LOG", 342, true },
        { "ANOP", 343, false },
    };

    // Parallel to kNamedValues. The first four are the boolean constants, the ones
    // namedConstantIsBoolean accepts by index.
    const char* const kNamedConstants[kNamedConstantCount] = { "TRUE", "FALSE", "ON", "OFF", "PI", "E" };
    const double kNamedValues[kNamedConstantCount] = { 1, 0, 1, 0, 3.14159265359, 2.718281828459 };

    // Indexed by ParseError code; errorText returns empty outside it.
    const char* const kErrors[] = {
        "PARSE OK",
        "NO VALUE SPECIFIED",
        "UNRECOGNIZED ENTRY",
        "INVALID REGISTER ID",
        "INDEX OUT OF RANGE",
        "SYNTAX ERROR",
        "MISSING OPERAND",
        "ILLEGAL BOOLEAN ARGUMENT",
        "MAXIMUM ALLOWED OPERATIONS (4) EXCEEDED",
        "TEMP USED BEFORE DEFINITION",
        "NO OPERATORS ALLOWED BEFORE IF",
        "ERROR READING FILE",
        "ERROR WRITING TO FILE",
    };

    // This relies on NOT, AND, XOR and OR being the contiguous enum values 2 to 5.
    bool isBooleanOperator(int op) { return op >= OpNot && op <= OpOr; }

    enum class Last { Nothing, Value, Boolean, Arithmetic, Comparison, If };

    Last classOf(int op)
    {
        if (op == OpIf)
            return Last::If;
        if (isBooleanOperator(op))
            return Last::Boolean;
        // The range IFF to "=" includes IFF and ENDIF. NULL, ":=" and the unary functions all fall
        // through to Arithmetic.
        if (op >= OpIff && op <= OpEqual)
            return Last::Comparison;
        return Last::Arithmetic;
    }

    // Two such classes side by side mean an operand is missing between them.
    bool isLogicOrArithmetic(Last c) { return c == Last::Boolean || c == Last::Arithmetic; }

    // An empty tail fails, so a bare "@" or a register name with no number is rejected.
    bool allDigits(QStringView s)
    {
        if (s.isEmpty())
            return false;
        for (const QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    }

    // The whole token must be a plain decimal number; "INF", "0x10" and the like are not.
    bool readNumber(const QString& token, double* value)
    {
        // Tokens arrive uppercased, hence the capital E. A leading minus and forms such as "1."
        // and ".5" pass, while the isfinite check rejects overflow such as "1E999".
        static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)(E[+-]?\\d+)?$"));
        if (!number.match(token).hasMatch())
            return false;
        bool ok = false;
        const double v = token.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        *value = v;
        return true;
    }

    // Builds a line token by token, counting past the five slots so that the limits
    // can be reported instead of writing beyond them.
    struct Builder {
        CEquation& line;
        // Both counters keep rising past kSlots, so parse can report too many operations instead
        // of stopping.
        int operands = 0;
        int operators = 0;
        // -1 when no comparison came. After the loop, the operand count must have grown past this
        // value.
        int lastComparisonOperands = -1; // operands present when the last comparison came
        // Set when the first token is a binary operator, which has no left operand. It is reported
        // only after the loop.
        bool firstIsBadOperator = false;

        void addOperand(int kind, double value)
        {
            if (operands < CEquation::kSlots) {
                line.operandKind[size_t(operands)] = uint32_t(kind);
                line.operandValue[size_t(operands)] = value;
            }
            ++operands;
        }
        void addOperator(int op)
        {
            if (operators < CEquation::kSlots)
                line.operatorWord[size_t(operators)] = uint32_t(op);
            // Only "!=" to "=" are recorded here; IFF and ENDIF are not.
            if (op >= OpNotEqual && op <= OpEqual)
                lastComparisonOperands = operands;
            ++operators;
        }
        // Returns -1 for slots beyond the stored ones, so counts past kSlots never index the
        // arrays.
        int storedOperator(int slot) const { return slot < CEquation::kSlots ? line.operatorIndex(slot) : -1; }
    };

    int classifyRegister(const QString& token, int type, Builder& b, const TempLookup& tempDefined)
    {
        // Types 4 to 82, the digital outputs and the user alarm, cannot be read as operands.
        if (type >= TypeDigOutFirst && type <= TypeUserAlarm)
            return Unrecognized;
        // parse takes the first type whose name prefixes the token, so any DIGOUT or TIMER token
        // arrives as the first type of its range. That is why the timer check tests
        // TypeTimerFirst.
        const QStringView digits = QStringView(token).mid(typeName(type).size());
        if (!allDigits(digits))
            return InvalidRegister;
        bool ok = false;
        const qulonglong n = digits.toULongLong(&ok);
        if (!ok || n > 0xFFFF)
            return IndexOutOfRange;
        // User registers take 1 to 100, timers 1 to 16.
        if ((type == TypeUserBool || type == TypeUserFloat) && (n < 1 || n > 100))
            return IndexOutOfRange;
        if (type == TypeTimerFirst && (n < 1 || n > 16))
            return IndexOutOfRange;
        if (type == TypeTempBool || type == TypeTempFloat) {
            // A temporary must be assigned by some line of the set. Without a lookup it counts as
            // undefined. The operand stores only the register number.
            if (!tempDefined || !tempDefined(type, int(n)))
                return TempBeforeDefinition;
            b.addOperand(type == TypeTempBool ? KindTempBool : KindTempFloat, double(n));
            return ParseOk;
        }
        // The number shares a word with the type: it must fit the low byte.
        if (n > 255)
            return IndexOutOfRange;
        // Type and index share one word: TIMER5 becomes 83*256 + 5 = 21253.
        b.addOperand(KindRegister, double(type * 256 + int(n)));
        return ParseOk;
    }

    int classifyReference(const QString& token, Builder& b)
    {
        const QStringView digits = QStringView(token).mid(1);
        bool ok = false;
        const qulonglong ref = digits.toULongLong(&ok);
        // parse has already ensured only digits follow '@'. Values above 32 bits are rejected.
        if (!ok || ref > 0xFFFFFFFFull)
            return InvalidRegister;
        const CParam* param = CMetadata::instance().defaultParam(uint32_t(ref));
        // A text parameter with no choices cannot be an operand.
        if (!param || (param->kind == CParam::KindText && param->choices.isEmpty()))
            return InvalidRegister;
        b.addOperand(KindReference, double(ref));
        return ParseOk;
    }

} // namespace

// The uppercased names also serve as token prefixes in parse, so each range shares one name.
QString typeName(int type)
{
    if (type == TypeTempBool)
        return QStringLiteral("TEMPBOOL");
    if (type == TypeUserBool)
        return QStringLiteral("USERBOOL");
    if (type == TypeTempFloat)
        return QStringLiteral("TEMPFLOAT");
    if (type == TypeUserFloat)
        return QStringLiteral("USERFLOAT");
    if (type >= TypeDigOutFirst && type <= TypeDigOutLast)
        return QStringLiteral("DIGOUT");
    if (type == TypeUserAlarm)
        return QStringLiteral("Set User Alarm");
    if (type >= TypeTimerFirst && type <= TypeTimerLast)
        return QStringLiteral("TIMER");
    if (type == TypeComment)
        return QStringLiteral("<COMMENT>");
    if (type >= TypeAnaOutFirst && type <= TypeAnaOutLast)
        return QStringLiteral("ANA_OUT");
    if (type == TypeNotUsed)
        return QStringLiteral("<NOT USED>");
    return QString();
}

QString typeLabel(int type)
{
    switch (type) {
    case TypeTempBool:
        return QStringLiteral("Temporary BOOLEAN storage (used in later line)");
    case TypeUserBool:
        return QStringLiteral("User BOOLEAN register (accessible via comm, etc.)");
    case TypeTempFloat:
        return QStringLiteral("Temporary FLOAT storage (used in later line)");
    case TypeUserFloat:
        return QStringLiteral("User FLOAT register (accessible via comm, etc.)");
    case TypeUserAlarm:
        return QStringLiteral("User Alarm");
    case TypeComment:
        return QStringLiteral("Comment Only");
    case TypeNotUsed:
        return QStringLiteral("Not Used <invalid>");
    default:
        break;
    }
    if (type >= TypeDigOutFirst && type <= TypeDigOutLast) {
        // Types 4 to 81 are outputs 1 to 78, and the card follows the number: type 40 is output
        // 37, which the ranges assign to "BIOB".
        const int n = type - 3;
        const char* card = n <= 3 ? "DC" : n <= 30 ? "AC" : n <= 38 ? "BIOB" : n <= 58 ? "AICB #1" : "AICB #2";
        return QStringLiteral("Digital Output #%1 (%2)").arg(n).arg(QLatin1String(card));
    }
    if (type >= TypeTimerFirst && type <= TypeTimerLast) {
        // Types 83 to 98 are timers 1 to 16, four per step: type 90 is timer 7, "1 sec".
        const int n = type - 82;
        const char* step = n <= 4 ? "100ms" : n <= 8 ? "1 sec" : n <= 12 ? "1 min" : "1 hr";
        return QStringLiteral("Timer #%1 (%2)").arg(n).arg(QLatin1String(step));
    }
    // Types 100 to 105 are outputs 1 to 6.
    if (type >= TypeAnaOutFirst && type <= TypeAnaOutLast)
        return QStringLiteral("Analog I/O #%1 Out").arg(type - 99);
    return QString();
}

bool typeShowsRegister(int type)
{
    // User alarm, comment and not-used lines show no register number.
    return (type >= TypeTempBool && type <= TypeDigOutLast) || (type >= TypeTimerFirst && type <= TypeTimerLast)
        || (type >= TypeAnaOutFirst && type <= TypeAnaOutLast);
}

QString operatorName(int op)
{
    return op >= 0 && op < OperatorCount ? QString::fromLatin1(kOperators[op].name) : QString();
}

int opcode(int op) { return op >= 0 && op < OperatorCount ? kOperators[op].opcode : -1; }

bool isUnary(int op) { return op >= 0 && op < OperatorCount && kOperators[op].unary; }

bool isComparison(int op) { return op >= OpIff && op <= OpEqual; }

// Linear search, and the first match wins.
int operatorOfOpcode(int code)
{
    for (int op = 0; op < OperatorCount; ++op) {
        if (kOperators[op].opcode == code)
            return op;
    }
    return -1;
}

QString namedConstantName(int index)
{
    return index >= 0 && index < kNamedConstantCount ? QString::fromLatin1(kNamedConstants[index]) : QString();
}

double namedConstantValue(int index) { return index >= 0 && index < kNamedConstantCount ? kNamedValues[index] : 0; }

bool namedConstantIsBoolean(int index) { return index >= 0 && index < 4; }

QString errorText(int code)
{
    return code >= 0 && code < int(std::size(kErrors)) ? QString::fromLatin1(kErrors[code]) : QString();
}

QString errorMessage(int code) { return QStringLiteral("Error %1 - %2").arg(code).arg(errorText(code)); }

int parse(CEquation& line, const QString& text, const TempLookup& tempDefined)
{
    // Clearing first keeps slots from earlier text out of the new line, including when parse fails
    // early.
    line.clearExpression();
    // Runs of spaces collapse, and text of only spaces gives NoValue.
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return NoValue;

    // On an alarm line, IF is followed by an implicit operand 1 placed before any typed value.
    const bool alarm = line.resultType == TypeUserAlarm;
    Builder b { line };
    Last last = Last::Nothing;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        // Uppercasing makes keywords, constants and register names case-insensitive.
        const QString token = tokens.at(t).toUpper();

        int op = -1;
        for (int i = 0; i < OperatorCount; ++i) {
            if (token == QLatin1String(kOperators[i].name)) {
                op = i;
                break;
            }
        }
        if (op >= 0) {
            // The NOT takes no slot of its own: it sets a flag on the previous operator, and only
            // while that operator sits within the stored slots.
            if (op == OpNot && last == Last::Boolean) {
                // NOT after AND/XOR/OR/NOT negates what follows that operator.
                if (b.operators <= CEquation::kSlots)
                    line.operatorWord[size_t(b.operators - 1)] |= CEquation::kNotFlag;
                continue;
            }
            // IF may only come first, so "A AND IF" fails here.
            if (op == OpIf && b.operators > 0)
                return OperatorBeforeIf;
            const Last now = classOf(op);
            // For example "A + * B", where two boolean or arithmetic operators meet.
            if (isLogicOrArithmetic(now) && isLogicOrArithmetic(last))
                return MissingOperand;
            // Directly after IF, only NOT may follow.
            if (last == Last::If && op != OpNot)
                return MissingOperand;
            if (t == 0 && !isUnary(op) && op != OpIf)
                b.firstIsBadOperator = true;
            b.addOperator(op);
            if (op == OpIf && alarm)
                b.addOperand(KindInteger, 1);
            last = now;
            continue;
        }

        int code = ParseOk;
        int named = -1;
        // There is no break; the names are distinct, so at most one matches.
        for (int i = 0; i < kNamedConstantCount; ++i) {
            if (token == QLatin1String(kNamedConstants[i]))
                named = i;
        }
        if (named >= 0) {
            b.addOperand(KindNamed, named);
        } else {
            int type = -1;
            // Built once, on the first use of this branch, from every type name uppercased.
            static const QStringList names = [] {
                QStringList upper;
                for (int i = 0; i < TypeCount; ++i)
                    upper << typeName(i).toUpper();
                return upper;
            }();
            for (int i = 0; i < TypeCount; ++i) {
                // "TEMPBOOL1" matches index 0, and the digits after the name are checked by
                // classifyRegister.
                if (token.startsWith(names.at(i))) {
                    type = i;
                    break;
                }
            }
            double v = 0;
            if (type >= 0) {
                code = classifyRegister(token, type, b, tempDefined);
            } else if (token.startsWith(QLatin1Char('@')) && allDigits(QStringView(token).mid(1))) {
                code = classifyReference(token, b);
            } else if (readNumber(token, &v)) {
                // "A -3" is read as A minus 3: a minus operator, then a positive constant.
                if (last == Last::Value && v < 0) {
                    // A negative number after a value is a subtraction.
                    b.addOperator(OpMinus);
                    v = -v;
                    const bool isFloat = v > 255 || token.contains(QLatin1Char('.')) || v != std::floor(v);
                    b.addOperand(isFloat ? KindFloat : KindInteger, v);
                    continue;
                }
                // A byte constant holds whole numbers only: "1E-05" is no 0.
                const bool isFloat = v > 255 || v < 0 || token.contains(QLatin1Char('.')) || v != std::floor(v);
                b.addOperand(isFloat ? KindFloat : KindInteger, v);
            } else {
                code = Unrecognized;
            }
        }
        if (code != ParseOk)
            return code;
        // Two values in a row, such as "A B", have no operator between them.
        if (last == Last::Value)
            return SyntaxError;
        last = Last::Value;
    }

    // This catches a line that ends on an operator or on IF, or that began with a binary operator.
    if (isLogicOrArithmetic(last) || last == Last::If || b.firstIsBadOperator)
        return MissingOperand;
    const int o = b.operands;
    const int p = b.operators;
    if (!alarm && line.operatorIndex(0) == OpIf) {
        const bool notSecond = p >= 2 && line.operatorIndex(1) == OpNot;
        // Outside alarm lines, an IF line needs more operands than operators, or at least as many
        // when NOT follows IF: "IF A > B" has two of each and is rejected.
        if (notSecond ? o < p : p >= o)
            return MissingOperand;
    }
    // A comparison must be followed by at least one more operand.
    if (b.lastComparisonOperands >= 0 && o <= b.lastComparisonOperands)
        return MissingOperand;
    // Operators beyond the slots were counted, so an over-long line is caught here.
    if (p > kMaxOperators)
        return TooManyOperations;
    for (int i = 0; i < p; ++i) {
        // Any stored NOT, combined with exactly one more operand than operators, makes the line a
        // syntax error.
        if (b.storedOperator(i) == OpNot && o == p + 1)
            return SyntaxError;
    }
    return ParseOk;
}

int checkOperandLimit(const CEquation& line)
{
    // Lines that store temporaries may use all five operand slots; other lines may not fill slot 3
    // or 4.
    if (line.resultType == TypeTempBool || line.resultType == TypeTempFloat)
        return ParseOk;
    return line.operandKind[3] != KindNone || line.operandKind[4] != KindNone ? TooManyOperations : ParseOk;
}

QString operandText(const CEquation& line, int slot, References refs)
{
    const double value = line.operandValue.at(size_t(slot));
    switch (line.operandKind.at(size_t(slot))) {
    case KindNamed:
        return namedConstantName(line.operandNumber(slot));
    case KindInteger:
        return QString::number(line.operandNumber(slot));
    case KindFloat:
        return QString::asprintf("%G", value);
    case KindReference: {
        // The value is clamped to 32 bits before conversion and printed zero-padded to eight
        // digits after '@'.
        const uint32_t ref = uint32_t(qBound(0.0, value, 4294967295.0));
        if (refs == References::Described)
            return EquationReference::describe(ref);
        return QString::asprintf("@%08lu", static_cast<unsigned long>(ref));
    }
    case KindRegister: {
        // This reverses type*256 + index: 21253 prints as TIMER5.
        const int word = int(qBound(0.0, value, 65535.0));
        return typeName(word / 256) + QString::number(word % 256);
    }
    case KindTempBool:
        return typeName(TypeTempBool) + QString::number(line.operandNumber(slot));
    case KindTempFloat:
        return typeName(TypeTempFloat) + QString::number(line.operandNumber(slot));
    default:
        return QString();
    }
}

QString expressionText(const CEquation& line, References refs)
{
    // mid(3) strips the ";  " lead that commentText adds.
    if (line.isComment())
        return line.displayText.mid(3);
    // A first operator of NULL means the line is a single operand.
    if (line.operatorIndex(0) == OpNull)
        return operandText(line, 0, refs);
    const bool alarm = line.resultType == TypeUserAlarm;
    QString out;
    int next = 0;
    // On alarm lines, slot 0 holds the implicit operand and is skipped. Past the last slot only a
    // space is written.
    auto takeOperand = [&] {
        if (alarm && next == 0)
            next = 1;
        if (next < CEquation::kSlots)
            out += operandText(line, next, refs);
        out += QLatin1Char(' ');
        ++next;
    };
    for (int j = 0; j < CEquation::kSlots; ++j) {
        const int op = line.operatorIndex(j);
        if (op == OpNull || op == OpAssign)
            break;
        // A binary first operator prints its left operand before it. Unary operators and an
        // alarm's IF have no left operand.
        if (j == 0 && !isUnary(op) && !(op == OpIf && alarm)) {
            out += operandText(line, next++, refs) + QLatin1Char(' ');
        }
        out += operatorName(op) + QLatin1Char(' ');
        // A NOT folded into this operator is printed right after it.
        if (line.hasNot(j))
            out += QLatin1String("NOT ");
        // The unary operator right after IF is printed together with it, before the one operand
        // they share.
        if (op == OpIf && j + 1 < CEquation::kSlots && isUnary(line.operatorIndex(j + 1))) {
            ++j;
            out += operatorName(line.operatorIndex(j)) + QLatin1Char(' ');
        }
        takeOperand();
    }
    return out;
}

QString commentText(const QString& typed)
{
    // The lead is added only when missing, so applying this twice changes nothing.
    return typed.startsWith(QLatin1String(";  ")) ? typed : QStringLiteral(";  ") + typed;
}

QString displayText(const CEquation& line, References refs)
{
    const int type = int(line.resultType);
    if (type == TypeComment)
        return commentText(line.displayText);
    const QString expr = expressionText(line, refs);
    // For example "USERFLOAT3 = ..."; an alarm shows its number without "=". Other types,
    // including not-used, print name "=" expression.
    if (typeShowsRegister(type))
        return QStringLiteral("%1%2 = %3").arg(typeName(type)).arg(line.registerNumber).arg(expr);
    if (type == TypeUserAlarm)
        return QStringLiteral("%1 %2 %3").arg(typeName(type)).arg(line.registerNumber).arg(expr);
    return QStringLiteral("%1 = %2").arg(typeName(type), expr);
}

} // namespace EquationSyntax
