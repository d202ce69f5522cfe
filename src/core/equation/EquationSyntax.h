#pragma once

#include <QString>

#include <functional>

class CEquation;

// The names, the typed syntax and the text form of equation lines.
namespace EquationSyntax {

enum ResultType : int {
    TypeTempBool = 0,
    TypeUserBool = 1,
    TypeTempFloat = 2,
    TypeUserFloat = 3,
    TypeDigOutFirst = 4,
    TypeDigOutLast = 81,
    TypeUserAlarm = 82,
    TypeTimerFirst = 83,
    TypeTimerLast = 98,
    TypeComment = 99,
    TypeAnaOutFirst = 100,
    TypeAnaOutLast = 105,
    TypeNotUsed = 106,
    TypeCount = 107,
};

enum OperandKind : int {
    KindNone = 0,
    KindNamed = 1,
    KindInteger = 2,
    KindFloat = 3,
    KindReference = 4,
    KindRegister = 5,
    KindTempBool = 6,
    KindTempFloat = 7,
};

enum Operator : int {
    OpNull = 0,
    OpAssign = 1,
    OpNot = 2,
    OpAnd = 3,
    OpXor = 4,
    OpOr = 5,
    OpIf = 6,
    OpIff = 7,
    OpEndIf = 8,
    OpNotEqual = 9,
    OpLessEqual = 10,
    OpGreaterEqual = 11,
    OpGreater = 12,
    OpLess = 13,
    OpEqual = 14,
    OpPlus = 15,
    OpMinus = 16,
    OpTimes = 17,
    OpDivide = 18,
    OpPow = 19,
    OpAbs = 20,
    OpSqrt = 21,
    OpSqr = 22,
    OpExp = 23,
    OpLn = 24,
    OpLog = 25,
    OpAnop = 26,
    OperatorCount = 27,
};

enum ParseError : int {
    ParseOk = 0,
    NoValue = 1,
    Unrecognized = 2,
    InvalidRegister = 3,
    IndexOutOfRange = 4,
    SyntaxError = 5,
    MissingOperand = 6,
    IllegalBoolean = 7,
    TooManyOperations = 8,
    TempBeforeDefinition = 9,
    OperatorBeforeIf = 10,
    ReadError = 11,
    WriteError = 12,
};

constexpr int kMaxOperators = 4;
constexpr int kNamedConstantCount = 6;

// "TEMPBOOL", "DIGOUT", "Set User Alarm" ...; empty outside 0 to 106.
QString typeName(int type);
// The editor's label of a result type ("Timer #5 (1 sec)"); empty outside 0 to 106.
QString typeLabel(int type);
// Types whose line names its register in the text ("USERFLOAT3 = ...").
bool typeShowsRegister(int type);

QString operatorName(int op);
int opcode(int op); // -1 outside the table
bool isUnary(int op);
bool isComparison(int op); // "IFF" to "="
// The first operator that has this opcode; -1 when none does.
int operatorOfOpcode(int code);

QString namedConstantName(int index);
double namedConstantValue(int index);
// "TRUE", "FALSE", "ON", "OFF": one byte on the device; "PI", "E" a float.
bool namedConstantIsBoolean(int index);

QString errorText(int code);
// "Error %d - %s", as the editor shows a failed line.
QString errorMessage(int code);

// Whether some line of the set assigns the temporary (type 0 or 2) register.
using TempLookup = std::function<bool(int type, int registerNumber)>;

// Fills the line's operands and operators from typed text; its result type must be set.
// Returns a code 0 to 10; on an error the operands hold what was read so far.
int parse(CEquation& line, const QString& text, const TempLookup& tempDefined);
// The editor's extra rule once a line is accepted: results other than temporaries
// take at most three operands (error 8 otherwise).
int checkOperandLimit(const CEquation& line);

// How a parameter reference is written: its number, or the parameter in words.
enum class References { Numbers, Described };

QString operandText(const CEquation& line, int slot, References refs = References::Numbers);
// The expression as it would be typed (for a comment: the comment without its lead).
QString expressionText(const CEquation& line, References refs = References::Numbers);
// The line as the editor lists it.
QString displayText(const CEquation& line, References refs = References::Numbers);
// A comment's stored text, with its ";  " lead.
QString commentText(const QString& typed);

} // namespace EquationSyntax
