// Macro files played by the terminal against a controller whose answers come from
// the input: labels and GOTO, nested PLAY, the terminal's own commands and device
// commands with their answers. The input holds, split at NUL bytes, the macro a.MAC,
// the macro b.MAC and the controller's answers, one line for each command sent.
// Lines that would run programs, wait in real time or write outside the scratch
// folder are turned into harmless ones first; the rest reach the macro as written.
#include "core/app/CDownloadLog.h"
#include "core/link/MiniProtocol.h"
#include "core/link/TerminalProtocol.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalHost.h"
#include "core/terminal/CTerminalLog.h"

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Each write lets the next answer line in.
class AnsweringStream : public FuzzStream {
public:
    AnsweringStream(bool network, QList<QByteArray> answers)
        : FuzzStream(network, {})
        , m_answers(std::move(answers))
    {
    }
    bool write(const QByteArray& bytes) override
    {
        setInput(m_next < m_answers.size() ? m_answers.at(m_next++) : QByteArray());
        return FuzzStream::write(bytes);
    }
    qint64 discardInput() override
    {
        const qint64 n = unread();
        setInput({});
        return n;
    }

private:
    QList<QByteArray> m_answers;
    qsizetype m_next = 0;
};

class Host : public CTerminalHost {
public:
    Host(bool mini, QList<QByteArray> answers)
    {
        auto stream = std::make_unique<AnsweringStream>(true, std::move(answers));
        if (mini)
            m_protocol = std::make_unique<MiniProtocol>(std::move(stream));
        else
            m_protocol = std::make_unique<TerminalProtocol>(std::move(stream));
    }
    int connectionState() const override { return m_protocol ? 4 : 1; }
    TarnProtocol* protocol() override { return m_protocol.get(); }
    int armAddress(int arm) const override { return arm >= 0 && arm < 4 ? arm + 1 : 0; }
    void goOffline() override { m_protocol.reset(); }
    void pullAll() override { }
    void pushAll() override { }
    QString title() const override { return QStringLiteral("fuzz.tk4"); }

private:
    std::unique_ptr<TarnProtocol> m_protocol;
};

bool startsWith(const QByteArray& line, const char* word) { return line.toUpper().startsWith(word); }

QByteArray harmless(const QByteArray& text)
{
    QByteArray out;
    for (QByteArray line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (startsWith(trimmed, "SHELL")) {
            line = "// " + line;
        } else if (startsWith(trimmed, "DELAY")) {
            line = "DELAY 0";
        } else if (startsWith(trimmed, "LOG")) {
            line = trimmed.size() > 3 ? "LOG fuzz.log" : "LOG";
        } else if (startsWith(trimmed, "PLAY")) {
            // Only the macros of this input, by a bare name.
            QByteArray name;
            for (char c : trimmed.mid(4))
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                    name += c;
            line = "PLAY " + name.left(4);
        }
        out += line + '\n';
    }
    return out;
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    static const bool moved = QDir::setCurrent(FuzzSupport::scratchFolder());
    if (!moved || size < 1)
        return 0;
    const bool mini = data[0] & 1;
    const QList<QByteArray> parts
        = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
    writeFile(QStringLiteral("a.MAC"), harmless(parts.value(0)));
    writeFile(QStringLiteral("b.MAC"), harmless(parts.value(1)));
    QList<QByteArray> answers;
    for (const QByteArray& line : parts.value(2).split('\n'))
        answers << line + '\n';

    {
        Host host(mini, answers);
        CTerminalEngine engine(host);
        engine.setPacing(CTerminalEngine::Pacing::Caller);
        engine.executeLine(QStringLiteral("PLAY a"));
        for (int i = 0; i < 4096 && engine.runPendingLine(); ++i) { }
    }
    CTerminalLog::instance().close();
    CDownloadLog::instance().clear();
    return 0;
}
