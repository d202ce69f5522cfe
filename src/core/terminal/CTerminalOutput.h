#pragma once

#include <QString>

// The text of the output pane: printed lines, each ending in CR LF. It is cut back
// to its last kKeep characters whenever it grows past kTrimAbove, so the cut
// happens once every 256 characters or more rather than on every line.
class CTerminalOutput
{
public:
    static constexpr int kTrimAbove = 20256;
    static constexpr int kKeep = 20000;

    // Appends and trims; the number of characters cut from the front.
    int append(const QString& line);
    void clear() { m_text.clear(); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
