/*
 * Supplies the steady clock behind CTransferClock::system(), created once on first call: nowMs
 * counts from its construction, and pause sleeps in short steps around calls to pump.
 */
#include "core/filetransfer/CTransferClock.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

class CSystemClock : public CTransferClock {
public:
    CSystemClock() { m_timer.start(); }
    qint64 nowMs() override { return m_timer.elapsed(); }
    void pause(int ms, const std::function<void()>& pump) override
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            if (pump)
                pump();
            // Sleeps the time left, bounded to 1..10 ms; when ms is zero or less the loop never
            // runs and pump still runs once after it.
            QThread::msleep(ulong(qBound(qint64(1), ms - waited.elapsed(), qint64(10))));
        }
        if (pump)
            pump();
    }

private:
    QElapsedTimer m_timer;
};

} // namespace

CTransferClock& CTransferClock::system()
{
    static CSystemClock clock;
    return clock;
}
