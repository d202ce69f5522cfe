#include "FaultRun.h"

// Pull All and Push All through a link that misbehaves now and then, over TCP and
// over a pseudo-terminal: each run ends with a clear word, every value the program
// keeps or the controller takes is the one that belongs there, and the files on disk
// are as they were or complete.
class TestFaultRuns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pull_data();
    void pull();
    void push_data();
    void push();

private:
    bool start(bool serial, const FaultProxy::Plan& plan, const QString& store);
    QStringList link(bool serial) const;
    static void addRows();

    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
    SimProcess m_sim;
    FaultProxy m_proxy;
    QString m_small; // the cut-down configuration
    QList<FaultRun::Param> m_params;
};

void TestFaultRuns::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_small = m_dir.filePath("small.tk4");
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), m_small));
    QFile::setPermissions(m_small, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(MiniDb::exec(m_small, FaultRun::kSmallerSql));
    m_params = FaultRun::paramsOf(m_cli, m_small);
    QVERIFY2(m_params.size() > 20, qPrintable(QString::number(m_params.size())));
    const QString conf = m_dir.filePath("config/Veltrane/Brivane.conf");
    QVERIFY(TestSupport::writeFile(conf, QStringLiteral("[COM7]\nDevice=%1\n").arg(m_dir.filePath("com7")).toUtf8()));
}

void TestFaultRuns::cleanup()
{
    m_proxy.stop();
    m_sim.stop();
}

bool TestFaultRuns::start(bool serial, const FaultProxy::Plan& plan, const QString& store)
{
    const QString simDevice = m_dir.filePath("sim-line");
    QStringList options { "--db", store };
    if (serial)
        options << "--pty-link" << simDevice;
    if (!m_sim.start(options))
        return false;
    return serial ? m_proxy.startPty(simDevice, m_dir.filePath("com7"), plan) : m_proxy.startTcp(m_sim.port(), plan);
}

QStringList TestFaultRuns::link(bool serial) const
{
    if (serial)
        return { "--com", "7", "--protocol", "mini" };
    return { "--ip", "127.0.0.1", "--port", QString::number(m_proxy.port()), "--protocol", "mini" };
}

void TestFaultRuns::addRows()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("drop"); // the link is lost at one frame, rather than a few faults on the way
    QTest::newRow("faults, TCP") << false << 7u << false;
    QTest::newRow("faults, serial line") << true << 11u << false;
    QTest::newRow("lost link, TCP") << false << 13u << true;
    QTest::newRow("lost link, serial line") << true << 17u << true;
}

namespace {

FaultProxy::Plan planFor(bool serial, unsigned seed, bool drop)
{
    FaultProxy::Plan plan;
    plan.seed = seed;
    // About one frame in twenty is spoilt; late answers come after the program has
    // given up waiting (three seconds on TCP; the first byte and the longest answer
    // at the line's speed on a serial line).
    plan.percent = drop ? 0 : 5;
    plan.lateMs = serial ? 10000 : 4500;
    if (drop)
        plan.dropAtFrame = 40 + int(seed * 7 % 100);
    return plan;
}

} // namespace

void TestFaultRuns::pull_data() { addRows(); }

// The controller's values are marked; every value in the pulled file is the
// controller's or, for one not read, the old one. Without --partial an incomplete
// pull writes nothing.
void TestFaultRuns::pull()
{
    QFETCH(bool, serial);
    QFETCH(unsigned, seed);
    QFETCH(bool, drop);
    const QString store = m_dir.filePath("controller.tk4");
    QFile::remove(store);
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(FaultRun::markValues(store, m_params, "S"));

    const QString out = m_dir.filePath("pulled.tk4");
    QFile::remove(out);
    QVERIFY(QFile::copy(m_small, out));
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray old = FaultRun::hashOf(out);

    QVERIFY(start(serial, planFor(serial, seed, drop), store));
    QStringList args = QStringList { "pull" } + link(serial) + QStringList { m_small, "-o", out };
    if (!drop)
        args << "--partial";
    const CliRunner::Result r = m_cli.run(args);
    const QString faults = m_proxy.summary();
    const int frames = m_proxy.frames();
    cleanup();
    qInfo("%s", qPrintable(faults));
    QVERIFY2(frames > 30, qPrintable(faults + '\n' + r.out.right(2000)));
    QVERIFY2(FaultRun::endedClearly(r), qPrintable(QString::number(r.code) + ": " + r.out.right(2000) + r.err));

    if (FaultRun::hashOf(out) == old) {
        // Nothing written: only a pull that did not complete may leave the file alone.
        QVERIFY2(r.code == 1, qPrintable(r.out.right(2000)));
        return;
    }
    QVERIFY2(!drop || r.code == 0, qPrintable(r.out.right(2000)));
    int pulled = 0;
    for (const FaultRun::Param& p : std::as_const(m_params)) {
        const QStringList got = FaultRun::columnValues(out, p.table, p.column);
        const QStringList controller = FaultRun::columnValues(store, p.table, p.column);
        const QStringList before = FaultRun::columnValues(m_small, p.table, p.column);
        for (int row = 0; row < got.size() && row < controller.size(); ++row) {
            if (got[row] == controller[row] && got[row] != before.value(row))
                ++pulled;
            // A value not read keeps the old one; any other is a value misplaced.
            QVERIFY2(got[row] == controller[row] || got[row] == before.value(row),
                qPrintable(QStringLiteral("%1.%2 row %3: \"%4\", the controller has \"%5\", the file had \"%6\" (%7)")
                               .arg(p.table, p.column)
                               .arg(row + 1)
                               .arg(got[row], controller[row], before.value(row), faults)));
        }
    }
    QVERIFY2(pulled > 20, qPrintable(QString::number(pulled)));
}

void TestFaultRuns::push_data() { addRows(); }

// The file's values are marked; afterwards the controller holds, for each parameter,
// the file's value or its own old one, never another's. The file pushed is not touched.
void TestFaultRuns::push()
{
    QFETCH(bool, serial);
    QFETCH(unsigned, seed);
    QFETCH(bool, drop);
    const QString store = m_dir.filePath("controller.tk4");
    const QString before = m_dir.filePath("controller-before.tk4");
    QFile::remove(store);
    QFile::remove(before);
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::copy(store, before));

    const QString file = m_dir.filePath("site.tk4");
    QFile::remove(file);
    QVERIFY(QFile::copy(m_small, file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(FaultRun::markValues(file, m_params, "P"));
    const QByteArray old = FaultRun::hashOf(file);

    QVERIFY(start(serial, planFor(serial, seed, drop), store));
    const CliRunner::Result r = m_cli.run(QStringList { "push" } + link(serial) + QStringList { file });
    const QString faults = m_proxy.summary();
    const int frames = m_proxy.frames();
    cleanup();
    qInfo("%s", qPrintable(faults));
    QVERIFY2(frames > 30, qPrintable(faults + '\n' + r.out.right(2000)));
    QVERIFY2(FaultRun::endedClearly(r), qPrintable(QString::number(r.code) + ": " + r.out.right(2000) + r.err));
    QCOMPARE(FaultRun::hashOf(file), old);

    int taken = 0;
    for (const FaultRun::Param& p : std::as_const(m_params)) {
        const QStringList sent = FaultRun::columnValues(file, p.table, p.column);
        const QStringList now = FaultRun::columnValues(store, p.table, p.column);
        const QStringList was = FaultRun::columnValues(before, p.table, p.column);
        for (int row = 0; row < now.size() && row < sent.size(); ++row) {
            if (now[row] == sent[row] && now[row] != was.value(row))
                ++taken;
            QVERIFY2(now[row] == sent[row] || now[row] == was.value(row),
                qPrintable(QStringLiteral("%1.%2 row %3: the controller has \"%4\", sent \"%5\", had \"%6\" (%7)")
                               .arg(p.table, p.column)
                               .arg(row + 1)
                               .arg(now[row], sent[row], was.value(row), faults)));
        }
    }
    QVERIFY2(taken > 20 || drop, qPrintable(QString::number(taken)));
}

QTEST_GUILESS_MAIN(TestFaultRuns)
#include "tst_faultruns.moc"
