#pragma once

class CBrivaneDoc;
class CDirectory;
class CParam;

// Sends one edited value to the controller the document is connected to.
namespace OnlineEdit {

// The value at row (and the level, when levelIndex differs from the parameter's)
// goes to the row's address. A refused value is logged and leaves the link read
// only; an accepted one brings a read-only link back online. Returns whether the
// controller took the value.
bool send(CBrivaneDoc& doc, const CDirectory& dir, const CParam& p, int row, int levelIndex);

} // namespace OnlineEdit
