/*
 * Validates a card's record and stops at the first failure, returning its kind and the message to
 * show. Card data is checked first, then the PIN, then the combined length. The length check
 * counts the PIN in its four-digit stored form.
 */
#include "core/driverdb/DriverRecordCheck.h"

#include "core/driverdb/HidCardData.h"

namespace DriverRecordCheck {

namespace {
    Result fail(Failure f, const QString& message) { return Result { f, message }; }
} // namespace

// Reads the PIN as an integer and pads it to four decimal digits: "7" gives "0007" and "42" gives
// "0042". Text that is not a number reads as 0 and gives "0000".
QString storedPin(const QString& pin) { return QStringLiteral("%1").arg(pin.toInt(), 4, 10, QLatin1Char('0')); }

Result check(
    const QString& cardData, const QString& pin, const QString& field1, const QString& field2, const QString& field3)
{
    if (cardData.isEmpty())
        return fail(Failure::CardData, QStringLiteral("Card data field cannot be empty"));
    if (!HidCardData::isHex(cardData))
        return fail(Failure::CardData,
            QStringLiteral("Card data must be a valid hexadecimal string (characters 0-9, a-f only)"));

    if (pin.isEmpty())
        return fail(Failure::Pin, QStringLiteral("Pin field cannot be empty"));
    if (pin.size() > 4)
        return fail(Failure::Pin, QStringLiteral("Pin field cannot be more than 4 characters"));
    for (QChar c : pin) {
        // Only ASCII digits pass, so a sign, a space or a digit from another script is rejected
        // before toInt runs.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return fail(Failure::Pin, QStringLiteral("Pin must be a valid integer number between 0 and 9999"));
    }
    const int value = pin.toInt();
    if (value < 0 || value > 9999)
        return fail(Failure::Pin, QStringLiteral("Please enter an integer between 0 and 9999."));

    // The PIN counts as stored, four digits, as the controller's record holds it.
    const qsizetype total = cardData.size() + storedPin(pin).size() + field1.size() + field2.size() + field3.size();
    // Example: nine characters of card data, a PIN of "5" counted as four, and fields of 20, 20
    // and 22 characters total exactly 75, which fails.
    if (total >= kRecordLimit)
        return fail(Failure::RecordLength,
            QStringLiteral("Record Too Long - Total length (ID + PIN + FIELDS 1 - 3) must be < 75 characters"));
    return Result {};
}

} // namespace DriverRecordCheck
