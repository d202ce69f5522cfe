/*
 * Builds host commands from their parts, keeping the text, its local 8-bit bytes and how many
 * leading words an answer must repeat. answeredBy checks that echo through HostFraming::echoes,
 * and valueIn steps past the echoed words to pick out the value. raw leaves the echo count at 0,
 * so any answer matches it.
 */
#include "core/link/HostCommand.h"

#include "core/link/HostFraming.h"

HostCommand::HostCommand(QString text, int echoWords)
    : m_text(std::move(text))
    , m_bytes(m_text.toLocal8Bit())
    , m_echoWords(echoWords)
{
}

HostCommand HostCommand::param(const QString& code, const QString& table, const QString& column,
    const QStringList& rowWords, const std::optional<QString>& value)
{
    QStringList words = { code, table, column };
    for (const QString& w : rowWords) {
        if (!w.isEmpty())
            words << w;
    }
    // The echo counts code, table, column and the non-empty row words, but not the value: with row
    // {"1"} and value "5", "DV BA FL 1 5" echoes 4 words.
    const int echo = int(words.size());
    if (value)
        words << *value; // an empty one still leaves its blank: the controller reads an empty text so
    return HostCommand(words.join(QLatin1Char(' ')), echo);
}

HostCommand HostCommand::numbered(const QString& code, const QString& directory, int program, const QString& value)
{
    // The program is zero-padded to three digits (7 gives "007"); with an empty value the command
    // ends in a blank.
    return HostCommand(
        QStringLiteral("%1 %2 %3 %4").arg(code, directory, QString::asprintf("%03d", program), value), 3);
}

HostCommand HostCommand::raw(QByteArrayView text)
{
    HostCommand c;
    c.m_bytes = text.toByteArray();
    c.m_text = QString::fromLocal8Bit(c.m_bytes);
    return c;
}

HostCommand HostCommand::query(QByteArrayView text)
{
    HostCommand c = raw(text);
    // Words are counted as the blanks of the simplified text plus one: "PV CF 001" gives 3. An
    // all-blank text counts 0, which accepts any answer.
    c.m_echoWords = int(c.m_bytes.simplified().count(' ')) + (c.m_bytes.trimmed().isEmpty() ? 0 : 1);
    return c;
}

bool HostCommand::answeredBy(QByteArrayView answer) const { return HostFraming::echoes(m_bytes, answer, m_echoWords); }

bool HostCommand::valueIn(QByteArrayView answer, bool wholeText, QString& value) const
{
    if (m_echoWords <= 0)
        return false;
    // The two-letter code and its blank are passed by place, the other echoed words
    // by count; only the value's words become text.
    const int echoed = m_echoWords - 1;
    QByteArray taken;
    int word = 0;
    const qsizetype n = answer.size();
    // Scanning starts at index 3, past the two-letter code and its blank, so only the echoed words
    // after the code are counted.
    for (qsizetype i = qMin<qsizetype>(3, n); i < n;) {
        while (i < n && answer.at(i) == ' ')
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && answer.at(i) != ' ')
            ++i;
        if (word >= echoed) {
            if (!taken.isEmpty())
                taken += ' ';
            taken += answer.sliced(start, i - start);
            if (!wholeText) {
                ++word;
                break;
            }
        }
        ++word;
    }
    // Fails when the answer ends inside the echo, or when a number has no word after it; a whole
    // text with no words is still accepted and becomes empty.
    if (word < echoed || (word == echoed && !wholeText))
        return false;
    value = QString::fromLocal8Bit(taken);
    return true;
}
