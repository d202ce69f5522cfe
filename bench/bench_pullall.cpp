// Pull All of the default configuration from brivane-sim on loopback, in exchanges
// per second, against a minimal client doing the same exchanges with the same
// simulator in the same run; and the bytes one Pull All puts on the wire when each
// column's level is read once, against reading it for every row.
#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/link/ComStream.h"
#include "core/link/HostCommand.h"
#include "core/link/HostFraming.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDirectory.h"
#include "core/model/CMetadata.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CTransfer.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

struct Exchange {
    int address;
    HostCommand command;
};

// The exchanges a Pull All makes, in its order: a value and a level per parameter and row.
QList<Exchange> pullExchanges(const CBrivaneDoc& doc)
{
    QList<Exchange> list;
    const CMetadata& meta = CMetadata::instance();
    for (const auto& dir : doc.directories()) {
        int arm = -1;
        if (dir->tableName() == QLatin1String("arm_config"))
            arm = dir->instance();
        else if (dir->tableName() == QLatin1String("meter_config")
            || dir->tableName() == QLatin1String("product_config"))
            arm = dir->instance() / 6;
        const int address = arm >= 0 ? doc.settings().armAddress[size_t(arm)] : doc.settings().comAddress;
        for (const auto& sub : dir->subdirs()) {
            const int row = sub->valueRow();
            for (const auto& p : sub->params()) {
                if (p->columnName.endsWith(QLatin1String("_no")) || address == 0)
                    continue;
                QString table = dir->tableName();
                QString column = p->columnName;
                if (meta.hasHelpTopic(p->key())) {
                    const QString topic = meta.helpTopic(p->key());
                    table = topic.section(QStringLiteral("%%"), 0, 0);
                    column = topic.section(QStringLiteral("%%"), 1);
                }
                const HostCommand value = CTransfer::buildCommand(CTransfer::ModeRead, table, column, row, QString());
                if (value.isNull())
                    continue;
                list << Exchange { address, value }
                     << Exchange { address,
                            CTransfer::buildCommand(CTransfer::ModeReadLevel, table, column, row, QString()) };
            }
        }
    }
    return list;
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

    const QString store = dir.filePath("controller.tk4");
    QFile::copy(QStringLiteral(BRIVANE_SHARE_DIR "/DefaultTK4.dat"), store);
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    QProcess sim;
    const int port = startSimulator(sim, { QStringLiteral("--db"), store });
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
    if (doc.link().connect(false, false) < ConnectionState::ReadOnly || !doc.link().protocol()) {
        std::printf("cannot connect to the simulator\n");
        return 1;
    }
    const QList<Exchange> exchanges = pullExchanges(doc);

    TarnProtocol& protocol = *doc.link().protocol();
    ComStream& wire = *protocol.port();
    // One pull in the given mode: its time, its exchanges and the bytes it moved.
    struct Run {
        double seconds = 1e30;
        int exchanges = 0;
        qint64 bytes = 0;
    };
    auto pull = [&](bool perRow) {
        Run r;
        const qint64 before = wire.bytesWritten() + wire.bytesRead();
        QElapsedTimer t;
        t.start();
        CTransfer transfer(doc, protocol, CDownloadLog::instance());
        transfer.setLevelPerRow(perRow);
        transfer.pullAll();
        r.seconds = double(t.nsecsElapsed()) / 1e9;
        r.exchanges = transfer.exchanges();
        r.bytes = wire.bytesWritten() + wire.bytesRead() - before;
        return r;
    };

    Run perRow;
    Run perColumn;
    double base = 1e30;
    double linkOnly = 1e30;
    qint64 baseBytes = 0;
    // Alternate ours and the minimal client and keep the best of each, so that
    // neither gets the quieter moment.
    for (int round = 0; round < 5; ++round) {
        const Run r = pull(true);
        if (r.seconds < perRow.seconds)
            perRow = r;
        baseBytes = 0;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        socket.waitForConnected(5000);
        QElapsedTimer t;
        t.start();
        for (const Exchange& e : exchanges) {
            const QByteArray frame = HostFraming::terminalCommand(e.address, e.command.bytes());
            socket.write(frame);
            baseBytes += frame.size();
            QByteArray answer;
            while (!answer.endsWith('\n')) {
                if (!socket.bytesAvailable() && !socket.waitForReadyRead(3000))
                    break;
                answer += socket.read(1 << 16);
            }
            baseBytes += answer.size();
        }
        base = std::min(base, double(t.nsecsElapsed()) / 1e9);
        // The same exchanges through the program's link alone, answers checked as a
        // pull checks them: what the link costs apart from the pull around it.
        t.start();
        QByteArray answer;
        for (const Exchange& e : exchanges) {
            protocol.setAddress(e.address);
            protocol.exchange(e.command, answer);
        }
        linkOnly = std::min(linkOnly, double(t.nsecsElapsed()) / 1e9);
    }
    perColumn = pull(false);
    sim.terminate();
    sim.waitForFinished(5000);

    const double ourRate = perRow.exchanges / perRow.seconds;
    const double baseRate = exchanges.size() / base;
    const double ratio = ourRate / baseRate;
    std::printf("Pull All, levels per row: %d exchanges in %.2f s (%.0f/s); minimal client: %lld exchanges in %.2f s "
                "(%.0f/s)\n",
        perRow.exchanges, perRow.seconds, ourRate, qint64(exchanges.size()), base, baseRate);
    std::printf("%-40s ratio %.2f (target >= 0.95) %s\n", "Pull All exchanges per second", ratio,
        ratio >= 0.95 ? "OK" : "UNDER");
    std::printf("%-40s ratio %.2f (for comparison)\n", "  the link alone, same exchanges", base / linkOnly);
    const double bytesRatio = double(perColumn.bytes) / double(perRow.bytes);
    std::printf("bytes of one Pull All: %lld with a level per column (%d exchanges), %lld with a level per row "
                "(minimal client %lld)\n",
        perColumn.bytes, perColumn.exchanges, perRow.bytes, baseBytes);
    std::printf("%-40s ratio %.2f (target <= 0.55) %s\n", "Pull All bytes, level per column", bytesRatio,
        bytesRatio <= 0.55 ? "OK" : "OVER");
    for (int baud : { 9600, 38400 })
        std::printf("  at %d baud (10 bits a byte): %.1f min a level per column, %.1f min a level per row\n", baud,
            perColumn.bytes * 10.0 / baud / 60.0, perRow.bytes * 10.0 / baud / 60.0);
    return 0;
}
