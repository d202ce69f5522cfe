#include "core/app/CAppSettings.h"
#include "core/link/MiniProtocol.h"
#include "core/link/SerialPort.h"
#include "core/link/TerminalProtocol.h"

#include "CScriptedUserInterface.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <list>

namespace {

// The bytes that come back for one frame within waitMs; empty when nothing does.
QByteArray ask(QTcpSocket& socket, const QByteArray& frame, int waitMs = 2000)
{
    socket.write(frame);
    socket.waitForBytesWritten(1000);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.endsWith('\n') && t.elapsed() < waitMs) {
        if (socket.waitForReadyRead(50))
            got += socket.readAll();
    }
    return got;
}

bool connectTo(QTcpSocket& socket, int port)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(5000);
}

} // namespace

// brivane-sim as a hostile or careless peer meets it.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileFrames();
    void survivesDescriptorExhaustionAndFlood();
    void drippingPeerBoundedPerAnswer();

private:
    QTemporaryDir m_dir;
};

void TestSimulator::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
}

void TestSimulator::hostileFrames()
{
    const QString store = m_dir.filePath("store.tk4");
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    SimProcess sim;
    QVERIFY(sim.start({ "--db", store, "--addresses", "1-9" }));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, sim.port()));

    const struct {
        const char* frame;
        const char* answer; // what comes back; empty: nothing may come
    } cases[] = {
        // Offsets far beyond any table, and rows just beyond one: a rejection.
        { "*01DV recipe_inj_config inj_vol 99999999 1\r\n", "*01NO03\r\n" },
        { "*02DV meter_config valve_type 2147483647\r\n", "*02NO03\r\n" },
        { "*01DV recipe_config recipe_name 51\r\n", "*01NO03\r\n" },
        { "*01DV recipe_config recipe_name 00\r\n", "*01NO03\r\n" },
        { "*01DV recipe_config recipe_name +5\r\n", "*01NO03\r\n" },
        { "*01DV recipe_inj_config inj_vol 01 25\r\n", "*01NO03\r\n" },
        { "*09DV arm_config permissive_1_type \r\n", "*09NO03\r\n" },
        { "*01PV M7 001\r\n", "*01NO14\r\n" },
        { "*01PV 99999999999 001\r\n", "*01NO14\r\n" },
        // Addresses that are not two digits get no answer at all.
        { "*1\tHI\r\n", "" },
        { "* 1HI\r\n", "" },
        { "*+1HI\r\n", "" },
        // Key columns keep their numbers: sent as they are they pass, changed they do not.
        { "*01HI\r\n", "*01HI Tarnvik IV simulator 1.4.0\r\n" },
        { "*01DC user_alarm_config user_alarm_config_id 01 99\r\n", "*01NO06\r\n" },
        { "*01DC user_alarm_config user_alarm_config_id 01 1\r\n",
            "*01DC user_alarm_config user_alarm_config_id 01 1\r\n" },
        { "*01DV user_alarm_config user_alarm_config_id 01 \r\n",
            "*01DV user_alarm_config user_alarm_config_id 01 1\r\n" },
        { "*09DV arm_config permissive_1_type \r\n", "*09NO03\r\n" },
        { "*06DV arm_config permissive_1_type \r\n", "*06DV arm_config permissive_1_type 4\r\n" },
    };
    for (const auto& c : cases) {
        const QByteArray expected(c.answer);
        const QByteArray got = ask(socket, c.frame, expected.isEmpty() ? 300 : 2000);
        QVERIFY2(got == expected,
            qPrintable(QStringLiteral("%1 -> %2")
                           .arg(QString::fromLatin1(c.frame).trimmed(), QString::fromLatin1(got).trimmed())));
    }
}

void TestSimulator::survivesDescriptorExhaustionAndFlood()
{
    // Few descriptors, and more connections than they allow.
    QProcess sim;
    sim.start(QStringLiteral("bash"),
        { "-c",
            QStringLiteral("ulimit -n 128 && exec \"%1\" --port 0 --max-connections 1000")
                .arg(TestSupport::binPath(QStringLiteral("brivane-sim"))) });
    QByteArray out;
    while (!out.contains("ready") && sim.waitForReadyRead(20000))
        out += sim.readAllStandardOutput();
    const int port = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
                         .match(QString::fromLatin1(out))
                         .captured(1)
                         .toInt();
    QVERIFY(port > 0);

    std::list<QTcpSocket> sockets;
    for (int i = 0; i < 125; ++i) {
        sockets.emplace_back();
        QVERIFY(connectTo(sockets.back(), port));
    }
    // The first links are served; those past the limit are closed, not left hanging.
    QCOMPARE(ask(sockets.front(), "*01HI\r\n"), QByteArray("*01HI Tarnvik IV simulator 1.4.0\r\n"));
    QVERIFY(ask(sockets.back(), "*01HI\r\n").isEmpty());
    QCOMPARE(sim.state(), QProcess::Running);
    sockets.clear();

    QTcpSocket later;
    QTest::qWait(300);
    QVERIFY(connectTo(later, port));
    QCOMPARE(ask(later, "*01HI\r\n"), QByteArray("*01HI Tarnvik IV simulator 1.4.0\r\n"));

    // A peer that sends without ever reading is cut off; the others are served meanwhile.
    QTcpSocket flood;
    QVERIFY(connectTo(flood, port));
    const QByteArray chunk = QByteArray("*01HI\r\n").repeated(8192);
    QElapsedTimer t;
    t.start();
    qint64 sent = 0;
    while (flood.state() == QAbstractSocket::ConnectedState && sent < 10'000'000 && t.elapsed() < 30000) {
        sent += flood.write(chunk);
        flood.waitForBytesWritten(50);
        flood.waitForReadyRead(0); // taken in but never read: the simulator's answers pile up
    }
    QVERIFY2(flood.state() != QAbstractSocket::ConnectedState, qPrintable(QString::number(sent)));
    QCOMPARE(ask(later, "*02HI\r\n"), QByteArray("*02HI Tarnvik IV simulator 1.4.0\r\n"));
    QCOMPARE(sim.state(), QProcess::Running);
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::drippingPeerBoundedPerAnswer()
{
    // A peer that sends a noise byte every 20 ms never completes an answer; the
    // wait is for the whole answer, not for each byte.
    CScriptedUserInterface ui;
    const QString link = m_dir.filePath("com12");
    SimProcess sim;
    QVERIFY(sim.start({ "--drip", "20", "--pty-link", link }));
    QSettings(m_dir.filePath("settings.ini"), QSettings::IniFormat).setValue(QStringLiteral("COM12/Device"), link);
    for (bool serial : { false, true }) {
        std::unique_ptr<TarnProtocol> p;
        if (serial)
            p = std::make_unique<MiniProtocol>(std::make_unique<SerialPort>(12, SerialLineSettings {}));
        else
            p = std::make_unique<TerminalProtocol>(QStringLiteral("127.0.0.1"), sim.port());
        QVERIFY(p->isOpen());
        QElapsedTimer t;
        t.start();
        QByteArray answer;
        QCOMPARE(p->exchange("HI", answer), int(ComStream::Timeout));
        // Network: the I/O time-out of 3 s on whole seconds; serial: one byte's
        // time-out and the longest answer at 38400 baud.
        const qint64 most = serial ? 4200 + 1100 + 500 : 5000 + 500;
        QVERIFY2(t.elapsed() >= 4000 && t.elapsed() <= most, qPrintable(QString::number(t.elapsed())));
    }
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
