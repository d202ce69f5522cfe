/*
 * Runs CConnection end to end against a simulator process, reached over TCP or through a
 * pseudo-terminal device for the serial tests. A fake document stands in for the link host and a
 * scripted user interface records every message, status and progress text. FakeDocument keeps each
 * state the connection sets and each link text it shows. FastClock moves the link clock 400 ms on
 * every read so that waits pass quickly. initTestCase points the application settings at a
 * temporary INI file and installs the UI once, and init clears the recorded UI texts before each
 * slot.
 */
#include "core/app/CAppSettings.h"
#include "core/link/CConnection.h"
#include "core/link/CSerialPortTable.h"
#include "core/link/LinkClock.h"
#include "core/link/SerialProtocolFactory.h"
#include "core/link/TarnProtocol.h"

#include "CScriptedUserInterface.h"
#include "SimProcess.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Implements CLinkHost in memory: the getters return the public fields and the setters store into
// them. A test therefore sets up a document by assigning fields and inspects what the connection
// wrote back, including the full history in states.
class FakeDocument : public CLinkHost {
public:
    // As read from a file without settings; the tests choose the port.
    CLinkSettings settings = CLinkSettings::defaults();
    ConnectionState state = ConnectionState::Unknown;
    int arms = 6;
    QStringList linkTexts;
    QList<ConnectionState> states;

    CLinkSettings linkSettings() const override { return settings; }
    void setLinkSettings(const CLinkSettings& s) override { settings = s; }
    ConnectionState connectionState() const override { return state; }
    void setConnectionState(ConnectionState s) override
    {
        state = s;
        states << s;
    }
    int physicalArmCount() const override { return arms; }
    void showLinkText(const QString& text) override { linkTexts << text; }
};

// Replaces the link clock's source while the object lives, so the first read returns 400 and the
// second 800. The lambda captures this, so the clock must stay where it was built. The destructor
// installs an empty source.
class FastClock {
public:
    FastClock()
    {
        LinkClock::setSourceForTesting([this] { return m_now += 400; });
    }
    ~FastClock() { LinkClock::setSourceForTesting({}); }

private:
    qint64 m_now = 0;
};

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void connectStates_data();
    void connectStates();
    void notConfiguredStaysUnknown();
    void armCheck_data();
    void armCheck();
    void linkProgrammingCheck();
    void logOutWaitsForVerification();
    void retryCommWaitsWithLinkClosed();
    void ensureOnline();
    void droppedNetworkLinkIsMadeAgain();
    void requestProtocol();
    void serialPortShared();
    void optionsReacquireOnlyWhenChanged();

private:
    FakeDocument networkDocument(const SimProcess& sim);
    FakeDocument serialDocument(int com, const QString& device);
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

void TestConnection::initTestCase()
{
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    CUserInterface::install(&m_ui);
}

void TestConnection::init() { m_ui.clear(); }

FakeDocument TestConnection::networkDocument(const SimProcess& sim)
{
    // The host port in force is the program's copy of the settings.
    CAppSettings::active().hostPort = sim.port();
    FakeDocument doc;
    doc.settings.comPort = CLinkSettings::kNetwork;
    doc.settings.ipAddress = 0x7F000001;
    return doc;
}

// Writes COMn/Device into the same INI file that initTestCase redirected the store to, and syncs
// it so the connection sees the entry. Several documents may use the same com number and device.
FakeDocument TestConnection::serialDocument(int com, const QString& device)
{
    QSettings s(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    s.setValue(QStringLiteral("COM%1/Device").arg(com), device);
    s.sync();
    FakeDocument doc;
    doc.settings.comPort = com;
    return doc;
}

// The state column holds ConnectionState as an int: 1 Offline, 2 Read Only, 4 Online. message must
// appear in the single UI text, and why is the exact lastErrorText, with %1 filled in by the port
// that was refused.
void TestConnection::connectStates_data()
{
    QTest::addColumn<QStringList>("sim");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("why"); // the connection's account of a failure

    QTest::newRow("online") << QStringList {} << 1 << false << 4 << ""
                            << "";
    QTest::newRow("read only") << QStringList {} << 0 << true << 2 << ""
                               << "";
    QTest::newRow("echo") << QStringList { "--echo" } << 0 << false << 1 << "echo detected"
                          << "";
    QTest::newRow("HI rejected") << QStringList { "--reject", "HI=13" } << 1 << false << 2
                                 << "does not recognize the device"
                                 << "";
    QTest::newRow("silent") << QStringList { "--silent" } << 1 << false << 1 << ""
                            << "No answer from the controller - Timeout waiting for response";
    QTest::newRow("nobody listening") << QStringList { "(no simulator)" } << 1 << false << 1 << ""
                                      << "Cannot connect to 127.0.0.1:%1 - Connection refused";
}

void TestConnection::connectStates()
{
    QFETCH(QStringList, sim);
    QFETCH(int, protocol);
    QFETCH(bool, readOnly);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, why);

    SimProcess simulator;
    const bool nobody = sim == QStringList { "(no simulator)" };
    QVERIFY(nobody || simulator.start(sim));
    FakeDocument doc = networkDocument(simulator);
    // No process runs for this row. A QTcpServer reserves a free loopback port and writes it to
    // hostPort, then goes out of scope at the end of the block, so connect finds nothing listening
    // there.
    if (nobody) {
        QTcpServer free;
        QVERIFY(free.listen(QHostAddress::LocalHost, 0));
        CAppSettings::active().hostPort = free.serverPort();
    }
    doc.settings.protocol = protocol;
    CConnection link(doc);
    // The clock is made just before connect, so the silent row's timeout passes after a few clock
    // reads rather than in real time.
    FastClock clock;
    QCOMPARE(int(link.connect(readOnly, false)), state);
    QCOMPARE(int(doc.state), state);
    // Rows whose why has no %1 are left unchanged by arg.
    QCOMPARE(link.lastErrorText(), why.arg(CAppSettings::active().hostPort));
    // For the refused connection only the state and the error text are checked.
    if (nobody)
        return;
    QCOMPARE(m_ui.texts().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY(m_ui.texts().first().contains(message));
    QCOMPARE(m_ui.statusTexts().first(), QStringLiteral("Attempting to connect to Tarnvik IV..."));
    QVERIFY(doc.linkTexts.contains(QStringLiteral("TCP/IP: 127.0.0.1:%1").arg(simulator.port())));
    // The model number is checked only from Read Only upwards, where the expected value is 4.
    if (state >= 2)
        QCOMPARE(link.model(), 4);
}

// A default-constructed CLinkSettings, unlike defaults(), gives connect nothing to use. It returns
// Unknown, creates no protocol and shows no status text, even with the second argument true.
void TestConnection::notConfiguredStaysUnknown()
{
    FakeDocument doc;
    doc.settings = CLinkSettings {}; // a document whose file was never read
    CConnection link(doc);
    QCOMPARE(link.connect(false, true), ConnectionState::Unknown);
    QCOMPARE(doc.state, ConnectionState::Unknown);
    QVERIFY(!link.protocol());
    QVERIFY(m_ui.statusTexts().isEmpty());
}

// served is the simulator's list of addresses, either a range or a comma list. arms holds the six
// arm addresses, and physical limits how many arms are checked. In his, the first "01" is
// connect's hello to the base address and the rest is one HI per checked arm. With physical 4 and
// arm 3 at 0, arms 1, 2 and 4 are asked and arm 3 is reported. With arms 2 and 3 both at 0 and
// physical 3, only arm 1 is asked. When address 3 is not served, the HI to 03 fails, arms 4 to 6
// are never asked, and the state is Offline (1).
void TestConnection::armCheck_data()
{
    QTest::addColumn<QString>("served");
    QTest::addColumn<QList<int>>("arms");
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("his"); // addresses asked with HI, in order
    QTest::addColumn<QString>("report");

    const QString tail = QStringLiteral("Please verify arm address settings in Document Options and try again.");
    QTest::newRow("all answer") << "1-6" << QList<int> { 1, 2, 3, 4, 5, 6 } << 6 << 4
                                << QStringList { "01", "01", "02", "03", "04", "05", "06" } << "";
    QTest::newRow("only the physical arms")
        << "1-6" << QList<int> { 1, 2, 3, 4, 5, 6 } << 2 << 4 << QStringList { "01", "01", "02" } << "";
    QTest::newRow("arm 3 without address")
        << "1-6" << QList<int> { 1, 2, 0, 4, 5, 6 } << 4 << 4 << QStringList { "01", "01", "02", "04" }
        << "Brivane has Arm 3 configured for use, but the arm address is 0.\n\n" + tail;
    QTest::newRow("two arms without address")
        << "1-6" << QList<int> { 1, 0, 0, 4, 5, 6 } << 3 << 4 << QStringList { "01", "01" }
        << "Brivane has Arms 2, 3 configured for use, but the arm address is 0.\n\n" + tail;
    QTest::newRow("first silent arm stops")
        << "1,2,4" << QList<int> { 1, 2, 3, 4, 5, 6 } << 6 << 1 << QStringList { "01", "01", "02", "03" }
        << "Brivane was not able to communicate with address 3 as defined in Document Options.\n\n" + tail;
}

void TestConnection::armCheck()
{
    QFETCH(QString, served);
    QFETCH(QList<int>, arms);
    QFETCH(int, physical);
    QFETCH(int, state);
    QFETCH(QStringList, his);
    QFETCH(QString, report);

    SimProcess simulator;
    QVERIFY(simulator.start({ "--addresses", served, "--trace", "--verify-polls", "0" }));
    FakeDocument doc = networkDocument(simulator);
    for (int i = 0; i < 6; ++i)
        doc.settings.armAddress[size_t(i)] = arms.at(i);
    doc.arms = physical;
    CConnection link(doc);
    FastClock clock;
    QCOMPARE(int(link.connect(false, true)), state);
    QStringList asked;
    // Frames are recorded as address, blank and command, so the first two characters are the
    // address and a trailing " HI" marks a hello.
    for (const QString& f : simulator.frames()) {
        if (f.endsWith(QLatin1String(" HI")))
            asked << f.left(2);
    }
    QCOMPARE(asked, his);
    QCOMPARE(m_ui.texts(), report.isEmpty() ? QStringList {} : QStringList { report });
    // The progress text appears exactly once, whatever the outcome.
    QCOMPARE(m_ui.progressTexts(), QStringList { "Checking Online Connection..." });
    // A failed arm takes the document offline: the link is gone.
    QCOMPARE(link.protocol() == nullptr, state == 1);
}

void TestConnection::linkProgrammingCheck()
{
    SimProcess simulator;
    QVERIFY(simulator.start({ "--link-prog", "0", "--trace" }));
    FakeDocument doc = networkDocument(simulator);
    CConnection link(doc);
    // A read-only connect sends only the base HI, so the trace below starts with it, and
    // checkConnection(true, false) adds the link programming query.
    QCOMPARE(link.connect(true, false), ConnectionState::ReadOnly);
    QVERIFY(!link.checkConnection(true, false));
    QCOMPARE(m_ui.texts().size(), 1);
    QVERIFY(m_ui.texts().first().contains("\"Comm Link Programming\""));
    // With a link problem the arms are not asked.
    QCOMPARE(simulator.frames(), (QStringList { "01 HI", "01 DV comm_config com_lnk_prog" }));
    // The pull's check asks the arms only.
    QVERIFY(link.checkConnection(false, false));
}

// logOut sends LO and then repeats the same DV poll. With --verify-polls 3 the expected trace
// holds four polls, so any extra or missing poll fails. The waiting status must appear, and the
// last status must be the ready text.
void TestConnection::logOutWaitsForVerification()
{
    SimProcess simulator;
    QVERIFY(simulator.start({ "--verify-polls", "3", "--trace" }));
    FakeDocument doc = networkDocument(simulator);
    CConnection link(doc);
    QCOMPARE(link.connect(false, false), ConnectionState::Online);
    QVERIFY(link.logOut());
    const QString poll = QStringLiteral("01 DV system_config flow_rate_units");
    QCOMPARE(simulator.frames(), (QStringList { "01 HI", "01 LO", poll, poll, poll, poll }));
    QVERIFY(m_ui.statusTexts().contains("Waiting for Tarnvik to verify configuration..."));
    QCOMPARE(m_ui.statusTexts().last(), QStringLiteral("Brivane Ready"));
}

// The waiter replaces the real delay. retryComm must call it once with 4000 ms, and at that moment
// the link is already closed: there is no protocol and the document is Offline. Afterwards the
// document is Online again and the fourth frame is a new HI, after the earlier session's HI, LO
// and verification poll.
void TestConnection::retryCommWaitsWithLinkClosed()
{
    SimProcess simulator;
    QVERIFY(simulator.start({ "--verify-polls", "0", "--trace" }));
    FakeDocument doc = networkDocument(simulator);
    CConnection link(doc);
    QCOMPARE(link.connect(false, false), ConnectionState::Online);
    QList<int> waits;
    bool closedWhileWaiting = false;
    // The lambda holds link and doc by reference, which is sound because both outlive retryComm.
    link.setWaiter([&](int ms) {
        waits << ms;
        closedWhileWaiting = link.protocol() == nullptr && doc.state == ConnectionState::Offline;
    });
    link.retryComm();
    QCOMPARE(waits, QList<int> { 4000 });
    QVERIFY(closedWhileWaiting);
    QCOMPARE(doc.state, ConnectionState::Online);
    QVERIFY(m_ui.statusTexts().contains("Closing existing connection to Tarnvik..."));
    QStringList frames = simulator.frames();
    QCOMPARE(frames.first(3), (QStringList { "01 HI", "01 LO", "01 DV system_config flow_rate_units" }));
    QCOMPARE(frames.mid(3, 1), QStringList { "01 HI" });
}

// No connect has been made, so the link is not online. ensureOnline(true) fails without a message.
// ensureOnline(false) shows the offline message and sets the document Offline. After reconnect
// both the call and the document are online.
void TestConnection::ensureOnline()
{
    SimProcess simulator;
    QVERIFY(simulator.start({}));
    FakeDocument doc = networkDocument(simulator);
    CConnection link(doc);
    QVERIFY(!link.ensureOnline(true));
    QVERIFY(m_ui.texts().isEmpty());
    QVERIFY(!link.ensureOnline(false));
    QCOMPARE(m_ui.texts(), QStringList { "Brivane is offline.\n\nPlease reconnect and try again." });
    QCOMPARE(doc.state, ConnectionState::Offline);
    QVERIFY(link.reconnect());
    QVERIFY(link.ensureOnline(false));
    QCOMPARE(doc.state, ConnectionState::Online);
}

// The same CConnection object is reused throughout: after the failed second connect, the third one
// must build the link again and reach Online.
void TestConnection::droppedNetworkLinkIsMadeAgain()
{
    SimProcess simulator;
    QVERIFY(simulator.start({ "--drop-after", "1" }));
    FakeDocument doc = networkDocument(simulator);
    CConnection link(doc);
    QCOMPARE(link.connect(false, false), ConnectionState::Online);
    QVERIFY(link.lastErrorText().isEmpty());
    // The second HI is dropped: the link is seen dead at once and says why.
    QCOMPARE(link.connect(false, false), ConnectionState::Offline);
    // After the drop a protocol object still exists, but it reports itself not open.
    QVERIFY(!link.protocol()->isOpen());
    QCOMPARE(link.lastErrorText(), QStringLiteral("No answer from the controller - Connection dropped by remote host"));
    QCOMPARE(link.connect(false, false), ConnectionState::Online);
}

// The simulator rejects HI with code 13 and the document asks for address 2.
// requestProtocol(false) still gives a protocol at address 2. requestProtocol(true) fails and
// leaves the rejection as the last UI text. Clearing the UI before each call keeps each call's
// messages apart.
void TestConnection::requestProtocol()
{
    SimProcess simulator;
    QVERIFY(simulator.start({ "--reject", "HI=13" }));
    FakeDocument doc = networkDocument(simulator);
    doc.settings.comAddress = 2;
    CConnection link(doc);
    m_ui.clear();
    QVERIFY(link.requestProtocol(false));
    QCOMPARE(link.protocol()->address(), 2);
    m_ui.clear();
    QVERIFY(!link.requestProtocol(true));
    QCOMPARE(m_ui.texts().last(), QStringLiteral("Command Rejected - Comm Authorized"));
}

// Two documents on COM4 with the same pseudo-terminal device share one entry in the port table,
// and both reach Online.
void TestConnection::serialPortShared()
{
    CSerialPortTable table;
    SerialProtocolFactory::install(&table);
    const QString device = m_dir.filePath("com4");
    SimProcess simulator;
    QVERIFY(simulator.start({ "--pty-link", device }));
    FakeDocument a = serialDocument(4, device);
    FakeDocument b = serialDocument(4, device);
    auto first = std::make_unique<CConnection>(a, &table);
    CConnection second(b, &table);
    QCOMPARE(first->connect(false, false), ConnectionState::Online);
    QCOMPARE(second.connect(false, false), ConnectionState::Online);
    QCOMPARE(a.linkTexts.last(), QStringLiteral("Com4:38400,N,8,1 Address:1"));
    QVERIFY(first->portReferenced() && second.portReferenced());
    // Each connection holds one use of port 4.
    QCOMPARE(table.useCount(4), 2);
    // Destroying the first connection gives up only its own use, so the second can still exchange
    // HI with status 0. Disconnecting the second connection empties slot 4.
    first.reset();
    // The other document still talks through the port.
    QVERIFY(second.protocol());
    QByteArray answer;
    QCOMPARE(second.protocol()->exchange("HI", answer), 0);
    second.disconnect();
    QVERIFY(!table.protocol(4));

    // No device: a silent failure, state unknown.
    FakeDocument wrongDevice = serialDocument(5, m_dir.filePath("nothing-here"));
    CConnection missing(wrongDevice, &table);
    QCOMPARE(missing.connect(false, false), ConnectionState::Unknown);
    QVERIFY(m_ui.texts().isEmpty());
}

// Serving addresses 1 to 9 lets arm address 9, chosen below, answer.
void TestConnection::optionsReacquireOnlyWhenChanged()
{
    CSerialPortTable table;
    SerialProtocolFactory::install(&table);
    const QString device = m_dir.filePath("com6");
    SimProcess simulator;
    QVERIFY(simulator.start({ "--pty-link", device, "--verify-polls", "0", "--addresses", "1-9" }));
    FakeDocument doc = serialDocument(6, device);
    CConnection link(doc, &table);
    // opened(false) sets the document Offline without taking a use of the port.
    link.opened(false);
    QCOMPARE(doc.state, ConnectionState::Offline);
    QVERIFY(!link.portReferenced()); // nothing in the slot yet
    QCOMPARE(link.connect(false, false), ConnectionState::Online);
    // Another document on the same port keeps the port's object alive.
    FakeDocument otherDoc = serialDocument(6, device);
    CConnection other(otherDoc, &table);
    other.opened(false);
    QVERIFY(other.portReferenced());
    // The pointer is kept so the next step can check that the table still holds the same object.
    ComProtocol* before = table.protocol(6);

    // Only arm addresses change: the port is not acquired again and the document
    // stays offline until the user retries.
    CLinkSettings chosen = doc.settings;
    chosen.armAddress[3] = 9;
    // Only the arm address changes, so applyOptions keeps the same protocol object and both uses,
    // stores the new address, and leaves the document Offline.
    link.applyOptions(chosen, false, 4);
    QCOMPARE(table.protocol(6), before);
    QCOMPARE(doc.settings.armAddress[3], 9);
    QCOMPARE(doc.state, ConnectionState::Offline);
    QVERIFY(!link.portChanged());
    QVERIFY(link.portReferenced());
    QCOMPARE(table.useCount(6), 2);

    // A new framing acquires the port again and connects.
    chosen.protocol = 0;
    // Protocol 0 is the terminal framing, so afterwards the table's protocol is not mini, the
    // connection is Online with model 4, and the use count stays at 2.
    link.applyOptions(chosen, false, 3);
    QVERIFY(link.portChanged());
    QCOMPARE(link.model(), 4);
    QCOMPARE(doc.state, ConnectionState::Online);
    QVERIFY(!dynamic_cast<TarnProtocol*>(table.protocol(6))->isMini());
    QCOMPARE(table.useCount(6), 2);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
