/*
 * Unit tests for start-up: command-line and IP parsing, locating the data folder, reading and
 * writing settings, the serial port table, the debug log and silent mode. One more test runs the
 * built program with --help. The settings tests share one ini file in m_dir, which initTestCase
 * sets as the store before any other slot runs. Most of these tests delete that file first so that
 * each starts from defaults. Data-driven slots take their rows from the matching _data function,
 * and QTEST compares each result with the column of the same name.
 */
#include "core/app/CAppSettings.h"
#include "core/app/CCommLog.h"
#include "core/app/CCommandLine.h"
#include "core/app/CDataFolder.h"
#include "core/link/CSerialPortTable.h"

#include "CScriptedUserInterface.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A protocol whose isOpen returns the flag given to its constructor, so the port table can be
// shown an open port, or one that failed to open, without any hardware.
struct FakeProtocol : ComProtocol {
    explicit FakeProtocol(bool open)
        : m_open(open)
    {
    }
    bool isOpen() const override { return m_open; }
    bool m_open;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void options_data();
    void options();
    void ipOption_data();
    void ipOption();
    void dataFolder_data();
    void dataFolder();
    void settingsReadRules_data();
    void settingsReadRules();
    void settingsRoundTrip();
    void handWrittenGeneralSection();
    void portAndHelpOptions_data();
    void portAndHelpOptions();
    void helpPrintsOptionsWithoutAWindow();
    void serialPortTable();
    void serialPortTableOpenFailure();
    void debugModeLog();
    void silentModeWritesAndAnswersOne();

private:
    QTemporaryDir m_dir;
};

// This must run before any slot touches settings, so that every read and write below goes to the
// temporary file.
void TestStartup::initTestCase() { CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini")); }

// Each row gives the raw tokens and the expected fields; an empty string or false means the option
// was not set.
void TestStartup::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("play");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("close");

    QTest::newRow("nothing") << QStringList {} << ""
                             << ""
                             << ""
                             << "" << false << false << false;
    QTest::newRow("all flags") << QStringList { "-connect", "-silent", "-close" } << ""
                               << ""
                               << ""
                               << "" << true << true << true;
    QTest::newRow("values") << QStringList { "-load", "a.tk4", "-save", "b.tk4", "-ip", "10.0.0.1", "-play", "m.MAC" }
                            << "a.tk4"
                            << "b.tk4"
                            << "10.0.0.1"
                            << "m.MAC" << false << false << false;
    // Options are matched case-sensitively, so "-LOAD" and "-Silent" set nothing, and "help" is
    // just an unknown word.
    QTest::newRow("case matters") << QStringList { "-LOAD", "a.tk4", "-Silent", "help" } << ""
                                  << ""
                                  << ""
                                  << "" << false << false << false;
    // join quotes a value that holds a space. With "-load" first, the quotes are taken off and the
    // whole name is kept.
    QTest::newRow("quoted load first") << QStringList { "-load", "my config.tk4", "-save", "out.tk4", "-close" }
                                       << "my config.tk4"
                                       << "out.tk4"
                                       << ""
                                       << "" << false << false << true;
    // After another option the first " -" comes before the quote: the token is taken as it stands.
    QTest::newRow("quoted load later") << QStringList { "-silent", "-load", "my config.tk4" } << "\"my"
                                       << ""
                                       << ""
                                       << "" << false << true << false;
    QTest::newRow("unknown tokens ignored") << QStringList { "foo", "-connect", "bar" } << ""
                                            << ""
                                            << ""
                                            << "" << true << false << false;
    // An option at the end with no value leaves its field empty.
    QTest::newRow("missing value") << QStringList { "-save" } << ""
                                   << ""
                                   << ""
                                   << "" << false << false << false;
    // A quote before -load must not send the parser back over the same option for ever.
    QTest::newRow("quote before load") << QStringList { "-ip", "\"x\"", "-load", "y.tk4" } << "x"
                                       << ""
                                       << "\"x\""
                                       << "" << false << false << false;
}

void TestStartup::options()
{
    QFETCH(QStringList, args);
    // Parsing goes through join, so each row tests the single command line that join builds from
    // the tokens.
    const CCommandLineRequests r = CCommandLine::parse(CCommandLine::join(args));
    QTEST(r.loadFile, "load");
    QTEST(r.saveFile, "save");
    QTEST(r.ipAddress, "ip");
    QTEST(r.macro, "play");
    QTEST(r.connect, "connect");
    QTEST(r.silent, "silent");
    QTEST(r.close, "close");
}

void TestStartup::ipOption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("address");
    // Eight hex digits, with or without 0x, or four dotted numbers are accepted.
    QTest::newRow("hex") << "0A000001" << true << "10.0.0.1";
    QTest::newRow("dotted") << "10.0.0.1" << true << "10.0.0.1";
    // A hex value beyond the largest positive 32-bit number saturates to it, which is
    // 127.255.255.255.
    QTest::newRow("hex saturates") << "C0A80001" << true << "127.255.255.255";
    QTest::newRow("hex with 0x") << "0x7F000001" << true << "127.0.0.1";
    QTest::newRow("dotted high") << "192.168.0.1" << true << "192.168.0.1";
    QTest::newRow("zero") << "0.0.0.0" << false << "192.168.1.20";
    QTest::newRow("not hex") << "zzz" << false << "192.168.1.20";
    QTest::newRow("broadcast") << "255.255.255.255" << false << "192.168.1.20";
    QTest::newRow("bad dotted") << "10.0.0.300" << false << "192.168.1.20";
}

void TestStartup::ipOption()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // This is the address returned when the text is refused, and the one named in the notice.
    const uint32_t current = 0xC0A80114; // 192.168.1.20
    const CCommandLine::IpResult r = CCommandLine::parseIp(text, current);
    QCOMPARE(r.valid, valid);
    QTEST(CCommandLine::formatIp(r.address), "address");
    if (!valid) {
        QVERIFY(r.notice.startsWith("Invalid IP address of "));
        QVERIFY(r.notice.endsWith(", using default 192.168.1.20 instead\r\n"));
    } else {
        QVERIFY(r.notice.isEmpty());
    }
    // The one full-text check, which also shows the notice ends with CR LF.
    if (text == "0.0.0.0")
        QCOMPARE(r.notice, QStringLiteral("Invalid IP address of 0.0.0.0, using default 192.168.1.20 instead\r\n"));
}

void TestStartup::dataFolder_data()
{
    // Each row places DefaultTK4.dat in the current directory, the local data folder, the shared
    // folder, or none of them. An empty outcome expects the current directory to win with no
    // folder returned.
    QTest::addColumn<bool>("inCurrent");
    QTest::addColumn<bool>("inLocal");
    QTest::addColumn<bool>("inShared");
    QTest::addColumn<QString>("outcome"); // "", "local" or an error text
    QTest::newRow("current directory wins") << true << true << true << "";
    QTest::newRow("local copy") << false << true << false << "local";
    QTest::newRow("first start copies") << false << false << true << "local";
    // With the file nowhere, locate fails and returns this error text.
    QTest::newRow("nowhere") << false << false << false << "Unable to find DefaultTK4.dat. Brivane cannot start.";
}

void TestStartup::dataFolder()
{
    QFETCH(bool, inCurrent);
    QFETCH(bool, inLocal);
    QFETCH(bool, inShared);
    QFETCH(QString, outcome);
    QTemporaryDir root;
    const QString cur = root.filePath("cwd");
    const QString local = root.filePath("appdata");
    const QString shared = root.filePath("share");
    // The sub-path is added under the local root only; the shared folder holds its files directly.
    const QString sub = "Veltrane/Brivane/1.4/";
    QDir().mkpath(cur);
    if (inCurrent)
        QVERIFY(TestSupport::writeFile(cur + "/DefaultTK4.dat", "cwd"));
    if (inLocal)
        QVERIFY(TestSupport::writeFile(local + "/" + sub + "DefaultTK4.dat", "local"));
    if (inShared) {
        QVERIFY(TestSupport::writeFile(shared + "/DefaultTK4.dat", "shared"));
        // The shared folder also holds Default_DriverDB.dat, which a first start must copy along
        // with DefaultTK4.dat.
        QVERIFY(TestSupport::writeFile(shared + "/Default_DriverDB.dat", "shared ddb"));
    }

    const CDataFolder::Result r = CDataFolder::locate(cur, local, shared, sub);
    if (outcome.isEmpty()) {
        QVERIFY(r.ok);
        QCOMPARE(r.folder, QString());
        // The application-data folders are never touched.
        QCOMPARE(TestSupport::readFile(local + "/" + sub + "DefaultTK4.dat"), QByteArray(inLocal ? "local" : ""));
    } else if (outcome == "local") {
        QVERIFY(r.ok);
        QCOMPARE(r.folder, local + "/" + sub);
        // The local copy holds either the file that was already there or the shared one just
        // copied.
        const QByteArray expect = inLocal ? "local" : "shared";
        QCOMPARE(TestSupport::readFile(r.folder + "DefaultTK4.dat"), expect);
        if (!inLocal)
            QCOMPARE(TestSupport::readFile(r.folder + "Default_DriverDB.dat"), QByteArray("shared ddb"));
    } else {
        QVERIFY(!r.ok);
        QCOMPARE(r.error, outcome);
    }
}

void TestStartup::settingsReadRules_data()
{
    // An invalid QVariant stores nothing, so such a row checks the default.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("AutoConnect default") << "AutoConnect" << QVariant() << 1;
    // Stored 2, -1 and text all read as off, so a flag is on for 1 but not for any other nonzero
    // value.
    QTest::newRow("AutoConnect 2 is off") << "AutoConnect" << QVariant(2) << 0;
    QTest::newRow("AutoConnect 0") << "AutoConnect" << QVariant(0) << 0;
    QTest::newRow("ConfirmWrites default") << "ConfirmWrites" << QVariant() << 0;
    QTest::newRow("ConfirmWrites 1") << "ConfirmWrites" << QVariant(1) << 1;
    QTest::newRow("ShowSecLvl -1 is off") << "ShowSecLvl" << QVariant(-1) << 0;
    QTest::newRow("ShowSecLvl text is off") << "ShowSecLvl" << QVariant("yes") << 0;
    QTest::newRow("SuppressUnused 1") << "SuppressUnused" << QVariant(1) << 1;
    QTest::newRow("PrintSecLvl 1") << "PrintSecLvl" << QVariant(1) << 1;
    QTest::newRow("SuppressBelowLvl 3") << "SuppressBelowLvl" << QVariant(3) << 3;
    // A level of 9 is out of range and reads as 0.
    QTest::newRow("SuppressBelowLvl out of range") << "SuppressBelowLvl" << QVariant(9) << 0;
    QTest::newRow("HostPort default") << "HostPort" << QVariant() << 7734;
    QTest::newRow("FtpPort default") << "FtpPort" << QVariant() << 21;
    QTest::newRow("ApplicationLook default") << "ApplicationLook" << QVariant() << 210;
}

void TestStartup::settingsReadRules()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    // The file is removed for each row so that a value stored by an earlier row cannot be read
    // here.
    QFile::remove(m_dir.filePath("settings.ini"));
    if (stored.isValid())
        CAppSettings::store()->setValue("General/" + name, stored);
    const CAppSettings s = CAppSettings::load();
    const QHash<QString, int> read = { { "AutoConnect", s.autoConnect }, { "ConfirmWrites", s.confirmWrites },
        { "ShowSecLvl", s.showSecLvl }, { "SuppressUnused", s.suppressUnused }, { "PrintSecLvl", s.printSecLvl },
        { "SuppressBelowLvl", s.suppressBelowLvl }, { "HostPort", s.hostPort }, { "FtpPort", s.ftpPort },
        { "ApplicationLook", s.applicationLook } };
    // The fallback of -100 makes a misspelled name fail instead of matching a zero.
    QCOMPARE(read.value(name, -100), expected);
}

void TestStartup::settingsRoundTrip()
{
    QFile::remove(m_dir.filePath("settings.ini"));
    // Every field set here differs from what an empty file reads as, so each comparison proves the
    // value was written and read back.
    CAppSettings s;
    s.autoConnect = false;
    s.confirmWrites = true;
    s.showSecLvl = true;
    s.suppressUnused = true;
    s.printSecLvl = true;
    s.suppressBelowLvl = 4;
    s.saveGeneral();
    const CAppSettings r = CAppSettings::load();
    QCOMPARE(r.autoConnect, false);
    QCOMPARE(r.confirmWrites, true);
    QCOMPARE(r.showSecLvl, true);
    QCOMPARE(r.suppressUnused, true);
    QCOMPARE(r.printSecLvl, true);
    QCOMPARE(r.suppressBelowLvl, 4);

    // With the file removed, COM3 has its default mode; setComSettings stores the new one under
    // the key COM3/Settings.
    QCOMPARE(CAppSettings::comSettings(3), QStringLiteral("38400,N,8,1"));
    CAppSettings::setComSettings(3, "19200,E,8,1");
    QCOMPARE(CAppSettings::comSettings(3), QStringLiteral("19200,E,8,1"));
    QCOMPARE(CAppSettings::store()->value("COM3/Settings").toString(), QStringLiteral("19200,E,8,1"));
}

void TestStartup::handWrittenGeneralSection()
{
    // "[General]" is what a person types; the settings library files its own
    // group of that name under "[%General]". Both must be read.
    const QString ini = m_dir.filePath("settings.ini");
    // No group written by the program exists yet, so these values can only come from the
    // hand-written section.
    QVERIFY(TestSupport::writeFile(ini, "[General]\nHostPort=9001\nFtpPort=2121\nAutoConnect=0\nShowSecLvl=1\n"));
    CAppSettings s = CAppSettings::load();
    QCOMPARE(s.hostPort, 9001);
    QCOMPARE(s.ftpPort, 2121);
    QCOMPARE(s.autoConnect, false);
    QCOMPARE(s.showSecLvl, true);

    // What the program writes later wins over the hand-written line.
    s.hostPort = 7800;
    s.showSecLvl = false;
    // savePorts writes the host port and saveGeneral writes the flags. FtpPort and AutoConnect are
    // left as typed and still read back.
    s.savePorts();
    s.saveGeneral();
    const CAppSettings r = CAppSettings::load();
    QCOMPARE(r.hostPort, 7800);
    QCOMPARE(r.ftpPort, 2121);
    QCOMPARE(r.showSecLvl, false);
    QCOMPARE(r.autoConnect, false);

    // A port that is no number keeps the default.
    QVERIFY(TestSupport::writeFile(ini, "[General]\nHostPort=abc\nFtpPort=70000\n"));
    QCOMPARE(CAppSettings::load().hostPort, CAppSettings::kDefaultHostPort);
    QCOMPARE(CAppSettings::load().ftpPort, CAppSettings::kDefaultFtpPort);
    // Deleted so that later slots start without these values.
    QFile::remove(ini);
}

void TestStartup::portAndHelpOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("help");
    // A valid port is kept. 0 means no port, and it is what 70000 and a non-number both give.
    QTest::newRow("port") << QStringList { "-port", "7735", "-connect" } << 7735 << false;
    QTest::newRow("port out of range") << QStringList { "-port", "70000" } << 0 << false;
    QTest::newRow("port not a number") << QStringList { "-port", "x" } << 0 << false;
    QTest::newRow("--help") << QStringList { "--help" } << 0 << true;
    // "-h" counts even after another token, while the bare word "help" does not.
    QTest::newRow("-h after a file") << QStringList { "a.tk4", "-h" } << 0 << true;
    QTest::newRow("help word has no action") << QStringList { "help" } << 0 << false;
}

void TestStartup::portAndHelpOptions()
{
    QFETCH(QStringList, args);
    const CCommandLineRequests r = CCommandLine::parse(CCommandLine::join(args));
    QTEST(r.hostPort, "port");
    QTEST(r.help, "help");
    // asksForHelp works on the raw token list and must agree with parse.
    QTEST(CCommandLine::asksForHelp(args), "help");
}

void TestStartup::helpPrintsOptionsWithoutAWindow()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the display variables removed, no window system can be reached, so --help has to print
    // and exit without one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(TestSupport::binPath("brivane"), { "--help" });
    // The program has up to 30 seconds to finish, so a hang fails the test.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Every listed option must appear in the help text, and the failing option is used as the
    // message.
    for (const char* option :
        { "-load", "-save", "-ip", "-port", "-play", "-connect", "-silent", "-close", "--help", "--version" })
        QVERIFY2(out.contains(QString::fromLatin1(option)), option);
}

void TestStartup::serialPortTable()
{
    QFile::remove(m_dir.filePath("settings.ini"));
    CAppSettings::setComSettings(2, "9600,E,7,2");
    SerialLineSettings seen;
    int made = 0;
    // The factory records the line settings it was given, counts its calls and always returns an
    // open port.
    CSerialPortTable table([&](int, bool, const SerialLineSettings& line) {
        seen = line;
        ++made;
        return std::make_unique<FakeProtocol>(true);
    });
    // Slots 0 and 257 are refused, and an empty slot takes no users.
    QVERIFY(!table.acquire(0, false));
    QVERIFY(!table.acquire(257, false));
    QVERIFY(!table.addUser(2)); // empty slot
    // Acquiring slot 2 builds its line from the stored COM2 mode string, whose fields are checked
    // one by one below.
    QVERIFY(table.acquire(2, true));
    QCOMPARE(seen.baud, 9600);
    QCOMPARE(seen.parity, 'E');
    QCOMPARE(seen.dataBits, 7);
    QCOMPARE(seen.stopBits, 2);
    QVERIFY(table.addUser(2));
    QVERIFY(table.addUser(2));
    // Acquire itself adds no user, so two addUser calls give a count of 2.
    QCOMPARE(table.useCount(2), 2);
    QVERIFY(!table.removeUser(2)); // one user left
    QVERIFY(table.protocol(2));
    // removeUser answers true only when it takes away the last user, and the object is deleted
    // with it.
    QVERIFY(table.removeUser(2)); // the last user deletes the object
    QVERIFY(!table.protocol(2));
    QVERIFY(!table.removeUser(0));
    QVERIFY(!table.removeUser(2));

    CAppSettings::setComSettings(4, "fast,Q");
    // The unparsable mode fails before the factory is called, so made stays at 1.
    QVERIFY(!table.acquire(4, false)); // a mode string that describes no line
    QCOMPARE(made, 1);
}

void TestStartup::serialPortTableOpenFailure()
{
    CScriptedUserInterface ui;
    // A port that is built but not open makes acquire fail, leaves the slot empty and shows one
    // message naming the port.
    CSerialPortTable table([](int, bool, const SerialLineSettings&) { return std::make_unique<FakeProtocol>(false); });
    QVERIFY(!table.acquire(7, false, SerialLineSettings {}));
    QVERIFY(!table.protocol(7));
    QCOMPARE(ui.texts(), QStringList { "Unable to open Com7 - Not found or in use" });

    // A null from the factory also makes acquire fail, but this time silently.
    CSerialPortTable missing([](int, bool, const SerialLineSettings&) { return std::unique_ptr<ComProtocol>(); });
    ui.clear();
    QVERIFY(!missing.acquire(7, false));
    QVERIFY(ui.texts().isEmpty()); // no such device: no message
}

void TestStartup::debugModeLog()
{
    CScriptedUserInterface ui;
    QTemporaryDir dir;
    // The log is opened by name in the current directory. The test therefore moves into a
    // temporary directory and restores the old one at the end.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QVERIFY(TestSupport::writeFile(dir.filePath("brivane4.log"), "earlier line\n"));

    // Another program holding the log keeps us out of it.
    const int other = ::open("brivane4.log", O_WRONLY);
    QVERIFY(other >= 0);
    // An exclusive, non-blocking flock on a second descriptor plays the part of another program
    // holding the log.
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    QVERIFY(!CCommLog::enableDebugMode());
    QCOMPARE(ui.texts(), QStringList { "Log file already in use and can't be reopened." });
    ::close(other);

    // Once the lock is released, enabling succeeds. Writing then appends after the earlier
    // content, and each line ends in a newline.
    QVERIFY(CCommLog::enableDebugMode());
    QVERIFY(CCommLog::debugMode());
    CCommLog::writeLine("SEND: HI");
    CCommLog::close();
    QCOMPARE(TestSupport::readFile(dir.filePath("brivane4.log")), QByteArray("earlier line\nSEND: HI\n"));
    QDir::setCurrent(old);
}

void TestStartup::silentModeWritesAndAnswersOne()
{
    // The silent implementation is what a scripted run uses: it answers OK at once.
    CSilentUserInterface silent;
    // The silent interface answers 1 whatever buttons and icon are asked for.
    QCOMPARE(silent.message("question?", "caption", MsgButtons::YesNoCancel, MsgIcon::Question), 1);
    setSilentMode(true);
    QCOMPARE(reportMessage("anything"), 1);
    // Switched off again so the global mode does not carry over into later slots.
    setSilentMode(false);
}

// The slots run under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
