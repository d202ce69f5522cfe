/*
 * Keeps a bounded list of command lines and a recall cursor: add appends and unsets the cursor,
 * older and newer step it, and current reads the entry under it, or gives empty text while it is
 * unset.
 */
#include "core/terminal/CTerminalHistory.h"

void CTerminalHistory::add(const QString& line)
{
    if (int(m_entries.size()) >= kMaxEntries)
        m_entries.pop_front();
    m_entries.push_back(line);
    m_cursor = -1;
}

QString CTerminalHistory::older()
{
    if (m_cursor < 0)
        m_cursor = int(m_entries.size()) - 1;
    else
        --m_cursor;
    return current();
}

QString CTerminalHistory::newer()
{
    if (m_cursor < 0)
        m_cursor = m_entries.empty() ? -1 : 0;
    else if (++m_cursor >= int(m_entries.size()))
        m_cursor = -1;
    return current();
}

QString CTerminalHistory::current() const { return m_cursor >= 0 ? m_entries[size_t(m_cursor)] : QString(); }

void CTerminalHistory::clear()
{
    m_entries.clear();
    m_cursor = -1;
}
