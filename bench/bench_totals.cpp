// Reading every non-resettable total from brivane-sim on loopback, in exchanges per
// second, against a minimal client doing the same exchanges with the same simulator
// in the same run.
#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/link/HostFraming.h"
#include "core/link/TarnProtocol.h"
#include "core/session/CCoreSession.h"
#include "core/totals/CTotalsReader.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// One command taken from the simulator's trace: the arm address and the command text that the
// minimal client later sends again with HostFraming::terminalCommand.
struct Exchange {
    int address;
    QByteArray command;
};

// "frame AA TEXT" lines of the simulator's trace.
QList<Exchange> tracedFrames(const QByteArray& trace)
{
    // For example, the line "frame 03 VT 01" gives address 3 (from the two characters after "frame
    // ") and the command "VT 01". The size check needs at least one character of command after the
    // address. QByteArray::toInt returns 0 when those two characters are not a number.
    QList<Exchange> list;
    for (const QByteArray& line : trace.split('\n')) {
        if (line.startsWith("frame ") && line.size() > 9)
            list << Exchange { line.mid(6, 2).toInt(), line.mid(9) };
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Settings go into the temporary folder, and auto-connect is off, so the only connection is
    // the explicit one made below.
    CAppSettings::setStoreFileForTesting(dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    qputenv("BRIVANE_LOOPBACK_ONLY", "1");
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession session;
    if (!session.start())
        return 1;

    // A full controller: six products on each of six arms, 24 additives, 50 recipes.
    QString json = QStringLiteral("{\"arms\": [");
    // The JSON is built by hand, so every object after the first in an array needs its leading
    // comma. IV is 1000 * arm + product, so arm 3, product 2 gives 3002, which differs for every
    // product.
    for (int a = 1; a <= 6; ++a) {
        json += a > 1 ? QStringLiteral(",{\"products\": [") : QStringLiteral("{\"products\": [");
        for (int p = 1; p <= 6; ++p)
            json += QStringLiteral("%1{\"name\": \"P%2\", \"IV\": %3, \"GV\": 2, \"GST\": 3, \"GSV\": 4, \"Mass\": 5}")
                        .arg(p > 1 ? QStringLiteral(",") : QString())
                        .arg(p)
                        .arg(1000 * a + p);
        json += QStringLiteral("]}");
    }
    json += QStringLiteral("], \"additives\": [");
    // Additives go round the arms in turn: for example, additive 7 gives (7 - 1) % 6 + 1 = 1.
    for (int d = 1; d <= 24; ++d)
        json += QStringLiteral("%1{\"arm\": %2, \"volume\": %3}")
                    .arg(d > 1 ? QStringLiteral(",") : QString())
                    .arg((d - 1) % 6 + 1)
                    .arg(d);
    json += QStringLiteral("], \"recipes\": [");
    for (int r = 1; r <= 50; ++r)
        json += QStringLiteral("%1{\"number\": %2, \"arm\": %3, \"name\": \"R%2\", \"IV\": 7, \"GV\": 7, \"GST\": 7, "
                               "\"GSV\": 7, \"Mass\": 7}")
                    .arg(r > 1 ? QStringLiteral(",") : QString())
                    .arg(r)
                    .arg((r - 1) % 6 + 1);
    json += QStringLiteral("]}");
    const QString totals = dir.filePath(QStringLiteral("totals.json"));
    {
        QFile file(totals);
        if (!file.open(QIODevice::WriteOnly) || file.write(json.toUtf8()) < 0)
            return 1;
    }
    QProcess sim;
    // "--trace" makes the simulator print the "frame" lines that tracedFrames reads; "--totals"
    // hands it the file written above.
    const int port = startSimulator(sim, { QStringLiteral("--trace"), QStringLiteral("--totals"), totals });
    if (port <= 0) {
        std::printf("brivane-sim did not start\n");
        return 1;
    }
    // The port must be set before connect() so the link reaches this simulator.
    CAppSettings::active().hostPort = port;

    CBrivaneDoc doc;
    doc.newDocument();
    doc.settings().comPort = 0;
    // 0x7F000001 is 127.0.0.1.
    doc.settings().ipAddress = 0x7F000001;
    doc.settings().protocol = 0; // terminal framing, which the minimal client speaks too
    doc.settings().armAddress = { 1, 2, 3, 4, 5, 6 };
    if (doc.link().connect(false, false) < ConnectionState::ReadOnly || !doc.link().protocol()) {
        std::printf("cannot connect to the simulator\n");
        return 1;
    }
    TarnProtocol& protocol = *doc.link().protocol();
    CTotalsReader reader(protocol, doc.settings().armAddress, 6);
    reader.setStatusHandler([](const QString&) {});

    // One read with the trace on gives the exchanges the minimal client repeats.
    sim.waitForReadyRead(100);
    sim.readAllStandardOutput();
    if (reader.read() != CTotalsReader::Outcome::Done) {
        std::printf("the read did not finish\n");
        return 1;
    }
    QByteArray trace;
    // Polls up to 20 times at 100 ms each until the trace holds as many frames as the reader
    // counted, because the trace can arrive after read() returns.
    for (int i = 0; i < 20 && tracedFrames(trace).size() < reader.exchanges(); ++i) {
        sim.waitForReadyRead(100);
        trace += sim.readAllStandardOutput();
    }
    const QList<Exchange> exchanges = tracedFrames(trace);

    // These start huge so the first round's time always replaces them.
    double ours = 1e30;
    double base = 1e30;
    int ourExchanges = 0;
    // Alternate ours and the minimal client and keep the best of each.
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer t;
        t.start();
        reader.read();
        ours = std::min(ours, double(t.nsecsElapsed()) / 1e9);
        ourExchanges = reader.exchanges();
        // The trace keeps coming during the timed rounds; it is read off after each round and
        // dropped.
        sim.readAllStandardOutput();

        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        // The connect happens before t.start(), so connection time is not part of the minimal
        // client's figure.
        socket.waitForConnected(5000);
        t.start();
        for (const Exchange& e : exchanges) {
            socket.write(HostFraming::terminalCommand(e.address, e.command));
            QByteArray answer;
            // An answer is complete at its newline. A 3 s wait with no data ends that exchange, so
            // a silent simulator cannot stall the run.
            while (!answer.endsWith('\n')) {
                if (!socket.bytesAvailable() && !socket.waitForReadyRead(3000))
                    break;
                answer += socket.read(1 << 16);
            }
        }
        base = std::min(base, double(t.nsecsElapsed()) / 1e9);
        sim.readAllStandardOutput();
    }
    sim.terminate();
    sim.waitForFinished(5000);

    const double ourRate = ourExchanges / ours;
    const double baseRate = exchanges.size() / base;
    // For example, 1000 exchanges in 0.5 s (2000/s) against 1000 exchanges in 0.45 s (about
    // 2222/s) gives 0.90, which prints OK.
    const double ratio = ourRate / baseRate;
    std::printf("Totals read: %d exchanges in %.3f s (%.0f/s); minimal client: %lld exchanges in %.3f s (%.0f/s)\n",
        ourExchanges, ours, ourRate, qint64(exchanges.size()), base, baseRate);
    std::printf("%-40s ratio %.2f (target >= 0.90) %s\n", "Totals read exchanges per second", ratio,
        ratio >= 0.9 ? "OK" : "UNDER");
    // The exit code is 0 even when the ratio is UNDER; the result is only printed.
    return 0;
}
