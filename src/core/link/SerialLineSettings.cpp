/*
 * Parses and prints the comma-separated mode string of a serial line. fromModeString checks each
 * field into a scratch copy and writes the caller's settings only when every field passes; fields
 * left out come back from toModeString as the struct's defaults.
 */
#include "core/link/SerialLineSettings.h"

#include <QStringList>

bool SerialLineSettings::fromModeString(const QString& mode, SerialLineSettings& out)
{
    const QStringList parts = mode.split(QLatin1Char(','));
    if (parts.size() < 1 || parts.size() > 4)
        return false;
    // Working on a copy leaves out untouched on any failure. Omitted fields keep the defaults, so
    // "9600" gives 9600,N,8,1.
    SerialLineSettings s;
    bool ok = false;
    s.baud = parts.at(0).trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return false;
    if (parts.size() > 1) {
        const QString p = parts.at(1).trimmed().toUpper();
        // Exactly one letter is needed, so an empty field fails; toUpper lets "e" pass as 'E'.
        if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p))
            return false;
        s.parity = char(p.at(0).unicode());
    }
    if (parts.size() > 2) {
        s.dataBits = parts.at(2).trimmed().toInt(&ok);
        if (!ok || s.dataBits < 5 || s.dataBits > 8)
            return false;
    }
    if (parts.size() > 3) {
        const QString stop = parts.at(3).trimmed();
        if (stop == QLatin1String("1"))
            s.stopBits = 1;
        else if (stop == QLatin1String("1.5"))
            s.stopBits = 15;
        else if (stop == QLatin1String("2"))
            s.stopBits = 2;
        else
            return false;
    }
    out = s;
    return true;
}

QString SerialLineSettings::toModeString() const
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baud)
        .arg(QLatin1Char(parity))
        .arg(dataBits)
        .arg(stopBits == 15 ? QStringLiteral("1.5") : QString::number(stopBits));
}
