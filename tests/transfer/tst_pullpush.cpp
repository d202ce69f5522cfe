/*
 * Runs the command-line tool as a separate process against a simulator process whose parameters
 * live in a store file inside one temporary directory, and checks push, pull, diff and get by
 * their exit codes and printed text. Each test starts the simulator with its own options through
 * startSim, which records the port the tool is then pointed at. cleanup stops the simulator after
 * every test. Two tests instead run the transfer inside this process: a core session and a
 * document link over TCP to the same simulator, and the test reads the communications log or the
 * scripted interface. WindowWatchingUserInterface wraps each progress window so that status texts
 * can be sorted by whether a window was up.
 */
#include "core/app/CAppSettings.h"
#include "core/app/CCommLog.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/editing/ParamEditing.h"
#include "core/link/CConnection.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CTransfer.h"

#include "CScriptedUserInterface.h"
#include "CliRunner.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Notes the status texts shown while a progress window is up.
class WindowWatchingUserInterface : public CScriptedUserInterface {
public:
    // Number of progress windows alive right now. Each Watched raises it when built and lowers it
    // when destroyed, so it is 0 when no window is up.
    int open = 0;
    // Status texts that arrived while open was above zero, in order. Nothing here clears it; the
    // test that reads it clears it itself.
    QStringList whileOpen;

    // The base class still creates and scripts the window, and every call is forwarded to it
    // unchanged; only the window's lifetime is observed.
    std::unique_ptr<CProgress> beginProgress(const QString& title) override
    {
        // Holds a reference to the interface's counter, so a window must not outlive the interface
        // that handed it out.
        struct Watched : CProgress {
            std::unique_ptr<CProgress> inner;
            int& open;
            Watched(std::unique_ptr<CProgress> p, int& o)
                : inner(std::move(p))
                , open(o)
            {
                // Counting starts only once the wrapped window exists, because the base window is
                // created before this constructor runs.
                ++open;
            }
            ~Watched() override { --open; }
            void setText(const QString& t) override { inner->setText(t); }
            void setRange(int l, int u, int s) override { inner->setRange(l, u, s); }
            void setPos(int p) override { inner->setPos(p); }
            int pos() const override { return inner->pos(); }
            bool pump() override { return inner->pump(); }
            bool cancelled() const override { return inner->cancelled(); }
        };
        return std::make_unique<Watched>(CScriptedUserInterface::beginProgress(title), open);
    }
    // The base class records every text, so texts() still sees all of them; whileOpen only gains
    // the ones shown during a window.
    void setStatusText(const QString& text) override
    {
        CScriptedUserInterface::setStatusText(text);
        if (open > 0)
            whileOpen << text;
    }
};

} // namespace

// brivane-cli push and pull against brivane-sim holding its parameters in a file.
class TestPullPush : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void roundTrip();
    void rejectedParameterIsLogged();
    void miniFramingOverASerialLine();
    void cancelledPushStaysInProgramMode();
    void simulatorNumberedCommandsAndProgramMode();
    void onlineEdits();
    void pullOutputOnlyWhenComplete();

private:
    using Result = CliRunner::Result;
    // Starts the simulator on the shared store and refreshes m_port; returns whether the start
    // succeeded.
    bool startSim(const QStringList& extra);
    Result cli(const QStringList& args) const { return m_cli.run(args); }
    // Declared before m_cli because members are built in declaration order, and m_cli takes this
    // directory's path when it is constructed.
    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
    SimProcess m_sim;
    // Zero until the first startSim; every later start overwrites it, since a restarted simulator
    // may listen elsewhere.
    int m_port = 0;
};

void TestPullPush::initTestCase() { QVERIFY(m_dir.isValid()); }

// Runs after each test, so every test's startSim begins with no simulator running.
void TestPullPush::cleanup() { m_sim.stop(); }

// Every start uses the same controller.tk4 path inside m_dir, and onlineEdits reads that file
// directly. The port is read even when the start fails.
bool TestPullPush::startSim(const QStringList& extra)
{
    const bool started = m_sim.startWithStore(m_dir.filePath("controller.tk4"), extra);
    m_port = m_sim.port();
    return started;
}

// Values with apostrophes, double quotes and spaces are pushed and pulled into a second file, so a
// clean diff shows that quoting survives both directions.
void TestPullPush::roundTrip()
{
    QVERIFY(startSim({}));
    const QString site = m_dir.filePath("site.tk4");
    const QString back = m_dir.filePath("back.tk4");
    QCOMPARE(cli({ "new", site }).code, 0);
    // The trailing option also gives this parameter security level 2, so levels travel in the
    // round trip as well.
    QCOMPARE(cli({ "set", site, "recipe_config", "recipe_name", "4", "Premium B7 'winter'", "--level", "2" }).code, 0);
    QCOMPARE(cli({ "set", site, "meter_config", "k_factor", "8", "1011.5" }).code, 0);
    QCOMPARE(cli({ "set", site, "system_config", "terminal_name", "1", "North \"Yard\"" }).code, 0);
    const QString link = QString::number(m_port);

    // A push over TCP to the local simulator, addressed by the port startSim recorded.
    Result push = cli({ "push", "--ip", "127.0.0.1", "--port", link, site });
    // On failure, the first 2000 characters of the tool's output explain why.
    QVERIFY2(push.code == 0, qPrintable(push.out.left(2000)));
    QVERIFY(push.out.contains("Download Complete!"));

    Result pull = cli({ "pull", "--ip", "127.0.0.1", "--port", link, site, "-o", back });
    QVERIFY2(pull.code == 0, qPrintable(pull.out.left(2000)));
    // Into a log, progress comes as whole lines: no carriage returns, at most one a tenth.
    QVERIFY(!pull.err.contains('\r'));
    // The progress output must reach a final 100% line ended by a newline.
    QVERIFY2(pull.err.contains("100%\n"), qPrintable(pull.err.left(2000)));
    QVERIFY2(pull.err.count('\n') <= 12, qPrintable(pull.err.left(2000)));
    // Exit code 0 from diff means the pulled file matches the one that was pushed.
    Result diff = cli({ "diff", site, back });
    QVERIFY2(diff.code == 0, qPrintable(diff.out.left(2000)));
    // get prints the value followed by a newline, with the apostrophes intact.
    QCOMPARE(cli({ "get", back, "recipe_config", "recipe_name", "4" }).out, QStringLiteral("Premium B7 'winter'\n"));
}

void TestPullPush::rejectedParameterIsLogged()
{
    // The simulator is told to refuse terminal_name with the given code, so exactly one parameter
    // fails during the push.
    QVERIFY(startSim({ "--reject-param", "terminal_name=3" }));
    const QString site = m_dir.filePath("site2.tk4");
    QCOMPARE(cli({ "new", site }).code, 0);
    Result push = cli({ "push", "--ip", "127.0.0.1", "--port", QString::number(m_port), site });
    // A push that finishes but had a refusal exits with 1, not 0.
    QCOMPARE(push.code, 1);
    // The log line names the parameter by its directory and display name, and the reason follows
    // the colon.
    QVERIFY2(push.out.contains("Unable to Program System Directory Terminal Name to"), qPrintable(push.out.left(2000)));
    QVERIFY(push.out.contains(": Value out of Range"));
    // The pass went on: the rest was written and the controller left program mode.
    QVERIFY(push.out.contains("Download Complete!"));

    // Nothing listens here: the pull stops before anything is read and says so.
    m_sim.stop();
    // m_port still holds the stopped simulator's port, so the pull's connection attempt finds
    // nothing.
    Result offline
        = cli({ "pull", "--ip", "127.0.0.1", "--port", QString::number(m_port), site, "-o", m_dir.filePath("x.tk4") });
    QCOMPARE(offline.code, 1);
    QVERIFY(offline.out.contains("Brivane is offline."));
    // A pull that never connected creates no output file.
    QVERIFY(!QFile::exists(m_dir.filePath("x.tk4")));
}

void TestPullPush::miniFramingOverASerialLine()
{
    // COM7 is the simulator's pseudo-terminal; frames carry LRC, DEL and NUL there.
    const QString link = m_dir.filePath("com7");
    // The tool reads this settings file from the temporary directory, and it maps COM7 to the
    // device path that the simulator then creates.
    QVERIFY(TestSupport::writeFile(
        m_dir.filePath("config/Veltrane/Brivane.conf"), QStringLiteral("[COM7]\nDevice=%1\n").arg(link).toUtf8()));
    QVERIFY(startSim({ "--pty-link", link }));
    const QString site = m_dir.filePath("serial.tk4");
    const QString back = m_dir.filePath("serial-back.tk4");
    QCOMPARE(cli({ "new", site }).code, 0);
    QCOMPARE(cli({ "set", site, "recipe_config", "recipe_name", "2", "Over the line" }).code, 0);
    // --com 7 selects the port by number, so the COM7 section written above decides which device
    // is opened.
    Result push = cli({ "push", "--com", "7", "--protocol", "mini", site });
    QVERIFY2(push.code == 0, qPrintable(push.out.left(2000)));
    Result pull = cli({ "pull", "--com", "7", "--protocol", "mini", site, "-o", back });
    QVERIFY2(pull.code == 0, qPrintable(pull.out.left(2000)));
    Result diff = cli({ "diff", site, back });
    QVERIFY2(diff.code == 0, qPrintable(diff.out.left(2000)));
    // Removed so that later tests in the same directory do not pick up the COM7 mapping.
    QFile::remove(m_dir.filePath("config/Veltrane/Brivane.conf"));
}

void TestPullPush::cancelledPushStaysInProgramMode()
{
    QVERIFY(startSim({}));
    // What this process sends is in its communications log.
    const QString previous = QDir::currentPath();
    // The communications log is written to the current directory, so this moves it into m_dir
    // where pushOnce reads it back. The previous directory is restored at the end.
    QDir::setCurrent(m_dir.path());
    // Debug mode makes the log record each command this process sends.
    CCommLog::enableDebugMode();
    CAppSettings::setStoreFileForTesting(m_dir.filePath("inprocess.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    // With auto-connect off, the link connects only when pushOnce calls connect.
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession core;
    QVERIFY(core.start());
    // Set after the session starts, so the document links use the simulator's port.
    CAppSettings::active().hostPort = m_port;
    WindowWatchingUserInterface ui;

    // Builds a fresh document and pushes it. It returns "done|loggedOut" as two digits, or "not
    // online" so that the comparison fails and shows why. cancelAt goes to cancelProgressAt; -1
    // lets the push finish, as the second call shows.
    auto pushOnce = [&](int cancelAt) {
        CBrivaneDoc doc;
        doc.newDocument();
        doc.settings().comPort = 0;
        doc.settings().ipAddress = 0x7F000001;
        if (doc.link().connect(false, false) < ConnectionState::Online)
            return QStringLiteral("not online");
        // Only the log bytes added after this point belong to this push.
        const qsizetype before = TestSupport::readFile(m_dir.filePath("brivane4.log")).size();
        ui.clear();
        ui.whileOpen.clear();
        ui.cancelProgressAt(cancelAt);
        const bool done = CTransfer::pushAllCommand(doc, CDownloadLog::instance());
        const QString sent = QString::fromLocal8Bit(TestSupport::readFile(m_dir.filePath("brivane4.log")).mid(before));
        // The pattern matches a sent line whose first word ends in LO, the log-out from program
        // mode.
        return QStringLiteral("%1|%2").arg(done).arg(
            sent.contains(QRegularExpression("^SEND: \\S*LO\\b", QRegularExpression::MultilineOption)));
    };
    // A cancel at 200 returns false and sends no log-out, so the controller is left in program
    // mode.
    QCOMPARE(pushOnce(200), QStringLiteral("0|0")); // cancelled: no log-out
    QVERIFY(!ui.texts().contains("Download Complete!"));
    QCOMPARE(pushOnce(-1), QStringLiteral("1|1")); // finished: log-out and the message
    QVERIFY(ui.texts().contains("Download Complete!"));
    // The window stays up while the controller checks the entries.
    QVERIFY(ui.progressTexts().contains("Tarnvik is checking your entries..."));
    // Both status texts must arrive while a progress window is still open.
    QVERIFY2(ui.whileOpen.contains("Logging out of Program mode at Tarnvik...")
            && ui.whileOpen.contains("Waiting for Tarnvik to verify configuration..."),
        qPrintable(ui.whileOpen.join('|')));
    // The log is closed before the directory is restored.
    CCommLog::close();
    QDir::setCurrent(previous);
}

void TestPullPush::simulatorNumberedCommandsAndProgramMode()
{
    QVERIFY(startSim({}));
    // The DC is sent before HI, so it is refused. HI enters program mode, the PC writes row 02 and
    // the DV reads it back. After LO, the second PC is refused again.
    const Result r
        = cli({ "send", "--ip", "127.0.0.1", "--port", QString::number(m_port), "DC recipe_config recipe_name 02 X",
            "HI", "PC 02 002 Second Blend", "DV recipe_config recipe_name 02", "LO", "PC 02 002 Third" });
    // Replies are checked by position; the answers to HI and LO are not compared.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QStringLiteral("NO24 - Must be in Program Mode"));
    QCOMPARE(lines.at(2), QStringLiteral("PC 02 002 Second Blend"));
    QCOMPARE(lines.at(3), QStringLiteral("DV recipe_config recipe_name 02 Second Blend"));
    QCOMPARE(lines.at(5), QStringLiteral("NO24 - Must be in Program Mode"));
}

void TestPullPush::onlineEdits()
{
    QVERIFY(startSim({ "--reject-param", "site_phone=3" }));
    // This test edits while online rather than transferring, so it needs its own settings store
    // and session.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("online.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession core;
    QVERIFY(core.start());
    CAppSettings::active().hostPort = m_port;
    CScriptedUserInterface ui;
    CDownloadLog::instance().clear();

    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    doc.settings().comPort = 0;
    doc.settings().ipAddress = 0x7F000001;
    QCOMPARE(doc.link().connect(false, false), ConnectionState::Online);
    CDirectory* system = doc.systemDirectory();
    CParam* name = doc.findParam("system_config", "terminal_name");
    CParam* phone = doc.findParam("system_config", "site_phone");
    QVERIFY(name && phone);

    // Accepted: the controller has the value, and the new level too.
    QVERIFY(ParamEditing::apply(doc, *system, *name, 0, "Harbour Depot", 3));
    QCOMPARE(name->value(0), QStringLiteral("Harbour Depot"));
    QCOMPARE(int(name->securityLevelIndex), 3);
    CDbSQLite store;
    // The simulator's store is opened directly to confirm that the value reached the controller
    // side.
    QVERIFY(store.openExisting(m_dir.filePath("controller.tk4"), true));
    auto stmt = store.newStatement("SELECT terminal_name FROM system_config WHERE system_config_id = 1");
    QVERIFY(stmt->nextRow());
    QCOMPARE(stmt->columnText(0), QStringLiteral("Harbour Depot"));
    // A successful edit adds nothing to the download log.
    QVERIFY(CDownloadLog::instance().lines().isEmpty());

    // Refused: the old value comes back, the log says why and the link is read only.
    const QString before = phone->value(0);
    // The simulator refuses site_phone, so the edit must leave the old value and exactly one log
    // line.
    ParamEditing::apply(doc, *system, *phone, 0, "555 0100", -1);
    QCOMPARE(phone->value(0), before);
    QCOMPARE(CDownloadLog::instance().lines().size(), 1);
    QVERIFY(CDownloadLog::instance().lines().first().startsWith(
        "Unable to set System Directory Terminal Telephone to 555 0100"));
    // After a refused edit, the link drops from Online to ReadOnly.
    QCOMPARE(doc.connectionState(), ConnectionState::ReadOnly);
}

void TestPullPush::pullOutputOnlyWhenComplete()
{
    // --trace makes the simulator record frames, so the test can show that no invalid output path
    // caused any traffic.
    QVERIFY(startSim({ "--trace" }));
    const QString site = m_dir.filePath("complete.tk4");
    QCOMPARE(cli({ "new", site }).code, 0);
    QString link = QString::number(m_port);
    // A directory whose name ends in .tk4, to test a target that is a folder rather than a file.
    QDir(m_dir.path()).mkdir("adir.tk4");
    const struct {
        const char* output;
        const char* message;
    } refused[] = {
        { "missing/out.tk4", "the folder" },
        { "out.txt", "does not end in .tk4" },
        { "adir.tk4", "is a folder" },
        { "adir.tk4/x.txt", "does not end in .tk4" },
    };
    for (const auto& r : refused) {
        Result bad = cli({ "pull", "--ip", "127.0.0.1", "--port", link, site, "-o", m_dir.filePath(r.output) });
        // Each bad output path is refused with exit code 2, before any connection, with a message
        // naming the cause.
        QCOMPARE(bad.code, 2);
        QVERIFY2(bad.out.contains(r.message), qPrintable(bad.out));
    }
    // Nothing was sent for any of them.
    QVERIFY(m_sim.frames().isEmpty());
    // Stops the tracing simulator so it can be restarted with a refused parameter. The port may
    // change, so link is rebuilt.
    cleanup();
    QVERIFY(startSim({ "--reject-param", "unit_tag=37" }));
    link = QString::number(m_port);

    // One parameter refused: no file, unless a partial one is asked for.
    const QString out = m_dir.filePath("out.tk4");
    // With one parameter refused, the default is to write nothing and exit 1.
    Result refusedOne = cli({ "pull", "--ip", "127.0.0.1", "--port", link, site, "-o", out });
    QCOMPARE(refusedOne.code, 1);
    QVERIFY2(refusedOne.out.contains("Nothing written to " + out + ": 1 parameter was not read"),
        qPrintable(refusedOne.out.left(2000)));
    QVERIFY(!QFile::exists(out));
    // --partial still exits 1 but writes the file holding what was read.
    Result partial = cli({ "pull", "--ip", "127.0.0.1", "--port", link, site, "-o", out, "--partial" });
    QCOMPARE(partial.code, 1);
    QVERIFY2(partial.out.contains("Pulled into " + out + " in part: 1 parameter was not read"),
        qPrintable(partial.out.left(2000)));
    QVERIFY(QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestPullPush)
#include "tst_pullpush.moc"
