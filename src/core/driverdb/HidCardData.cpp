/*
 * Builds and reads nine-digit hexadecimal card data. encode picks the extended code from the
 * parity of selected bits and formats the three fields in upper case, and decode reads the
 * facility and card number back by position. isHex and hexValue share one digit classifier that
 * accepts both letter cases.
 */
#include "core/driverdb/HidCardData.h"

#include <QtAlgorithms>

namespace HidCardData {

namespace {

    int hexDigit(char16_t u)
    {
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Leading hexadecimal digits as a number; more digits than 32 bits hold wrap.
    quint32 hexValue(QStringView text)
    {
        quint32 value = 0;
        for (QChar c : text) {
            const int digit = hexDigit(c.unicode());
            if (digit < 0)
                break;
            // Digits past eight overflow and wrap modulo 2^32.
            value = value * 16 + quint32(digit);
        }
        return value;
    }

} // namespace

int extendedCode(int facility, int cardNumber)
{
    // Example: facility 7 has three set bits and card number 0x1234 has top nibble 1 with one set
    // bit, four in all, so the code is 2.
    const uint bits
        = qPopulationCount(quint32(facility) & 0xFFu) + qPopulationCount((quint32(cardNumber) >> 12) & 0xFu);
    return bits % 2 ? 3 : 2;
}

QString encode(int extended, int facility, int cardNumber)
{
    // The widths are minimums, so a value too wide for its field lengthens the text. encode(2, 7,
    // 0x1234) gives "002071234".
    return QStringLiteral("%1%2%3")
        .arg(extended, 3, 16, QLatin1Char('0'))
        .arg(facility, 2, 16, QLatin1Char('0'))
        .arg(cardNumber, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString encode(int facility, int cardNumber)
{
    return encode(extendedCode(facility, cardNumber), facility, cardNumber);
}

Decoded decode(const QString& cardData)
{
    Decoded d;
    const QStringView view(cardData);
    // Positions are fixed, so "002071234" decodes to facility 7 and card number 4660. Anything
    // after a non-hex character is ignored.
    if (view.size() > 3)
        d.facility = hexValue(view.mid(3, 2));
    if (view.size() > 5)
        d.cardNumber = hexValue(view.mid(5));
    return d;
}

QString cardNumberText(const QString& cardData) { return QString::number(decode(cardData).cardNumber); }

bool isHex(const QString& text)
{
    for (QChar c : text) {
        if (hexDigit(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace HidCardData
