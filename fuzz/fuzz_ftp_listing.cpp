// The controller's "LIST -al" answer: whether it names a file and that file's size.
#include "core/filetransfer/FtpListing.h"

#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    if (size < 1)
        return 0;
    // The first byte says how long the name is, taken from the end of the input.
    const size_t nameLength = qMin<size_t>(data[0] % 32, size - 1);
    const QByteArray listing(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1 - nameLength));
    const QString name
        = QString::fromLatin1(reinterpret_cast<const char*>(data + size - nameLength), qsizetype(nameLength));

    const bool named = FtpListing::names(listing, name);
    qint64 bytes = -1;
    QByteArray bad;
    const FtpListing::Size found = FtpListing::sizeOf(listing, name, bytes, &bad);
    // A size is only ever read for a file the listing names, and is never negative.
    if ((found != FtpListing::Size::Absent) != named)
        std::abort();
    if (found == FtpListing::Size::Found && bytes < 0)
        std::abort();
    (void)FtpListing::isEmpty(listing);
    return 0;
}
