/*
 * Puts one equation line on the system clipboard, and takes it back, in a binary form under this
 * program's own format name. encode writes a magic value, the display text, result type, register
 * number and disabled flag, then each slot's value, kind and operator word. decode reads that same
 * order back and checks it. put adds the display text as plain text for other programs. take
 * returns nothing unless this format is present and decodes cleanly.
 */
#include "ui/equation/EquationClipboard.h"

#include "core/equation/CEquation.h"
#include "core/equation/EquationSyntax.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QMimeData>

namespace EquationClipboard {

namespace {

    constexpr quint32 kMagic = 0x45514931; // "EQI1"

} // namespace

QString mimeType() { return QStringLiteral("application/x-qt-windows-mime;value=\"BrivaneEquationItem\""); }

QByteArray encode(const CEquation& line)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both encode and decode fix the stream version, so the bytes do not depend on the library's
    // default.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << line.displayText << quint32(line.resultType) << quint16(line.registerNumber)
        << quint32(line.disabled);
    for (int i = 0; i < CEquation::kSlots; ++i)
        out << line.operandValue[size_t(i)] << quint32(line.operandKind[size_t(i)])
            << quint32(line.operatorWord[size_t(i)]);
    return bytes;
}

std::optional<CEquation> decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    CEquation line;
    quint32 type = 0;
    quint16 number = 0;
    quint32 disabled = 0;
    in >> magic >> line.displayText >> type >> number >> disabled;
    // The header is checked before any slot is read, so a foreign or short buffer stops early.
    if (in.status() != QDataStream::Ok || magic != kMagic || type >= quint32(EquationSyntax::TypeCount))
        return std::nullopt;
    line.resultType = type;
    line.registerNumber = number;
    line.disabled = disabled;
    for (int i = 0; i < CEquation::kSlots; ++i) {
        double value = 0;
        quint32 kind = 0;
        quint32 op = 0;
        in >> value >> kind >> op;
        // Only the operator word's low byte is checked against the operator count.
        if (kind > quint32(EquationSyntax::KindTempFloat) || (op & 0xFF) >= quint32(EquationSyntax::OperatorCount))
            return std::nullopt;
        line.operandValue[size_t(i)] = value;
        line.operandKind[size_t(i)] = kind;
        line.operatorWord[size_t(i)] = op;
    }
    // The bytes may come from any program: values must fit their kinds as in a file.
    if (in.status() != QDataStream::Ok || !line.problem().isEmpty())
        return std::nullopt;
    return line;
}

bool available()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(mimeType());
}

void put(const CEquation& line)
{
    auto* mime = new QMimeData;
    mime->setData(mimeType(), encode(line));
    // Other programs get the line as it reads.
    mime->setText(line.displayText);
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<CEquation> take()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(mimeType()))
        return std::nullopt;
    return decode(mime->data(mimeType()));
}

} // namespace EquationClipboard
