#pragma once

#include <QByteArray>
#include <QString>

// Reading the controller's "LIST -al" answer: one line per file, the name last,
// the size in the 12 characters that start 26 characters before the name.
namespace FtpListing {

// True when a line of the listing names exactly this file (a line ending in a
// blank and the name; ".x.txt" does not name "x.txt").
bool names(const QByteArray& listing, const QString& name);

enum class Size { Found, Absent, BadFormat };
// The size of a file in the listing. BadFormat, with the offending line in
// badLine, when the line is too short or its size field holds no number.
Size sizeOf(const QByteArray& listing, const QString& name, qint64& size, QByteArray* badLine = nullptr);

// True when the listing names no file at all.
bool isEmpty(const QByteArray& listing);

} // namespace FtpListing
