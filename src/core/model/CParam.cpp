/*
 * Implements a parameter's value storage and the texts the list and the print show for it:
 * comment, range, choice names and formatted values. Stored values are texts; formatValue reads a
 * leading number from them and prints it again with the parameter's kind and decimals.
 */
#include "core/model/CParam.h"

#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Printf formatting in the C locale, whatever the user's locale says.
QString cformat(const char* fmt, auto... args) { return QString::asprintf(fmt, args...); }

} // namespace

bool CParam::setValue(const QString& text, int row)
{
    // The list never grows here; a row must already exist.
    if (row < 0 || row >= values.size())
        return false;
    values[row] = text;
    // Storing a value marks the row as held in the file again.
    missingRows.removeOne(row);
    return true;
}

QString CParam::commentText() const
{
    if (!isReadOnly())
        return comment;
    // Example: a read-only parameter with comment "bar" gives "Read Only, bar".
    return comment.isEmpty() ? QStringLiteral("Read Only") : QStringLiteral("Read Only, ") + comment;
}

QString CParam::rangeText() const
{
    if (hasChoices())
        return QStringLiteral("Select desired option from list");
    if (kind == KindIPv4)
        return QString();
    // The maximum prints without decimals: 20 gives "Enter up to 20 characters of text".
    if (kind == KindText)
        return cformat("Enter up to %-1.0f characters of text", double(maximum));
    const int prec = isReal() ? decimals : 0;
    // Example: a real of width 6, 2 decimals, minimum 0 and maximum 100 gives "(  0.00 - 100.00)";
    // integers use 0 decimals.
    return cformat("(%*.*f - %*.*f)", int(width), prec, double(minimum), int(width), prec, double(maximum));
}

QString CParam::choiceText(int value) const
{
    const int count = int(choices.size());
    // A maximum above the choice count makes the value a bit mask over the first 32 choices:
    // choices A, B, C, maximum 7 and value 5 give "A, C". Otherwise the value is an index, and an
    // index outside the list gives an empty text.
    if (maximum > float(count)) {
        QStringList set;
        for (int i = 0; i < count && i < 32; ++i) {
            if (uint32_t(value) & (1u << i))
                set << choices.at(i);
        }
        return set.join(QStringLiteral(", "));
    }
    return value >= 0 && value < count ? choices.at(value) : QString();
}

int32_t CParam::leadingInt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    errno = 0;
    // strtoll reads the leading decimal digits and gives 0 when there are none; the result is
    // clamped to 32 bits, so "123abc" gives 123 and "99999999999" gives INT32_MAX.
    const long long v = std::strtoll(bytes.constData(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

double CParam::leadingReal(const QString& text)
{
    QString t = text;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // Only the first comma becomes a point, so "3,5" reads as 3.5.
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    // The leading number as strtod would read it, without the locale's decimal mark.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return 0.0;
    QString lead = m.captured(0).trimmed();
    // A trailing point is dropped: "12." reads as "12".
    if (lead.endsWith(QLatin1Char('.')))
        lead.chop(1);
    bool ok = false;
    const double v = lead.toDouble(&ok);
    // Example: "1.5e999" fails the full reading and falls back to the mantissa 1.5.
    if (ok)
        return v;
    // An exponent beyond range: read the mantissa alone.
    return m.captured(1).toDouble();
}

QString CParam::formatValue(const QString& raw) const
{
    // An empty value stays empty instead of showing 0.
    if (raw.isEmpty())
        return QString();
    switch (kind) {
    case KindText:
    case KindIPv4:
        return raw;
    case KindInteger:
        return QString::number(leadingInt(raw));
    case KindReal4:
    case KindReal:
        // Example: 2 decimals and raw "3,14159" give "3.14".
        return cformat("%.*f", int(decimals), leadingReal(raw));
    // Any other kind is read and shown as an integer.
    default:
        return QString::number(leadingInt(raw));
    }
}

QString CParam::displayFormat(int row) const { return formatValue(value(row)); }
