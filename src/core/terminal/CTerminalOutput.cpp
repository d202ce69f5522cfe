#include "core/terminal/CTerminalOutput.h"

#include <algorithm>

namespace {

constexpr qsizetype kCompactAbove = 4 * CTerminalOutput::kKeep;

// Moves the text after start to the front, inside the same allocation: the pane
// keeps one buffer for its whole life instead of a new one for every cut.
void compact(QString& buffer, qsizetype& start)
{
    if (start == 0)
        return;
    QChar* data = buffer.data();
    std::copy(data + start, data + buffer.size(), data);
    buffer.truncate(buffer.size() - start);
    start = 0;
}

} // namespace

CTerminalOutput::CTerminalOutput() { m_buffer.reserve(kCompactAbove + kTrimAbove + 1024); }

CTerminalOutput::Cut CTerminalOutput::append(const QString& line)
{
    m_buffer += line;
    Cut cut;
    if (size() <= kTrimAbove)
        return cut;
    cut.characters = size() - kKeep;
    cut.lineEnds = int(QStringView(m_buffer).sliced(m_start, cut.characters).count(QLatin1Char('\r')));
    m_start += cut.characters;
    if (m_start > kCompactAbove)
        compact(m_buffer, m_start);
    return cut;
}

void CTerminalOutput::clear()
{
    m_buffer.truncate(0);
    m_start = 0;
}

const QString& CTerminalOutput::text() const
{
    compact(m_buffer, m_start);
    return m_buffer;
}
