#pragma once

#include <QString>

// The checks a card's record passes before it is stored, in the order the record
// dialog makes them.
namespace DriverRecordCheck {

// Raw data, PIN and the three fields together stay below this many characters.
constexpr int kRecordLimit = 75;

enum class Failure { None, CardData, Pin, RecordLength };

struct Result {
    Failure failure = Failure::None;
    QString message;
    bool ok() const { return failure == Failure::None; }
};

Result check(
    const QString& cardData, const QString& pin, const QString& field1, const QString& field2, const QString& field3);

// The PIN as it is stored: four digits, zero padded.
QString storedPin(const QString& pin);

} // namespace DriverRecordCheck
