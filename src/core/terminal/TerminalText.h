#pragma once

// Small text rules the terminal's pieces share: trimming as the command line does,
// command words, numbers in arguments, and control bytes shown or refused.

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace TerminalText {

inline constexpr int kOnline = 4;

inline QString leftTrimmed(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

inline QString rightTrimmed(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

inline bool begins(const QString& line, QLatin1String word) { return line.startsWith(word, Qt::CaseInsensitive); }

inline bool is(const QString& line, QLatin1String word) { return line.compare(word, Qt::CaseInsensitive) == 0; }

// Digits after leading white space, up to the first other character; 0 when there
// are none. Saturates instead of overflowing.
inline qint64 leadingNumber(const QString& text, qint64 max)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = qMin(max, value * 10 + (text.at(i).unicode() - '0'));
    return value;
}

// Lines shorter than four characters are upper case, as the command line makes
// them while they are typed.
inline QString typedCase(const QString& text) { return text.size() < 4 ? text.toUpper() : text; }

inline bool isControl(char16_t u) { return (u < 0x20 && u != u'\t') || u == 0x7F; }

inline void appendPrintable(QString& out, const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); })) {
        out += text;
        return;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
}

inline bool hasControlBytes(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F)
            return true;
    }
    return false;
}

} // namespace TerminalText
