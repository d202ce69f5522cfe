#include "sim/SimFlagSchedule.h"
#include "sim/SimLoadCommands.h"

#include "SimProcess.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A few status flags of the "EQ" answer: character and mask, as the terminal reads them.
struct Flag {
    const char* name;
    int character;
    int mask;
};
constexpr Flag kFlags[] = {
    { "AU", 0, 1 },
    { "FL", 0, 2 },
    { "RL", 0, 4 },
    { "BD", 1, 2 },
    { "TD", 1, 4 },
    { "TP", 1, 8 },
    { "ST", 2, 4 },
    { "AL", 2, 8 },
    { "PF", 3, 1 },
    { "PP", 15, 8 },
};

// The names of the flags of that table set in an answer, in table order.
QByteArray setFlags(const QByteArray& answer)
{
    QByteArrayList names;
    for (const Flag& f : kFlags) {
        if (f.character < answer.size() && (answer.at(f.character) & f.mask) == f.mask)
            names << f.name;
    }
    return names.join(' ');
}

} // namespace

// The load cycle of an arm as a terminal sees it: its answers, and the status flags
// of "EQ" changing with it.
class TestSimLoadCycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cycle();
    void alarmOnSchedule();
    void badSchedules_data();
    void badSchedules();
    void scheduleThroughTheLink();

private:
    QTemporaryDir m_dir;
};

void TestSimLoadCycle::cycle()
{
    qint64 now = 0;
    // 1200 a minute: 20 a second.
    SimLoadCommands sim({ 1, 2 }, 1200, 200, [&now] { return now; });
    const struct {
        qint64 at;
        int address;
        const char* command;
        const char* answer;
        const char* flags; // those of the test's table set afterwards
    } steps[] = {
        { 0, 1, "SA", "NO18", "" },
        { 0, 1, "EB", "NO18", "" },
        { 0, 1, "SB 100", "SB", "AU TP" },
        { 0, 1, "AU", "NO13", "AU TP" },
        { 0, 1, "EB", "NO39", "AU TP" },
        { 0, 1, "SA", "SA", "AU FL RL TP" },
        { 0, 2, "EQ", nullptr, "" }, // the other arm stays idle
        { 2500, 1, "RB", "RB 0000050", "AU FL RL TP" },
        { 2500, 1, "ET", "NO04", "AU FL RL TP" },
        { 2500, 1, "ST", "ST", "AU TP ST" },
        { 4000, 1, "RB", "RB 0000050", "AU TP ST" }, // no flow while stopped
        { 4000, 1, "SA", "SA", "AU FL RL TP" },
        // The preset is reached at 6.5 s, long before the next command.
        { 9000, 1, "RB", "RB 0000100", "AU BD TP" },
        { 9000, 1, "FL", "FL 00000", "AU BD TP" },
        { 9000, 1, "SA", "SA", "AU FL RL TP" },
        { 9500, 1, "SP", "SP", "AU TP ST" },
        { 9500, 1, "RT", "RT 0000110", "AU TP ST" },
        { 9500, 1, "EB", "EB", "AU BD TP" },
        { 9500, 1, "ET", "ET", "TD" },
        { 9500, 1, "TN", "TN 0001", "TD" },
        { 9500, 1, "RE", "RE", "" },
        { 9500, 1, "RS", "RS IDLE", "" },
        { 9500, 1, "AP", "AP", "AU TP" },
        { 9500, 1, "TN", "TN 0002", "AU TP" },
        { 9500, 1, "RP", "RP 0000200", "AU TP" },
        // Not part of the cycle: left for the other handlers.
        { 9500, 1, "DV arm_config x", nullptr, "AU TP" },
    };
    for (const auto& s : steps) {
        now = s.at;
        QByteArray answer;
        const bool known = sim.handle(s.address, s.command, answer);
        const QString what = QStringLiteral("%1 ms %2: %3 -> %4").arg(s.at).arg(s.address).arg(s.command, answer);
        QVERIFY2(known == (s.answer || QByteArray(s.command) == "EQ"), qPrintable(what));
        if (s.answer)
            QVERIFY2(answer == s.answer, qPrintable(what));
        QByteArray status;
        QVERIFY(sim.handle(s.address, "EQ", status));
        QCOMPARE(status.size(), 16);
        QVERIFY2(setFlags(status) == s.flags, qPrintable(what + QStringLiteral(" flags ") + status));
    }
}

void TestSimLoadCycle::alarmOnSchedule()
{
    // Times count from the first command: the first one comes at 50 s on this clock.
    qint64 now = 50000;
    SimLoadCommands sim({ 1, 2 }, 1200, 200, [&now] { return now; });
    SimFlagSchedule::Entry alarm;
    QString error;
    QVERIFY(SimFlagSchedule::parseSetting(QStringLiteral("2:PF=1"), alarm, error));
    sim.setFlag(alarm);
    QList<SimFlagSchedule::Entry> schedule;
    QVERIFY(SimFlagSchedule::parse("# an alarm while it flows\n\n1000 1:AL 1\n 5000   pp 1\n", schedule, error));
    sim.setSchedule(schedule);
    QByteArray answer;
    QVERIFY(sim.handle(1, "AU", answer));
    QVERIFY(sim.handle(1, "SA", answer));
    // The alarm at 1 s stops the flow there, however late the next command comes.
    now += 3000;
    QVERIFY(sim.handle(1, "RB", answer));
    QCOMPARE(answer, QByteArray("RB 0000020"));
    QVERIFY(sim.handle(1, "EQ", answer));
    QCOMPARE(setFlags(answer), QByteArray("AU TP AL"));
    QVERIFY(sim.handle(1, "SA", answer));
    QCOMPARE(answer, QByteArray("NO09"));
    QVERIFY(sim.handle(1, "AR", answer));
    QVERIFY(sim.handle(1, "SA", answer));
    QCOMPARE(answer, QByteArray("SA"));
    QVERIFY(sim.handle(2, "EQ", answer));
    QCOMPARE(setFlags(answer), QByteArray("PF"));
    // A flag without an arm is set on every arm.
    now += 2000;
    QVERIFY(sim.handle(2, "EQ", answer));
    QCOMPARE(setFlags(answer), QByteArray("PF PP"));
    QVERIFY(sim.handle(1, "EQ", answer));
    QCOMPARE(setFlags(answer), QByteArray("AU FL RL TP PP"));
}

void TestSimLoadCycle::badSchedules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown flag") << QByteArray("0 1:AU 1\n100 1:ZZ 1\n") << "line 2: \"ZZ\" is not a status flag";
    QTest::newRow("time alone") << QByteArray("0 \n") << "line 1: expected";
    QTest::newRow("state") << QByteArray("100 AL on\n") << "line 1: the state of AL must be 0 or 1";
    QTest::newRow("time") << QByteArray("soon AL 1\n") << "line 1: \"soon\" is not a time";
    QTest::newRow("negative time") << QByteArray("-5 AL 1\n") << "line 1: \"-5\" is not a time";
    QTest::newRow("arm") << QByteArray("# arms\n5 100:AL 1\n") << "line 2: \"100\" is not an arm address";
    QTest::newRow("extra word") << QByteArray("5 AL 1 now\n") << "line 1: expected";
}

void TestSimLoadCycle::badSchedules()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QList<SimFlagSchedule::Entry> entries;
    QString got;
    QVERIFY(!SimFlagSchedule::parse(text, entries, got));
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

void TestSimLoadCycle::scheduleThroughTheLink()
{
    const QString path = m_dir.filePath(QStringLiteral("flags.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1500 1:AL 0\n0 1:AL 1\n");
    file.close();
    SimProcess sim;
    QVERIFY(sim.start({ "--flag-schedule", path, "--flag", "3:TD=1" }));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.port()));
    QVERIFY(socket.waitForConnected(5000));
    auto eq = [&socket](const char* address) {
        socket.write(QByteArray("*") + address + "EQ\r\n");
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (!got.endsWith('\n') && t.elapsed() < 5000 && socket.waitForReadyRead(1000))
            got += socket.readAll();
        return got.mid(3, 16); // after the asterisk and the address
    };
    // The schedule counts from the first command, which the simulator cannot have seen
    // before this clock started.
    QElapsedTimer since;
    since.start();
    QCOMPARE(setFlags(eq("03")), QByteArray("TD"));
    QCOMPARE(setFlags(eq("01")), QByteArray("AL"));
    QByteArray flags;
    while ((flags = setFlags(eq("01"))) == "AL" && since.elapsed() < 20000)
        QTest::qWait(50);
    QCOMPARE(flags, QByteArray());
    QVERIFY2(since.elapsed() >= 1500, qPrintable(QString::number(since.elapsed())));

    // Flags that cannot be set stop the simulator before it listens, with the reason.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0 1:AL 1\n10 1:XQ 1\n");
    file.close();
    const QString far = m_dir.filePath(QStringLiteral("far.txt"));
    QFile farFile(far);
    QVERIFY(farFile.open(QIODevice::WriteOnly));
    farFile.write("10 9:AL 1\n");
    farFile.close();
    const struct {
        QStringList options;
        int exitCode;
        const char* message;
    } refusals[] = {
        { { "--flag-schedule", path }, 1, "flags.txt, line 2: \"XQ\" is not a status flag" },
        { { "--flag-schedule", far }, 1, "far.txt: no arm answers at address 9" },
        { { "--flag", "7:AL=1" }, 1, "--flag 7:AL=1: no arm answers at address 7" },
        { { "--flag", "2:AL=on" }, 2, "--flag: the state of AL must be 0 or 1" },
    };
    for (const auto& r : refusals) {
        QProcess bad;
        bad.start(TestSupport::binPath(QStringLiteral("brivane-sim")), QStringList { "--port", "0" } + r.options);
        QVERIFY(bad.waitForFinished(20000));
        const QByteArray message = bad.readAllStandardError();
        QVERIFY2(bad.exitCode() == r.exitCode && message.contains(r.message), message.constData());
    }
}

QTEST_GUILESS_MAIN(TestSimLoadCycle)
#include "tst_simloadcycle.moc"
