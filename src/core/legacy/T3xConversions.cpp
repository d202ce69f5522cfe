#include "core/legacy/T3xConversions.h"

#include <QRegularExpression>

namespace T3xConversions {

int commProtocol(int old)
{
    // Numbers 0 to 6 pass through unchanged. The few others listed are folded onto today's
    // numbering, and anything else becomes 0.
    if (old >= 0 && old <= 6)
        return old;
    switch (old) {
    case 17:
    case 24:
        return 8;
    case 22:
        return 10;
    case 23:
        return 7;
    default:
        return 0;
    }
}

int apiTable(int old)
{
    // Index n - 1 gives today's table of old table n.
    static const int map[49] = {
        1, 2, 4, 6, 1, 2, 3, 4, 6, 1, //  1-10
        2, 4, 6, 1, 2, 4, 6, 1, 2, 4, // 11-20
        6, 1, 2, 3, 4, 5, 5, 15, 16, 17, // 21-30
        1, 2, 4, 1, 2, 4, 5, 5, 5, 5, // 31-40
        8, 11, 9, 10, 7, 12, 13, 14, 19, // 41-49
    };
    // Old table numbers start at 1, hence the minus one. Zero, negatives and numbers past 49 give
    // 0.
    return old >= 1 && old <= 49 ? map[old - 1] : 0;
}

QString densityUnit(int old)
{
    // The ranges give NA for 7, 24, 28 to 30 and everything past 40. setsDensityUnit is true for
    // exactly the numbers that get a unit other than NA.
    if (old >= 1 && old <= 8 && old != 7)
        return QStringLiteral("API");
    if ((old >= 9 && old <= 16) || old == 26 || old == 27)
        return QStringLiteral("Relative Density");
    if ((old >= 17 && old <= 25 && old != 24) || (old >= 31 && old <= 40))
        return QStringLiteral("kg/m");
    return QStringLiteral("NA");
}

bool setsDensityUnit(int old) { return ((old >= 1 && old <= 27) || (old >= 31 && old <= 40)) && old != 7 && old != 24; }

bool meantNothing(const QString& oldText)
{
    return oldText == QLatin1String("00 NA") || oldText == QLatin1String("0 NA") || oldText == QLatin1String("0");
}

uint32_t addressNumber(const QString& oldText)
{
    // Only the leading number counts, so "12 abc" gives 12. Up to 19 digits are captured, and a
    // value that overflows toLongLong leaves ok false, which gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,19})"));
    const QRegularExpressionMatch m = number.match(oldText);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    // The old file wrote the address as a signed or an unsigned 32-bit number.
    return ok ? uint32_t(quint64(v)) : 0;
}

QString dottedAddress(const QString& oldText)
{
    static const QRegularExpression dotted(QStringLiteral("^\\s*(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\b"));
    const QRegularExpressionMatch m = dotted.match(oldText);
    if (m.hasMatch()) {
        bool inRange = true;
        for (int i = 1; i <= 4; ++i)
            inRange = inRange && m.captured(i).toInt() <= 255;
        if (inRange)
            return QStringLiteral("%1.%2.%3.%4")
                .arg(m.captured(1).toInt())
                .arg(m.captured(2).toInt())
                .arg(m.captured(3).toInt())
                .arg(m.captured(4).toInt());
    }
    const uint32_t a = addressNumber(oldText);
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

} // namespace T3xConversions
