/*
 * Supplies the search's two pure steps: startRow picks the first row to test for a request, and
 * find walks from that row towards one end of the list and returns the first literal whose
 * original or translation contains the text.
 */
#include "core/translation/TranslationSearch.h"

namespace TranslationSearch {

int startRow(int request, bool up, int rowCount, int selectedRow, int lastMatch)
{
    switch (request) {
    case FindFirst:
        return up ? rowCount - 1 : 0;
    case FindFromSelection:
        return selectedRow;
    case FindNext:
        // This can yield -1 or rowCount. find then tests no row and returns -1.
        return up ? lastMatch - 1 : lastMatch + 1;
    default:
        // DialogClosed and unknown requests give -1. Searching down, find then starts at row 0;
        // searching up, it finds nothing.
        return -1;
    }
}

int find(const CTranslation& doc, const QString& text, bool caseSensitive, bool up, int start)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int count = doc.count();
    const int step = up ? -1 : 1;
    // A start past the end is clamped to the end the walk comes from: with 10 rows, searching up
    // from 12 begins at 9.
    int row = up ? qMin(start, count - 1) : qMax(start, 0);
    for (; row >= 0 && row < count; row += step) {
        const CTranslation::Literal& literal = doc.literals()[size_t(row)];
        // QString::contains is true for an empty text, so an empty search matches the first row
        // tested.
        if (literal.original.contains(text, cs) || literal.translation.contains(text, cs))
            return row;
    }
    return -1;
}

} // namespace TranslationSearch
