#include "core/terminal/CTerminalOutput.h"

int CTerminalOutput::append(const QString& line)
{
    m_text += line;
    if (m_text.size() <= kTrimAbove)
        return 0;
    const int cut = int(m_text.size()) - kKeep;
    m_text.remove(0, cut);
    return cut;
}
