#include "CliRunner.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// brivane-cli pull and push through a simulator that answers late or twice, over
// TCP and over its pseudo-terminal.
class TestLateAnswers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lateAndRepeatedAnswers_data();
    void lateAndRepeatedAnswers();

private:
    using Result = CliRunner::Result;
    // The simulator keeps its parameters in controller.tk4, which a fresh start
    // makes a copy of the defaults.
    bool startSim(const QStringList& extra, bool freshStore = true);
    Result cli(const QStringList& args) const { return m_cli.run(args); }
    // Link options for brivane-cli: TCP with the minicomputer framing, or the
    // simulator's pseudo-terminal as COM7.
    QStringList linkTo(bool serial) const;
    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
    SimProcess m_sim;
    int m_port = 0;
};

void TestLateAnswers::initTestCase() { QVERIFY(m_dir.isValid()); }

void TestLateAnswers::cleanup() { m_sim.stop(); }

bool TestLateAnswers::startSim(const QStringList& extra, bool freshStore)
{
    const QString store = m_dir.filePath("controller.tk4");
    const bool started
        = freshStore ? m_sim.startWithStore(store, extra) : m_sim.start(QStringList { "--db", store } + extra);
    m_port = m_sim.port();
    return started;
}

QStringList TestLateAnswers::linkTo(bool serial) const
{
    if (serial)
        return { "--com", "7", "--protocol", "mini" };
    return { "--ip", "127.0.0.1", "--port", QString::number(m_port), "--protocol", "mini" };
}

void TestLateAnswers::lateAndRepeatedAnswers_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("fault"); // the simulator option; %1 stands for the command's code
    QTest::addColumn<bool>("late"); // the fault costs the delayed parameter
    QTest::newRow("late answer, TCP") << false << "--delay-command=%1 system_config unit_tag=9000" << true;
    QTest::newRow("late answer, serial line") << true << "--delay-command=%1 system_config unit_tag=9000" << true;
    // The copy of answer 300 comes while the program waits for answer 301.
    QTest::newRow("repeated answer, TCP") << false << "--duplicate=300" << false;
}

// A controller that answers one command late, or a relay that repeats an answer,
// must cost at most that one parameter: every other value lands where it belongs,
// and a rejection is reported against the parameter that was refused.
void TestLateAnswers::lateAndRepeatedAnswers()
{
    QFETCH(bool, serial);
    QFETCH(QString, fault);
    QFETCH(bool, late);
    const QString com7 = m_dir.filePath("com7");
    const QString conf = m_dir.filePath("config/Veltrane/Brivane.conf");
    QVERIFY(TestSupport::writeFile(conf, QStringLiteral("[COM7]\nDevice=%1\n").arg(com7).toUtf8()));
    auto simOptions = [&](const QString& code) {
        QStringList o = QString(fault).replace("%1", code).split('=').mid(0, 1);
        o << QString(fault).replace("%1", code).section('=', 1);
        if (serial)
            o << "--pty-link" << com7;
        return o;
    };
    const QString store = m_dir.filePath("controller.tk4");
    QFile::remove(store);
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    // The controller's values differ from the defaults around the late one, so
    // that a value landing one parameter off shows.
    QCOMPARE(cli({ "set", store, "system_config", "unit_tag", "1", "TAG-77" }).code, 0);
    QCOMPARE(cli({ "set", store, "system_config", "terminal_name", "1", "West Gate" }).code, 0);
    QCOMPARE(cli({ "set", store, "recipe_config", "recipe_name", "7", "Kerosene" }).code, 0);

    // Pull.
    QVERIFY(startSim(simOptions("DV"), false));
    const QString blank = m_dir.filePath("blank.tk4");
    const QString back = m_dir.filePath("pulled.tk4");
    QFile::remove(blank);
    QFile::remove(back);
    QCOMPARE(cli({ "new", blank }).code, 0);
    Result pull = cli(QStringList { "pull" } + linkTo(serial) + QStringList { blank, "-o", back, "--partial" });
    QCOMPARE(pull.code, late ? 1 : 0);
    if (late) {
        QVERIFY2(pull.out.contains("in part: 1 parameter was not read"), qPrintable(pull.out.left(2000)));
        QVERIFY2(pull.out.contains("Unable to read System Directory Controller Tag (DV system_config unit_tag )"),
            qPrintable(pull.out.left(2000)));
    }
    Result diff = cli({ "diff", store, back });
    // Only the late value is missing, keeping the blank file's text.
    const QString expected = late ? QStringLiteral("\"TAG-77\" -> \"TK4-01\"") : QStringLiteral("No differences.");
    QVERIFY2(
        diff.out.trimmed().split('\n').size() == 1 && diff.out.contains(expected), qPrintable(diff.out.left(2000)));
    cleanup();

    // Push: the configuration in the file goes to the controller, but it refuses
    // one column throughout.
    QFile::remove(store);
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(startSim(simOptions("DC") + QStringList { "--reject-param", "recipe_name=3" }, false));
    Result push = cli(QStringList { "push" } + linkTo(serial) + QStringList { back });
    QCOMPARE(push.code, 1);
    QVERIFY(push.out.contains("Download Complete!"));
    const QStringList log = push.out.section("Download Error Log", 1).split('\n', Qt::SkipEmptyParts).mid(1);
    QVERIFY(!log.isEmpty());
    for (const QString& line : log) {
        // Every rejection is reported against the column that was refused. (A
        // busy machine may make the simulator miss a time-out elsewhere: that
        // line has no rejection and is no misplaced answer.)
        if (line.contains(" : "))
            QVERIFY2(
                line.contains("recipe_config recipe_name") && line.endsWith(": Value out of Range"), qPrintable(line));
        else
            QVERIFY2(!line.contains("recipe_name"), qPrintable(line));
    }
    QVERIFY(log.filter("(DC recipe_config recipe_name").size() >= 40);
    QCOMPARE(log.filter("unit_tag").size(), late ? 1 : 0);
    cleanup();
    QFile::remove(conf);
}

QTEST_GUILESS_MAIN(TestLateAnswers)
#include "tst_lateanswers.moc"
