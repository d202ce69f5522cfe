#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class CEquation;

// One line on the clipboard under "BrivaneEquationItem", held by value so that it
// pastes after its source was cut or its set closed. Only this program reads it.
namespace EquationClipboard {

QString mimeType();
QByteArray encode(const CEquation& line);
// Nothing when the bytes are not a line of this format.
std::optional<CEquation> decode(const QByteArray& bytes);

// The line on the system clipboard, if it holds one.
bool available();
void put(const CEquation& line);
std::optional<CEquation> take();

} // namespace EquationClipboard
