/*
 * Cleans up typed equation text and supplies the editor's numeric rules for result registers and
 * browsed references. normalize() upper-cases the text and then walks the operator table in order,
 * spacing each occurrence that is not part of a longer operator name. It uses
 * insideLongerOperator() to make that test and endsWithConstant() to decide whether a blank goes
 * in front. The register functions are fixed range mappings over the result type.
 * referenceFromBrowser() and referenceText() turn a browser pick into the " @nnnnnnn " text that
 * goes into the line.
 */
#include "ui/equation/EquationEditing.h"

#include <QStringList>

namespace EquationEditing {

namespace {

    // The operator names in the model's table order; normalisation walks them in
    // this order, so "<=" is spaced before "<" and "=" look at it.
    const char* const kOperators[] = { "NULL", ":=", "NOT", "AND", "XOR", "OR", "IF", "IFF", "ENDIF",
        "!=", "<=", ">=", ">", "<", "=", "+", "-", "*", "/", "POW", "ABS", "SQRT", "SQR", "EXP", "LN", "LOG", "ANOP" };

    // Names after which an operator gets a leading blank. Matching is by suffix alone, so any text
    // ending in these letters counts too, for example "LINE" ends with "E".
    const char* const kConstants[] = { "TRUE", "FALSE", "ON", "OFF", "PI", "E" };

    // ASCII digits only, unlike QChar::isDigit, which also accepts digits of other scripts.
    bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    // Whether the operator found at pos is only part of a longer operator name there
    // ("SQR" in "SQRT", "IF" in "IFF" or "ENDIF", "<" in "<="); spacing it would split
    // the longer name.
    bool insideLongerOperator(const QString& text, qsizetype pos, const QString& name)
    {
        // Example: name "IF" found at pos 3 of "ENDIF X". "ENDIF" holds "IF" at index 3, so start
        // is 0, mid(0, 5) is "ENDIF", and the result is true.
        for (const char* other : kOperators) {
            const QString longer = QString::fromLatin1(other);
            if (longer.size() <= name.size() || !longer.contains(name))
                continue;
            // Each place the short name occurs inside the longer one is tried, since either could
            // be the one the search hit.
            for (qsizetype at = longer.indexOf(name); at >= 0; at = longer.indexOf(name, at + 1)) {
                const qsizetype start = pos - at;
                // A start before the text is rejected, and mid() near the end returns a shorter
                // string that cannot equal the longer name.
                if (start >= 0 && text.mid(start, longer.size()) == longer)
                    return true;
            }
        }
        return false;
    }

    // Example "PI*2": the "*" at 2 has "PI" before it, which ends with the constant "PI", so it
    // gets a leading blank and the text becomes "PI * 2".
    bool endsWithConstant(const QString& text, qsizetype end)
    {
        const QString before = text.left(end);
        for (const char* c : kConstants) {
            if (before.endsWith(QLatin1String(c)))
                return true;
        }
        return false;
    }

} // namespace

QString normalize(const QString& input)
{
    // The text is cut to kMaxExpression before any blanks go in, so the returned text can be
    // longer than that limit.
    QString text = input.left(kMaxExpression).toUpper();
    for (const char* op : kOperators) {
        const QString name = QString::fromLatin1(op);
        // The search resumes after the name. Example "5+3": a blank is added after "+", giving "5+
        // 3". Then a blank goes before it because '5' is a digit, giving "5 + 3", and pos moves to
        // 2. The next search starts at 3.
        for (qsizetype pos = text.indexOf(name); pos >= 0; pos = text.indexOf(name, pos + name.size())) {
            // Skipped occurrences still advance the search past this name.
            if (insideLongerOperator(text, pos, name))
                continue;
            const qsizetype after = pos + name.size();
            if (after < text.size()) {
                const QChar next = text.at(after);
                // A "-" followed by a digit or '.' is kept joined to it. Example "5-3": no blank
                // goes after the minus, one goes before it, and the text becomes "5 -3".
                const bool startsNumber = name == QLatin1String("-") && (isDigit(next) || next == QLatin1Char('.'));
                if (next != QLatin1Char(' ') && next != QLatin1Char('=') && !startsNumber)
                    text.insert(after, QLatin1Char(' '));
            }
            // A blank goes before only after a digit or a constant name. After other letters or
            // ')' the operator stays attached, so "X+1" becomes "X+ 1".
            if (pos > 0 && (isDigit(text.at(pos - 1)) || endsWithConstant(text, pos))) {
                text.insert(pos, QLatin1Char(' '));
                ++pos;
            }
        }
    }
    return text;
}

// Types 0 to 3 and 82 take a typed register number.
bool registerEditable(int type) { return (type >= 0 && type <= 3) || type == 82; }

// Each band counts from 1. Examples: type 10 gives 7, 90 gives 8, 103 gives 4. Type 99 and the
// editable types give 1. Negative types and types above 105 give 0.
int registerForType(int type)
{
    if (registerEditable(type) || type == 99)
        return 1;
    if (type >= 4 && type <= 81)
        return type - 3;
    if (type >= 83 && type <= 98)
        return type - 82;
    if (type >= 100 && type <= 105)
        return type - 99;
    return 0;
}

// Limits exist only for the editable types: 100 for types 0 to 3 and 10 for type 82.
int registerLimit(int type)
{
    if (type >= 0 && type <= 3)
        return 100;
    if (type == 82)
        return 10;
    return 0;
}

// For "batch_product_data" the offsets always count, whatever hasOffsets says. Example: base 1000,
// offsets 2 and 3 give 1000 + 32 + 3 = 1035. For other tables a first offset of 0 still selects
// base + 1.
quint32 referenceFromBrowser(quint32 base, const QString& table, bool hasOffsets, int firstOffset, int secondOffset)
{
    if (table == QLatin1String("batch_product_data"))
        return base + quint32(firstOffset) * 16 + quint32(secondOffset);
    if (!hasOffsets)
        return base;
    return base + quint32(firstOffset == 0 ? 1 : firstOffset);
}

// Seven is a minimum field width, so 1035 gives " @0001035 " and longer numbers are not cut.
QString referenceText(quint32 reference) { return QStringLiteral(" @%1 ").arg(reference, 7, 10, QLatin1Char('0')); }

} // namespace EquationEditing
