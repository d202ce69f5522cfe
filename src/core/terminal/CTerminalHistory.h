#pragma once

#include <QString>

#include <deque>

// The command lines executed last, newest at the back, with the recall cursor that
// Up and Down move.
class CTerminalHistory {
public:
    static constexpr int kMaxEntries = 51;

    // The line becomes the newest entry (the oldest goes at 51) and the cursor is unset.
    void add(const QString& line);
    // Up: the next older entry, or the newest when the cursor is unset. Down: the
    // next newer, or the oldest. Running off either end unsets the cursor and gives
    // an empty text, which empties the command line.
    QString older();
    QString newer();
    void resetCursor() { m_cursor = -1; }
    bool cursorSet() const { return m_cursor >= 0; }
    int size() const { return int(m_entries.size()); }
    // 0 is the oldest.
    const QString& at(int index) const { return m_entries[size_t(index)]; }
    void clear();

private:
    QString current() const;

    std::deque<QString> m_entries;
    int m_cursor = -1;
};
