/*
 * Translates between a serial line's settings and the two choice lists of the serial settings
 * dialog, and formats a line as a mode text. baudIndex and dataParityIndex turn a line into list
 * rows, and apply turns rows back into a line. The dialog itself is a function kept in one
 * function-local static: setDialogRunner replaces it and runDialog calls it.
 */
#include "core/link/CCommSetup.h"

#include <cmath>

namespace {

const int kBauds[] = { 9600, 19200, 38400, 57600, 115200 };
// Row 2 of kBauds is 38400, used for unlisted rates and for rows out of range.
constexpr int kDefaultBaudIndex = 2;

CCommSetup::DialogRunner& runnerSlot()
{
    static CCommSetup::DialogRunner runner;
    return runner;
}

} // namespace

QStringList CCommSetup::baudTexts()
{
    QStringList texts;
    for (int b : kBauds)
        texts << QString::number(b);
    return texts;
}

QStringList CCommSetup::dataParityTexts()
{
    return { QStringLiteral("7 Bits None"), QStringLiteral("7 Bits Odd "), QStringLiteral("7 Bits Even"),
        QStringLiteral("8 Bits None"), QStringLiteral("8 Bits Odd "), QStringLiteral("8 Bits Even"),
        QStringLiteral("8 Bits None (2 stop bits)") };
}

QString CCommSetup::caption(int comNumber) { return QStringLiteral("Settings for Com%1").arg(comNumber); }

int CCommSetup::baudIndex(int baud)
{
    for (int i = 0; i < int(std::size(kBauds)); ++i) {
        if (kBauds[i] == baud)
            return i;
    }
    return kDefaultBaudIndex;
}

int CCommSetup::dataParityIndex(const SerialLineSettings& line)
{
    // Rows 0 to 2 are 7 bits and rows 3 to 5 are 8 bits, each with None, Odd and Even in that
    // order. For example, 8 bits with parity 'E' gives 3 + 2 = 5. Any bit count other than 8 shows
    // as 7, and any parity other than O or E shows as None.
    int index = line.dataBits == 8 ? 3 : 0;
    if (line.parity == 'O')
        index += 1;
    else if (line.parity == 'E')
        index += 2;
    // Two stop bits have their own row only for 8 bits with no parity; for other combinations the
    // stop bits do not change the row.
    if (index == 3 && line.stopBits == 2)
        index = 6;
    return index;
}

SerialLineSettings CCommSetup::apply(int baudIndex, int dataParityIndex, SerialLineSettings base)
{
    if (baudIndex < 0 || baudIndex >= int(std::size(kBauds)))
        baudIndex = kDefaultBaudIndex;
    base.baud = kBauds[baudIndex];
    // This reverses dataParityIndex. Rows outside 0 to 6 give 8 bits, no parity and one stop bit.
    base.dataBits = (dataParityIndex >= 0 && dataParityIndex <= 2) ? 7 : 8;
    if (dataParityIndex == 2 || dataParityIndex == 5)
        base.parity = 'E';
    else if (dataParityIndex == 1 || dataParityIndex == 4)
        base.parity = 'O';
    else
        base.parity = 'N';
    base.stopBits = dataParityIndex == 6 ? 2 : 1;
    return base;
}

QString CCommSetup::modeText(const SerialLineSettings& line)
{
    // 1.5 stop bits round to 2 here, as the stored text has always had it.
    const double stop = line.stopBits == 15 ? 1.5 : double(line.stopBits);
    // A stopBits of 15 stands for one and a half. For example, 9600 baud, parity N, 8 bits and 1
    // stop bit give "9600,N,8,1".
    return QString::asprintf("%d,%c,%d,%.f", line.baud, line.parity, line.dataBits, stop);
}

void CCommSetup::setDialogRunner(DialogRunner runner) { runnerSlot() = std::move(runner); }

bool CCommSetup::runDialog(int comNumber, SerialLineSettings& line)
{
    // Without an installed runner, the edit counts as not confirmed.
    return runnerSlot() ? runnerSlot()(comNumber, line) : false;
}
