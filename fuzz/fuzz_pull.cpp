// Pull and push of one directory against a controller whose answers come from the
// input, one line for each command sent: answers to other commands, rejections,
// values that are no values, security levels out of range, silence.
#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/MiniProtocol.h"
#include "core/link/TerminalProtocol.h"
#include "core/model/CDirectory.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CTransfer.h"

#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Hands the protocol one prepared answer each time it sends a command. Once the answers run out,
// each further command gets empty input, which stands for a silent controller.
class AnsweringStream : public FuzzStream {
public:
    AnsweringStream(bool network, QList<QByteArray> answers)
        : FuzzStream(network, {})
        , m_answers(std::move(answers))
    {
    }
    bool write(const QByteArray& bytes) override
    {
        // The answer is set before the write is passed on, so it is already waiting when the
        // protocol reads its reply.
        setInput(m_next < m_answers.size() ? m_answers.at(m_next++) : QByteArray());
        return FuzzStream::write(bytes);
    }
    // Drops whatever is left of the current answer and reports how many bytes that was.
    qint64 discardInput() override
    {
        const qint64 n = unread();
        setInput({});
        return n;
    }

private:
    QList<QByteArray> m_answers;
    // Index of the answer for the next command sent.
    qsizetype m_next = 0;
};

CBrivaneDoc& document()
{
    // Built once per process. Settings go to the scratch folder, auto-connect is off, and the
    // session is static, so it lives as long as the document. The process aborts when there is no
    // default document, because every run needs its directories.
    static CBrivaneDoc* doc = [] {
        CAppSettings::setStoreFileForTesting(FuzzSupport::scratchFolder() + QStringLiteral("/settings.ini"));
        CBrivaneDoc::setAutoConnectAllowed(false);
        static CCoreSession session;
        auto* d = new CBrivaneDoc;
        if (!session.start() || !d->newDocument()) {
            std::fprintf(stderr, "No configuration to pull into\n");
            std::abort();
        }
        return d;
    }();
    return *doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    CBrivaneDoc& doc = document();
    if (size < 2)
        return 0;
    // Option bits of the first byte: 1 picks the mini protocol over the terminal one, 2 push over
    // pull, 4 a network stream, 8 a security level per row.
    const bool mini = data[0] & 1;
    const bool write = data[0] & 2;
    const bool network = data[0] & 4;
    const auto& dirs = doc.directories();
    // The second byte picks the directory modulo the count; for example 7 with 5 directories gives
    // index 2.
    CDirectory& dir = *dirs.at(size_t(data[1]) % dirs.size());

    QList<QByteArray> answers;
    // Each input line, with its newline put back, answers one command. For example "OK\n5" gives
    // "OK\n" and then "5\n", and input ending in a newline adds a last answer of just "\n".
    for (const QByteArray& line : QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)).split('\n'))
        answers << line + '\n';
    auto stream = std::make_unique<AnsweringStream>(network, std::move(answers));
    std::unique_ptr<TarnProtocol> protocol;
    if (mini)
        protocol = std::make_unique<MiniProtocol>(std::move(stream));
    else
        protocol = std::make_unique<TerminalProtocol>(std::move(stream));

    CTransfer transfer(doc, *protocol, CDownloadLog::instance());
    transfer.setLevelPerRow(data[0] & 8);
    if (write)
        transfer.writeDirectory(dir);
    else
        transfer.readDirectory(dir);
    // The log is emptied so messages from one input do not pile up across runs.
    CDownloadLog::instance().clear();
    return 0;
}
