#pragma once

#include "core/link/SerialLineSettings.h"

#include <QStringList>

#include <functional>

// The serial port settings dialog without its widgets: which entries it shows for a
// line, and the line its entries stand for.
class CCommSetup {
public:
    static QStringList baudTexts();
    static QStringList dataParityTexts();
    static QString caption(int comNumber);

    // Rates that are not listed show as 38400.
    static int baudIndex(int baud);
    static int dataParityIndex(const SerialLineSettings& line);
    // The line the two entries describe; other fields of base are kept.
    static SerialLineSettings apply(int baudIndex, int dataParityIndex, SerialLineSettings base);

    // "baud,parity,data,stop" with the stop bits printed without decimals (1.5 gives 2).
    static QString modeText(const SerialLineSettings& line);

    // The user interface installs the dialog; true when the user confirmed the edit.
    using DialogRunner = std::function<bool(int comNumber, SerialLineSettings& line)>;
    static void setDialogRunner(DialogRunner runner);
    static bool runDialog(int comNumber, SerialLineSettings& line);
};
