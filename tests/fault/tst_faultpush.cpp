#include "FaultRun.h"

// Push All through a link that misbehaves now and then, over TCP and over a
// pseudo-terminal (the runs and their checks are in FaultRun.h).
class TestFaultPush : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_bench.init(); }
    void cleanup() { m_bench.stop(); }
    void push_data() { FaultRun::FaultBench::addRows(); }
    void push()
    {
        QFETCH(bool, serial);
        QFETCH(unsigned, seed);
        QFETCH(bool, drop);
        m_bench.push(serial, seed, drop);
    }

private:
    FaultRun::FaultBench m_bench;
};

QTEST_GUILESS_MAIN(TestFaultPush)
#include "tst_faultpush.moc"
