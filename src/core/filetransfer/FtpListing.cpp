/*
 * Finds files in a raw FTP listing. lines splits it into non-empty lines with CR/LF removed,
 * lineOf picks the first line that ends in a blank and the wanted name, and sizeOf reads the
 * right-aligned number in a fixed field before that name. Names are compared as local 8-bit bytes.
 */
#include "core/filetransfer/FtpListing.h"

#include <QList>

namespace FtpListing {

namespace {

    // The size field therefore ends 14 characters before the name (26 - 12).
    constexpr qsizetype kSizeOffset = 26;
    constexpr qsizetype kSizeWidth = 12;

    // Each line without its line end.
    QList<QByteArrayView> lines(const QByteArray& listing)
    {
        QList<QByteArrayView> out;
        const QByteArrayView all(listing);
        qsizetype start = 0;
        while (start < all.size()) {
            qsizetype end = all.indexOf('\n', start);
            if (end < 0)
                end = all.size();
            QByteArrayView line = all.sliced(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                out << line;
            // Steps past the '\n'; a last line without one ends the loop at the data's end.
            start = end + 1;
        }
        return out;
    }

    // The line that ends in a blank and the name, or an empty view.
    QByteArrayView lineOf(const QByteArray& listing, const QByteArray& name, bool& found)
    {
        found = false;
        for (QByteArrayView line : lines(listing)) {
            // Only the first matching line counts; a line that is exactly the name also matches.
            if (line == name || (line.endsWith(name) && line.at(line.size() - name.size() - 1) == ' ')) {
                found = true;
                return line;
            }
        }
        return {};
    }

} // namespace

bool names(const QByteArray& listing, const QString& name)
{
    bool found = false;
    lineOf(listing, name.toLocal8Bit(), found);
    return found;
}

Size sizeOf(const QByteArray& listing, const QString& name, qint64& size, QByteArray* badLine)
{
    const QByteArray wanted = name.toLocal8Bit();
    bool found = false;
    const QByteArrayView line = lineOf(listing, wanted, found);
    if (!found)
        return Size::Absent;
    const qsizetype nameAt = line.size() - wanted.size();
    // Example: with the name at index 40 the field is characters 14 to 25; a name starting before
    // index 26 leaves no room for the field.
    if (nameAt < kSizeOffset) {
        if (badLine)
            *badLine = line.toByteArray();
        return Size::BadFormat;
    }
    // The number is right-aligned in its field: digits up to the field's end,
    // with a blank (or the field's start) before them.
    const QByteArrayView field = line.sliced(nameAt - kSizeOffset, kSizeWidth);
    qsizetype first = field.size();
    // Walks back over digits from the field's end: "   1234" stops at the blank, and a field
    // ending in a non-digit leaves first at its size.
    while (first > 0 && field.at(first - 1) >= '0' && field.at(first - 1) <= '9')
        --first;
    const bool separated = first == 0 || field.at(first - 1) == ' ';
    if (first == field.size() || !separated) {
        if (badLine)
            *badLine = line.toByteArray();
        return Size::BadFormat;
    }
    bool ok = false;
    // A number too large for qint64 fails here and is reported as BadFormat.
    size = field.sliced(first).toLongLong(&ok);
    if (!ok) {
        if (badLine)
            *badLine = line.toByteArray();
        return Size::BadFormat;
    }
    return Size::Found;
}

bool isEmpty(const QByteArray& listing) { return lines(listing).isEmpty(); }

} // namespace FtpListing
