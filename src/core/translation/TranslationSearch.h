#pragma once

#include "core/translation/CTranslation.h"

#include <QString>

// The translation list's search: which row to start from, which row matches, and
// the service word that turns every text into capitals instead of searching.
namespace TranslationSearch {

enum Request { DialogClosed = 1, FindFirst = 2, FindNext = 3, FindFromSelection = 4 };

inline QString serviceWord() { return QStringLiteral("TOGGLECAPSNOWXY"); }

// Find first starts at the end the search walks from; find from the selection at
// the selected row; find next one row past the last match.
int startRow(int request, bool up, int rowCount, int selectedRow, int lastMatch);
// The first row from start, walking up or down to the list's end, whose original
// or translation holds text; -1 when none does.
int find(const CTranslation& doc, const QString& text, bool caseSensitive, bool up, int start);

} // namespace TranslationSearch
