/*
 * Converts card lists to clipboard formats and back. encode()/decode() use text: fields joined by
 * commas, cards by "|", the whole prefixed with its length in characters; decode() rebuilds cards
 * even when a field holds "|" or ",". toExact()/fromExact() carry the same list as a JSON array of
 * six-string arrays and reject it whole on any malformed entry. toBlock()/fromBlock() turn text
 * into a zero-terminated little-endian UTF-16 byte block and back.
 */
#include "core/driverdb/DriverDbClipboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace DriverDbClipboard {

QString encode(const QList<CDriverCard>& cards)
{
    QStringList parts;
    for (const CDriverCard& c : cards) {
        QStringList fields;
        for (int f = 0; f < CDriverCard::FieldCount; ++f)
            fields << c.field(f);
        parts << fields.join(QLatin1Char(','));
    }
    const QString joined = parts.join(QLatin1Char('|'));
    // One card a..f gives "11|a,b,c,d,e,f": 11 characters follow the bar.
    return QString::number(joined.size()) + QLatin1Char('|') + joined;
}

QList<CDriverCard> decode(const QString& text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    // No bar, or a bar with no count before it, means the text is not an encoded list.
    if (bar <= 0)
        return {};
    bool ok = false;
    const qsizetype length = text.left(bar).toLongLong(&ok);
    // The count must describe what follows, or the text is not ours.
    if (!ok || length <= 0 || length > text.size() - bar - 1)
        return {};
    // Text beyond the stated length is ignored.
    const QStringList pieces = text.mid(bar + 1, length).split(QLatin1Char('|'));
    QList<CDriverCard> cards;
    QString pending;
    for (const QString& piece : pieces) {
        // A "|" inside a free text field splits a card; take pieces until six fields.
        pending = pending.isNull() ? piece : pending + QLatin1Char('|') + piece;
        QStringList fields = pending.split(QLatin1Char(','));
        // With "|" in field 1, "a,b,c,x|y,e,f" arrives as "a,b,c,x" (4 fields), which waits, and
        // then "y,e,f"; joined, they give six fields with field 1 "x|y".
        if (fields.size() < CDriverCard::FieldCount)
            continue;
        // Commas beyond the sixth field belong to the last text field.
        while (fields.size() > CDriverCard::FieldCount)
            fields[CDriverCard::FieldCount - 1] += QLatin1Char(',') + fields.takeAt(CDriverCard::FieldCount);
        CDriverCard card;
        for (int f = 0; f < CDriverCard::FieldCount; ++f)
            card.setField(f, fields.at(f));
        cards << card;
        // Pieces still pending at the end, short of six fields, are dropped.
        pending = QString();
    }
    return cards;
}

QByteArray toExact(const QList<CDriverCard>& cards)
{
    QJsonArray list;
    for (const CDriverCard& c : cards) {
        QJsonArray fields;
        for (int f = 0; f < CDriverCard::FieldCount; ++f)
            fields.append(c.field(f));
        list.append(fields);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<CDriverCard> fromExact(const QByteArray& bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Anything but a JSON array yields an empty list.
    if (!doc.isArray())
        return {};
    QList<CDriverCard> cards;
    for (const QJsonValue& entry : doc.array()) {
        const QJsonArray fields = entry.toArray();
        // A non-array entry converts to an empty array, fails this size test, and so rejects the
        // whole list.
        if (fields.size() != CDriverCard::FieldCount)
            return {};
        CDriverCard card;
        for (int f = 0; f < CDriverCard::FieldCount; ++f) {
            if (!fields.at(f).isString())
                return {};
            card.setField(f, fields.at(f).toString());
        }
        cards << card;
    }
    return cards;
}

QByteArray toBlock(const QString& text)
{
    QByteArray block;
    // Two bytes per UTF-16 unit plus two for the terminator: "AB" becomes 41 00 42 00 00 00.
    block.resize((text.size() + 1) * 2);
    char* out = block.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out + i * 2);
    qToLittleEndian<quint16>(0, out + text.size() * 2);
    return block;
}

QString fromBlock(const QByteArray& block)
{
    QString text;
    // Reading stops at the first zero unit or at the end; an odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
        const quint16 u = qFromLittleEndian<quint16>(block.constData() + i);
        if (u == 0)
            break;
        text += QChar(u);
    }
    return text;
}

} // namespace DriverDbClipboard
