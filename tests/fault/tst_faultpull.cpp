#include "FaultRun.h"

// Pull All through a link that misbehaves now and then, over TCP and over a
// pseudo-terminal (the runs and their checks are in FaultRun.h).
class TestFaultPull : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_bench.init(); }
    void cleanup() { m_bench.stop(); }
    void pull_data() { FaultRun::FaultBench::addRows(); }
    void pull()
    {
        QFETCH(bool, serial);
        QFETCH(unsigned, seed);
        QFETCH(bool, drop);
        m_bench.pull(serial, seed, drop);
    }

private:
    FaultRun::FaultBench m_bench;
};

QTEST_GUILESS_MAIN(TestFaultPull)
#include "tst_faultpull.moc"
