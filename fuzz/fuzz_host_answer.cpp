// Answers from a controller, as a byte stream, read by both framings over a serial
// line and the network: plain answers, rejections, binary answers, and whether an
// answer answers the command that was sent and what value it carries.
#include "core/link/HostCommand.h"
#include "core/link/HostFraming.h"
#include "core/link/MiniProtocol.h"
#include "core/link/TerminalProtocol.h"

#include "FuzzSupport.h"

#include <memory>

namespace {

HostCommand commandOf(int kind)
{
    switch (kind) {
    case 0:
        return HostCommand::param(QStringLiteral("DV"), QStringLiteral("arm_config"), QStringLiteral("arm_name"),
            { QStringLiteral("01") }, QString());
    case 1:
        return HostCommand::numbered(QStringLiteral("PV"), QStringLiteral("SY"), 101);
    case 2:
        return HostCommand::query("VT 01 02");
    default:
        return HostCommand::raw("EQ");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    if (size < 2)
        return 0;
    const bool mini = data[0] & 1;
    const bool network = data[0] & 2;
    const bool binary = data[0] & 4;
    const HostCommand command = commandOf((data[0] >> 3) & 3);
    const bool wholeText = data[0] & 0x20;
    const QByteArray input(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    auto owned = std::make_unique<FuzzStream>(network, input);
    FuzzStream* stream = owned.get();
    std::unique_ptr<TerminalProtocol> protocol;
    if (mini)
        protocol = std::make_unique<MiniProtocol>(std::move(owned));
    else
        protocol = std::make_unique<TerminalProtocol>(std::move(owned));
    protocol->setAddress(quint8(data[1] % 100));

    // Every answer the stream holds, until it runs dry.
    for (int i = 0; i < 64 && stream->unread() > 0; ++i) {
        QByteArray answer;
        int status;
        if (binary && mini)
            status = static_cast<MiniProtocol*>(protocol.get())->receiveBinary(answer);
        else if (i % 2)
            status = protocol->receiveEcho(command, answer);
        else
            status = protocol->receiveAnswer(answer);
        if (status == ComStream::Rejected || status == -ComStream::Rejected)
            (void)protocol->rejectionText();
        if (status == 0 && !binary) {
            QString value;
            if (command.answeredBy(answer))
                command.valueIn(answer, wholeText, value);
            (void)HostFraming::printable(answer);
        }
    }
    return 0;
}
