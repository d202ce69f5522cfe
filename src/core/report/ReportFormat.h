#pragma once

#include <QString>

// The check of a data item's printf-like format against its data type.
namespace ReportFormat {

enum Result {
    Ok = 0,
    BadFrame = 1,
    TooLong = 2,
    NoType = 3,
    TypeMismatch = 5,
    BadFlag = 6,
    OutOfRange = 7,
};

// dataType: the catalogue's data type ("TEXT", "INTEGER", "FLOAT", "DATE" ...); a
// text item is checked as "TEXT".
Result check(const QString& format, const QString& dataType);
QString resultText(int result);

// The format with every "*.*" removed, as the advanced dialog shows an alternate format.
QString withoutStars(const QString& format);
// A printf-like format applied to a value text for the editor's samples: the
// width, precision and type are honoured; "*" takes the given width and decimals.
QString apply(const QString& format, const QString& value, const QString& dataType, int width, int decimals);
// How many characters a data item's sample takes: the format's own width when it
// gives one, else the data item's width (at least 1).
int sampleWidth(const QString& format, int itemWidth);

} // namespace ReportFormat
