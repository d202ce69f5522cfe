#pragma once

#include <QString>

#include <span>

// The terminal's ribbon buttons: one per two-letter device command, grouped in
// panels. Everything the ribbon shows of them comes from this one table.
namespace EmulatorCommands {

// The numbers of the terminal's command buttons lie in this range.
constexpr int kFirstId = 32838;
constexpr int kLastId = 32950;
// What the terminal's help context is while no command button was chosen.
constexpr int kDefaultHelpContext = 128;
// A command's help context is its number less this.
constexpr int kHelpContextOffset = 10000;

struct Panel {
    const char* name;
    const char* keytip;
};

struct Command {
    int panel; // index into panels()
    const char* mnemonic;
    int id;
    bool atOnce; // the button sends the command without waiting for arguments
    const char* title; // the button's tooltip
    // The argument forms, one a line, separated by carriage returns.
    const char* description;
};

std::span<const Panel> panels();
std::span<const Command> commands();
// nullptr when no button has that number.
const Command* find(int id);
inline bool isCommandId(int id) { return id >= kFirstId && id <= kLastId; }

// The button's whole text: the argument forms, a line feed and the title.
QString buttonString(const Command& command);
// What choosing the button puts on the command line: the mnemonic and a blank, or
// the mnemonic and an Enter for a command that goes at once.
QString commandLineText(const Command& command);

// The category's own keytip.
inline const char* categoryKeytip() { return "T"; }

} // namespace EmulatorCommands
