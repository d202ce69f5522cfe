// Bytes as a controller receives them, cut into command frames in pieces of any
// size; and binary payloads through escaping and back.
#include "core/link/HostFrameReader.h"
#include "core/link/HostFraming.h"

#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    if (size < 1)
        return 0;
    const bool serial = data[0] & 1;
    // The rest of the first byte sizes the pieces the bytes arrive in.
    const qsizetype piece = (data[0] >> 1) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    HostFrameReader whole(serial);
    HostFrameReader pieces(serial);
    const QList<HostFrame> once = whole.feed(bytes);
    QList<HostFrame> split;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        split += pieces.feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
    // How the bytes arrive must not change what is read.
    if (once.size() != split.size() || whole.discarded() != pieces.discarded())
        std::abort();
    for (qsizetype i = 0; i < once.size(); ++i) {
        if (once[i].raw != split[i].raw || once[i].text != split[i].text || once[i].checksumOk != split[i].checksumOk)
            std::abort();
    }

    const QByteArray escaped = HostFraming::escape(bytes);
    if (HostFraming::unescape(escaped) != bytes)
        std::abort();
    if (escaped.contains(HostFraming::STX) || escaped.contains(HostFraming::ETX))
        std::abort();
    (void)HostFraming::unescape(bytes);
    (void)HostFraming::rejectionText(HostFraming::rejectionCode(bytes));
    return 0;
}
