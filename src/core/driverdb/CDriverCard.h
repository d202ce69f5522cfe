#pragma once

#include <QString>

// One driver card as the controller's card reader list holds it: six texts, in the
// order of the file's columns.
struct CDriverCard {
    enum Field { IdNumber, HidNum, Pin, Field1, Field2, Field3, FieldCount };

    QString idNumber; // raw card data, hexadecimal
    QString hidNum; // card number decoded from the raw data
    QString pin; // four digits
    QString field1;
    QString field2;
    QString field3;

    QString field(int index) const
    {
        switch (index) {
        case IdNumber:
            return idNumber;
        case HidNum:
            return hidNum;
        case Pin:
            return pin;
        case Field1:
            return field1;
        case Field2:
            return field2;
        case Field3:
            return field3;
        default:
            return QString();
        }
    }
    void setField(int index, const QString& text)
    {
        switch (index) {
        case IdNumber:
            idNumber = text;
            break;
        case HidNum:
            hidNum = text;
            break;
        case Pin:
            pin = text;
            break;
        case Field1:
            field1 = text;
            break;
        case Field2:
            field2 = text;
            break;
        case Field3:
            field3 = text;
            break;
        default:
            break;
        }
    }

    bool operator==(const CDriverCard& other) const = default;
};
