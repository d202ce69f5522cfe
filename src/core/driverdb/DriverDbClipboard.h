#pragma once

#include "core/driverdb/CDriverCard.h"

#include <QList>
#include <QString>

// Cards on the clipboard: "%d|%s", the length of the joined cards and the cards,
// each "%s,%s,%s,%s,%s,%s" in record order, joined with "|".
namespace DriverDbClipboard {

inline QString formatName() { return QStringLiteral("BrivaneDriverDbEntry"); }

QString encode(const QList<CDriverCard>& cards);
// The cards of a clipboard text; an empty list when the text is not of this format.
QList<CDriverCard> decode(const QString& text);

// The same cards without loss, beside the text: a comma or "|" inside a field makes
// the text ambiguous, so a paste between our own windows reads this instead.
inline QString exactFormatName() { return QStringLiteral("application/x-brivane-driver-cards"); }
QByteArray toExact(const QList<CDriverCard>& cards);
// An empty list unless every entry is a card of six texts.
QList<CDriverCard> fromExact(const QByteArray& bytes);

// The clipboard block: the text in UTF-16 with its terminating zero.
QByteArray toBlock(const QString& text);
QString fromBlock(const QByteArray& block);

} // namespace DriverDbClipboard
