/*
 * Checks and applies printf-style formats with exactly one conversion. parse splits the first
 * conversion into flags, width, precision and type letter, and records where the type letter sits.
 * check validates a user-entered format against an item's data type. apply rebuilds a bounded
 * conversion from the parsed parts and formats one value with snprintf, keeping the text before
 * and after the conversion as it is.
 */
#include "core/report/ReportFormat.h"

#include <QByteArray>

#include <cstdio>

namespace {

constexpr int kMaxLength = 14;
constexpr int kMaxWidth = 80;

// A size letter is skipped only when another letter follows it: "%ld" has type d, but in "%5l" the
// l itself becomes the type.
bool isSizeLetter(QChar c)
{
    return c == QChar('F') || c == QChar('L') || c == QChar('h') || c == QChar('N') || c == QChar('l');
}

// The parts of the one conversion in a format.
struct Conversion {
    int percent = -1;
    QString flags;
    int width = -1; // -1: none, -2: "*"
    int precision = -1;
    QChar type;
    int typeAt = -1;
};

// Example: "%-8.2f" gives flags "-", width 8, precision 2, type f, typeAt 5. A format without %
// comes back with percent -1 and typeAt -1.
Conversion parse(const QString& f)
{
    Conversion s;
    s.percent = int(f.indexOf(QChar('%')));
    if (s.percent < 0)
        return s;
    int i = s.percent + 1;
    while (i < f.size() && QStringLiteral(" +-#0").contains(f[i]))
        s.flags += f[i++];
    auto number = [&](int& out) {
        if (i < f.size() && f[i] == QChar('*')) {
            out = -2;
            ++i;
            return;
        }
        int v = -1;
        while (i < f.size() && f[i].isDigit()) {
            v = (v < 0 ? 0 : v) * 10 + f[i].digitValue();
            // Capping at 100000 keeps long digit runs from overflowing int; any such value still
            // fails the width limit of 80.
            if (v > 100000)
                v = 100000;
            ++i;
        }
        out = v;
    };
    number(s.width);
    if (i < f.size() && f[i] == QChar('.')) {
        ++i;
        number(s.precision);
        // A "." with no digits means precision 0, as in printf.
        if (s.precision == -1)
            s.precision = 0;
    }
    if (i < f.size() && isSizeLetter(f[i]) && i + 1 < f.size() && f[i + 1].isLetter())
        ++i;
    if (i < f.size() && f[i].isLetter()) {
        s.type = f[i];
        s.typeAt = i;
    }
    return s;
}

// An unknown data type gives an empty set, which check treats as accepting any type letter.
QString typeLetters(const QString& dataType)
{
    const QString t = dataType.toUpper();
    if (t == QLatin1String("TEXT") || t == QLatin1String("DATE"))
        return QStringLiteral("s");
    if (t == QLatin1String("INTEGER") || t == QLatin1String("IPV4"))
        return QStringLiteral("diouxX");
    if (t == QLatin1String("FLOAT"))
        return QStringLiteral("feEgG");
    return QString();
}

} // namespace

namespace ReportFormat {

Result check(const QString& format, const QString& dataType)
{
    // The tests run in order and the first failing one wins. "%%" counts two percent signs and so
    // fails the frame test, and any "*" is refused here.
    if (format.count(QChar('%')) != 1 || format.contains(QChar('*')))
        return BadFrame;
    if (format.size() > kMaxLength)
        return TooLong;
    const Conversion s = parse(format);
    const int after = s.percent + 1;
    if (after >= format.size())
        return NoType;
    const QChar first = format[after];
    // The character right after % must be a digit, a letter or one of " +-#"; "0" passes as a
    // digit.
    if (!first.isDigit() && !first.isLetter() && !QStringLiteral(" +-#").contains(first))
        return BadFlag;
    // Example: "%100d" gives OutOfRange even though it is only five characters long.
    if (s.width > kMaxWidth || s.precision > kMaxWidth)
        return OutOfRange;
    if (s.typeAt < 0)
        return NoType;
    const QString letters = typeLetters(dataType);
    if (!letters.isEmpty() && !letters.contains(s.type))
        return TypeMismatch;
    return Ok;
}

QString resultText(int result)
{
    switch (result) {
    case Ok:
        return QStringLiteral("OK");
    case BadFrame:
        return QStringLiteral("Invalid frame (percent char missing or duplicated).");
    case TooLong:
        return QStringLiteral("Format string exceeds maximum length.");
    case NoType:
        return QStringLiteral("Missing or invalid type specifier");
    case TypeMismatch:
        return QStringLiteral("Type specifier does not match item data type");
    case BadFlag:
        return QStringLiteral("Illegal flag character - must be <SPACE>,+, or -");
    case OutOfRange:
        return QStringLiteral("Entered width/precision value out of range.");
    default:
        return QString();
    }
}

// Removes every "*.*", so "%*.*f" becomes "%f".
QString withoutStars(const QString& format)
{
    QString out = format;
    out.remove(QStringLiteral("*.*"));
    return out;
}

// An explicit width is used up to 80; "*" (-2) or no width falls back to the item's width, never
// less than 1.
int sampleWidth(const QString& format, int itemWidth)
{
    const Conversion s = parse(format);
    if (s.width > 0)
        return qMin(s.width, kMaxWidth);
    return qMax(itemWidth, 1);
}

QString apply(const QString& format, const QString& value, const QString& dataType, int width, int decimals)
{
    const Conversion s = parse(format);
    if (s.typeAt < 0)
        return value;
    // A "*" width or precision is replaced by the caller's width or decimals.
    const int w = s.width == -2 ? width : s.width;
    const int p = s.precision == -2 ? decimals : s.precision;
    // Rebuild one safe conversion from the parsed parts; the rest of the format is literal text.
    QByteArray conversion = "%" + s.flags.toLatin1();
    if (w >= 0)
        conversion += QByteArray::number(qMin(w, kMaxWidth));
    if (p >= 0)
        conversion += "." + QByteArray::number(qMin(p, kMaxWidth));
    const QString prefix = format.left(s.percent);
    const QString suffix = format.mid(s.typeAt + 1);
    // snprintf cuts its output at the 255 characters the buffer can hold.
    char buffer[256];
    const QChar type = s.type;
    const QString t = dataType.toUpper();
    bool ok = false;
    // Example: "Temp %6.1f C" with value "21.347" builds "%6.1f" and gives "Temp   21.3 C". A
    // value that does not parse as a number prints as 0.
    if (QStringLiteral("feEgG").contains(type)) {
        const double v = value.toDouble(&ok);
        conversion += char(type.toLatin1());
        std::snprintf(buffer, sizeof buffer, conversion.constData(), ok ? v : 0.0);
    } else if (QStringLiteral("diouxX").contains(type) && t != QLatin1String("TEXT")) {
        const long long v = value.toLongLong(&ok);
        conversion += "ll";
        conversion += char(type.toLatin1());
        std::snprintf(buffer, sizeof buffer, conversion.constData(), ok ? v : 0LL);
    } else {
        conversion += 's';
        const QByteArray text = value.toLatin1();
        std::snprintf(buffer, sizeof buffer, conversion.constData(), text.constData());
    }
    return prefix + QString::fromLatin1(buffer) + suffix;
}

} // namespace ReportFormat
