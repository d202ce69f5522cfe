#pragma once

#include <QString>
#include <QtGlobal>

// 26-bit card data as nine hexadecimal digits: a 3-digit extended code, a 2-digit
// facility code and a 4-digit card number.
namespace HidCardData {

constexpr int kMaxExtended = 4095;
constexpr int kMaxFacility = 255;
constexpr int kMaxCardNumber = 65535;
// What the encoding dialog starts from when the card has no data yet.
inline QString emptyCardData() { return QStringLiteral("002070000"); }

// 2, or 3 when the set bits of the facility code and of the card number's top four
// bits are odd in number.
int extendedCode(int facility, int cardNumber);
// "%03X%02X%04X" of the extended code, facility and card number.
QString encode(int facility, int cardNumber);
QString encode(int extended, int facility, int cardNumber);

struct Decoded {
    quint32 facility = 0;
    quint32 cardNumber = 0;
};
// The facility code from characters 4 and 5, the card number from the sixth on. Each
// is read as far as its hexadecimal digits go, so short or odd data reads as 0.
Decoded decode(const QString& cardData);
// The card number of the data as the list shows it.
QString cardNumberText(const QString& cardData);

bool isHex(const QString& text);

} // namespace HidCardData
