// The terminal playing a macro of 10,000 device commands against brivane-sim on
// loopback, in commands per second, against a minimal client doing the same
// exchanges with the same simulator in the same run; and the output text taking
// 100,000 lines as cheaply per line as 1,000.
#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/link/HostFraming.h"
#include "core/link/TarnProtocol.h"
#include "core/session/CCoreSession.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalHost.h"
#include "core/terminal/CTerminalOutput.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

constexpr int kCommands = 10000;

// The commands of the macro: a few kinds, as a service macro mixes them.
QByteArray commandAt(int i)
{
    static const char* const kinds[]
        = { "HI", "DV system_config flow_rate_units", "DV comm_config com_lnk_prog", "ZZ 1" };
    return kinds[i % 4];
}

// Lines appended to fresh output texts: one text of `lines` lines, `texts` times.
void appendLines(int texts, int lines)
{
    static const QString line = CTerminalEngine::formatLine(0, true, 1,
        QStringLiteral("DV system_config flow_rate_units"), QStringLiteral("DV system_config flow_rate_units 1"));
    for (int t = 0; t < texts; ++t) {
        CTerminalOutput output;
        for (int i = 0; i < lines; ++i)
            output.append(line);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    CAppSettings::setStoreFileForTesting(dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    qputenv("BRIVANE_LOOPBACK_ONLY", "1");
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession session;
    if (!session.start())
        return 1;

    QProcess sim;
    const int port = startSimulator(sim, {});
    if (port <= 0) {
        std::printf("brivane-sim did not start\n");
        return 1;
    }
    CAppSettings::active().hostPort = port;

    CBrivaneDoc doc;
    doc.newDocument();
    doc.settings().comPort = 0;
    doc.settings().ipAddress = 0x7F000001;
    doc.settings().protocol = 0; // terminal framing, which the minimal client speaks too
    if (doc.link().connect(false, false) != ConnectionState::Online) {
        std::printf("cannot connect to the simulator\n");
        return 1;
    }

    const QString macro = dir.filePath("bench.MAC");
    {
        QFile f(macro);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < kCommands; ++i)
            f.write(commandAt(i) + "\r\n");
    }

    CDocTerminalHost host(doc);
    CTerminalEngine engine(host);
    // The macro as the terminal plays it: one posted line after another.
    auto playMacro = [&] {
        QEventLoop loop;
        QObject::connect(&engine, &CTerminalEngine::macroFinished, &loop, &QEventLoop::quit);
        engine.executeLine(QStringLiteral("PLAY ") + macro);
        if (engine.macroRunning())
            loop.exec();
    };
    auto minimalClient = [&] {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        socket.waitForConnected(5000);
        for (int i = 0; i < kCommands; ++i) {
            socket.write(HostFraming::terminalCommand(1, commandAt(i)));
            QByteArray answer;
            while (!answer.endsWith('\n')) {
                if (!socket.bytesAvailable() && !socket.waitForReadyRead(3000))
                    break;
                answer += socket.read(1 << 16);
            }
        }
    };
    // The same exchanges through the program's link alone: what the link costs
    // apart from the terminal around it.
    auto linkAlone = [&] {
        TarnProtocol* p = doc.link().protocol();
        p->setAddress(1);
        QByteArray answer;
        for (int i = 0; i < kCommands; ++i) {
            p->sendCommand(commandAt(i));
            p->receiveAnswer(answer);
        }
    };
    const auto [ours, base] = bestInterleaved(5, playMacro, minimalClient);
    const double link = bestSeconds(3, linkAlone);
    sim.terminate();
    sim.waitForFinished(5000);
    if (!engine.macroOutcome().ok() || doc.connectionState() != ConnectionState::Online) {
        std::printf("the macro did not run to its end\n");
        return 1;
    }

    const double ourRate = kCommands / ours;
    const double baseRate = kCommands / base;
    const double ratio = ourRate / baseRate;
    std::printf("Macro of %d device commands: %.2f s (%.0f/s); minimal client: %.2f s (%.0f/s)\n", kCommands, ours,
        ourRate, base, baseRate);
    std::printf("%-40s ratio %.2f (target >= 0.90) %s\n", "Terminal macro commands per second", ratio,
        ratio >= 0.9 ? "OK" : "UNDER");
    std::printf("%-40s ratio %.2f (for comparison)\n", "  the link alone, same exchanges", base / link);

    // The same 100,000 lines as one text and as a hundred texts of 1,000, taken in turns.
    const auto [large, small] = bestInterleaved(
        20, [] { appendLines(1, 100000); }, [] { appendLines(100, 1000); });
    printRatio("Output text, per line at 100,000 vs 1,000", large, small, 2.0);
    return ratio >= 0.9 && large / small <= 2.0 ? 0 : 1;
}
