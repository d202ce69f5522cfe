#include "core/terminal/CTerminalOutput.h"

CTerminalOutput::Cut CTerminalOutput::append(const QString& line)
{
    m_text += line;
    Cut cut;
    if (m_text.size() <= kTrimAbove)
        return cut;
    cut.characters = int(m_text.size()) - kKeep;
    cut.lineEnds = int(QStringView(m_text).first(cut.characters).count(QLatin1Char('\r')));
    m_text.remove(0, cut.characters);
    return cut;
}
