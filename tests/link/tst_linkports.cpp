/*
 * Tests the link layer against a simulator process: TCP and pseudo-terminal serial ports, the mini
 * and terminal protocols over them, the serial port table and factory, read time-outs, and the
 * brivane-cli send command. Each test starts its own SimProcess, and serial tests map a COM number
 * to the simulator's pseudo-terminal through the settings file that initTestCase redirects into
 * the temporary directory. A test then exchanges a command and checks the returned status, the
 * answer and the port's state afterwards. Where a time-out is expected, FastClock or a hand-driven
 * clock replaces LinkClock's source, so the test does not wait real seconds; the real source is
 * put back before the next exchange that must succeed.
 */
#include "core/app/CAppSettings.h"
#include "core/link/CCommSetup.h"
#include "core/link/CSerialPortTable.h"
#include "core/link/HostFraming.h"
#include "core/link/LinkClock.h"
#include "core/link/MiniProtocol.h"
#include "core/link/SerialPort.h"
#include "core/link/SerialProtocolFactory.h"
#include "core/link/TCPPort.h"
#include "core/link/TerminalProtocol.h"

#include "CScriptedUserInterface.h"
#include "CliRunner.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every look at the clock moves it on, so a time-out passes after a few short waits.
class FastClock {
public:
    explicit FastClock(qint64 step = 50)
    {
        // Each clock reading adds step to m_now and returns it, so with the default 50 the
        // readings go 50, 100, 150 and so on. The lambda captures this, so the object must outlive
        // every read that consults the clock. The destructor restores the real source by passing
        // an empty function.
        LinkClock::setSourceForTesting([this, step] { return m_now += step; });
    }
    ~FastClock() { LinkClock::setSourceForTesting({}); }

private:
    qint64 m_now = 0;
};

// Both protocols take a host and port; the callers check isOpen straight after construction,
// before any exchange.
std::unique_ptr<TarnProtocol> tcpProtocol(bool mini, int port)
{
    if (mini)
        return std::make_unique<MiniProtocol>(QStringLiteral("127.0.0.1"), port);
    return std::make_unique<TerminalProtocol>(QStringLiteral("127.0.0.1"), port);
}

// Listening on port 0 makes the system pick a free port. The server closes when it goes out of
// scope, so connecting to the returned port is expected to be refused.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Tries a second exchange from inside the first one's wait, as a click might.
class MeddlingUserInterface : public CScriptedUserInterface {
public:
    // The link that the nested exchange is tried on; while it is null, pumpEvents does nothing.
    TarnProtocol* other = nullptr;
    // A value of -1 means no nested exchange has been tried yet. pumpEvents may run many times
    // during one wait, and this check limits it to a single attempt, whose status is kept for the
    // test.
    int nestedStatus = -1;
    void pumpEvents() override
    {
        if (other && nestedStatus < 0) {
            QByteArray answer;
            nestedStatus = other->exchange("HI", answer);
        }
    }
};

} // namespace

class TestLinkPorts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tcpExchange_data();
    void tcpExchange();
    void droppedConnection();
    void connectRefused();
    void networkReadTakesWhatCame();
    void secondExchangeRefusedWhileWaiting();
    void serialExchange_data();
    void serialExchange();
    void serialChecksumChecked();
    void serialDescribe_data();
    void serialDescribe();
    void serialFactory();
    void timeoutLengths_data();
    void timeoutLengths();
    void cliSend_data();
    void cliSend();

private:
    void linkCom(int com, const QString& device);
    QTemporaryDir m_dir;
};

void TestLinkPorts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Redirecting the settings store here, before any port is built, makes linkCom's writes the
    // ones that COM numbers are resolved from.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
}

void TestLinkPorts::linkCom(int com, const QString& device)
{
    QSettings s(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    // The QSettings object is destroyed on return, which writes the COMn/Device key to the file
    // before the port under test is opened.
    s.setValue(QStringLiteral("COM%1/Device").arg(com), device);
}

void TestLinkPorts::tcpExchange_data()
{
    QTest::addColumn<QStringList>("sim");
    QTest::addColumn<bool>("mini");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("rejection");

    const QByteArray hi("HI Tarnvik IV simulator 1.4.0");
    QTest::newRow("mini") << QStringList {} << true << 1 << 0 << hi << 0;
    QTest::newRow("terminal") << QStringList {} << false << 6 << 0 << hi << 0;
    // "HI=13" makes the simulator reject HI with code 13, which lastRejection must then report.
    QTest::newRow("rejected") << QStringList { "--reject", "HI=13" } << true << 1 << 8 << QByteArray() << 13;
    // A rejection with no code in terminal framing gives the same status, but lastRejection reads
    // 0.
    QTest::newRow("terminal rejected") << QStringList { "--reject", "HI" } << false << 1 << 8 << QByteArray() << 0;
    QTest::newRow("noise before answer") << QStringList { "--noise", "40" } << true << 1 << 0 << hi << 0;
    QTest::newRow("bad LRC") << QStringList { "--bad-lrc" } << true << 1 << 9 << QByteArray() << 0;
    QTest::newRow("delayed") << QStringList { "--delay", "100" } << true << 1 << 0 << hi << 0;
    QTest::newRow("silent") << QStringList { "--silent" } << true << 1 << 7 << QByteArray() << 0;
    // The simulator serves only addresses 2 and 3, so address 1 gets no answer and ends like the
    // silent row.
    QTest::newRow("address not served") << QStringList { "--addresses", "2-3" } << false << 1 << 7 << QByteArray() << 0;
    // A loop-back gives the command back as its own answer.
    QTest::newRow("terminal echo") << QStringList { "--echo" } << false << 1 << 0 << QByteArray("HI") << 0;
    // In mini framing the echoed command is not taken as an answer, so the exchange ends like the
    // silent row.
    QTest::newRow("mini echo has no trailer") << QStringList { "--echo" } << true << 1 << 7 << QByteArray() << 0;
}

void TestLinkPorts::tcpExchange()
{
    QFETCH(QStringList, sim);
    QFETCH(bool, mini);
    QFETCH(int, address);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, rejection);

    SimProcess simulator;
    QVERIFY(simulator.start(sim));
    auto p = tcpProtocol(mini, simulator.port());
    QVERIFY(p->isOpen());
    QVERIFY(p->setAddress(address));
    // The fast clock is created only after the link is open, so it affects only the exchange.
    FastClock clock;
    QByteArray got;
    QCOMPARE(p->exchange("HI", got), status);
    QCOMPARE(got, answer);
    QCOMPARE(p->status(), status);
    // The rejection code is only meaningful for a rejected exchange, so the other rows do not
    // check it.
    if (status == 8)
        QCOMPARE(p->lastRejection(), rejection);
    // The link stays usable after a failed exchange.
    QVERIFY(p->isOpen());
}

void TestLinkPorts::droppedConnection()
{
    SimProcess simulator;
    // The simulator closes the connection after its first answer, so the first exchange succeeds
    // and the second meets the close.
    QVERIFY(simulator.start({ "--drop-after", "1" }));
    MiniProtocol p(QStringLiteral("127.0.0.1"), simulator.port());
    QCOMPARE(p.describe(), QStringLiteral("TCP/IP: 127.0.0.1:%1").arg(simulator.port()));
    QByteArray answer;
    QCOMPARE(p.exchange("HI", answer), 0);
    QElapsedTimer timer;
    timer.start();
    // The close is seen at once, not after the time-out, and said as what it is.
    QCOMPARE(p.exchange("HI", answer), int(ComStream::ConnectionDropped));
    // The close must be noticed well within one I/O time-out.
    QVERIFY(timer.elapsed() < TCPPort::kIoTimeoutSeconds * 1000);
    QVERIFY(!p.isOpen());
    QVERIFY(p.sendCommand("HI").isEmpty());
    QCOMPARE(p.status(), int(ComStream::ConnectionDropped));
    // Once the link is closed, describe no longer names the endpoint.
    QCOMPARE(p.describe(), QStringLiteral("Comm Not Enabled"));
    CScriptedUserInterface ui;
    p.reportError();
    // reportError's message must name the port and the drop, and it must be the only text shown.
    QCOMPARE(ui.texts(),
        QStringList { QStringLiteral("Communications error on port %1 - Connection dropped by remote host")
                          .arg(simulator.port()) });
}

void TestLinkPorts::connectRefused()
{
    // Nothing listens on this port, so opening fails at construction; after that, write fails and
    // read returns 0 bytes instead of blocking.
    TCPPort port(QStringLiteral("127.0.0.1"), freePort());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.status(), int(ComStream::CannotOpen));
    QCOMPARE(port.errorText(), QStringLiteral("Connection refused"));
    QVERIFY(!port.write("x"));
    QByteArray out;
    QCOMPARE(port.read(out, 10, '\n'), 0);
}

void TestLinkPorts::networkReadTakesWhatCame()
{
    SimProcess simulator;
    QVERIFY(simulator.start({}));
    TCPPort port(QStringLiteral("127.0.0.1"), simulator.port());
    QVERIFY(port.isOpen());
    QVERIFY(port.write("*01HI\r\n"));
    QByteArray out;
    QByteArray all;
    // A read with kNoEnd returns whatever has arrived, which may be only part of a line. The loop
    // keeps appending until the newline comes or a read returns nothing.
    while (!all.endsWith('\n') && port.read(out, 4096, ComStream::kNoEnd) > 0)
        all += out;
    QCOMPARE(all, QByteArray("*01HI Tarnvik IV simulator 1.4.0\r\n"));
    // Nothing more comes: a time-out, then an end character of -1 with no room reads a line.
    FastClock clock;
    QCOMPARE(port.read(out, 4096, ComStream::kNoEnd), 0);
    QCOMPARE(port.status(), int(ComStream::Timeout));
    QVERIFY(port.write("*01HI\r\n"));
    // A 0-byte limit is refused as a protocol error before any time-out, even though an answer is
    // on its way.
    QCOMPARE(port.read(out, 0, ComStream::kNoEnd), 0); // a line of at most 0 bytes cannot fit
    QCOMPARE(port.status(), int(ComStream::ProtocolError));
}

void TestLinkPorts::secondExchangeRefusedWhileWaiting()
{
    SimProcess simulator;
    // The delay keeps the first exchange waiting long enough for pumpEvents to try the nested one.
    QVERIFY(simulator.start({ "--delay", "100" }));
    auto first = tcpProtocol(true, simulator.port());
    auto second = tcpProtocol(true, simulator.port());
    QVERIFY(first->isOpen() && second->isOpen());
    MeddlingUserInterface ui;
    ui.other = second.get();
    CUserInterface::install(&ui);
    QByteArray answer;
    const int status = first->exchange("HI", answer);
    // The interface object lives on this test's stack, so it is uninstalled before the test
    // returns.
    CUserInterface::install(nullptr);
    QCOMPARE(status, 0);
    // The second command could not go out: a transmit error, not a receive one.
    QCOMPARE(ui.nestedStatus, int(ComStream::TransmitError));
    // Once the first exchange is over the second link works.
    QCOMPARE(second->exchange("HI", answer), 0);
}

void TestLinkPorts::serialExchange_data()
{
    QTest::addColumn<QStringList>("sim");
    QTest::addColumn<bool>("mini");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("mini") << QStringList {} << true << 0 << QByteArray("LO");
    QTest::newRow("terminal") << QStringList {} << false << 0 << QByteArray("LO");
    QTest::newRow("noise") << QStringList { "--noise", "9" } << true << 0 << QByteArray("LO");
    QTest::newRow("bad LRC") << QStringList { "--bad-lrc" } << true << 9 << QByteArray();
    QTest::newRow("silent") << QStringList { "--silent" } << true << 7 << QByteArray();
    // On a serial line a drop cannot be seen as a close, so the link simply falls silent.
    QTest::newRow("serial drop falls silent") << QStringList { "--drop-after", "0" } << false << 7 << QByteArray();
}

void TestLinkPorts::serialExchange()
{
    QFETCH(QStringList, sim);
    QFETCH(bool, mini);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);

    const QString link = m_dir.filePath("com7");
    SimProcess simulator;
    QVERIFY(simulator.start(sim + QStringList { "--pty-link", link }));
    // The mapping is written after the simulator starts, and the device path it names is the one
    // passed to --pty-link.
    linkCom(7, link);
    SerialLineSettings line;
    std::unique_ptr<TarnProtocol> p;
    if (mini)
        p = std::make_unique<MiniProtocol>(7, line);
    else
        p = std::make_unique<TerminalProtocol>(7, line);
    QVERIFY(p->isOpen());
    // A larger step than the default, so a serial time-out passes after fewer readings.
    FastClock clock(400);
    QByteArray got;
    QCOMPARE(p->exchange("LO", got), status);
    QCOMPARE(got, answer);
}

void TestLinkPorts::serialChecksumChecked()
{
    const QString link = m_dir.filePath("com8");
    SimProcess simulator;
    QVERIFY(simulator.start({ "--pty-link", link }));
    linkCom(8, link);
    MiniProtocol p(8, SerialLineSettings {});
    QVERIFY(p.isOpen());
    QByteArray frame = HostFraming::miniCommand(1, "HI", true);
    // Flipping bit 0x40 of one byte near the end of a valid frame damages it. The simulator must
    // not answer, so receiveAnswer ends with a time-out.
    frame[frame.size() - 3] = char(frame.at(frame.size() - 3) ^ 0x40);
    QVERIFY(p.port()->write(frame));
    QByteArray answer;
    {
        // The clock is scoped so that the following exchange, which must succeed, runs on the real
        // clock.
        FastClock clock(400);
        QCOMPARE(p.receiveAnswer(answer), int(ComStream::Timeout));
    }
    // A good frame right after is answered.
    QCOMPARE(p.exchange("HI", answer), 0);
}

void TestLinkPorts::serialDescribe_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("text");
    QTest::newRow("38400 N 8 1") << "38400,N,8,1" << 1 << "Com13:38400,N,8,1 Address:1";
    // A 1.5 stop-bit setting parses, but describe shows it as 2.
    QTest::newRow("1.5 stop bits show as 2") << "38400,N,8,1.5" << 1 << "Com13:38400,N,8,2 Address:1";
    // A pseudo-terminal takes neither parity nor 7 data bits.
    QTest::newRow("19200 N 8 2") << "19200,N,8,2" << 42 << "Com13:19200,N,8,2 Address:42";
}

void TestLinkPorts::serialDescribe()
{
    QFETCH(QString, mode);
    QFETCH(int, address);
    QFETCH(QString, text);
    const QString link = m_dir.filePath("com13");
    SimProcess simulator;
    QVERIFY(simulator.start({ "--pty-link", link }));
    linkCom(13, link);
    SerialLineSettings line;
    QVERIFY(SerialLineSettings::fromModeString(mode, line));
    TerminalProtocol p(13, line);
    QVERIFY(p.isOpen());
    QVERIFY(p.setAddress(address));
    QCOMPARE(p.describe(), text);
    // The data bits parsed from the mode string must reach the opened port.
    QCOMPARE(p.port()->dataBits(), line.dataBits);
}

void TestLinkPorts::serialFactory()
{
    CScriptedUserInterface ui;
    CSerialPortTable table;
    // After install, the table builds the protocol objects that acquire asks for.
    SerialProtocolFactory::install(&table);

    // No device at all: a silent failure.
    linkCom(20, m_dir.filePath("no-such-device"));
    QVERIFY(!table.acquire(20, true));
    QVERIFY(ui.texts().isEmpty());

    // A device that is there but is no serial port.
    const QString plain = m_dir.filePath("plain-file");
    QVERIFY(TestSupport::writeFile(plain, "x"));
    linkCom(21, plain);
    // A path that exists but is no serial port fails like a missing one, but this failure is also
    // reported to the user.
    QVERIFY(!table.acquire(21, true));
    QCOMPARE(ui.texts(), QStringList { "Unable to open Com21 - Not found or in use" });

    const QString link = m_dir.filePath("com22");
    SimProcess simulator;
    QVERIFY(simulator.start({ "--pty-link", link }));
    linkCom(22, link);
    // The same COM number is acquired once in each framing, and the protocol object it holds must
    // match the framing asked for.
    for (bool mini : { true, false }) {
        QVERIFY(table.acquire(22, mini));
        auto* p = dynamic_cast<TarnProtocol*>(table.protocol(22));
        QVERIFY(p);
        QCOMPARE(p->isMini(), mini);
        QByteArray answer;
        QCOMPARE(p->exchange("HI", answer), 0);
    }
    table.clear();
}

void TestLinkPorts::timeoutLengths_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("setTimeout"); // seconds, 0: leave as opened
    QTest::addColumn<bool>("settingsDialog"); // the port settings were confirmed
    QTest::addColumn<int>("startMs"); // the clock when the read starts
    // The network rows imply a 3-second default time-out: starting at 2900 ms, the start's second
    // is 2, 2 + 3 + 1 = 6, and the first whole second past 6 is reached at 7000 ms. With
    // setTimeout 6 from 0 ms, 0 + 6 + 1 = 7, so the read fails at 8000 ms.
    QTest::addColumn<int>("expectedMs"); // the clock when it has failed
    // A network wait ends once the clock in whole seconds is past the start's
    // second plus the time-out plus one.
    QTest::newRow("network after connecting") << false << 0 << false << 0 << 5000;
    QTest::newRow("network, late in a second") << false << 0 << false << 2900 << 7000;
    QTest::newRow("network, log-out time-out") << false << 6 << false << 0 << 8000;
    QTest::newRow("serial byte") << true << 0 << false << 0 << 4200;
    QTest::newRow("serial byte after settings dialog") << true << 0 << true << 0 << 2800;
}

void TestLinkPorts::timeoutLengths()
{
    QFETCH(bool, serial);
    QFETCH(int, setTimeout);
    QFETCH(bool, settingsDialog);
    QFETCH(int, startMs);
    QFETCH(int, expectedMs);

    const QString link = m_dir.filePath("com30");
    SimProcess simulator;
    QVERIFY(simulator.start({ "--silent", "--pty-link", link }));
    linkCom(30, link);
    std::unique_ptr<ComStream> port;
    if (serial)
        port = std::make_unique<SerialPort>(30, SerialLineSettings {});
    else
        port = std::make_unique<TCPPort>(QStringLiteral("127.0.0.1"), simulator.port());
    QVERIFY(port->isOpen());
    if (setTimeout)
        port->setTimeout(setTimeout);
    if (settingsDialog) {
        // The stub confirms the dialog without showing anything. After that confirmation, the
        // serial byte time-out expected below drops from 4200 ms to 2800 ms.
        CCommSetup::setDialogRunner([](int, SerialLineSettings&) { return true; });
        port->runSettingsDialog();
        CCommSetup::setDialogRunner({});
    }
    // The clock starts one step early, so the first reading equals startMs and each later reading
    // adds 100 ms.
    qint64 now = startMs - 100;
    LinkClock::setSourceForTesting([&now] { return now += 100; });
    QByteArray out;
    const int got = port->read(out, 10, '\n');
    // The real source is restored before the checks, because the lambda refers to the local now.
    LinkClock::setSourceForTesting({});
    QCOMPARE(got, 0);
    QCOMPARE(port->status(), int(ComStream::Timeout));
    // The 400 ms of slack allows a few readings past the deadline before the read gives up.
    QVERIFY2(now >= expectedMs && now <= expectedMs + 400, qPrintable(QString::number(now)));
}

void TestLinkPorts::cliSend_data()
{
    QTest::addColumn<QStringList>("sim");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");

    // Exit code 1 means at least one command was rejected or failed; the other answers are still
    // printed in order.
    QTest::newRow("answers and a rejection") << QStringList {} << QStringList { "HI", "LO", "ZZ 1" }
                                             << "HI Tarnvik IV simulator 1.4.0\nLO\nNO00 - Invalid Command\n"
                                             << 1;
    QTest::newRow("terminal, address 6") << QStringList {}
                                         << QStringList { "--protocol", "terminal", "--address", "6", "HI" }
                                         << "HI Tarnvik IV simulator 1.4.0\n"
                                         << 0;
    QTest::newRow("rejection text") << QStringList { "--reject", "LO=94" } << QStringList { "LO" }
                                    << "NO94 - Not in Program Mode\n"
                                    << 1;
    QTest::newRow("damaged") << QStringList { "--bad-lrc" } << QStringList { "HI" } << "Protocol error in response\n"
                             << 1;
    // Argument errors exit with 2 and print nothing from the link.
    QTest::newRow("address out of range")
        << QStringList {} << QStringList { "--address", "100", "HI" }
        << "brivane-cli send: --address: \"100\" is not a communications address from 1 to 99\n"
        << 2;
    // "@" is replaced with the per-test config directory, so the pseudo-terminal is created where
    // the COM5 setting points.
    QTest::newRow("serial") << QStringList { "--pty-link", "@/com5" } << QStringList { "--com", "5", "HI" }
                            << "HI Tarnvik IV simulator 1.4.0\n"
                            << 0;
}

void TestLinkPorts::cliSend()
{
    QFETCH(QStringList, sim);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(int, exitCode);

    // A fresh configuration home for each row keeps the COM5 mapping and any settings the command
    // writes out of other rows.
    QTemporaryDir config;
    sim.replaceInStrings(QStringLiteral("@"), config.path());
    SimProcess simulator;
    QVERIFY(simulator.start(sim));
    QSettings settings(config.filePath("Veltrane/Brivane.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("COM5/Device"), config.filePath("com5"));
    settings.sync();

    CliRunner cli;
    cli.setConfigHome(config.path());
    // usage errors go to standard error, answers to standard output
    cli.setMergedChannels(true);
    cli.setTimeout(30000);
    QStringList all { QStringLiteral("send") };
    // The network target is added only when the row does not choose a COM port, so the serial row
    // goes over the pseudo-terminal.
    if (!args.contains(QStringLiteral("--com")))
        all << QStringLiteral("--ip") << QStringLiteral("127.0.0.1") << QStringLiteral("--port")
            << QString::number(simulator.port());
    const CliRunner::Result result = cli.run(all + args);
    QCOMPARE(result.out, output);
    QCOMPARE(result.code, exitCode);
}

QTEST_GUILESS_MAIN(TestLinkPorts)
#include "tst_linkports.moc"
