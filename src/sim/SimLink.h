#pragma once

#include "core/link/HostFrameReader.h"
#include "sim/SimFaults.h"

#include <QObject>

class QTimer;
class SimController;
class SimTransport;

// One link to the program: cuts the input into frames, asks the controller for the
// answers and sends them back in the frame's own framing, with the faults asked for.
// A peer that sends faster than it reads its answers is cut off, so that it cannot
// starve the other links or exhaust the simulator's memory.
class SimLink : public QObject {
    Q_OBJECT

public:
    // Takes the transport over.
    SimLink(SimTransport* transport, SimController& controller, const SimFaults& faults, QObject* parent = nullptr);

    // Unread answers (and answers still held back) a link may pile up before it is cut off.
    static constexpr qint64 kMaxQueuedBytes = 256 * 1024;
    static constexpr int kMaxHeldAnswers = 256;

private:
    void onReceived(const QByteArray& bytes);
    void answer(const HostFrame& frame);
    void send(const QByteArray& bytes, int delayMs);
    void startDrip();
    // Cuts the link off for good; true when it has been.
    bool tooMuchQueued();

    SimTransport* m_transport;
    SimController& m_controller;
    SimFaults m_faults;
    HostFrameReader m_reader;
    int m_frames = 0;
    bool m_dropped = false;
    int m_held = 0;
    QByteArray m_repeat; // an answer to send again before the next one
    QTimer* m_drip = nullptr;
};
