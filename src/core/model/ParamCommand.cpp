/*
 * Builds the text of one read or write command: the two-letter code, the table as sent, the
 * column, the row words when the table numbers its rows, then the value. It also records how many
 * words come before the value, so parseAnswer can find the value in the reply. A table whose
 * numbering is Unknown yields empty text with tokens −1, and parseAnswer refuses that count.
 */
#include "core/model/ParamCommand.h"

#include "core/model/ControllerLayout.h"

namespace ParamCommand {

namespace {

    QString modeText(int mode)
    {
        switch (mode) {
        case Change:
            return QStringLiteral("DC");
        case Read:
            return QStringLiteral("DV");
        case ReadLevel:
            return QStringLiteral("XR");
        case WriteLevel:
            return QStringLiteral("XW");
        default:
            return QStringLiteral("N/A");
        }
    }

} // namespace

Command build(int mode, const QString& table, const QString& column, int row, QString value)
{
    namespace L = ControllerLayout;
    const QString sent = L::sentTable(table, column);
    // In Change mode an empty value for a security column is written as "0".
    if (L::isSecurityColumn(column) && mode == Change && value.isEmpty())
        value = QStringLiteral("0");

    const QString m = modeText(mode);
    Command c;
    switch (L::rowNumbering(sent)) {
    case L::RowNumbering::None:
        // tokens counts the words before the value: table and column make 2, a row number 3, and a
        // recipe and injector 4.
        c.text = QStringLiteral("%1 %2 %3 %4").arg(m, sent, column, value);
        c.tokens = 2;
        break;
    case L::RowNumbering::One:
    case L::RowNumbering::ArmSlot:
        c.text = QStringLiteral("%1 %2 %3 %4 %5").arg(m, sent, column, L::rowWords(sent, row), value);
        c.tokens = 3;
        break;
    case L::RowNumbering::RecipeInjector:
        c.text = QStringLiteral("%1 %2 %3 %4 %5").arg(m, sent, column, L::rowWords(sent, row), value);
        c.tokens = 4;
        break;
    case L::RowNumbering::Unknown:
        break;
    }
    return c;
}

bool parseAnswer(const QByteArray& answer, int tokens, bool wholeText, QString& value)
{
    if (tokens < 0)
        return false;
    // The words after the echoed code, blanks between them collapsed; only the
    // value's words become text.
    QByteArray taken;
    int word = 0;
    const qsizetype n = answer.size();
    // Starts after the first three bytes, the echoed code and its separator; an answer shorter
    // than that yields no words.
    for (qsizetype i = qMin<qsizetype>(3, n); i < n;) {
        while (i < n && answer.at(i) == ' ')
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && answer.at(i) != ' ')
            ++i;
        // Words are counted from 0 after the code; from word tokens on they are the value. For "DV
        // meter_config k_factor 03 1.25" with tokens 3, only "1.25" is taken, and without
        // wholeText the loop stops after that first value word.
        if (word >= tokens) {
            if (!taken.isEmpty())
                taken += ' ';
            taken += QByteArrayView(answer).sliced(start, i - start);
            if (!wholeText) {
                ++word;
                break;
            }
        }
        ++word;
    }
    // A text may be empty; a number must be there.
    if (word < tokens || (word == tokens && !wholeText))
        return false;
    value = QString::fromLocal8Bit(taken);
    return true;
}

} // namespace ParamCommand
