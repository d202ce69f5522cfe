/*
 * Drives the terminal engine against a spawned brivane-sim, both in this process through a
 * document's link and through brivane-cli's play and term commands run as child processes.
 * initTestCase runs once: it makes the temporary directory current, points the settings store and
 * data directory there, starts one core session for every case, and creates site.tk4 with the CLI
 * for the CLI cases to load. Each in-process case starts its own simulator, brings a document
 * online with online(), and wraps it in CDocTerminalHost and CTerminalEngine. It then checks the
 * engine's output, last answer and macro outcome. Macro files are written into the temporary
 * directory before PLAY names them, and init and cleanup give each case a fresh
 * TerminalTestInterface.
 */
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/session/CCoreSession.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalHost.h"

#include "CliRunner.h"
#include "SimProcess.h"
#include "TerminalTestSupport.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The terminal against brivane-sim: in this process through a document's link, and
// as brivane-cli play and term.
class TestTerminalSim : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linesAgainstTheSimulator();
    void delayAndWaitForCancel();
    void silentControllerAbandonsTheMacro();
    void waitForFlagsOfTheLoadCycle();
    void cliPlay_data();
    void cliPlay();
    void cliTermReadsStandardInput();

private:
    using Result = CliRunner::Result;
    Result cli(const QStringList& args, const QByteArray& input = {});
    // A document connected to the simulator; empty when it did not go online.
    std::unique_ptr<CBrivaneDoc> online(const SimProcess& sim);
    // Writes bytes to a file of that name in the temporary directory and returns the full path, so
    // a case can write a macro and then PLAY it by bare name.
    QString write(const QString& name, const QByteArray& bytes);

    // Holds the settings store, site.tk4, every macro and the CLI output; it is also the current
    // directory and the CLI's working directory.
    QTemporaryDir m_dir;
    std::unique_ptr<CCoreSession> m_core;
    // Recreated by init and deleted by cleanup, so cancel settings such as cancelAfterPumps and
    // the recorded texts never carry from one case into the next.
    TerminalTestInterface* m_ui = nullptr;
};

void TestTerminalSim::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Makes relative names resolve inside the temporary directory, which is where write() puts the
    // macros.
    QDir::setCurrent(m_dir.path());
    // In-process settings go to a throwaway file, so the hostPort that online() writes never
    // reaches a real store.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("inprocess.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    // Documents must not connect by themselves; every case connects explicitly through online() or
    // through the CLI.
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_core = std::make_unique<CCoreSession>();
    QVERIFY(m_core->start());
    // The CLI creates site.tk4 once; cliPlay and cliTermReadsStandardInput load it as their site.
    QVERIFY(cli({ "new", m_dir.filePath("site.tk4") }).code == 0);
}

void TestTerminalSim::init() { m_ui = new TerminalTestInterface; }

void TestTerminalSim::cleanup()
{
    delete m_ui;
    m_ui = nullptr;
}

QString TestTerminalSim::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    TestSupport::writeFile(path, bytes);
    return path;
}

std::unique_ptr<CBrivaneDoc> TestTerminalSim::online(const SimProcess& sim)
{
    // The simulator's port is taken from the active application settings, not from the document,
    // so it is set before the document connects.
    CAppSettings::active().hostPort = sim.port();
    auto doc = std::make_unique<CBrivaneDoc>();
    doc->newDocument();
    doc->settings().comPort = 0;
    doc->settings().ipAddress = 0x7F000001;
    // Only Online counts; any other state returns an empty pointer, which the callers reject with
    // QVERIFY.
    if (doc->link().connect(false, false) != ConnectionState::Online)
        doc.reset();
    return doc;
}

// Runs brivane-cli in the temporary directory and writes input to its standard input. It then
// closes that channel so a command reading input meets end of file. The process belongs to the
// local owner and goes with it once its result is taken. A run longer than 120 s returns code -1
// with the error text "timed out".
TestTerminalSim::Result TestTerminalSim::cli(const QStringList& args, const QByteArray& input)
{
    QObject owner;
    QProcess* p = CliRunner(m_dir.path()).start(args, &owner);
    p->write(input);
    p->closeWriteChannel();
    if (!p->waitForFinished(120000))
        return { -1, QString(), QStringLiteral("timed out") };
    return CliRunner::resultOf(*p);
}

void TestTerminalSim::linesAgainstTheSimulator()
{
    SimProcess sim;
    QVERIFY(sim.start({ "--trace" }));
    auto doc = online(sim);
    QVERIFY(doc);
    CDocTerminalHost host(*doc);
    CTerminalEngine engine(host);
    // A new document configures arm indices 0 through 5.
    QCOMPARE(engine.configuredArms(), (QList<int> { 0, 1, 2, 3, 4, 5 }));
    // Arm index 1 appears as 02 both in the output and in the simulator's trace, and the lowercase
    // line goes out as HI.
    QVERIFY(engine.enterLine(QStringLiteral("hi"), 1));
    QCOMPARE(engine.lastAnswer(), QStringLiteral("HI Tarnvik IV simulator 1.4.0"));
    QVERIFY(engine.output().startsWith(QStringLiteral("02HI ")));
    // An unknown command still makes executeLine return true; the refusal shows only as a NO00
    // answer and a false lineSucceeded.
    QVERIFY(engine.executeLine(QStringLiteral("ZZ")));
    QVERIFY(engine.lastAnswer().startsWith(QLatin1String("NO00 - ")));
    QVERIFY(!engine.lineSucceeded());
    QCOMPARE(doc->connectionState(), ConnectionState::Online);
    // The frames list is filled only because the simulator was started with --trace.
    QVERIFY(sim.frames().contains(QStringLiteral("02 HI")));
}

void TestTerminalSim::delayAndWaitForCancel()
{
    SimProcess sim;
    QVERIFY(sim.start({}));
    auto doc = online(sim);
    QVERIFY(doc);
    CDocTerminalHost host(*doc);
    CTerminalEngine engine(host);
    // AU is clear on an idle arm; a simulator without EQ rejects it, which ends the wait too.
    write("wait.MAC", "DELAY 1\nWAITFOR !AU\nHI\n");
    QElapsedTimer t;
    t.start();
    QVERIFY(engine.executeLine(QStringLiteral("PLAY wait")));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.macroRunning(), 20000);
    QVERIFY(t.elapsed() < 3000);
    QVERIFY(engine.macroOutcome().ok());
    // Every output line ends in CRLF, so the split leaves an empty last entry. Entry 0 is the PLAY
    // line, and the HI answer is at size() - 2, sent to arm index 0 and shown as 01.
    QStringList lines = engine.output().split(QStringLiteral("\r\n"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("DELAY 1 ")));
    QVERIFY(lines.at(2).startsWith(QLatin1String("WAITFOR !AU ")));
    QVERIFY(lines.at(lines.size() - 2).startsWith(QLatin1String("01HI ")));

    // Cancel ends a long delay at once and every macro with it.
    write("long.MAC", "HI\nDELAY 600\nHI\n");
    // The test interface cancels after 20 pumps, long before the 600-second delay ends. The whole
    // run must therefore stop within 5 s.
    m_ui->cancelAfterPumps = 20;
    t.start();
    QVERIFY(engine.executeLine(QStringLiteral("PLAY long")));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.macroRunning(), 20000);
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(engine.macroOutcome().cancelled);
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Macro aborted by user"));
    QCOMPARE(doc->connectionState(), ConnectionState::Online);
}

void TestTerminalSim::silentControllerAbandonsTheMacro()
{
    SimProcess sim;
    // The simulator goes quiet after two answers. The first is used while going online, the second
    // by the first HI in silent.MAC, and the HI inside silent2 gets no answer.
    QVERIFY(sim.start({ "--silent-after", "2" }));
    auto doc = online(sim); // HI takes one answer
    QVERIFY(doc);
    CAppSettings::active().hostPort = sim.port();
    CDocTerminalHost host(*doc);
    CTerminalEngine engine(host);
    write("silent.MAC", "HI\nPLAY silent2\nHI\n");
    write("silent2.MAC", "HI\nHI\n");
    QVERIFY(engine.executeLine(QStringLiteral("PLAY silent")));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.macroRunning(), 60000);
    // A timeout takes the document offline and ends the outer macro as well as the nested one, and
    // the UI's last text is the engine's offline text.
    QVERIFY(engine.macroOutcome().offline);
    QCOMPARE(doc->connectionState(), ConnectionState::Offline);
    QCOMPARE(m_ui->texts().last(), CTerminalEngine::kOfflineText);
    QVERIFY(engine.output().endsWith(QStringLiteral(" Timeout waiting for response\r\n")));
}

void TestTerminalSim::waitForFlagsOfTheLoadCycle()
{
    // Asks the installed simulator for its options and skips the case unless both options it needs
    // are listed.
    QProcess help;
    help.start(TestSupport::binPath("brivane-sim"), { "--help" });
    help.waitForFinished(10000);
    const QByteArray options = help.readAllStandardOutput();
    if (!options.contains("--flag-schedule") || !options.contains("--long-answer"))
        QSKIP("this brivane-sim has no status flags to wait for yet");

    // Arm 1 is authorized 300 ms after the first command; arm 2's PW never comes.
    write("flags.txt", "300 1:AU 1\n");
    SimProcess sim;
    // The long-answer option makes RB's answer 3000 bytes, more than the terminal's 2047-byte
    // limit.
    QVERIFY(sim.start({ "--flag-schedule", m_dir.filePath("flags.txt"), "--long-answer", "RB=3000" }));
    auto doc = online(sim);
    QVERIFY(doc);
    CDocTerminalHost host(*doc);
    CTerminalEngine engine(host);
    // The macro waits for AU clear and then for AU set, showing the prompt. It sends RB, whose
    // answer is refused, switches to arm 2, and waits for PW, which never comes, so HI is never
    // reached.
    write("flags.MAC", "WAITFOR !AU\nWAITFOR AU authorized?\nRB\nARM 2\nWAITFOR PW\nHI\n");
    // The cancel after 3000 ms is what ends the PW wait; the 300 ms schedule entry has long passed
    // by then.
    m_ui->cancelAfterMs = 3000;
    QVERIFY(engine.executeLine(QStringLiteral("PLAY flags")));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.macroRunning(), 60000);
    const QStringList lines = engine.output().split(QStringLiteral("\r\n"));
    const QStringList starts { "PLAY flags", "WAITFOR !AU", "WAITFOR AU authorized?", "01RB", "ARM 2", "WAITFOR PW" };
    // Six macro lines plus the empty entry after the last CRLF, with no HI line because the cancel
    // stops the macro at WAITFOR PW.
    QCOMPARE(lines.size(), starts.size() + 1);
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(starts.at(i) + QLatin1Char(' ')), qPrintable(lines.at(i)));
    // The answer to EQ that ended the wait had AU set; the long answer is refused with its size.
    QVERIFY(lines.at(3).endsWith(QLatin1String("Answer too long: 3000 bytes, the terminal takes at most 2047")));
    // The text given to WAITFOR becomes the progress text; WAITFOR PW, which has none, shows a
    // default text naming the flag.
    QVERIFY(m_ui->progress.contains(QStringLiteral("authorized?")));
    QVERIFY(m_ui->progress.contains(QStringLiteral("Waiting for PW flag ")));
    QVERIFY(engine.macroOutcome().cancelled);
    QCOMPARE(doc->connectionState(), ConnectionState::Online);
}

void TestTerminalSim::cliPlay_data()
{
    QTest::addColumn<QByteArray>("macro");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("out"); // the lines' beginnings
    QTest::addColumn<QString>("err");

    QTest::newRow("runs to its end") << QByteArray("// greet\nhi\nECHO done\n") << 0
                                     << QStringList { "PLAY m.MAC", "01HI", "done" } << "";
    QTest::newRow("undefined label") << QByteArray("HI\n\nGOTO NOWHERE\nHI\n") << 1
                                     << QStringList { "PLAY m.MAC", "01HI", "GOTO NOWHERE" }
                                     << "m.MAC line 3: Label not defined";
    QTest::newRow("missing nested macro")
        << QByteArray("PLAY absent\nHI\n") << 1 << QStringList { "PLAY m.MAC", "PLAY absent", "01HI" }
        << "m.MAC line 1: Error executing absent... File not found";
}

void TestTerminalSim::cliPlay()
{
    QFETCH(QByteArray, macro);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    SimProcess sim;
    QVERIFY(sim.start({}));
    write("m.MAC", macro);
    const QString output = m_dir.filePath("out.tk4");
    // Removed first, so the check on its existence afterwards reflects this run only.
    QFile::remove(output);
    const Result r = cli({ "play", "--ip", "127.0.0.1", "--port", QString::number(sim.port()),
        m_dir.filePath("site.tk4"), "m.MAC", "-o", output });
    QVERIFY2(r.code == code, qPrintable(r.err));
    // SkipEmptyParts drops the empty entry after the final newline.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), out.size());
    for (int i = 0; i < out.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(out.at(i) + QLatin1Char(' ')), qPrintable(lines.at(i)));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // The configuration is written only after a macro that ran to its end.
    QCOMPARE(QFile::exists(output), code == 0);

    // A macro name with no file fails with exit code 1; no -o is given here.
    const Result missing = cli(
        { "play", "--ip", "127.0.0.1", "--port", QString::number(sim.port()), m_dir.filePath("site.tk4"), "nothere" });
    QCOMPARE(missing.code, 1);
    QVERIFY(missing.err.contains("Error executing nothere... File not found"));
}

void TestTerminalSim::cliTermReadsStandardInput()
{
    SimProcess sim;
    QVERIFY(sim.start({}));
    write("t.MAC", "ECHO from macro\n");
    const Result r
        = cli({ "term", "--ip", "127.0.0.1", "--port", QString::number(sim.port()), m_dir.filePath("site.tk4") },
            "hi\nx\nARM 2\nhi\nPLAY t\nEXIT\nHI\n");
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList starts { "01HI", "ARM 2", "02HI", "PLAY t", "from macro" };
    QCOMPARE(lines.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(starts.at(i) + QLatin1Char(' ')), qPrintable(lines.at(i)));
}

QTEST_GUILESS_MAIN(TestTerminalSim)
#include "tst_terminalsim.moc"
