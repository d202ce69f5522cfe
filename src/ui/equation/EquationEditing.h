#pragma once

#include <QString>
#include <QtGlobal>

// The editor's own rules for a line, apart from the model's syntax: how typed text is
// spaced before parsing, which register numbers the result types take, and how a
// browsed parameter becomes a reference.
namespace EquationEditing {

// Longest expression the line dialog takes.
constexpr int kMaxExpression = 255;
// Lines a set may hold; inserts and pastes beyond it are refused.
constexpr int kMaxLines = 200;

// Upper-cases the text and puts blanks around operators the user typed without
// them ("5+3" -> "5 + 3"), so that the parser sees one token per operand.
QString normalize(const QString& text);

// Whether the register number of a result type is typed by the user.
bool registerEditable(int resultType);
// The register number a result type implies when the user cannot type one; 1 for
// the types whose number is typed.
int registerForType(int resultType);
// Highest register number the dialog accepts for a type; 0 when it is not checked.
int registerLimit(int resultType);

// The reference number inserted for an item of the parameter browser: its base
// number plus the row its offsets select.
quint32 referenceFromBrowser(quint32 base, const QString& table, bool hasOffsets, int firstOffset, int secondOffset);
// " @0001234 " as the browser inserts it.
QString referenceText(quint32 reference);

} // namespace EquationEditing
