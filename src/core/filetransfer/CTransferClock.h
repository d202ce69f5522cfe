#pragma once

#include <QtGlobal>

#include <functional>

// The time a file transfer measures its waits against. Tests hand in their own, so
// that a wait of minutes takes a moment.
class CTransferClock {
public:
    virtual ~CTransferClock() = default;
    virtual qint64 nowMs() = 0;
    // Waits about ms milliseconds, running pump between short steps so that the
    // window stays alive and a Cancel is seen.
    virtual void pause(int ms, const std::function<void()>& pump) = 0;

    // The steady clock with real waits.
    static CTransferClock& system();
};
