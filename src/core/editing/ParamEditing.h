#pragma once

#include <QString>
#include <QStringList>

class CBrivaneDoc;
class CDirectory;
class CParam;
class CParamCodeCache;
class CSubdirectory;

// The rules of the parameter list and its edit dialogs that need no widget: which
// dialog edits a parameter, the texts shown, the checks on a typed value and how
// an accepted edit is applied to the configuration.
namespace ParamEditing {

// ChoiceBits: one box per choice of a bit-mask column that has no dialog of its own.
enum class Dialog { General, Address, AlarmBits, MeterBits, ProductBits, AdditiveBits, ChoiceBits };

// By the column's name alone.
Dialog dialogFor(const QString& directoryTable, const QString& column);
// By name first, then by the column's kind: bit masks get boxes, addresses the address edit.
Dialog dialogFor(const QString& directoryTable, const CParam& p);

// A column that numbers the rows of its table (its "<table>_id" or an offset column).
bool isKey(const CParam& p);
// A key column of a table whose rows are listed in blocks: listed with code and
// description only.
bool isBlockKey(const QString& table, const CParam& p);
// A value the controller reports (its address, its firmware): shown, never written.
bool isReportedByController(const CParam& p);
// A choice column whose value is a set of bits, one per choice.
bool isBitMask(const CParam& p);

// Why a parameter cannot be edited, or an empty text.
QString readOnlyMessage(const CParam& p);

// How many consecutive subdirectories the list shows from one of this directory's
// (user alarms 10, serial ports 4, flow controls 4, injectors 24, recipe injectors 24), or 0.
int blockCount(const QString& table);
int blockCount(const CDirectory& dir);

// The code look-up of a subdirectory: the tables and the instance number.
QStringList codeTables(const CDirectory& dir, const CSubdirectory& sub);
int codeInstance(const CDirectory& dir, const CSubdirectory& sub);
// The ID of a parameter shown in a subdirectory (or on the directory itself when sub
// is null), as the list shows it and the printout prints it; empty when it has none.
QString codeOf(const CDirectory& dir, const CSubdirectory* sub, const CParam& p);
// The same for every parameter of a subdirectory at once: the code set, current until
// the next look-up.
const CParamCodeCache& codesOf(const CDirectory& dir, const CSubdirectory* sub);

// The list's cells.
QString listDescription(const CParam& p, int row, const QString& table);
QString valueText(const CParam& p, int row);
// The comments cell: a value the controller reports reads "Read Only" as well.
QString commentText(const CParam& p);
// The dialog's range line; numbers as short as they are: "(0 - 100)", not "(0.0000 - 100.0000)".
QString rangeText(const CParam& p);
// "Level 1" to "Level 5"; empty for no level and for the clock columns.
QString levelText(const CParam& p);

// The dialog's caption line for a parameter at a row.
QString caption(const CDirectory& dir, const CSubdirectory* sub, int row, const CParam& p);

// The check of a typed value, the same for the edit dialogs and the command line;
// an empty text when it is accepted, else the message to show. A number field takes
// one number and nothing else (a comma is a decimal point in a real number); an
// address takes four octets; a key, a read-only or a reported value takes nothing.
QString validate(const CParam& p, const QString& text);
// The text to store for an accepted value: numbers as the list shows them
// ("15,5" in a one-decimal field is "15.5"), addresses in plain dotted form.
QString storedValue(const CParam& p, const QString& text);

// Dotted IPv4 text to a number (first octet in the high byte) and back; a text
// that is no address reads as 0.0.0.0.
quint32 parseAddress(const QString& text, bool* ok = nullptr);
// What the address dialog and the check say to a text that is no address.
QString addressMessage();
QString addressText(quint32 address);

// Bit-mask dialogs: the bits of a stored value and the value of a set of bits.
quint32 bitsOf(const QString& value);
QString valueOfBits(quint32 bits);

// Applies an accepted edit: the value at row and the security level (-1 leaves it).
// Offline, numbers are stored as the list shows them. Connected, the value goes to
// the controller as well (after the user confirms, when the settings ask for it);
// a refused write restores the old value. Returns false when nothing changed.
bool apply(CBrivaneDoc& doc, const CDirectory& dir, CParam& p, int row, const QString& newValue, int levelIndex);

// Gives a level to every parameter of the configuration with this id.
void setLevelEverywhere(CBrivaneDoc& doc, uint16_t id, int levelIndex);

} // namespace ParamEditing
