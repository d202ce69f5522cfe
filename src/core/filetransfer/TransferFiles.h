#pragma once

#include <QString>

// Local file steps of a transfer: choosing a free name beside an existing file and
// moving a finished download into place without a half-written file under the
// target's name.
namespace TransferFiles {

// The path itself when no file of that name exists; else the first free
// "folder/base_NN.ext" with NN = 01, 02, ... (the extension from the name's last point).
QString freeName(const QString& path);

// Moves src to dst, replacing dst when replace is set (else dst must not exist).
// Across file systems the bytes go into a temporary file beside dst that is renamed
// over it only when complete. False with the reason in error; src is kept then.
bool move(const QString& src, const QString& dst, bool replace, QString& error);

} // namespace TransferFiles
