#pragma once

#include <QString>

// The text of the output pane: printed lines, each ending in CR LF. It is cut back
// to its last kKeep characters whenever it grows past kTrimAbove, so the cut
// happens once every 256 characters or more rather than on every line.
class CTerminalOutput {
public:
    static constexpr int kTrimAbove = 20256;
    static constexpr int kKeep = 20000;

    CTerminalOutput();

    struct Cut {
        int characters = 0; // cut from the front
        int lineEnds = 0; // of them, the CRs of line ends (a pane that ends lines in one character has fewer to cut)
    };
    // Appends and trims.
    Cut append(const QString& line);
    void clear();
    const QString& text() const;
    int size() const { return int(m_buffer.size() - m_start); }

private:
    // A cut only moves the start; the characters before it go once they are many,
    // so that appending stays cheap however long the pane runs.
    mutable QString m_buffer;
    mutable qsizetype m_start = 0;
};
