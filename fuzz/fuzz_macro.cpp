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
#include "core/terminal/TerminalText.h"

#include "FuzzSupport.h"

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

QString inScratch(const QString& name) { return FuzzSupport::scratchFolder() + QLatin1Char('/') + name; }

// The same trimming and word test as the macro and the terminal apply, so that no
// spelling of SHELL (white space of any kind before it, any case) gets through.
QByteArray harmless(const QByteArray& text)
{
    using namespace TerminalText;
    QByteArray out;
    for (QByteArray bytes : text.split('\n')) {
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = leftTrimmed(QString::fromLocal8Bit(bytes));
        QString safe = line;
        if (begins(line, QLatin1String("SHELL"))) {
            safe = QStringLiteral("// shell");
        } else if (begins(line, QLatin1String("DELAY"))) {
            safe = QStringLiteral("DELAY 0");
        } else if (begins(line, QLatin1String("LOG"))) {
            safe = rightTrimmed(line.mid(3)).isEmpty() ? QStringLiteral("LOG")
                                                       : QStringLiteral("LOG ") + inScratch("fuzz.log");
        } else if (begins(line, QLatin1String("PLAY"))) {
            // Only the macros of this input, by a bare name.
            QString name;
            for (QChar c : line.mid(4))
                if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
                    name += c;
            safe = name.isEmpty() ? QStringLiteral("PLAY") : QStringLiteral("PLAY ") + inScratch(name.left(4));
        }
        out += safe.toLocal8Bit() + '\n';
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
    if (size < 1)
        return 0;
    const bool mini = data[0] & 1;
    const QList<QByteArray> parts
        = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
    writeFile(inScratch(QStringLiteral("a.MAC")), harmless(parts.value(0)));
    writeFile(inScratch(QStringLiteral("b.MAC")), harmless(parts.value(1)));
    QList<QByteArray> answers;
    for (const QByteArray& line : parts.value(2).split('\n'))
        answers << line + '\n';

    {
        Host host(mini, answers);
        CTerminalEngine engine(host);
        engine.setPacing(CTerminalEngine::Pacing::Caller);
        engine.executeLine(QStringLiteral("PLAY ") + inScratch(QStringLiteral("a")));
        // A GOTO loop runs until it is cancelled: a few slices show what it does.
        for (int i = 0; i < 16 && engine.runPendingLine(); ++i) { }
    }
    CTerminalLog::instance().close();
    CDownloadLog::instance().clear();
    return 0;
}
